// SPDX-License-Identifier: MIT
// OMM documents run through the whole input's report in memory, and the
// report they must give: VANGUARD 1's, as the three-line record of
// golden/vanguard-1.tle gives it (its report computed by
// reference/report_model.py), with the lines a case changes.
#pragma once

#include "element_record.hpp"
#include "memory_files.hpp"
#include "omm_form.hpp"
#include "omm_input.hpp"
#include "omm_record.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The report of golden/vanguard-1.tle, line by line.
inline const std::vector<std::string> kVanguardLines = {"Satellite: VANGUARD 1",
                                                        "Catalog id 00005",
                                                        "Element set 999",
                                                        "Epoch Year: 20",
                                                        "Epoch Day: 287.20333880",
                                                        "RA of Node: 225.5254 degrees",
                                                        "Inclination:  34.2443 degrees",
                                                        "Eccentricity:  0.1845686",
                                                        "Argument Perigee: 162.2516 degrees",
                                                        "Mean Anomaly: 205.2356 degrees",
                                                        "Mean Motion: 10.84869164 revs/day",
                                                        "Drag: -0.00000016 revs/day/day",
                                                        "Epoch Revolution: 21814",
                                                        "Semimajor axis:  8619.4760 km",
                                                        "Apogee height:  3832.2006 km",
                                                        "Perigee height:   650.4314 km",
                                                        ""};

// A report line's label: up to its colon, or its first two words
// ("Catalog id", "Element set").
inline std::string labelOf(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos)
        return line.substr(0, colon);
    return line.substr(0, line.find(' ', line.find(' ') + 1));
}

// VANGUARD 1's block, CR LF ends and all, with each line replaced by the
// replacement of its label.
inline std::string vanguardBlock(const std::vector<std::string>& replacements = {})
{
    std::string block;
    for (const std::string& line : kVanguardLines) {
        std::string shown = line;
        for (const std::string& replacement : replacements)
            if (!line.empty() && labelOf(line) == labelOf(replacement))
                shown = replacement;
        block += shown + "\r\n";
    }
    return block;
}

// A harness's end for the failures a case must not meet: the message,
// then the process aborts, as with no handler installed.
[[noreturn]] inline void abortWithMessage(const char* message)
{
    std::fprintf(stderr, "unexpected: %s\n", message);
    std::abort();
}

// The report of a document, through the form's choice and its way; the
// plain way, the definition, must give the same.
inline std::string reportOfDocument(const std::string& bytes)
{
    setOmmFailure(abortWithMessage);
    setFloatingPointFailure(abortWithMessage);
    MemoryInput memory(bytes);
    MemoryOutput written;
    reportInput(*memory.input, *written.output);
    const std::string report = written.content();
    const InputForm form =
        inputFormOf(bytes.data(), bytes.size() < kFormBytes ? bytes.size() : kFormBytes);
    if (form != InputForm::kThreeLine) {
        MemoryInput again(bytes);
        MemoryOutput plain;
        reportOmmRecordsPlain(*again.input, *plain.output, form);
        EXPECT_EQ(plain.content(), report) << "the plain way gives another report";
    }
    return report;
}

// One case of a table: a document and the report it gives.
struct DocumentCase {
    const char* what;
    std::string document;
    std::string report;
};

inline void expectReports(const std::vector<DocumentCase>& cases)
{
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reportOfDocument(c.document), c.report);
    }
}
