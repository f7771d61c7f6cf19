# SPDX-License-Identifier: MIT
# What is installed, and the packages CPack makes of it.

# The WebAssembly build is a module and a page to serve, not a package.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  return()
endif()

set(CPACK_PACKAGE_NAME orbsum)
set(CPACK_PACKAGE_VENDOR "orbsum developers")
set(CPACK_PACKAGE_CONTACT "orbsum developers <orbsum-developers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-language report of satellite orbital element sets")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A zip: orbsum.exe, the README, the licence and the manual page as plain
  # text, all with CR LF line ends, as Windows editors expect.
  find_program(GROFF groff REQUIRED)
  add_custom_command(OUTPUT orbsum.txt
                     COMMAND ${GROFF} -man -Tascii -P-cbou ${PROJECT_SOURCE_DIR}/doc/orbsum.1
                             | sed "s/$/\\r/" > orbsum.txt
                     DEPENDS doc/orbsum.1 VERBATIM)
  add_custom_command(OUTPUT README.txt
                     COMMAND sed "s/$/\\r/" ${PROJECT_SOURCE_DIR}/README.md > README.txt
                     DEPENDS README.md VERBATIM)
  add_custom_command(OUTPUT LICENSE.txt
                     COMMAND sed "s/$/\\r/" ${PROJECT_SOURCE_DIR}/LICENSE > LICENSE.txt
                     DEPENDS LICENSE VERBATIM)
  add_custom_target(documents ALL DEPENDS orbsum.txt README.txt LICENSE.txt)
  install(TARGETS orbsum RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/orbsum.txt
                ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

# Installed: the program, its manual page and the usual documentation files.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS orbsum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages and changelogs are installed compressed, as Debian keeps
# them (man reads either); -n leaves out the time stamp, so the files are
# the same from build to build.
foreach(document orbsum.1 changelog)
  add_custom_command(OUTPUT ${document}.gz
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/doc/${document} > ${document}.gz
                     DEPENDS doc/${document})
endforeach()
add_custom_target(documents ALL DEPENDS orbsum.1.gz changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/orbsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "orbsum reads a file of satellite orbital element sets in the three-line\n"
       "two-line element set (TLE) form and writes a report of sixteen lines per\n"
       "satellite: the elements cut from their fixed columns, and the semimajor\n"
       "axis and the apogee and perigee heights derived from them. Both files\n"
       "are DOS text (CR LF).")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows only the build machine's libraries. The cross
  # compiler's copies of the host's libraries come with the shlibs records
  # of the packages they were taken from: libc6 and libstdc++6 as the host
  # has them, less the architecture qualifier that only a cross install needs.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ORBSUM_DEBIAN_ARCH})
  set(depends "")
  foreach(entry "libc6:libc 6" "libstdc++6:libstdc++ 6")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 library)
    file(STRINGS /var/lib/dpkg/info/${package}-${ORBSUM_DEBIAN_ARCH}-cross.shlibs records)
    foreach(record ${records})
      string(FIND "${record}" "${library} " at)
      if(at EQUAL 0)  # "libc 6 libc6:arm64 (>= 2.36)"
        string(LENGTH "${library} " skip)
        string(SUBSTRING "${record}" ${skip} -1 record)
        string(REPLACE ":${ORBSUM_DEBIAN_ARCH}" "" record "${record}")
        list(APPEND depends "${record}")
      endif()
    endforeach()
  endforeach()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)

