// SPDX-License-Identifier: MIT
#include "report.hpp"

#include "fixed_text.hpp"

#include <cassert>
#include <cstring>

namespace {

// The writers build their lines at a cursor into the output block, which
// has kWriteRoom behind the collected text; finish then takes the text in.
char* cursorOf(OutputFile& output) { return output.block.data() + output.length; }

void finish(OutputFile& output, const char* at)
{
    output.length = static_cast<std::size_t>(at - output.block.data());
    if (output.length < kOutputBlockSize)
        return;
    // A whole block goes out; what came in behind it moves to the front.
    (void)std::fwrite(output.block.data(), 1, kOutputBlockSize, output.file);
    output.length -= kOutputBlockSize;
    std::memmove(output.block.data(), output.block.data() + kOutputBlockSize, output.length);
}

char* putChars(char* at, const char* chars, std::size_t count)
{
    std::memcpy(at, chars, count);
    return at + count;
}

// A label or unit, never holding a line feed.
template <std::size_t N>
char* putLabel(char* at, const char (&label)[N])
{
    return putChars(at, label, N - 1);
}

char* putLineEnd(char* at) { return putLabel(at, "\r\n"); }

// A value cut from a field of `field`'s layout, in the field's own width
// and decimals: the field as it stands where it is canonical, which is the
// value's text, else the text of the value.
char* putCut(char* at, double value, const FieldText& text, const FieldLayout& field)
{
    if (!text.canonical)
        return putFixed(at, value, field.width, field.decimals);
    std::memcpy(at, text.chars.data(), text.chars.size());  // only the field's own count
    return at + field.width;
}

}  // namespace

char* putWord(char* at, const Word& word, std::size_t width)
{
    std::size_t length = 0;
    while (length < word.size() && word[length] != '\0')
        ++length;
    at = padTo(at, width, length);
    for (std::size_t i = 0; i < length; ++i) {
        if (word[i] == '\n')
            at = putLineEnd(at);
        else
            *at++ = word[i];
    }
    return at;
}

void writeOut(OutputFile& output)
{
    (void)std::fwrite(output.block.data(), 1, output.length, output.file);
    output.length = 0;
}

void writeHeader(OutputFile& output, const LineBuffer& line)
{
    char* at = putLabel(cursorOf(output), "Satellite: ");
    // The name as read, up to its terminator: its line end, when it has one,
    // ends this line; a percent sign is just a character. A read ends at a
    // line feed, so none stands anywhere but last. The whole buffer goes
    // over in one fixed-size copy; only the text counts.
    const std::size_t length = std::strlen(line.data());
    assert(std::memchr(line.data(), '\n', length) == nullptr ||
           std::memchr(line.data(), '\n', length) == line.data() + length - 1);
    std::memcpy(at, line.data(), line.size());
    at += length;
    if (length > 0 && at[-1] == '\n')
        at = putLineEnd(at - 1);
    finish(output, at);
}

void writeIdentity(OutputFile& output, const ElementRecord& record)
{
    char* at = putLabel(cursorOf(output), "Catalog id ");  // no colon, no width
    at = putLineEnd(putWord(at, record.catalogId, 0));
    at = putLabel(at, "Element set ");
    at = putLineEnd(putWord(at, record.elementSet, 3));
    finish(output, at);
}

// Flattened: where the build optimises across files, each number's text is
// built in its line, with its width and decimals as constants.
__attribute__((flatten)) void writeElements(OutputFile& output, const ElementRecord& record)
{
    // Not the input's order: the node before the inclination, the drag after
    // the mean motion, the revolution number between the drag and the sizes.
    // Each label goes out with the end of the line before it, in one copy.
    char* at = putLabel(cursorOf(output), "Epoch Year: ");
    at = putCut(at, record.epochYear, record.texts.epochYear, kEpochYearField);
    at = putLabel(at, "\r\nEpoch Day: ");
    at = putCut(at, record.epochDay, record.texts.epochDay, kEpochDayField);
    at = putLabel(at, "\r\nRA of Node: ");
    at = putCut(at, record.raOfNode, record.texts.raOfNode, kRaOfNodeField);
    at = putLabel(at, " degrees\r\nInclination: ");
    at = putCut(at, record.inclination, record.texts.inclination, kInclinationField);
    at = putLabel(at, " degrees\r\nEccentricity:  ");  // two blanks, unlike every other label
    at = putFixed(at, record.eccentricity, 9, 7);
    at = putLabel(at, "\r\nArgument Perigee: ");
    at = putCut(at, record.argumentPerigee, record.texts.argumentPerigee, kArgumentPerigeeField);
    at = putLabel(at, " degrees\r\nMean Anomaly: ");
    at = putCut(at, record.meanAnomaly, record.texts.meanAnomaly, kMeanAnomalyField);
    at = putLabel(at, " degrees\r\nMean Motion: ");
    at = putCut(at, record.meanMotion, record.texts.meanMotion, kMeanMotionField);
    at = putLabel(at, " revs/day\r\nDrag: ");
    at = putCut(at, record.drag, record.texts.drag, kDragField);
    at = putLabel(at, " revs/day/day\r\nEpoch Revolution: ");
    at = putWord(at, record.epochRevolution, 5);  // a line end in it is written too
    at = putLabel(at, "\r\nSemimajor axis: ");
    at = putFixed(at, record.semimajorAxis, 10, 4);
    at = putLabel(at, " km\r\nApogee height: ");
    at = putFixed(at, record.apogeeHeight, 10, 4);
    at = putLabel(at, " km\r\nPerigee height: ");
    at = putFixed(at, record.perigeeHeight, 10, 4);
    at = putLabel(at, " km\r\n\r\n");  // the empty line closes the block
    finish(output, at);
}
