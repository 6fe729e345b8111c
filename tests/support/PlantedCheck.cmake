# Helpers of the scripts that run a source check on a planted tree: included with CHECK (the
# check's script) and WORK (the planted tree) set.

# Runs the check on the tree (with the -D definitions of CHECK_DEFINES, when set); fails the
# script when it passes a planted fault (expect_failure) or fails a tree without one. out gets
# what the check said.
function(run_check expect_failure)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} ${CHECK_DEFINES} -P ${CHECK} RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "The check passed a planted fault:\n${out}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "The check failed a tree without faults:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Fails the script unless out holds each text given after it, and none of those after NOT.
# Each text is one argument, semicolons and all.
function(expect_reported out)
  set(wanted TRUE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    set(text "${ARGV${i}}")
    if(text STREQUAL "NOT")
      set(wanted FALSE)
      continue()
    endif()
    string(FIND "${out}" "${text}" at)
    if(wanted AND at EQUAL -1)
      message(FATAL_ERROR "The check did not report \"${text}\":\n${out}")
    elseif(NOT wanted AND NOT at EQUAL -1)
      message(FATAL_ERROR "The check reported \"${text}\":\n${out}")
    endif()
  endforeach()
endfunction()
