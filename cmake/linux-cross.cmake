# SPDX-License-Identifier: MIT
# Shared part of the cross builds for other Linux hosts with Debian's cross
# compilers (package g++-TRIPLET). The host's file sets ORBSUM_CROSS_TRIPLET,
# CMAKE_SYSTEM_PROCESSOR, ORBSUM_QEMU and ORBSUM_DEBIAN_ARCH (the package's
# architecture), then includes this one. Tests and
# the discovery of GoogleTest cases run under qemu-user, which finds the
# host's C and C++ libraries in the cross compiler's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ORBSUM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ORBSUM_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ORBSUM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBSUM_QEMU} -L /usr/${ORBSUM_CROSS_TRIPLET})
