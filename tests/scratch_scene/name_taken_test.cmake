# add_scene.cmake on copies of the two tables, each with one of the scratch
# scene's names already taken (as a newcomer's scene might), stops with the
# name and where it is; a longer name that holds one takes nothing.
#
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -P name_taken_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/names.cmake)
set(_script ${CMAKE_CURRENT_LIST_DIR}/add_scene.cmake)
file(READ ${ROOT}/framework/Scene.h _scene)
file(READ ${ROOT}/program/SceneFactory.cpp _factory)

# The case; the file written into the copy; its text (@... an edit of the
# names), never a ";"; what the script says is taken, or "" to pass.
set(_cases
  "untouched|||"
  "id|framework/Scene.h|@SCENE_COUNT ${SCRATCH_ID},|${SCRATCH_ID} is taken in framework/Scene.h"
  "shown name|framework/Scene.h|@ROW {SCENE_EXIT, \"${SCRATCH_SHOWN}\", \"exit\"},|\"${SCRATCH_SHOWN}\" is taken in framework/Scene.h"
  "plain name|framework/Scene.h|@ROW {SCENE_EXIT, \"EXIT\", \"${SCRATCH_PLAIN}\"},|\"${SCRATCH_PLAIN}\" is taken in framework/Scene.h"
  "header|screens/${SCRATCH_CLASS}.h|#pragma once|${SCRATCH_CLASS} is taken by screens/${SCRATCH_CLASS}.h"
  "class elsewhere|board/Other.h|class ${SCRATCH_CLASS} : public C_Scene|${SCRATCH_CLASS} is taken in board/Other.h"
  "longer id|framework/Scene.h|@SCENE_COUNT ${SCRATCH_ID}_OLD,|"
  "longer class|screens/Old.h|class ${SCRATCH_CLASS}Old : public C_Scene|")

set(_failures "")
set(_n 0)
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _file)
  list(GET _fields 2 _text)
  list(GET _fields 3 _expected)
  math(EXPR _n "${_n} + 1")
  set(_root ${WORK}/case${_n})
  file(REMOVE_RECURSE ${_root})
  file(WRITE ${_root}/framework/Scene.h "${_scene}")
  file(WRITE ${_root}/program/SceneFactory.cpp "${_factory}")
  if(_text MATCHES "^@SCENE_COUNT (.*)")  # one more id before the count
    string(REPLACE "\n    SCENE_COUNT," "\n    ${CMAKE_MATCH_1}\n    SCENE_COUNT," _edited "${_scene}")
    file(WRITE ${_root}/${_file} "${_edited}")
  elseif(_text MATCHES "^@ROW (.*)")  # the last row of the names in place of the exit's
    string(REPLACE "{SCENE_EXIT, \"EXIT\", \"exit\"}," "${CMAKE_MATCH_1}" _edited "${_scene}")
    file(WRITE ${_root}/${_file} "${_edited}")
  elseif(_file)
    file(WRITE ${_root}/${_file} "${_text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_root} -DOUT=${_root}/out -P ${_script}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  string(REGEX REPLACE "[ \t\r\n]+" " " _said "${_out}${_err}")  # the message as one line
  if(_expected STREQUAL "")
    if(NOT _result EQUAL 0 OR NOT EXISTS ${_root}/out/screens/${SCRATCH_CLASS}.cpp)
      string(APPEND _failures "${_name}: stopped, or wrote no scene:\n${_out}${_err}\n")
    endif()
  elseif(_result EQUAL 0)
    string(APPEND _failures "${_name}: passed, expected \"${_expected}\"\n")
  elseif(NOT _said MATCHES "scratch scene's name ${_expected};")
    string(APPEND _failures "${_name}: expected \"${_expected}\", said:\n${_out}${_err}\n")
  elseif(EXISTS ${_root}/out)
    string(APPEND _failures "${_name}: wrote into OUT before it stopped\n")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
