# SPDX-License-Identifier: MIT
# The WebAssembly System Interface as a CMake platform, which CMake 3.25
# does not know yet: programs are .wasm modules, linked statically.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
