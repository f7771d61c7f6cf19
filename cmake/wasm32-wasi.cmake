# SPDX-License-Identifier: MIT
# WebAssembly for WASI (wasm32-wasi), built with Debian's clang 14, wasi-libc
# and libc++ for wasm32 (sh scripts/install-deps wasm installs them).
# The programs are .wasm modules; the tests run them under Node's WASI
# through tests/wasi_run.mjs.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Libraries and headers come from the wasm32 sysroot alone, never the
# build machine's (MPFR is not there: the power is checked against its
# tables and its precise decision).
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Linked with no optimisation option: given one, clang runs binaryen's
# wasm-opt where it is installed, and the module's bytes would depend on
# whether it is. They never do: the code is optimised when compiled.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> --target=wasm32-wasi <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
# The tests need Node; building the module and the page does not.
find_program(ORBSUM_NODE node)
if(ORBSUM_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBSUM_NODE} --no-warnings
      ${CMAKE_CURRENT_LIST_DIR}/../tests/wasi_run.mjs)
endif()
