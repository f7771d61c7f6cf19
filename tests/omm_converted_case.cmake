# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.20)
# A three-line golden catalog turned into an OMM document of FORM and
# STYLE by omm_convert, with its golden report turned alike (its records
# in the publishers' shape, their names without padding): orbsum must give
# that report for the document, byte for byte, as golden_case.cmake checks.
#   cmake [-DLAUNCHER=...] -DPROGRAM=orbsum [-DCONVERTER_LAUNCHER=...] -DCONVERTER=omm_convert
#         -DCATALOG=dir/name -DFORM=csv -DSTYLE=tle-fields -DOUT=dir/name.csv
#         -P omm_converted_case.cmake
execute_process(COMMAND ${CONVERTER_LAUNCHER} "${CONVERTER}" ${FORM} ${STYLE} "${CATALOG}.tle"
                        "${CATALOG}.rpt" "${OUT}" "${OUT}.rpt"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "omm_convert failed (${status}): ${err}")
endif()
message(STATUS "${err}")
# OUT.rpt is the expected report, OUT.out the one written.
set(CASE "${OUT}")
set(INPUT "${OUT}")
set(REPORT "${OUT}.out")
include(${CMAKE_CURRENT_LIST_DIR}/golden_case.cmake)
