# How the project's targets compile: a cold build must fit two cores. Every target made
# by the helpers in Nocturo.cmake compiles its sources in unity batches and takes the
# standard library, Qt (and, for tests, GoogleTest) from one precompiled header shared
# by all targets of its kind.

# Debug information goes into .dwo files beside the objects, so the linker never copies
# it: linking the test binaries is most of what a rebuild after an edit waits for.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_cxx_compiler_flag(-gsplit-dwarf NOCTURO_HAS_SPLIT_DWARF)
if(NOCTURO_HAS_SPLIT_DWARF)
  add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-gsplit-dwarf>)
endif()
check_linker_flag(CXX -fuse-ld=lld NOCTURO_HAS_LLD)
if(NOCTURO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

option(NOCTURO_UNITY_BUILD "Compile each target's sources in batches" ON)
set(NOCTURO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
option(NOCTURO_PRECOMPILED_HEADERS "Precompile the standard library, Qt and GoogleTest headers" ON)

# The headers most sources include; nothing of the project's own but the test printers,
# so that an edit to a project header never rebuilds the precompiled ones.
set(NOCTURO_PCH_CORE
  <algorithm> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
  <optional> <stdexcept> <string> <utility> <variant> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QUrl> <QVariant>)
set(NOCTURO_PCH_WIDGETS
  <QAction> <QApplication> <QColor> <QEvent> <QImage> <QLabel> <QMenu> <QPainter>
  <QPalette> <QPushButton> <QWidget>)
set(NOCTURO_PCH_TESTS
  <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir>
  ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)

# A precompiled header is valid only where every macro defined when it was made has the
# same value, so each one is made with Qt Core's definitions alone (others, such as
# QT_WIDGETS_LIB, may be added by the targets that use it). A target whose flags do not
# fit would silently compile every batch without it; that is an error instead.
function(_nocturo_pch_owner name)
  cmake_parse_arguments(ARG "WIDGETS;TESTS" "" "" ${ARGN})
  set(anchor ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Anchors the precompiled header ${name}.\n")
  endif()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${anchor})
  target_link_libraries(${name} PRIVATE Qt6::Core)
  set(headers ${NOCTURO_PCH_CORE})
  if(ARG_WIDGETS)
    target_include_directories(${name} PRIVATE
      $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
    list(APPEND headers ${NOCTURO_PCH_WIDGETS})
  endif()
  if(ARG_TESTS)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${NOCTURO_TEST_DEBUG_FLAGS})
    list(APPEND headers ${NOCTURO_PCH_TESTS})
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# Tests need file and line in a backtrace, not every local: line tables compile and load
# faster. (A Debug build keeps everything.)
set(NOCTURO_TEST_DEBUG_FLAGS $<$<CONFIG:RelWithDebInfo>:-g1>)

if(NOCTURO_PRECOMPILED_HEADERS)
  _nocturo_pch_owner(nocturo_pch_core)
  _nocturo_pch_owner(nocturo_pch_widgets WIDGETS)
  _nocturo_pch_owner(nocturo_pch_tests TESTS)
  _nocturo_pch_owner(nocturo_pch_widgets_tests WIDGETS TESTS)
endif()

# True when a target linking these uses widgets, directly or through a project library.
function(_nocturo_uses_widgets out)
  set(result FALSE)
  foreach(dep IN LISTS ARGN)
    if(dep STREQUAL "Qt6::Widgets")
      set(result TRUE)
    elseif(TARGET ${dep} AND NOT dep MATCHES "::")
      get_target_property(widgets ${dep} NOCTURO_WIDGETS)
      if(widgets)
        set(result TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# nocturo_build_settings(<target> [WIDGETS] [TESTS] [DEPENDS lib...])
# Unity batches and the shared precompiled header for a target of the project, called
# from the folder that defines it. WIDGETS is implied when a dependency uses widgets;
# TESTS takes GoogleTest and the test printers into the precompiled header and lighter
# debug information.
function(nocturo_build_settings target)
  cmake_parse_arguments(ARG "WIDGETS;TESTS" "" "DEPENDS" ${ARGN})
  _nocturo_uses_widgets(widgets ${ARG_DEPENDS})
  if(ARG_WIDGETS)
    set(widgets TRUE)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set_target_properties(${target} PROPERTIES NOCTURO_WIDGETS ${widgets})
  endif()
  if(ARG_TESTS)
    target_compile_options(${target} PRIVATE ${NOCTURO_TEST_DEBUG_FLAGS})
  endif()

  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${NOCTURO_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${NOCTURO_UNITY_BATCH_SIZE})
  if(NOCTURO_UNITY_BUILD)
    # A batch includes its sources like headers, and GCC warns about every test fixture
    # in an anonymous namespace of a "header".
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()

  if(NOCTURO_PRECOMPILED_HEADERS)
    if(widgets AND ARG_TESTS)
      set(owner nocturo_pch_widgets_tests)
    elseif(widgets)
      set(owner nocturo_pch_widgets)
    elseif(ARG_TESTS)
      set(owner nocturo_pch_tests)
    else()
      set(owner nocturo_pch_core)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
    # The moc output of most targets is empty, and loading the header would cost more
    # than compiling what little there is without it.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  elseif(ARG_TESTS)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  endif()
endfunction()
