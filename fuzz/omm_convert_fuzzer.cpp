// SPDX-License-Identifier: MIT
// libFuzzer target, the differential one: three-line records in the shape
// publishers write, made from the bytes (each a name, the columns' digits
// and signs), turned into each OMM form in both publishers' styles by the
// tests' converter, must give the three-line records' report, the names'
// padding aside, byte for byte.
#include "loop_in_memory.hpp"
#include "omm_convert.hpp"
#include "run.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The bytes, taken one after the other; zeros once they are used up.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next = 0;
    unsigned take() { return next < size ? data[next++] : 0; }
    // `count` digits, the first one below `first` where given.
    std::string digits(std::size_t count, unsigned first = 10)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += static_cast<char>('0' + take() % (i == 0 ? first : 10));
        return text;
    }
};

// Right-aligned in `width`: blanks in front of a number's digits, its
// zeros in front dropped (but the last).
std::string rightAligned(std::string digits, std::size_t width)
{
    while (digits.size() > 1 && digits[0] == '0')
        digits.erase(0, 1);
    return std::string(width - digits.size(), ' ') + digits;
}

// A number of `front` digits (zeros in front blanked), the point, `behind`.
std::string fixedField(Bytes& bytes, std::size_t front, std::size_t behind, unsigned first = 10)
{
    return rightAligned(bytes.digits(front, first), front) + "." + bytes.digits(behind);
}

// One three-line record of the publishers' shape, its lines with CR LF.
std::string threeLineRecord(Bytes& bytes)
{
    std::string name;
    const std::size_t nameLength = bytes.take() % 25;
    for (std::size_t i = 0; i < nameLength; ++i)  // printable, no blank first
        name += static_cast<char>(i == 0 ? 0x21 + bytes.take() % 0x5E : 0x20 + bytes.take() % 0x5F);
    if (bytes.take() % 2 == 0)
        name.resize(24, ' ');  // the padding of a catalog's name line
    const std::string catalog = bytes.digits(5);
    const unsigned yy = bytes.take() % 100;
    const bool leap = ((yy >= 57 ? 1900 : 2000) + yy) % 4 == 0;
    const unsigned day = 1 + (bytes.take() | bytes.take() << 8) % (leap ? 366 : 365);
    char dayText[16];
    std::snprintf(dayText, sizeof dayText, "%03u", day);
    const std::string epoch = std::string(1, static_cast<char>('0' + yy / 10)) +
                              static_cast<char>('0' + yy % 10) + dayText + "." + bytes.digits(8);
    const std::string drag = std::string(bytes.take() % 2 == 0 ? " " : "-") + "." + bytes.digits(8);
    const unsigned set = (bytes.take() | bytes.take() << 8) % 10000;
    const std::string elementSet =
        bytes.take() % 8 == 0 ? "    " : rightAligned(std::to_string(set), 4);
    std::string line1 = "1 " + catalog + "U 98067A   " + epoch + " " + drag +
                        "  00000-0  10270-3 0 " + elementSet + "9";
    std::string meanMotion = fixedField(bytes, 2, 8, 2);
    if (meanMotion.find_first_not_of(" 0.") == std::string::npos)
        meanMotion[10] = '1';  // a zero mean motion fails the run: a record of another test
    const unsigned revolution = (bytes.take() | bytes.take() << 8 | bytes.take() << 16) % 100000;
    const std::string revolutionText =
        bytes.take() % 8 == 0 ? "     " : rightAligned(std::to_string(revolution), 5);
    std::string line2 = "2 " + catalog + " " + fixedField(bytes, 3, 4, 2) + " " +
                        fixedField(bytes, 3, 4, 4) + " " + bytes.digits(7) + " " +
                        fixedField(bytes, 3, 4, 4) + " " + fixedField(bytes, 3, 4, 4) + " " +
                        meanMotion + revolutionText + "7";
    return name + "\r\n" + line1 + "\r\n" + line2 + "\r\n";
}

std::string reportOf(const std::string& bytes, void (*loop)(InputFile&, OutputFile&))
{
    const Outcome outcome =
        runLoop(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), loop);
    if (outcome.failure != nullptr) {
        std::fprintf(stderr, "the run failed: %s\n", outcome.failure);
        std::abort();
    }
    return outcome.report;
}

// The report without the names' padding: the blanks behind each name.
std::string withoutPadding(const std::string& report)
{
    std::string out;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find("\r\n", at);
        std::string line = report.substr(at, end - at);
        if (line.rfind("Satellite: ", 0) == 0)
            while (line.size() > 11 && line.back() == ' ')
                line.pop_back();
        out += line + "\r\n";
        at = end + 2;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes{data, size};
    std::string catalog;
    std::vector<omm_convert::Record> records;
    const std::size_t count = 1 + bytes.take() % 3;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string record = threeLineRecord(bytes);
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < record.size();) {
            const std::size_t end = record.find("\r\n", at);
            lines.push_back(record.substr(at, end - at) + "\n");
            at = end + 2;
        }
        omm_convert::Record converted;
        if (!omm_convert::recordOf(lines[0], lines[1], lines[2], converted)) {
            std::fprintf(stderr, "not of the publishers' shape:\n%s", record.c_str());
            std::abort();
        }
        catalog += record;
        records.push_back(converted);
    }
    const std::string expected = withoutPadding(reportOf(catalog, reportRecords));
    const bool varied = bytes.take() % 2 == 0;
    for (const auto form : {omm_convert::Form::kCsv, omm_convert::Form::kJson,
                            omm_convert::Form::kXml, omm_convert::Form::kKvn}) {
        for (const auto style :
             {omm_convert::Style::kTleFields, omm_convert::Style::kPublisherFields}) {
            std::string document = omm_convert::documentStart(form, style);
            for (std::size_t i = 0; i < records.size(); ++i)
                document +=
                    omm_convert::recordText(form, style, records[i], i, varied, bytes.take());
            document += omm_convert::documentEnd(form, style);
            if (reportOf(document, reportInput) != expected) {
                std::fprintf(stderr, "the OMM document's report differs:\n%s\n", document.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
