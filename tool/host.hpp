// SPDX-License-Identifier: MIT
// The host seam: everything the run needs of its files that differs between
// POSIX hosts and Windows. File names are UTF-8 text on both; the record
// loop, the cuts and the report never see the difference.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens an existing file for reading, in binary mode: readLine drops CR and
// Ctrl-Z itself. Null when it cannot be opened.
std::FILE* openForReading(const char* name);

// Creates the file, or empties it, for writing in binary mode: the report
// writes CR LF itself. Null when it cannot be opened.
std::FILE* openForWriting(const char* name);

// True when the opened file is a directory (on POSIX it opens, but cannot be
// read).
bool isDirectory(std::FILE* file);

// True when `outputName` names the same existing regular file as `input`,
// by whatever path, hard link or symbolic link: opening it for writing would
// empty the input. Devices and pipes (/dev/stdin, /dev/stdout) never match.
bool isSameRegularFile(std::FILE* input, const char* outputName);

// Asks that a pipe the input comes through hold `bytes` at once (Linux):
// read in 64 KiB pieces, the default, a block of 1 MiB wakes the writer
// sixteen times. Nothing changes for a file, nor where the host refuses.
void holdInPipe(std::FILE* input, std::size_t bytes);
