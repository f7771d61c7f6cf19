// SPDX-License-Identifier: MIT
// The host seam on POSIX systems: names are passed through as they are,
// files are told apart by device and inode.
#include "host.hpp"

#include <fcntl.h>
#include <sys/stat.h>

std::FILE* openForReading(const char* name) { return std::fopen(name, "rb"); }

std::FILE* openForWriting(const char* name) { return std::fopen(name, "wb"); }

bool isDirectory(std::FILE* file)
{
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isSameRegularFile(std::FILE* input, const char* outputName)
{
    struct stat in {};
    struct stat out {};
    if (fstat(fileno(input), &in) != 0 || stat(outputName, &out) != 0)
        return false;  // an output that does not exist yet cannot be the input
    return S_ISREG(in.st_mode) && S_ISREG(out.st_mode) && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

void holdInPipe([[maybe_unused]] std::FILE* input, [[maybe_unused]] std::size_t bytes)
{
#if defined(F_SETPIPE_SZ)
    (void)fcntl(fileno(input), F_SETPIPE_SZ, static_cast<int>(bytes));  // refused for a file
#endif
}
