// SPDX-License-Identifier: MIT
#include "omm_documents.hpp"
#include "omm_kvn.hpp"
#include "omm_vanguard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every line end a CR LF.
std::string crLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(ReadKvnRecord, ReadsWhatPublishersWrite)
{
    const std::string block = vanguardBlock();
    const std::vector<DocumentCase> cases = {
        {"one message", kKvnMessage, block},
        {"CR LF", crLf(kKvnMessage), block},
        {"messages one after the other", kKvnMessage + kKvnMessage + "\n" + crLf(kKvnMessage),
         block + block + block},
        {"no last line end", kKvnMessage.substr(0, kKvnMessage.size() - 1), block},
        {"units in brackets",
         with(with(with(kKvnMessage, "10.84869164", "10.84869164 [rev/day]"), "34.2443",
                   "34.2443    [deg]"),
              "-1.6E-7", "-1.6E-7[rev/day**2]"),
         block},
        {"blanks and tabs around keywords, '=' and values",
         with(with(kKvnMessage, "INCLINATION = 34.2443\n", "  \tINCLINATION\t=34.2443   \t\n"),
              "EPOCH = ", "EPOCH=   "),
         block},
        {"the name whole, brackets and '=' too",
         with(kKvnMessage, "= VANGUARD 1", "=  VANGUARD [1] = A  "),
         vanguardBlock({"Satellite: VANGUARD [1] = A"})},
        {"an empty name", with(kKvnMessage, "= VANGUARD 1", "="), vanguardBlock({"Satellite: "})},
        {"COMMENT lines anywhere, and delimiters",
         with(with(kKvnMessage, "EPOCH", "COMMENT\nCOMMENT  = not a value\nEPOCH"),
              "EPHEMERIS_TYPE", "META_START\nCOVARIANCE_STOP\nEPHEMERIS_TYPE"),
         block},
        {"user-defined and other keywords read past",
         kKvnMessage + "USER_DEFINED_MEAN_MOTION = 1 [rev/day]\nCX_X = 1.0e-3\nDECAY_DATE =\n",
         block},
        {"an empty value for a field that may be missing", with(kKvnMessage, "= 999", "="),
         vanguardBlock({"Element set    "})},
        {"a byte-order mark and blank lines in front", "\xEF\xBB\xBF\n \r\n" + kKvnMessage, block},
        {"a Ctrl-Z ends the text", kKvnMessage + "\x1a" + "GARBAGE", block},
    };
    expectReports(cases);
}

}  // namespace
