# Runs the layer check on fixture/, a tree with one offence of each kind next to includes
# that are fine, and expects exactly these offences.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_CURRENT_LIST_DIR}/fixture/manifest.cmake
          -P ${CHECK_LAYERS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(expected
  [[docs/ARCHITECTURE.md: the layer chain lists "low high side" but CMakeLists.txt's folders are "low side high"]]
  [[low_ui (low/) links high (high/), which is not below it in the layer chain]]
  [[high (high/) links side (side/), which is not below it in the layer chain]]
  [[side links QtWidgets, but its side/Side.h is not in a ui/ folder of side/]]
  [[low/Low.h:2: #include "low/ui/LowView.h": it belongs to low_ui, which low does not link]]
  [[low/Low.h:5: #include <QLabel> is a QtWidgets header, and low links no QtWidgets]]
  [[low/Low.h:6: #include <QtWidgets/QWidget> is a QtWidgets header, and low links no QtWidgets]]
  [[high/High.h:3: #include "low/ui/LowView.h": it belongs to low_ui, which high does not link]]
  [[8 layer offence(s)]])

set(missing)
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND missing "${line}")
  endif()
endforeach()
if(result EQUAL 0 OR missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The layer check on the fixture exited with ${result}; missing:\n  ${missing}\nIts output:\n${output}")
endif()
