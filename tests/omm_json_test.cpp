// SPDX-License-Identifier: MIT
#include "omm_documents.hpp"
#include "omm_json.hpp"
#include "omm_vanguard.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Each case sets a JSON text beside the report it has to give. Spellings that mean the same, such
// as numbers or strings, blank space and escapes, share one expected block, while a case that
// changes what a record says hands vanguardBlock the report line that comes out different.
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

// `object` with `blanks` blanks behind the colon of INCLINATION, the
// member whose bytes in front of its value the next object compares.
std::string withBlanks(const std::string& object, std::size_t blanks)
{
    return with(object, "\"INCLINATION\":", "\"INCLINATION\":" + std::string(blanks, ' '));
}

// The objects of a case stand in one array because the fast way compares an object with the one
// before it. Each text therefore needs at least two, and the report must repeat the block once for
// each object.
TEST(ReadJsonRecord, ReadsEachObjectAsItsOwnBytesStand)
{
    const std::string block = vanguardBlock();
    std::vector<DocumentCase> cases = {
        {"members in another order, names of the same length",
         "[" + kJsonNumbers + "," +
             with(with(with(kJsonNumbers, "\"MEAN_MOTION\":10.84869164", "\"M\":0"),
                       "\"INCLINATION\":34.2443", "\"MEAN_MOTION\":10.84869164"),
                  "\"M\":0", "\"INCLINATION\":34.2443") +
             "]",
         block + block},
        {"a name one letter off, then the name again",
         "[" + kJsonNumbers + "," + with(kJsonNumbers, "\"OBJECT_ID\"", "\"OBJECT_IE\"") + "," +
             kJsonNumbers + "]",
         block + block + block},
        {"members spread over lines, object after object",
         "[\n" + with(kJsonNumbers, ",", ",\n  ") + ",\n" + with(kJsonNumbers, ",", ",\n  ") +
             "\n]\n",
         block + block},
        {"more blank space in front of a value than is compared at once",
         "[" + withBlanks(kJsonNumbers, 40) + "," + withBlanks(kJsonNumbers, 40) + "," +
             withBlanks(kJsonNumbers, 39) + "]",
         block + block + block},
        {"more members than the fast way compares",
         [] {
             // Builds the members "X0":0, up to "X69":69, each with its comma, so they can stand
             // directly in front of OBJECT_ID. The object is then given twice, for the second to
             // be compared with the first.
             std::string many;
             for (int i = 0; i < 70; ++i)
                 many += "\"X" + std::to_string(i) + "\":" + std::to_string(i) + ",";
             const std::string object = with(kJsonNumbers, "\"OBJECT_ID\"", many + "\"OBJECT_ID\"");
             return "[" + object + "," + object + "]";
         }(),
         block + block},
    };
    // The next object one blank shorter, its value a byte sooner: the
    // compared bytes end at each side of a word's or sixteen bytes' end.
    for (const std::size_t blanks : {1U, 2U, 8U, 9U, 10U, 16U, 17U, 18U, 24U, 25U}) {
        // `"INCLINATION":` is fourteen bytes long, so 2, 10 and 18 blanks bring it to 16, 24 and
        // 32 bytes, and the other counts fall around such ends. The smallest count is 1, so
        // `blanks - 1` reaches 0 but cannot wrap round.
        cases.push_back({"one blank fewer than the object before",
                         "[" + withBlanks(kJsonNumbers, blanks) + "," +
                             withBlanks(kJsonNumbers, blanks - 1) + "]",
                         block + block});
        // substr(1) drops the object's opening brace, which is written again in front of the
        // blanks.
        cases.push_back({"one blank fewer in front of the first member",
                         "[{" + std::string(blanks, ' ') + kJsonNumbers.substr(1) + ",{" +
                             std::string(blanks - 1, ' ') + kJsonNumbers.substr(1) + "]",
                         block + block});
    }
    // Numbers of JSON's whole syntax in a member read past, about sixteen
    // bytes long, where the fast way reads a number at once.
    for (const char* number :
         {"123456789012345", "1234567890123456", "12345678901234567", "-12345678901234",
          "-123456789012345", "0.1234567890123", "0.12345678901234", "0.123456789012345",
          "1.2345678901234e5", "1.234567890123e+5", "1.2345678901e-15", "123456789012e+345", "-0",
          "0e0", "-0E-0", "1E+0000000000000000"}) {
        const std::string object =
            with(kJsonNumbers, "\"OBJECT_ID\"", std::string("\"X\":") + number + ",\"OBJECT_ID\"");
        // The plain object comes first, so X stands where the object before had OBJECT_ID; the
        // third object then repeats the second byte for byte. The number doubles as the case's
        // name.
        cases.push_back({number, "[" + kJsonNumbers + "," + object + "," + object + "]",
                         block + block + block});
    }
    expectReports(cases);
}

}  // namespace
