# Fails when one of the programs holds a symbol of the kit's test controls, or
# when its symbols cannot be read at all. The controls are the namespace
# kit_test, the headless backend, the call log, the captured sound and the
# real window's read-back; each kind is counted and named on its own.
#
#   cmake -DNM=<nm> -DPROGRAMS=<program;...> -P check_no_test_controls.cmake
if(NOT NM OR NOT PROGRAMS)
  message(FATAL_ERROR "NM and PROGRAMS must be set")
endif()

# Kind, then what its symbols hold (a regular expression on one line of nm -C).
set(_kinds
  "kit_test" "kit_test"
  "the headless backend" "Headless"
  "the call log" "CallLog|kit::Calls\\(|KeepCall"
  "the captured sound" "CaptureSound|CapturedSound|KeepMix"
  "the read-back" "ReadPresentedFrame")

set(_failed 0)
foreach(_program IN LISTS PROGRAMS)
  get_filename_component(_name "${_program}" NAME)
  # The symbols into a file of their own, searched by grep: CMake's own regular
  # expressions take many seconds over a sanitizer build's symbols.
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${_name}.symbols")
  execute_process(COMMAND ${NM} -C "${_program}" RESULT_VARIABLE _result OUTPUT_FILE "${_list}"
    ERROR_VARIABLE _errors)
  file(SIZE "${_list}" _size)
  if(NOT _result EQUAL 0 OR _size EQUAL 0)
    # A program without symbols would pass for the wrong reason.
    message("${_name}: no symbols to read (${_result}): ${_errors}")
    file(REMOVE "${_list}")
    math(EXPR _failed "${_failed} + 1")
    continue()
  endif()
  set(_holds 0)
  set(_rest ${_kinds})
  while(_rest)
    list(POP_FRONT _rest _kind _pattern)
    execute_process(COMMAND grep -E "${_pattern}" "${_list}" OUTPUT_VARIABLE _held RESULT_VARIABLE _found)
    if(_found EQUAL 0)
      string(REGEX REPLACE "\n$" "" _held "${_held}")
      string(REPLACE "\n" ";" _held "${_held}")
      list(LENGTH _held _count)
      message("${_name} holds ${_count} symbols of ${_kind}, such as:")
      list(SUBLIST _held 0 5 _shown)
      foreach(_line IN LISTS _shown)
        message("  ${_line}")
      endforeach()
      set(_holds 1)
    elseif(_found EQUAL 1)
      message("${_name}: no symbol of ${_kind}")
    else()
      message("${_name}: the symbols could not be searched (${_found})")
      set(_holds 1)
    endif()
  endwhile()
  file(REMOVE "${_list}")
  if(_holds)
    math(EXPR _failed "${_failed} + 1")
  endif()
endforeach()

if(_failed GREATER 0)
  message(FATAL_ERROR "${_failed} of the programs failed the check")
endif()
