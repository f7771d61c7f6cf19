# SPDX-License-Identifier: MIT
# 32-bit Arm Linux with hardware floating point (Debian armhf; Raspberry Pi
# OS 32-bit).
set(ORBSUM_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ORBSUM_QEMU qemu-arm)
set(ORBSUM_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
