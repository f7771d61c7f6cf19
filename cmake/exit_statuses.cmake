# SPDX-License-Identifier: MIT
# Writes exit_statuses.js into the page's folder: orbsum's exit statuses as
# tool/run.hpp declares them, each kExit... constant with its value and the
# comment beside it, so that the page words a status as the program does
# and never keeps a copy of the table.
#   cmake -DHEADER=tool/run.hpp -DOUTPUT=web-folder/exit_statuses.js -P exit_statuses.cmake
file(STRINGS "${HEADER}" lines REGEX "constexpr int kExit")
set(rows "")
foreach(line ${lines})
  # inline constexpr int kExitNoInput       = 2;    // input cannot be opened, or a read failed
  if(NOT line MATCHES "constexpr int (kExit[A-Za-z]+) *= *([0-9]+) *;(.*)$")
    message(FATAL_ERROR "${HEADER}: not a status constant: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(status "${CMAKE_MATCH_2}")
  set(rest "${CMAKE_MATCH_3}")
  set(words "")
  if(rest MATCHES "^ *// *(.*)$")
    set(words "${CMAKE_MATCH_1}")
  endif()
  string(STRIP "${words}" words)
  string(REPLACE "\\" "\\\\" words "${words}")
  string(REPLACE "'" "\\'" words "${words}")
  string(APPEND rows "    {name: '${name}', status: ${status}, words: '${words}'},\n")
endforeach()
if(rows STREQUAL "")
  message(FATAL_ERROR "${HEADER}: no kExit constants")
endif()
# Written only when it changes (file(CONFIGURE) leaves an equal file as it is).
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// SPDX-License-Identifier: MIT
// Made by the build (cmake/exit_statuses.cmake) from tool/run.hpp: each of
// orbsum's exit statuses, by the name of its constant, with the comment
// beside it there as its words. Two constants may share a status.
export const kExitStatuses = [
${rows}];
")
