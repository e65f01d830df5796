# Shared build helpers. Every source folder is one static library; its sources are
# the .cpp and .h files in the folder itself (subfolders are separate targets) and in
# the subfolders named by SUBDIRS, where a library keeps one subsystem per folder.

# The .cpp and .h files of the calling folder and of the given subfolders.
function(nocturo_glob_sources out)
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS ARGN)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# nocturo_library(<target> [SUBDIRS dir...] [EXCLUDE file...] [SOURCES extra...] DEPENDS lib...)
function(nocturo_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;SOURCES;SUBDIRS" ${ARGN})
  nocturo_glob_sources(srcs ${ARG_SUBDIRS})
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT srcs AND NOT ARG_SOURCES)
    # A folder whose first sources have not landed yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  nocturo_build_settings(${target} DEPENDS ${ARG_DEPENDS})
endfunction()

# nocturo_tests(<target> [GUI] [SUBDIRS dir...] DEPENDS lib...)
# One test binary from every .cpp in the calling folder and the given subfolders. GUI
# binaries get a QApplication on the offscreen platform, the others a QCoreApplication.
function(nocturo_tests target)
  cmake_parse_arguments(ARG "GUI" "" "DEPENDS;SUBDIRS" ${ARGN})
  nocturo_glob_sources(srcs ${ARG_SUBDIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE test_main_gui)
    set(widgets WIDGETS)
  else()
    target_link_libraries(${target} PRIVATE test_main_core)
    set(widgets)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} test_support GTest::gtest GTest::gmock)
  nocturo_build_settings(${target} TESTS ${widgets} DEPENDS ${ARG_DEPENDS})
  target_compile_definitions(${target} PRIVATE
    NOCTURO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    NOCTURO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    NOCTURO_STAGE_DIR="${NOCTURO_STAGE}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
