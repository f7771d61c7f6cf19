// SPDX-License-Identifier: MIT
// The host seam on Windows: UTF-8 names become wide names for the wide file
// calls, so names outside ASCII open; files are told apart by volume serial
// number and file index, which every path, hard link and symbolic link to
// one file shares.
#include "host.hpp"

#include <io.h>
#include <windows.h>

#include <string>

namespace {

std::wstring wideName(const char* name)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

bool informationOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &information) != 0;
}

HANDLE handleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

}  // namespace

std::FILE* openForReading(const char* name)
{
    const std::wstring wide = wideName(name);
    return wide.empty() ? nullptr : _wfopen(wide.c_str(), L"rb");
}

std::FILE* openForWriting(const char* name)
{
    const std::wstring wide = wideName(name);
    return wide.empty() ? nullptr : _wfopen(wide.c_str(), L"wb");
}

bool isDirectory(std::FILE* file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return informationOf(handleOf(file), information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isSameRegularFile(std::FILE* input, const char* outputName)
{
    const HANDLE in = handleOf(input);
    BY_HANDLE_FILE_INFORMATION inInformation{};
    if (GetFileType(in) != FILE_TYPE_DISK || !informationOf(in, inInformation))
        return false;  // a console or a pipe is never the output file
    // Opened for no access at all: only to ask which file the name means.
    const HANDLE out = CreateFileW(wideName(outputName).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION outInformation{};
    const bool known = informationOf(out, outInformation);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    return known && (outInformation.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           inInformation.dwVolumeSerialNumber == outInformation.dwVolumeSerialNumber &&
           inInformation.nFileIndexHigh == outInformation.nFileIndexHigh &&
           inInformation.nFileIndexLow == outInformation.nFileIndexLow;
}

// A Windows pipe's buffer is fixed by its creator.
void holdInPipe(std::FILE* /* input */, std::size_t /* bytes */) {}
