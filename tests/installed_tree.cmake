# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.20)
# Installs the build into a fresh prefix, runs the installed program on the
# example catalog, compares its report with the shipped one, and lints the
# installed manual page.
#   cmake -DBUILD=build/dir -DSOURCE=source/dir -DPREFIX=tmp/dir [-DLAUNCHER=qemu-arm;-L;sysroot]
#         -P installed_tree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(path bin/orbsum share/man/man1/orbsum.1.gz share/doc/orbsum/copyright
             share/doc/orbsum/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

execute_process(COMMAND ${LAUNCHER} "${PREFIX}/bin/orbsum" "${SOURCE}/examples/catalog.tle" "${PREFIX}/catalog.rpt"
                RESULT_VARIABLE status)
file(READ "${PREFIX}/catalog.rpt" written HEX)
file(READ "${SOURCE}/examples/catalog.rpt" shipped HEX)
if(NOT status EQUAL 0 OR NOT written STREQUAL shipped)
  message(FATAL_ERROR "the installed orbsum (status ${status}) does not give the shipped report")
endif()

# groff warns on every questionable request or escape; the page must have none.
execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/orbsum.1.gz"
                COMMAND groff -ww -z -man
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "the manual page does not lint clean:\n${warnings}")
endif()
