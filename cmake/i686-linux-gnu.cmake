# SPDX-License-Identifier: MIT
# 32-bit x86 Linux (Debian i386). CMakeLists.txt computes in SSE2 on this
# host: see the note beside -ffp-contract=off.
set(ORBSUM_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORBSUM_QEMU qemu-i386)
set(ORBSUM_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# qemu-i386 (7.2) hangs in the child of a fork of a dynamically linked
# program, and the death tests and the command-line tests fork: static
# programs fork as they should under it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
