// SPDX-License-Identifier: MIT
#include "omm_documents.hpp"
#include "omm_kvn.hpp"
#include "omm_vanguard.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Every line end a CR LF.
std::string crLf(const std::string& text)
{
    // Expects text whose lines end in a lone LF; one that already ended in CR LF would come out
    // with two CRs.
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The cases vary how a message is written while its values stay, so most expect the plain block.
// Those that change the name or empty a field give vanguardBlock the line that differs.
TEST(ReadKvnRecord, ReadsWhatPublishersWrite)
{
    const std::string block = vanguardBlock();
    // Brackets behind a number are units and are dropped, with or without a blank before them, but
    // a name keeps its brackets and a second '=': "VANGUARD [1] = A" comes out whole, less the
    // blanks around it. USER_DEFINED_MEAN_MOTION must not count as MEAN_MOTION, though it ends in
    // that keyword.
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

// The fast way reads a message's line as the same line of the message
// before was read where it begins with the same bytes, up to its value:
// messages that differ from the one before, in places and in ways that
// must take it back to looking at the line.
TEST(ReadKvnRecord, ReadsAMessageThatDiffersFromTheOneBefore)
{
    const std::string block = vanguardBlock();
    // Seventy keywords that are read past, USER_DEFINED_X0 to USER_DEFINED_X69, to make a message
    // longer than the fast way keeps lines for.
    std::string userLines;
    for (int i = 0; i < 70; ++i)
        userLines += "USER_DEFINED_X" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // In the case of a field where another stood, EPHEMERIS_TYPE's line is turned into MEAN_MOTION
    // and the old MEAN_MOTION line is taken out, found by the ECCENTRICITY behind it, so the field
    // is still given once. Where a message comes again after a changed one, the reader has to
    // follow the change in both directions.
    const std::vector<DocumentCase> cases = {
        {"more blanks behind a '='",
         kKvnMessage +
             with(with(kKvnMessage, "EPOCH = ", "EPOCH =  \t "), "= VANGUARD", "=  VANGUARD"),
         block + block},
        {"more blanks in front of a '='",
         kKvnMessage + with(kKvnMessage, "INCLINATION = ", "INCLINATION\t  = "), block + block},
        {"a keyword one longer, and one shorter",
         kKvnMessage +
             with(with(kKvnMessage, "OBJECT_ID = ", "OBJECT_IDS = "), "BSTAR = ", "BSTA = "),
         block + block},
        {"a field where another stood",
         kKvnMessage + with(with(kKvnMessage, "EPHEMERIS_TYPE = 0", "MEAN_MOTION = 10.84869164"),
                            "MEAN_MOTION = 10.84869164\nECCENTRICITY", "ECCENTRICITY"),
         block + block},
        {"a COMMENT, a blank line and a value where others stood",
         kKvnMessage + with(with(with(kKvnMessage, "\nOBJECT_NAME", "COMMENT\nOBJECT_NAME"),
                                 "COMMENT GENERATED", "COMMENT\tGENERATED"),
                            "\nEPOCH", " \t\nEPOCH"),
         block + block},
        {"a blank line that holds more, a COMMENT that holds less",
         kKvnMessage + with(with(kKvnMessage, "\nOBJECT_NAME", "COMMENT x\nOBJECT_NAME"),
                            "COMMENT GENERATED VIA SPACE-TRACK.ORG API", "COMMENT "),
         block + block},
        {"units where the message before had none, and none where it had",
         with(kKvnMessage, "34.2443", "34.2443 [deg]") +
             with(kKvnMessage, "10.84869164", "10.84869164 [rev/day]"),
         block + block},
        {"values with blanks and CRs behind them, empty values",
         kKvnMessage + with(with(with(kKvnMessage, "21814", "21814 \r \r"), "= 999", "="),
                            "= 0\nCLASSIFICATION_TYPE = U", "=\nCLASSIFICATION_TYPE =   "),
         block + vanguardBlock({"Element set    "})},
        {"one line fewer, one more, then as the first",
         kKvnMessage + with(kKvnMessage, "ORIGINATOR = 18 SPCS\n", "") +
             with(kKvnMessage, "\n\n", "\nORIGINATOR = 18 SPCS\n\n") + kKvnMessage,
         block + block + block + block},
        {"the version line with other blanks", kKvnMessage + with(kKvnMessage, "S = ", "S\t= "),
         block + block},
        {"LF, CR LF, LF", kKvnMessage + crLf(kKvnMessage) + kKvnMessage, block + block + block},
        {"messages of more lines than the fast way keeps",
         kKvnMessage + userLines + kKvnMessage + userLines + kKvnMessage, block + block + block},
    };
    expectReports(cases);
}

// The input is read in blocks; a message's line may stand across a
// block's end. The first block ends inside a line's keyword, inside its
// value, at its line feed and right behind it.
TEST(ReadKvnRecord, ReadsALineAcrossTheBlocksEnd)
{
    const std::string line = "INCLINATION = 34.2443\n";
    // The line's offset within one message, from which the place of the block's end is worked out
    // below.
    const std::size_t lineAt = kKvnMessage.find(line);
    for (const std::size_t inLine :
         {std::size_t{3}, std::size_t{16}, line.size() - 1, line.size()}) {
        // The offsets count from the line's start. The value begins at 14, so 3 splits the keyword
        // and 16 splits the value behind "34"; the line is 22 bytes long, so 21 leaves the line
        // feed to the next block and 22 ends the block right behind it.
        SCOPED_TRACE(inLine);
        // A COMMENT line in the first message, of a length that puts the
        // block's end there in the message it falls in.
        std::size_t lead = (kInputBlockSize - lineAt - inLine) % kKvnMessage.size();
        // The shortest COMMENT line takes eight bytes, seven letters and the line feed, and `lead
        // - 8` below would wrap round for less. A whole message's length more leaves the
        // remainder, and with it the place of the block's end, as it was.
        if (lead < 8)
            lead += kKvnMessage.size();
        // Seven letters, `lead - 8` blanks and the line feed make exactly `lead` bytes.
        const std::string comment = "COMMENT" + std::string(lead - 8, ' ') + "\n";
        std::string document =
            with(kKvnMessage, "COMMENT GENERATED", comment + "COMMENT GENERATED");
        std::string report = vanguardBlock();
        // Going on until a whole message's length lies past the block's end makes sure that the
        // message cut there is complete. The report grows by one block for each message added.
        while (document.size() < kInputBlockSize + kKvnMessage.size()) {
            document += kKvnMessage;
            report += vanguardBlock();
        }
        // Checks the arithmetic itself: without the inserted line, the block's end must fall
        // `inLine` bytes into the INCLINATION line of some message. Were it elsewhere, the test
        // could pass without splitting the line.
        ASSERT_EQ((kInputBlockSize - lead) % kKvnMessage.size(), lineAt + inLine);
        EXPECT_EQ(reportOfDocument(document), report);
    }
}

}  // namespace
