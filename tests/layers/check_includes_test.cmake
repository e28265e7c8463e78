# The include check run on a small tree that holds one include of each kind
# pointing up, and includes that are fine: down, beside, system, commented
# out, generated, and anything in tests/.
#
#   cmake -DCHECK=<check_includes.cmake> -DTREE=<tree> -P check_includes_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -P ${CHECK}
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(REGEX MATCHALL "[^\n]*: includes [^\n]*" _found "${_out}${_err}")
list(SORT _found)
set(_expected
  "archive/Stream.h: includes \"kit/kit.h\", from kit/ above archive/"
  "board/Field.cpp: includes \"screens/C_Menu.h\", from screens/ above board/"
  "kit/core.cpp: includes \"../framework/Scene.h\", from framework/ above kit/"
  "screens/C_Menu.h: includes \"program/WinMain.h\", from program/ above screens/")
if(NOT _found STREQUAL _expected)
  string(REPLACE ";" "\n  " _f "${_found}")
  string(REPLACE ";" "\n  " _e "${_expected}")
  message(FATAL_ERROR "reported:\n  ${_f}\nexpected:\n  ${_e}\noutput:\n${_out}${_err}")
endif()
if(_result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes pointing up")
endif()
