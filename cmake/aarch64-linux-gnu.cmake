# SPDX-License-Identifier: MIT
# 64-bit Arm Linux (Debian arm64; Raspberry Pi OS 64-bit).
set(ORBSUM_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORBSUM_QEMU qemu-aarch64)
set(ORBSUM_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
