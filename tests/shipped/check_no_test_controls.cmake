# Fails when one of the programs holds a symbol of the kit's test controls
# (namespace kit_test), or when its symbols cannot be read at all.
#
#   cmake -DNM=<nm> -DPROGRAMS=<program;...> -P check_no_test_controls.cmake
if(NOT NM OR NOT PROGRAMS)
  message(FATAL_ERROR "NM and PROGRAMS must be set")
endif()

set(_failed 0)
foreach(_program IN LISTS PROGRAMS)
  get_filename_component(_name "${_program}" NAME)
  execute_process(COMMAND ${NM} -C "${_program}" RESULT_VARIABLE _result OUTPUT_VARIABLE _symbols
    ERROR_VARIABLE _errors)
  if(NOT _result EQUAL 0 OR _symbols STREQUAL "")
    # A program without symbols would pass for the wrong reason.
    message("${_name}: no symbols to read (${_result}): ${_errors}")
    math(EXPR _failed "${_failed} + 1")
    continue()
  endif()
  string(REGEX MATCHALL "[^\n]*kit_test[^\n]*" _held "${_symbols}")
  list(LENGTH _held _count)
  if(_count GREATER 0)
    message("${_name} holds ${_count} symbols of kit_test, such as:")
    list(SUBLIST _held 0 5 _shown)
    foreach(_line IN LISTS _shown)
      message("  ${_line}")
    endforeach()
    math(EXPR _failed "${_failed} + 1")
  else()
    message("${_name}: no symbol of kit_test")
  endif()
endforeach()

if(_failed GREATER 0)
  message(FATAL_ERROR "${_failed} of the programs failed the check")
endif()
