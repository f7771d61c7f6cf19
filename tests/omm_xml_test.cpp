// SPDX-License-Identifier: MIT
#include "omm_documents.hpp"
#include "omm_vanguard.hpp"
#include "omm_xml.hpp"

#include <gtest/gtest.h>

#include <string>

// WASI has no setjmp: the messages' cases below run on the other hosts,
// whose builds of the same readers they hold.
#if !defined(__wasi__)
#include <csetjmp>
#endif

namespace {

// Each case pairs a document with the whole report expected of it. One that changes nothing but
// markup expects the unchanged block; one that changes a reported value expects a block with that
// line replaced. OBJECT_ID is not reported, so emptying it leaves the block as it was.
TEST(ReadXmlRecord, ReadsWhatPublishersWrite)
{
    const std::string block = vanguardBlock();
    // The whole element, tags included, so that a case can replace the text together with its
    // markup. It has to match kXmlSegment to the letter, or with() throws.
    const std::string name = "<OBJECT_NAME>VANGUARD 1</OBJECT_NAME>";
    // Some cases depend on exact bytes. &#65; and &#x42; are A and B, and &#xe9; has to come out
    // as the two UTF-8 bytes C3 A9. Inside CDATA, &amp; stays five characters. The MEAN_MOTION of
    // 1 and the NORAD_CAT_ID of 7 stand outside a segment, so a reader that took them would change
    // the block. After the Ctrl-Z comes a tag that never closes, which must not be read as markup.
    const std::vector<DocumentCase> cases = {
        {"an ndm of one omm", kXmlDeclaration + "<ndm>" + ommOf(kXmlSegment) + "</ndm>\n", block},
        {"an omm alone, no declaration", ommOf(kXmlSegment), block},
        {"omms and segments, several of each",
         "<ndm>\n" + ommOf(kXmlSegment + kXmlSegment) + "\n" + ommOf(kXmlSegment) + "\n</ndm>",
         block + block + block},
        {"a declaration's every part, in single quotes",
         "\xEF\xBB\xBF\r\n<?xml version='1.0' encoding='utf-8' standalone='no' ?>" +
             ommOf(kXmlSegment),
         block},
        {"namespaces and attributes",
         kXmlDeclaration +
             "<ndm xmlns:xsi=\"https://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:noNamespaceSchemaLocation='https://sanaregistry.org/r/ndmxml/x.xsd'>" +
             ommOf(with(kXmlSegment, "<INCLINATION>", "<INCLINATION units=\"deg\" >")) + "</ndm>",
         block},
        {"prefixed names",
         kXmlDeclaration + "<n:omm xmlns:n=\"urn:ccsds\"><n:body>" +
             with(with(kXmlSegment, "<segment>", "<n:segment>"), "</segment>", "</n:segment>") +
             "</n:body></n:omm>",
         block},
        {"comments and processing instructions everywhere",
         kXmlDeclaration + "<!-- a catalog -->\n<?xml-stylesheet href=\"a.xsl\"?>" +
             ommOf(with(kXmlSegment, "<MEAN_MOTION>", "<!-- rev/day --><MEAN_MOTION>")) +
             "\n<!-- end --><?done?>\n",
         block},
        {"blank space around a value, line ends in it",
         ommOf(with(kXmlSegment, ">10.84869164<", ">\r\n  10.84869164\n\t<")), block},
        {"entities and character references",
         ommOf(with(kXmlSegment, name,
                    "<OBJECT_NAME>&lt;V&amp;G&gt; &quot;1&apos; &#65;&#x42;&#xe9;</OBJECT_NAME>")),
         vanguardBlock({"Satellite: <V&G> \"1' AB\xc3\xa9"})},
        {"CDATA",
         ommOf(with(kXmlSegment, name, "<OBJECT_NAME><![CDATA[A<B>&amp;]]></OBJECT_NAME>")),
         vanguardBlock({"Satellite: A<B>&amp;"})},
        {"a comment inside a value", ommOf(with(kXmlSegment, ">34.2443<", ">34.24<!-- -->43<")),
         block},
        {"empty elements",
         ommOf(with(kXmlSegment, "<OBJECT_ID>1958-002B</OBJECT_ID>", "<OBJECT_ID/>")), block},
        {"an empty name", ommOf(with(kXmlSegment, name, "<OBJECT_NAME></OBJECT_NAME>")),
         vanguardBlock({"Satellite: "})},
        {"an empty element for a field that may be missing",
         ommOf(with(kXmlSegment, "<ELEMENT_SET_NO>999</ELEMENT_SET_NO>", "<ELEMENT_SET_NO />")),
         vanguardBlock({"Element set    "})},
        {"user-defined parameters and other elements read past",
         ommOf(
             with(kXmlSegment, "</tleParameters>",
                  "</tleParameters><userDefinedParameters><USER_DEFINED parameter=\"MEAN_MOTION\">"
                  "1</USER_DEFINED></userDefinedParameters><covarianceMatrix><CX_X>1</CX_X>"
                  "</covarianceMatrix>")),
         block},
        {"fields outside a segment read past",
         "<ndm><MEAN_MOTION>1</MEAN_MOTION>" +
             ommOf("<NORAD_CAT_ID>7</NORAD_CAT_ID>" + kXmlSegment) + "</ndm>",
         block},
        {"UTF-8 in names and text",
         ommOf(with(with(kXmlSegment, name, "<OBJECT_NAME>\xe3\x81\xbf\xe3\x81\xa1</OBJECT_NAME>"),
                    "<metadata>", "<metadata><\xc3\xa9l\xc3\xa9ment>x</\xc3\xa9l\xc3\xa9ment>")),
         vanguardBlock({"Satellite: \xe3\x81\xbf\xe3\x81\xa1"})},
        {"a Ctrl-Z ends the text", ommOf(kXmlSegment) + "\r\n\x1a<unclosed", block},
    };
    expectReports(cases);
}

// The fast way reads a record against the markup of the one before it,
// where that one ended in the state it started from; these are records
// behind two whole ones, the same but for one thing.
TEST(ReadXmlRecord, ReadsRecordsThatRepeatTheMarkupBeforeThem)
{
    const std::string block = vanguardBlock();
    const std::string name = "<OBJECT_NAME>VANGUARD 1</OBJECT_NAME>";
    // The line ends between the records are the same each time, so the third differs from the two
    // before it by `segment` alone. The expected report is therefore two unchanged blocks and then
    // the third record's.
    const auto behindTwo = [](const std::string& segment) {
        return kXmlDeclaration + "<ndm>\n" + ommOf(kXmlSegment) + "\n" + ommOf(kXmlSegment) + "\n" +
               ommOf(segment) + "\n</ndm>\n";
    };
    // `text` goes in as markup, not escaped: named("V&amp;G") stands for the name V&G.
    const auto named = [&](const std::string& text) {
        return behindTwo(with(kXmlSegment, name, "<OBJECT_NAME>" + text + "</OBJECT_NAME>"));
    };
    std::string many = "<ndm>";
    std::string manyReport;
    // The names grow from 9 to 15 bytes and start over, i % 7 giving 0 to 6 X's. Neighbours thus
    // differ in length under equal markup, and the records behind them shift against any fixed
    // block of bytes. At i = 0, 7, 14 and so on the name ends in its blank.
    for (int i = 0; i < 40; ++i) {
        const std::string satellite =
            "VANGUARD " + std::string(static_cast<std::size_t>(i % 7), 'X');
        many +=
            ommOf(with(kXmlSegment, name, "<OBJECT_NAME>" + satellite + "</OBJECT_NAME>")) + "\n";
        manyReport += vanguardBlock({"Satellite: " + satellite});
    }
    many += "</ndm>";
    // Records of other markups between ones that repeat, the kept markup
    // taken anew at some of them alone.
    std::string mixed = "<ndm>";
    std::string mixedReport;
    // Records 0 and 1 are plain, 2 to 6 carry an attribute, and 7 to 11 are plain again, so the
    // markup repeats, then changes at each record, then repeats once more.
    for (int i = 0; i < 12; ++i) {
        std::string segment = kXmlSegment;
        // The attribute's value is i letters long, from "dd" to "dddddd", so each of these five
        // differs in markup from the record before it. The report does not show the attribute.
        if (i >= 2 && i < 7)
            segment = with(kXmlSegment, "<INCLINATION>",
                           "<INCLINATION units=\"" + std::string(static_cast<std::size_t>(i), 'd') +
                               "\">");
        // A new value in a record whose markup is new as well: a name carried over from record 4,
        // or kept on into record 6, would show in the report.
        if (i == 5)
            segment = with(segment, name, "<OBJECT_NAME>VANGUARD 2</OBJECT_NAME>");
        mixed += ommOf(segment);
        mixedReport += i == 5 ? vanguardBlock({"Satellite: VANGUARD 2"}) : block;
    }
    mixed += "</ndm>";
    // The 5000 bytes of one case stand in OBJECT_ID and must be read past without a failure,
    // though a MEAN_MOTION of more than 4096 bytes is refused.
    const std::vector<DocumentCase> cases = {
        {"other texts", named("VANGUARD 2"),
         block + block + vanguardBlock({"Satellite: VANGUARD 2"})},
        {"a text where the one before was empty",
         "<ndm>" + ommOf(with(kXmlSegment, name, "<OBJECT_NAME></OBJECT_NAME>")) +
             ommOf(with(kXmlSegment, name, "<OBJECT_NAME></OBJECT_NAME>")) + ommOf(kXmlSegment) +
             "</ndm>",
         vanguardBlock({"Satellite: "}) + vanguardBlock({"Satellite: "}) + block},
        {"an empty text", named(""), block + block + vanguardBlock({"Satellite: "})},
        {"a '>' in a text", named("A>B"), block + block + vanguardBlock({"Satellite: A>B"})},
        {"a reference in a text", named("V&amp;G"),
         block + block + vanguardBlock({"Satellite: V&G"})},
        {"a ']' in a text", named("A]B"), block + block + vanguardBlock({"Satellite: A]B"})},
        {"UTF-8 in a text", named("\xc3\xa9"),
         block + block + vanguardBlock({"Satellite: \xc3\xa9"})},
        {"a line end in a text read past",
         behindTwo(with(kXmlSegment, ">1958-002B<", ">1958\n-002B<")), block + block + block},
        {"a CR in a text read past", behindTwo(with(kXmlSegment, ">1958-002B<", ">1958\r-002B<")),
         block + block + block},
        {"a comment in a text", behindTwo(with(kXmlSegment, ">34.2443<", ">34.24<!-- -->43<")),
         block + block + block},
        {"an element more",
         behindTwo(with(kXmlSegment, "</metadata>", "<COMMENT>x</COMMENT></metadata>")),
         block + block + block},
        {"an attribute more",
         behindTwo(with(kXmlSegment, "<INCLINATION>", "<INCLINATION units=\"deg\">")),
         block + block + block},
        {"a field's element empty",
         behindTwo(with(kXmlSegment, "<ELEMENT_SET_NO>999</ELEMENT_SET_NO>", "<ELEMENT_SET_NO/>")),
         block + block + vanguardBlock({"Element set    "})},
        {"a blank in an end tag", behindTwo(with(kXmlSegment, "</INCLINATION>", "</INCLINATION >")),
         block + block + block},
        {"a line end between two elements",
         behindTwo(with(kXmlSegment, "</metadata>", "</metadata>\n")), block + block + block},
        {"a prefix",
         behindTwo(with(with(kXmlSegment, "<data>", "<n:data xmlns:n=\"urn:x\">"), "</data>",
                        "</n:data>")),
         block + block + block},
        {"a text longer than the bytes shown at once",
         behindTwo(with(kXmlSegment, ">1958-002B<", ">" + std::string(5000, 'x') + "<")),
         block + block + block},
        {"segments of one omm", "<ndm>" + ommOf(kXmlSegment + kXmlSegment + kXmlSegment) + "</ndm>",
         block + block + block},
        {"texts of every length, across the bytes shown at once", many, manyReport},
        {"records of other markups between ones that repeat", mixed, mixedReport},
    };
    expectReports(cases);
}

#if !defined(__wasi__)
// At namespace scope because the handler is given nothing but the message. It is valid only while
// the messageOf call that filled it is still running.
std::jmp_buf runFailed;
// Not a local of messageOf: a plain local changed between setjmp and longjmp would have an
// indeterminate value afterwards.
std::string runFailure;

[[noreturn]] void catchFailure(const char* message)
{
    // Copied before the jump, since `message` may point into a frame that the jump leaves.
    runFailure = message;
    std::longjmp(runFailed, 1);
}

// The OMM message the report of an XML document ends with, through the
// fast ways or the plain ones; empty where there is none. The frames left
// through longjmp hold plain records and buffers alone.
std::string messageOf(const std::string& document,
                      void (*report)(InputFile&, OutputFile&, InputForm))
{
    // Otherwise a run without a failure would return the message of the run before it.
    runFailure.clear();
    setOmmFailure(catchFailure);
    // Both objects are made before setjmp, in the frame that the jump returns to, so their
    // destructors run as usual after a failure too.
    MemoryInput memory(document);
    MemoryOutput written;
    // setjmp gives 0 when called and 1 when catchFailure jumps back, which skips the report and
    // goes on to the return.
    if (setjmp(runFailed) == 0)
        report(*memory.input, *written.output, InputForm::kXml);
    return runFailure;
}

// The same for a record read against the markup kept from the one before
// it: the lines its markup holds counted, its values taken as the plain way
// takes them.
TEST(ReadXmlRecord, SaysWhatIsWrongInARecordThatRepeatsTheMarkupBeforeIt)
{
    std::string segment = kXmlSegment;  // an element a line, so that lines count
    // The line feed goes between '>' and '<', and the search resumes at that '<'. Elements with
    // text stay whole, so the 30 places found make 31 lines, with MEAN_MOTION on the 13th.
    for (std::size_t at = segment.find("><"); at != std::string::npos;
         at = segment.find("><", at + 2))
        segment.insert(at + 1, "\n");
    const auto behindTwo = [&](const std::string& third) {
        return kXmlDeclaration + "<ndm>\n" + ommOf(segment) + "\n" + ommOf(segment) + "\n" +
               ommOf(third) + "\n";
    };
    const std::string motion = "<MEAN_MOTION>10.84869164</MEAN_MOTION>";
    struct MessageCase {
        const char* what;
        std::string document;
        std::string message;
    };
    const std::vector<MessageCase> cases = {
        {"a value that is no number",
         behindTwo(with(segment, motion, "<MEAN_MOTION>10.8x</MEAN_MOTION>")) + "</ndm>",
         "OMM error: record 3 (line 77): MEAN_MOTION: \"10.8x\" is not a number"},
        {"a value too long",
         behindTwo(
             with(segment, motion, "<MEAN_MOTION>" + std::string(4097, '1') + "</MEAN_MOTION>")) +
             "</ndm>",
         "OMM error: record 3 (line 77): MEAN_MOTION: longer than 4096 bytes"},
        {"a field given twice", behindTwo(with(segment, motion, motion + motion)) + "</ndm>",
         "OMM error: record 3 (line 77): MEAN_MOTION: given twice"},
        {"the text's end behind them", behindTwo(segment),
         "OMM error: record 4 (line 96): the text ends before the end tag of <ndm>"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways are held to the same text, so the fast one has to count the lines of markup it
        // does not read anew.
        EXPECT_EQ(messageOf(c.document, reportOmmRecordsPlain), c.message);
        EXPECT_EQ(messageOf(c.document, reportOmmRecords), c.message);
    }
}

#endif

}  // namespace
