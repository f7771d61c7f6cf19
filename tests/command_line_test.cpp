// SPDX-License-Identifier: MIT
// The built program run as a user runs it: command lines, missing, unreadable
// and unwritable files, and the same file given twice.
#include "program_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Some cases need what only Linux has; on Windows they are skipped and say why.
#define SKIP_ON_WINDOWS(why)                                                                       \
    if (kWindows)                                                                                  \
    GTEST_SKIP() << "Linux only: " << (why)
const std::string kGolden = ORBSUM_GOLDEN;
const char kUsage[] = "usage: orbsum input.fil output.fil";
const char kNoInput[] = "nonexistant file";
const char kNoOutput[] = "error opening file for write. possible full disk";
const char kReadError[] = "error reading input file";

class CommandLine : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbsum-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        chmod(dir.c_str(), 0755);  // readable for the unprivileged case
        input = dir + "/catalog.tle";
        output = dir + "/report.rpt";
        writeFile(input, contentOf(kGolden + "/catalog-crlf.tle"));
        report = contentOf(kGolden + "/catalog-crlf.rpt");
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    Outcome orbsum(const std::vector<std::string>& arguments,
                   const std::string& stdinFrom = "/dev/null")
    {
        std::vector<std::string> command = programCommand();
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run(command, dir, stdinFrom);
    }

    std::string dir, input, output, report;
};

TEST_F(CommandLine, NeedsTwoArguments)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{input}}) {
        SCOPED_TRACE(arguments.size());
        const Outcome outcome = orbsum(arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, kUsage);
        EXPECT_EQ(outcome.err, "");
    }
    EXPECT_FALSE(exists(output));
}

TEST_F(CommandLine, IgnoresFurtherArguments)
{
    const Outcome outcome = orbsum({input, output, "extra", "-v"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(contentOf(output), report);
    EXPECT_FALSE(exists("extra"));
}

// An input that cannot be opened, or is a directory, touches no output.
TEST_F(CommandLine, RefusesAnInputItCannotRead)
{
    const std::string kept = "an earlier report\r\n";
    for (const std::string& name : {dir + "/missing.tle", dir, std::string("/root-missing/x")}) {
        SCOPED_TRACE(name);
        std::remove(output.c_str());
        Outcome outcome = orbsum({name, output});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, kNoInput);
        EXPECT_FALSE(exists(output));
        writeFile(output, kept);
        outcome = orbsum({name, output});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(contentOf(output), kept);
    }
}

TEST_F(CommandLine, RefusesAnOutputItCannotOpen)
{
    for (const std::string& name : {dir + "/no/such/dir/report.rpt", dir}) {
        SCOPED_TRACE(name);
        const Outcome outcome = orbsum({input, name});
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.out, kNoOutput);
        EXPECT_EQ(outcome.err, "");
    }
}

// Root ignores file modes, so the read-only case runs as an unprivileged user.
TEST_F(CommandLine, RefusesAReadOnlyOutput)
{
    SKIP_ON_WINDOWS("an unprivileged user through setpriv; Wine runs with the test's user");
    writeFile(output, "kept\r\n");
    chmod(output.c_str(), 0444);
    chmod(input.c_str(), 0644);
    std::vector<std::string> command = programCommand();
    command.insert(command.end(), {input, output});
    if (geteuid() == 0) {
        if (std::system("setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without setpriv: a read-only file cannot be made";
        command.insert(command.begin(),
                       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    const Outcome outcome = run(command, dir);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.out, kNoOutput);
    EXPECT_EQ(contentOf(output), "kept\r\n");
}

// Opening the input again for writing would empty it: refused, by any name.
TEST_F(CommandLine, RefusesTheInputAsItsOutput)
{
    const std::string original = contentOf(input);
    ASSERT_EQ(link(input.c_str(), (dir + "/hard.tle").c_str()), 0);
    ASSERT_EQ(symlink(input.c_str(), (dir + "/soft.tle").c_str()), 0);
    for (const std::string& name :
         {input, dir + "/./catalog.tle", dir + "/hard.tle", dir + "/soft.tle"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = orbsum({input, name});
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.out, kNoOutput);
        EXPECT_EQ(contentOf(input), original);
    }
}

// Every failed write of the run shows in the status, not only the last.
TEST_F(CommandLine, ReportsALostReport)
{
    SKIP_ON_WINDOWS("/dev/full; Windows has no device that refuses writes");
    const Outcome outcome = orbsum({input, "/dev/full"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
}

// /proc/self/mem opens, then fails its first read.
TEST_F(CommandLine, ReportsAReadError)
{
    SKIP_ON_WINDOWS("/proc/self/mem, which opens and then fails its first read");
    if (!exists("/proc/self/mem"))
        GTEST_SKIP() << "no /proc/self/mem on this host";
    Outcome outcome = orbsum({"/proc/self/mem", output});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, kReadError);
    EXPECT_TRUE(exists(output));
    EXPECT_EQ(contentOf(output), "");
    outcome = orbsum({"/proc/self/mem", "/dev/full"});  // the read error wins
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, kReadError);
}

// Devices are never taken for the same file: standard input to a file, and
// a file to standard output.
TEST_F(CommandLine, ReadsAndWritesStandardStreams)
{
    SKIP_ON_WINDOWS("/dev/stdin and /dev/stdout are names of POSIX hosts");
    Outcome outcome = orbsum({"/dev/stdin", output}, input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(contentOf(output), report);
    outcome = orbsum({input, "/dev/stdout"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, report);
}

TEST_F(CommandLine, ReplacesAnExistingReport)
{
    writeFile(output, std::string(100000, 'x'));
    const Outcome outcome = orbsum({input, output});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(contentOf(output), report);
}

// In a pipeline: standard input through /dev/stdin, the report through
// /dev/stdout into the next command, CR LF kept.
TEST_F(CommandLine, RunsInAPipeline)
{
    SKIP_ON_WINDOWS("/dev/stdin and /dev/stdout are names of POSIX hosts");
    const std::string piped = dir + "/piped.rpt";
    const Outcome outcome = run({"bash", "-c",
                                 "set -o pipefail; cat '" + input + "' | " + programInShell() +
                                     "/dev/stdin /dev/stdout | cat > '" + piped + "'"},
                                dir);
    if (kWasi) {
        // The module reaches files by name within the tree Node opens to it,
        // and a pipe has no name there: /dev/stdin on a pipe cannot be opened.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(contentOf(piped), kNoInput);
        return;
    }
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(contentOf(piped), report);
}

// A reader that stops early ends orbsum as it ends any writer to a pipe:
// by SIGPIPE, status 128 + 13 in the shell; under WASI by status 255.
TEST_F(CommandLine, StopsWhenThePipeIsClosed)
{
    SKIP_ON_WINDOWS("SIGPIPE and /dev/stdout");
    std::string many;
    const std::string record = contentOf(input);
    while (many.size() < 4 * 1024 * 1024)
        many += record;
    writeFile(input, many);
    if (kWasi) {
        // WASI has no signals: the write to the closed pipe fails, and the
        // lost report shows in the status. The pipe is a named one, as
        // /dev/stdout on a pipe is out of the module's reach.
        const std::string fifo = dir + "/fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        const Outcome outcome =
            run({"bash", "-c",
                 "head -c 100 < '" + fifo + "' > /dev/null & " + programInShell() + "'" + input +
                     "' '" + fifo + "'; echo $?; wait"},
                dir);
        EXPECT_EQ(outcome.out, "255\n");
        return;
    }
    const Outcome outcome =
        run({"bash", "-c",
             programInShell() + "'" + input +
                 "' /dev/stdout | head -c 100 > /dev/null; echo ${PIPESTATUS[0]}"},
            dir);
    EXPECT_EQ(outcome.out, "141\n");
}

// Names outside ASCII: UTF-8 on Linux, wide names on Windows.
TEST_F(CommandLine, OpensNamesOutsideAscii)
{
    const std::string in = dir + "/\u043a\u0430\u0442\u0430\u043b\u043e\u0433-\u00fc.tle";
    const std::string out = dir + "/\u043e\u0442\u0447\u0451\u0442 \u2116 1.rpt";
    writeFile(in, contentOf(input));
    const Outcome outcome = orbsum({in, out});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(contentOf(out), report);
}

// The null device takes the report and loses nothing that could be kept.
TEST_F(CommandLine, WritesToTheNullDevice)
{
    const Outcome outcome = orbsum({input, kWindows ? "NUL" : "/dev/null"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
}

// A report of several output blocks comes out whole, and so does one that a
// floating-point failure ends: every block before it, and the failing
// record's first lines.
TEST_F(CommandLine, KeepsEveryBlockOfALongReport)
{
    const std::string catalog = contentOf(input);
    std::string many, manyReports;
    for (int i = 0; i < 150; ++i) {  // about 200 KB of report
        many += catalog;
        manyReports += report;
    }
    writeFile(input, many);
    Outcome outcome = orbsum({input, output});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(contentOf(output), manyReports);

    writeFile(input, many + contentOf(kGolden + "/zero-mean-motion-first.tle"));
    outcome = orbsum({input, output});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, contentOf(kGolden + "/zero-mean-motion-first.stderr"));
    EXPECT_EQ(contentOf(output), manyReports + contentOf(kGolden + "/zero-mean-motion-first.rpt"));
}

// A file of a whole 1 MiB block and a shorter one whose last record stops
// inside element line 2, in front of the mean motion: that record's first
// lines and the zero-mean-motion failure, from the bytes the file has.
TEST_F(CommandLine, StopsOnALastRecordCutShortBehindAWholeBlock)
{
    const std::string record = contentOf(kGolden + "/example-record.tle");
    std::string front;
    while (front.size() < (std::size_t{1} << 20))
        front += record;
    writeFile(input, front);
    ASSERT_EQ(orbsum({input, output}).status, 0);
    const std::string frontReport = contentOf(output);

    const std::string line2 = record.substr(record.rfind("2 "));
    writeFile(input,
              front + "LAST\r\n" + record.substr(record.find("1 "), 71) + line2.substr(0, 40));
    const Outcome outcome = orbsum({input, output});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "Floating point error: Singularity (or div by zero).");
    EXPECT_EQ(contentOf(output),
              frontReport + "Satellite: LAST\r\nCatalog id 90123\r\nElement set  42\r\n");
}

// A single line of 1 MiB comes in pieces of 80: the third piece, taken as
// element line 2, has no mean motion.
TEST_F(CommandLine, TakesAHugeLineInPieces)
{
    writeFile(input, std::string(1 << 20, 'A') + "\r\n");
    const Outcome outcome = orbsum({input, output});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "Floating point error: Singularity (or div by zero).");
    EXPECT_EQ(contentOf(output),
              "Satellite: " + std::string(80, 'A') + "Catalog id AAAAA\r\nElement set AAA\r\n");
}

// Random bytes end the run normally or through a floating-point failure,
// never otherwise, and every line feed of the report has its CR.
TEST_F(CommandLine, SurvivesBinaryGarbage)
{
    std::mt19937 random(1957);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(64 * 1024, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        if (round % 2 == 1)  // and some with short lines, to reach the cuts
            for (std::size_t i = 0; i < bytes.size(); i += 1 + random() % 90)
                bytes[i] = '\n';
        writeFile(input, bytes);
        const Outcome outcome = orbsum({input, output});
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 3) << outcome.status;
        EXPECT_EQ(outcome.out, "");
        if (outcome.status == 3) {
            EXPECT_EQ(outcome.err.rfind("Floating point error: ", 0), 0u) << outcome.err;
        }
        const std::string written = contentOf(output);
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] == '\n') {
                ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "byte " << i;
            }
        }
    }
}

}  // namespace
