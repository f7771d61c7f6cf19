// SPDX-License-Identifier: MIT
#include "omm_documents.hpp"
#include "omm_json.hpp"
#include "omm_vanguard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadJsonRecord, ReadsWhatPublishersWrite)
{
    const std::string block = vanguardBlock();
    const std::vector<DocumentCase> cases = {
        {"numbers in an array", "[" + kJsonNumbers + "]", block},
        {"strings in an array", "[" + kJsonStrings + "]\r\n", block},
        {"one object alone", kJsonNumbers, block},
        {"several, with blank space everywhere",
         "\xEF\xBB\xBF [ \r\n\t" + kJsonNumbers + " ,\n " + kJsonStrings + "\n]\n\n",
         block + block},
        {"members spaced out", with(kJsonNumbers, "\"MEAN_MOTION\":", " \"MEAN_MOTION\" \t:\r\n "),
         block},
        {"escapes in a name",
         with(kJsonNumbers, "\"VANGUARD 1\"", "\"VAN\\u0047UARD\\/\\\"1\\\\\""),
         vanguardBlock({"Satellite: VANGUARD/\"1\\"})},
        {"UTF-8 and a surrogate pair",
         with(kJsonNumbers, "\"VANGUARD 1\"", "\"\\u00e9t\xc3\xa9 \\ud83d\\ude80\""),
         vanguardBlock({"Satellite: \xc3\xa9t\xc3\xa9 \xf0\x9f\x9a\x80"})},
        {"escapes in a member's name",
         with(kJsonNumbers, "\"INCLINATION\"", "\"INCLI\\u004eATION\""), block},
        {"null for a member that may be missing", with(kJsonNumbers, "999", "null"),
         vanguardBlock({"Element set    "})},
        {"null for the name", with(kJsonNumbers, "\"VANGUARD 1\"", "null"),
         vanguardBlock({"Satellite: "})},
        {"an empty name", with(kJsonNumbers, "\"VANGUARD 1\"", "\"\""),
         vanguardBlock({"Satellite: "})},
        {"members read past, nested",
         with(kJsonNumbers, "\"OBJECT_ID\":\"1958-002B\"",
              "\"OBJECT_ID\":{\"a\":[1,-2.5e+3,true,false,null,\"x\\n\",[],{}],\"b\":{}},"
              "\"OTHER\":[[[[\"deep\"]]]]"),
         block},
        {"numbers of JSON's whole syntax",
         with(with(kJsonNumbers, "10.84869164", "1.084869164E+1"), "0.1845686", "18.45686e-2"),
         block},
        {"a Ctrl-Z ends the text", "[" + kJsonNumbers + "]\r\n\x1a trailing {[", block},
        {"both styles in one array", "[" + kJsonNumbers + "," + kJsonStrings + "]", block + block},
    };
    expectReports(cases);
}

}  // namespace
