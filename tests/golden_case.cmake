# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.20)
# Runs orbsum on CASE.tle and checks, byte for byte, the report against
# CASE.rpt, the exit status against CASE.status (0 when absent), standard
# error against CASE.stderr (empty when absent) and that nothing went to
# standard output.
#   cmake [-DLAUNCHER=wine64] -DPROGRAM=orbsum -DCASE=dir/name -DREPORT=out.rpt -P golden_case.cmake

# Sixteen bytes a row in hex, so CR, NUL and Ctrl-Z show: up to eight rows
# from the row at byte `first`.
function(hex_rows text_hex first out)
  string(LENGTH "${text_hex}" length)
  set(rows "")
  math(EXPR offset "${first} * 2")
  math(EXPR stop "${offset} + 8 * 32")
  while(offset LESS length AND offset LESS stop)
    string(SUBSTRING "${text_hex}" ${offset} 32 row)
    string(REGEX REPLACE "(..)" "\\1 " row "${row}")
    math(EXPR address "${offset} / 2")
    string(APPEND rows "  ${address}: ${row}\n")
    math(EXPR offset "${offset} + 32")
  endwhile()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The first byte, rounded down to its row, at which two hex texts differ.
function(first_difference a b out)
  set(offset 0)
  while(1)
    string(SUBSTRING "${a}" ${offset} 32 row_a)
    string(SUBSTRING "${b}" ${offset} 32 row_b)
    if(NOT row_a STREQUAL row_b OR row_a STREQUAL "")
      break()
    endif()
    math(EXPR offset "${offset} + 32")
  endwhile()
  math(EXPR byte "${offset} / 2")
  set(${out} ${byte} PARENT_SCOPE)
endfunction()

file(REMOVE "${REPORT}")
execute_process(COMMAND ${LAUNCHER} "${PROGRAM}" "${CASE}.tle" "${REPORT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(failures "")
set(expected_status 0)
if(EXISTS "${CASE}.status")
  file(STRINGS "${CASE}.status" expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  string(APPEND failures "exit status ${status}, expected ${expected_status}\n")
endif()
if(NOT out STREQUAL "")
  string(APPEND failures "standard output not empty: [${out}]\n")
endif()
set(expected_err "")
if(EXISTS "${CASE}.stderr")
  file(READ "${CASE}.stderr" expected_err)
endif()
if(NOT err STREQUAL expected_err)
  string(APPEND failures "standard error [${err}], expected [${expected_err}]\n")
endif()
if(NOT EXISTS "${REPORT}")
  string(APPEND failures "no report file was written\n")
else()
  file(READ "${REPORT}" actual HEX)
  file(READ "${CASE}.rpt" expected HEX)
  if(NOT actual STREQUAL expected)
    first_difference("${actual}" "${expected}" first)
    string(LENGTH "${actual}" actual_length)
    string(LENGTH "${expected}" expected_length)
    math(EXPR actual_length "${actual_length} / 2")
    math(EXPR expected_length "${expected_length} / 2")
    hex_rows("${actual}" ${first} actual_rows)
    hex_rows("${expected}" ${first} expected_rows)
    string(APPEND failures "report differs from byte ${first} on "
           "(${actual_length} bytes written, ${expected_length} expected)\n"
           "written:\n${actual_rows}expected:\n${expected_rows}")
  endif()
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${CASE}:\n${failures}")
endif()
