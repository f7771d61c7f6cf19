# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.20)
# The version is written once, in project() of CMakeLists.txt, and every
# artifact takes its name from there. Fails when a text that must carry it
# too says another: the manual page, the package changelog, and the file
# names the README and the scripts give.
#   cmake -DVERSION=1.2.3 -DSOURCE=dir -P version_agrees.cmake
set(failures "")

# The release script reads the version off this very line.
file(STRINGS ${SOURCE}/CMakeLists.txt project_line REGEX "^project\\(orbsum ")
if(NOT project_line MATCHES "^project\\(orbsum VERSION ${VERSION} ")
  string(APPEND failures "CMakeLists.txt: [${project_line}] is not project(orbsum VERSION ${VERSION} ...)\n")
endif()

file(STRINGS ${SOURCE}/doc/orbsum.1 title REGEX "^\\.TH ")
if(NOT title MATCHES "\"orbsum ${VERSION}\"")
  string(APPEND failures "doc/orbsum.1: [${title}] does not name orbsum ${VERSION}\n")
endif()

file(STRINGS ${SOURCE}/doc/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^orbsum \\(${VERSION}\\) ")
  string(APPEND failures "doc/changelog: its newest entry [${entry}] is not orbsum (${VERSION})\n")
endif()

# Names of artifacts: orbsum_1.2.3_amd64.deb, orbsum-1.2.3-win64.zip ...
foreach(text README.md scripts/test-windows scripts/check-package)
  file(READ ${SOURCE}/${text} content)
  string(REGEX MATCHALL "orbsum[-_][0-9]+\\.[0-9]+\\.[0-9]+" names "${content}")
  foreach(name ${names})
    string(REGEX REPLACE "^orbsum[-_]" "" named "${name}")
    if(NOT named STREQUAL VERSION)
      string(APPEND failures "${text}: ${name} is not version ${VERSION}\n")
    endif()
  endforeach()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "the version is ${VERSION}, but\n${failures}")
endif()
