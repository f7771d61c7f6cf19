# SPDX-License-Identifier: MIT
# 64-bit IBM Z Linux (Debian s390x): the big-endian host, where every fast
# path that reads characters eight or sixteen at a time is left out.
set(ORBSUM_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ORBSUM_QEMU qemu-s390x)
set(ORBSUM_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
