# Fails when a source of one of the game's folders includes a folder above its
# own: program -> screens -> board -> framework -> kit -> archive, each folder
# including itself and the folders below it only.
#
#   cmake -DROOT=<source tree> -P check_includes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(_layers archive kit framework board screens program)  # from the bottom up
set(_include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(_offences 0)
set(_sources 0)

foreach(_folder IN LISTS _layers)
  list(FIND _layers ${_folder} _own)
  file(GLOB_RECURSE _files LIST_DIRECTORIES false
    ${ROOT}/${_folder}/*.h ${ROOT}/${_folder}/*.hpp ${ROOT}/${_folder}/*.inc
    ${ROOT}/${_folder}/*.c ${ROOT}/${_folder}/*.cc ${ROOT}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    math(EXPR _sources "${_sources} + 1")
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(RELATIVE_PATH _shown "${ROOT}" "${_file}")
    file(STRINGS "${_file}" _lines REGEX "${_include_line}")
    foreach(_line IN LISTS _lines)
      string(REGEX MATCH "${_include_line}" _ "${_line}")
      set(_path "${CMAKE_MATCH_1}")
      # As the compiler finds it: beside the source first, then from the top of the tree.
      get_filename_component(_target "${_path}" ABSOLUTE BASE_DIR "${_dir}")
      if(NOT EXISTS "${_target}")
        get_filename_component(_target "${_path}" ABSOLUTE BASE_DIR "${ROOT}")
      endif()
      file(RELATIVE_PATH _relative "${ROOT}" "${_target}")
      string(REGEX MATCH "^[^/]+/" _top "${_relative}")
      string(REGEX REPLACE "/$" "" _top "${_top}")
      list(FIND _layers "${_top}" _rank)
      if(_rank GREATER _own)
        message("${_shown}: includes \"${_path}\", from ${_top}/ above ${_folder}/")
        math(EXPR _offences "${_offences} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_offences GREATER 0)
  message(FATAL_ERROR "${_offences} include(s) point up")
endif()
message("${_sources} sources, every include points down")
