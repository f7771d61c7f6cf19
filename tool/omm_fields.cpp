// SPDX-License-Identifier: MIT
#include "omm_fields.hpp"

#include <cstring>

OmmField ommFieldNamed(const char* name, std::size_t length)
{
    for (std::size_t field = 0; field < kOmmFieldCount; ++field) {
        const char* const known = kOmmFieldNames[field];
        if (std::strlen(known) == length && std::memcmp(known, name, length) == 0)
            return static_cast<OmmField>(field);
    }
    return kOtherField;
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
    static_assert(kMostValueLength == 4096 && kMostNameLength == 4096, "the messages say 4096");
    if (count > kMostValueLength - value.length) {
        if (field == kOtherField)
            failOmm(input, value.line, "a name longer than 4096 bytes");
        failOmmField(input, value.line, kOmmFieldNames[field], nullptr, 0,
                     "longer than 4096 bytes");
    }
    std::memcpy(value.text.data() + value.length, bytes, count);
    value.length += count;
}
