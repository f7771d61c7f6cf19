// SPDX-License-Identifier: MIT
#include "omm_fields.hpp"

#include <cstdint>
#include <cstring>

namespace {

// The place of a name among 64, from its length and its first letter:
// (length x 7 + first) mod 64 is another place for each field's name.
constexpr std::size_t placeOf(std::size_t length, char first)
{
    return (length * 7 + static_cast<unsigned char>(first)) % 64;
}

// Each field at its name's place, kOtherField at every other, and the
// names in room of 24 bytes, for words to compare; kOtherField's length
// is 0, which no name found has.
struct NameTable {
    OmmField fieldAt[64];
    std::size_t lengths[kOmmFieldCount + 1];
    char names[kOmmFieldCount][24];
};

constexpr NameTable makeNameTable()
{
    NameTable table{};
    // A loop: std::fill is constexpr from C++20 on.
    for (OmmField& field : table.fieldAt)
        // cppcheck-suppress useStlAlgorithm
        field = kOtherField;
    for (std::size_t field = 0; field < kOmmFieldCount; ++field) {
        std::size_t length = 0;
        while (kOmmFieldNames[field][length] != '\0') {
            table.names[field][length] = kOmmFieldNames[field][length];
            ++length;
        }
        table.lengths[field] = length;
        table.fieldAt[placeOf(length, kOmmFieldNames[field][0])] = static_cast<OmmField>(field);
    }
    return table;
}

constexpr NameTable kNameTable = makeNameTable();

constexpr bool hasOwnPlace()
{
    std::size_t taken = 0;
    // A loop: std::count is constexpr from C++20 on.
    for (const OmmField field : kNameTable.fieldAt)
        // cppcheck-suppress useStlAlgorithm
        taken += field != kOtherField ? 1 : 0;
    return taken == kOmmFieldCount;
}
static_assert(hasOwnPlace(), "each field's name has a place of its own");

// Where `a` and `b` differ among the sizeof(Bytes) bytes from `at` on, as
// set bits; none where they are the same. Equality alone: the host's byte
// order does not matter.
template <typename Bytes>
Bytes differing(const char* a, const char* b, std::size_t at)
{
    Bytes x = 0;
    Bytes y = 0;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x ^ y;
}

}  // namespace

OmmField ommFieldNamed(const char* name, std::size_t length)
{
    // A reader asks this of every name it reads: the one field a name can
    // be, from its place, then that name compared whole in two words that
    // overlap, the first and the last four bytes of a name of 5 to 7, the
    // first and the last eight of one of 8 to 16, and the eight between
    // them too of the one of 17 (every name has 5 to 17 bytes).
    if (length < 5 || length > 17)
        return kOtherField;
    const OmmField field = kNameTable.fieldAt[placeOf(length, name[0])];
    if (kNameTable.lengths[field] != length)
        return kOtherField;  // kOtherField's length is 0
    const char* const known = kNameTable.names[field];
    if (length < 8)
        return (differing<std::uint32_t>(name, known, 0) |
                differing<std::uint32_t>(name, known, length - 4)) == 0
                   ? field
                   : kOtherField;
    const std::uint64_t middle = length > 16 ? differing<std::uint64_t>(name, known, 8) : 0;
    return (differing<std::uint64_t>(name, known, 0) |
            differing<std::uint64_t>(name, known, length - 8) | middle) == 0
               ? field
               : kOtherField;
}

void clearFields(OmmFields& fields)
{
    for (OmmValue& value : fields.values)
        value.given = false;
}

OmmValue& startValue(const OmmInput& input, OmmFields& fields, OmmField field, std::size_t line)
{
    OmmValue& value = fields.values[field];
    if (value.given)
        failOmmField(input, line, kOmmFieldNames[field], nullptr, 0, "given twice");
    value.given = true;
    value.line = line;
    value.length = 0;
    return value;
}

void addToValue(const OmmInput& input, OmmValue& value, OmmField field, const char* bytes,
                std::size_t count)
{
    static_assert(kMostValueLength == 4096, "the messages say 4096");
    static_assert(kMostNameLength == kMostValueLength, "and so for names");
    if (count > kMostValueLength - value.length) {
        if (field == kOtherField)
            failOmm(input, value.line, "a name longer than 4096 bytes");
        failOmmField(input, value.line, kOmmFieldNames[field], nullptr, 0,
                     "longer than 4096 bytes");
    }
    std::memcpy(value.text.data() + value.length, bytes, count);
    value.length += count;
}
