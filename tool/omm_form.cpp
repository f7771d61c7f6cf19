// SPDX-License-Identifier: MIT
#include "omm_form.hpp"

#include <cstring>

namespace {

bool isBlankSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool startsWith(const char* at, const char* end, const char* text)
{
    const std::size_t length = std::strlen(text);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, text, length) == 0;
}

const char* pastBlankSpace(const char* at, const char* end)
{
    while (at < end && isBlankSpace(*at))
        ++at;
    return at;
}

// Whether the first row from `at` on, its end within the bytes seen (or the
// text's end, where `textEnds` says the text ends with them), is a
// header of comma-separated names among which NORAD_CAT_ID, EPOCH and
// MEAN_MOTION stand, each as it is or in double quotes (a quoted name may
// hold a comma, or a quote written twice).
bool isCsvHeader(const char* at, const char* end, bool textEnds)
{
    bool catalogNumber = false;
    bool epoch = false;
    bool meanMotion = false;
    for (;;) {
        const char* name = at;
        const char* nameEnd = nullptr;
        if (at < end && *at == '"') {
            name = ++at;
            while (at < end && (*at != '"' || (at + 1 < end && at[1] == '"')))
                at += *at == '"' ? 2 : 1;
            if (at == end)
                return false;  // the name goes on past the bytes seen
            nameEnd = at++;
        } else {
            while (at < end && *at != ',' && *at != '\n' && *at != '\r')
                ++at;
            nameEnd = at;
        }
        const auto is = [&](const char* wanted) {
            return static_cast<std::size_t>(nameEnd - name) == std::strlen(wanted) &&
                   std::memcmp(name, wanted, std::strlen(wanted)) == 0;
        };
        catalogNumber = catalogNumber || is("NORAD_CAT_ID");
        epoch = epoch || is("EPOCH");
        meanMotion = meanMotion || is("MEAN_MOTION");
        if (at < end && *at == ',') {
            ++at;
            continue;
        }
        if (startsWith(at, end, "\r\n") || startsWith(at, end, "\n") || (at == end && textEnds))
            return catalogNumber && epoch && meanMotion;
        return false;  // the text or the bytes seen end first, or the row holds something else
    }
}

}  // namespace

InputForm inputFormOf(const char* bytes, std::size_t count)
{
    const auto* const ctrlZ = static_cast<const char*>(std::memchr(bytes, '\x1a', count));
    const bool textEnds = ctrlZ != nullptr || count < kFormBytes;  // no more bytes behind `end`
    const char* const end = ctrlZ != nullptr ? ctrlZ : bytes + count;
    const char* at = bytes;
    if (startsWith(at, end, "\xEF\xBB\xBF"))
        at += 3;  // UTF-8's byte-order mark
    at = pastBlankSpace(at, end);
    if (startsWith(at, end, "<?xml") || startsWith(at, end, "<ndm") || startsWith(at, end, "<omm"))
        return InputForm::kXml;
    if (at < end && (*at == '[' || *at == '{')) {
        const char* const second = pastBlankSpace(at + 1, end);
        if (second < end && *second == (*at == '[' ? '{' : '"'))
            return InputForm::kJson;
    }
    if (startsWith(at, end, "CCSDS_OMM_VERS"))
        return InputForm::kKvn;
    if (isCsvHeader(at, end, textEnds))
        return InputForm::kCsv;
    return InputForm::kThreeLine;
}
