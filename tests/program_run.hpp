// SPDX-License-Identifier: MIT
// The built program started as a user starts it, for the end-to-end
// tests: ORBSUM_PROGRAM under ORBSUM_LAUNCHER, its standard streams and
// exit status caught.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kProgram = ORBSUM_PROGRAM;
// What starts the program, a word a blank: wine64 for orbsum.exe, qemu-user
// with its sysroot for another Linux host's build; empty: run as it is.
inline const std::string kLauncher = ORBSUM_LAUNCHER;
inline constexpr bool kWindows = ORBSUM_WINDOWS;  // the program under test is orbsum.exe
inline constexpr bool kWasi = ORBSUM_WASI;        // the WebAssembly module, through node orbsum.mjs

inline std::string contentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline bool exists(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// The launcher's words and the program: the command's first words.
inline std::vector<std::string> programCommand()
{
    std::vector<std::string> words;
    std::istringstream launcher(kLauncher);
    for (std::string word; launcher >> word;)
        words.push_back(word);
    words.push_back(kProgram);
    return words;
}

// The same for a shell command line, each word quoted.
inline std::string programInShell()
{
    std::string line;
    for (const std::string& word : programCommand())
        line += "'" + word + "' ";
    return line;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs `command` (argv[0] first) with standard input from `input`.
inline Outcome run(const std::vector<std::string>& command, const std::string& scratch,
                   const std::string& input = "/dev/null")
{
    const std::string outPath = scratch + "/.stdout", errPath = scratch + "/.stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::signal(SIGPIPE, SIG_DFL);  // as a shell leaves it for its commands
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                    contentOf(outPath), contentOf(errPath)};
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return outcome;
}
