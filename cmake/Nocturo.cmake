# Shared build helpers. Every source folder is one static library; its sources are
# the .cpp and .h files in the folder itself (subfolders are separate targets).

# nocturo_library(<target> [EXCLUDE file...] [SOURCES extra...] DEPENDS lib...)
function(nocturo_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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

# nocturo_tests(<target> [GUI] DEPENDS lib...)
# One test binary from every .cpp in the calling folder. GUI binaries get a
# QApplication on the offscreen platform, the others a QCoreApplication.
function(nocturo_tests target)
  cmake_parse_arguments(ARG "GUI" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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
