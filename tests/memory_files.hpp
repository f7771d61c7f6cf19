// SPDX-License-Identifier: MIT
// The input and the report held in memory, for the tests of the line
// reading, the record loop and the usual record.
#pragma once

#include "line_reading.hpp"
#include "report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// An input over bytes held in memory; InputFile is too large for the stack.
struct MemoryInput {
    std::string bytes;
    std::unique_ptr<InputFile> input = std::make_unique<InputFile>();

    explicit MemoryInput(std::string content) : bytes(std::move(content))
    {
        input->file = bytes.empty() ? std::fopen("/dev/null", "rb")
                                    : fmemopen(bytes.data(), bytes.size(), "rb");
        std::setvbuf(input->file, nullptr, _IONBF, 0);
    }
    ~MemoryInput() { std::fclose(input->file); }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;
};

// An input that delivers `good` bytes in small chunks, then fails.
struct FailingSource {
    std::string bytes;
    std::size_t good;
    std::size_t given = 0;
};

inline ssize_t readFailing(void* cookie, char* buffer, std::size_t size)
{
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->given >= source->good) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min({size, source->good - source->given, std::size_t{100}});
    std::memcpy(buffer, source->bytes.data() + source->given, count);
    source->given += count;
    return static_cast<ssize_t>(count);
}

inline std::FILE* openFailing(FailingSource& source)
{
    cookie_io_functions_t functions{};
    functions.read = readFailing;
    std::FILE* file = fopencookie(&source, "rb", functions);
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

// A report written into memory (std::tmpfile does not exist under WASI).
struct MemoryOutput {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::unique_ptr<OutputFile> output = std::make_unique<OutputFile>();

    MemoryOutput() { output->file = open_memstream(&bytes, &size); }
    ~MemoryOutput()
    {
        std::fclose(output->file);
        std::free(bytes);
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    // What the report holds once its collected text is written out.
    std::string content()
    {
        writeOut(*output);
        std::fflush(output->file);
        return std::string(bytes, size);
    }
};
