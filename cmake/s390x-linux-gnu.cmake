# SPDX-License-Identifier: MIT
# 64-bit IBM Z Linux (Debian s390x): the big-endian host, where the fast
# paths' portable sides take the first of eight characters in a word from
# its highest byte, and the fixed-point text goes the plain way.
set(ORBSUM_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ORBSUM_QEMU qemu-s390x)
set(ORBSUM_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
