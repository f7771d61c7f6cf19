// SPDX-License-Identifier: MIT
// Converts a three-line catalog and its expected report into an OMM
// document and the report the document must give: the records in the
// publishers' shape, each with its report block, whose name line loses
// its padding as OBJECT_NAME does. Blocks are found in the report in
// order, by their header and catalog lines.
//   omm_convert FORM STYLE CATALOG.tle CATALOG.rpt DOCUMENT EXPECTED.rpt
// FORM: csv, json, xml or kvn; STYLE: tle-fields or publisher-fields,
// the spellings varying from record to record, or with "-as-published"
// behind it, each record spelt as its publishers spell it.
// With CATALOG.rpt given as "-", no report is read or written.
#include "omm_convert.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace omm_convert;

std::string contentOf(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The lines as orbsum reads them: every CR dropped, the text ended at a
// Ctrl-Z, lines of at most 80 characters with their line feed.
struct Lines {
    std::string text;
    std::size_t next = 0;
    bool read(std::string& line)
    {
        line.clear();
        while (next < text.size() && line.size() < 80) {
            const char c = text[next++];
            line += c;
            if (c == '\n')
                break;
        }
        return !line.empty();
    }
};

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "omm_convert: %s\n", why.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
        fail("usage: omm_convert FORM STYLE CATALOG.tle CATALOG.rpt DOCUMENT EXPECTED.rpt");
    const std::string formName = argv[1];
    const Form form = formName == "csv"    ? Form::kCsv
                      : formName == "json" ? Form::kJson
                      : formName == "xml"  ? Form::kXml
                                           : Form::kKvn;
    const std::string styleName = argv[2];
    const Style style =
        styleName.rfind("publisher-fields", 0) == 0 ? Style::kPublisherFields : Style::kTleFields;
    const bool varied = styleName.find("-as-published") == std::string::npos;
    Lines lines;
    lines.text = contentOf(argv[3]);
    lines.text = lines.text.substr(0, lines.text.find('\x1a'));
    std::string withoutCr;
    for (char c : lines.text)
        if (c != '\r')
            withoutCr += c;
    lines.text = withoutCr;
    const bool withReport = std::strcmp(argv[4], "-") != 0;
    const std::string report = withReport ? contentOf(argv[4]) : "";

    std::ofstream document(argv[5], std::ios::binary);
    std::string expected;
    document << documentStart(form, style);
    std::size_t converted = 0;
    std::size_t searchFrom = 0;
    std::string name, line1, line2;
    while (lines.read(name) && lines.read(line1) && lines.read(line2)) {
        Record record;
        if (!recordOf(name, line1, line2, record))
            continue;
        if (withReport) {
            const std::string header = "Satellite: " + name.substr(0, name.size() - 1) +
                                       "\r\nCatalog id " + line1.substr(2, 5) + "\r\n";
            std::size_t at = searchFrom;
            while ((at = report.find(header, at)) != std::string::npos && at > 0 &&
                   report[at - 1] != '\n')
                ++at;
            if (at == std::string::npos)
                fail("no report block for " + header);
            std::size_t end = at;
            for (int line = 0; line < 17; ++line)
                end = report.find("\r\n", end) + 2;
            std::string block = report.substr(at, end - at);
            // The name's padding: the blanks behind it, not the label's.
            std::size_t nameEnd = block.find("\r\n");
            while (nameEnd > 11 && block[nameEnd - 1] == ' ')
                block.erase(--nameEnd, 1);
            expected += block;
            searchFrom = end;
        }
        document << recordText(form, style, record, converted++, varied);
    }
    document << documentEnd(form, style);
    if (withReport)
        std::ofstream(argv[6], std::ios::binary) << expected;
    std::fprintf(stderr, "omm_convert: %zu records\n", converted);
    return document.good() ? 0 : 2;
}
