// What the run needs to know of its files beyond what the C library tells.
#pragma once

#include <cstdio>

// True when the opened file is a directory (it opens, but cannot be read).
bool isDirectory(std::FILE* file);

// True when `outputName` names the same existing regular file as `input`,
// by whatever path, hard link or symbolic link: opening it for writing would
// empty the input. Devices and pipes (/dev/stdin, /dev/stdout) never match.
bool isSameRegularFile(std::FILE* input, const char* outputName);
