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

// A label or unit, with its CR LF where it holds a line end.
template <std::size_t N>
char* putLabel(char* at, const char (&label)[N])
{
    std::memcpy(at, label, N - 1);
    return at + (N - 1);
}

char* putLineEnd(char* at) { return putLabel(at, "\r\n"); }

// A number's text, made already.
char* putText(char* at, const NumberText& text)
{
    assert(text.length <= 32);
    std::memcpy(at, text.chars.data(), 32);  // the text and what follows
    return at + text.length;
}

// The text of `value` in the report's form (`format` a FieldLayout or a
// NumberFormat), made by `put`.
template <typename Format>
NumberText textOf(double value, const Format& format, PutFixed put)
{
    return fixedText(value, format.width, format.decimals, put);
}

// "Satellite: ", the name's `length` characters at `name`, and the line
// end when it had one: a name cut at 80 characters leaves this line open.
// The name's 80 places go over in one fixed-size copy; only its own count.
void putHeader(OutputFile& output, const char* name, std::size_t length, bool lineEnd)
{
    char* at = putLabel(cursorOf(output), "Satellite: ");
    std::memcpy(at, name, kLineBufferSize - 1);
    at += length;
    if (lineEnd)
        at = putLineEnd(at);
    finish(output, at);
}

}  // namespace

char* putWord(char* at, const Word& word, std::size_t width)
{
    at = padTo(at, width, word.length);
    std::memcpy(at, word.chars.data(), word.chars.size());  // only `length` count
    return at + word.length;
}

void writeOut(OutputFile& output)
{
    (void)std::fwrite(output.block.data(), 1, output.length, output.file);
    output.length = 0;
}

void writeHeader(OutputFile& output, const LineBuffer& line)
{
    // The name as read, up to its terminator: its line end, when it has
    // one, ends this line; a percent sign is just a character. A read ends
    // at a line feed, so none stands anywhere but last.
    const std::size_t length = std::strlen(line.data());
    assert(std::memchr(line.data(), '\n', length) == nullptr ||
           std::memchr(line.data(), '\n', length) == line.data() + length - 1);
    const bool lineEnd = length > 0 && line[length - 1] == '\n';
    putHeader(output, line.data(), lineEnd ? length - 1 : length, lineEnd);
}

void writeHeader(OutputFile& output, const char* name, std::size_t length)
{
    putHeader(output, name, length, true);
}

void writeIdentity(OutputFile& output, const ElementRecord& record)
{
    char* at = putLabel(cursorOf(output), "Catalog id ");  // no colon, no width
    at = putLineEnd(putWord(at, record.catalogId, 0));
    at = putLabel(at, "Element set ");
    at = putLineEnd(putWord(at, record.elementSet, 3));
    finish(output, at);
}

void writeElements(OutputFile& output, const ElementRecord& record, PutFixed put)
{
    // Every member named, in order: one left out would be an empty text,
    // and the compiler says so.
    const ElementTexts texts = {
        textOf(record.epochYear, kEpochYearField, put),
        textOf(record.epochDay, kEpochDayField, put),
        textOf(record.raOfNode, kRaOfNodeField, put),
        textOf(record.inclination, kInclinationField, put),
        textOf(record.eccentricity, kEccentricityFormat, put),
        textOf(record.argumentPerigee, kArgumentPerigeeField, put),
        textOf(record.meanAnomaly, kMeanAnomalyField, put),
        textOf(record.meanMotion, kMeanMotionField, put),
        textOf(record.drag, kDragField, put),
        textOf(record.semimajorAxis, kSizeFormat, put),
        textOf(record.apogeeHeight, kSizeFormat, put),
        textOf(record.perigeeHeight, kSizeFormat, put),
    };
    writeElementTexts(output, texts, record.epochRevolution);
}

void writeElementTexts(OutputFile& output, const ElementTexts& texts, const Word& epochRevolution)
{
    // Not the input's order: the node before the inclination, the drag after
    // the mean motion, the revolution number between the drag and the sizes.
    // Each label goes out with the end of the line before it, in one copy.
    char* at = putLabel(cursorOf(output), "Epoch Year: ");
    at = putText(at, texts.epochYear);
    at = putLabel(at, "\r\nEpoch Day: ");
    at = putText(at, texts.epochDay);
    at = putLabel(at, "\r\nRA of Node: ");
    at = putText(at, texts.raOfNode);
    at = putLabel(at, " degrees\r\nInclination: ");
    at = putText(at, texts.inclination);
    at = putLabel(at, " degrees\r\nEccentricity:  ");  // two blanks, unlike every other label
    at = putText(at, texts.eccentricity);
    at = putLabel(at, "\r\nArgument Perigee: ");
    at = putText(at, texts.argumentPerigee);
    at = putLabel(at, " degrees\r\nMean Anomaly: ");
    at = putText(at, texts.meanAnomaly);
    at = putLabel(at, " degrees\r\nMean Motion: ");
    at = putText(at, texts.meanMotion);
    at = putLabel(at, " revs/day\r\nDrag: ");
    at = putText(at, texts.drag);
    at = putLabel(at, " revs/day/day\r\nEpoch Revolution: ");
    // The revolution number as it stands: where line 2 ended inside its
    // columns, the line feed it took stands last, and goes out as CR LF.
    at = putWord(at, epochRevolution, 5);
    if (at[-1] == '\n')  // the label's blank stands there when the number is empty
        at = putLineEnd(at - 1);
    at = putLabel(at, "\r\nSemimajor axis: ");
    at = putText(at, texts.semimajorAxis);
    at = putLabel(at, " km\r\nApogee height: ");
    at = putText(at, texts.apogeeHeight);
    at = putLabel(at, " km\r\nPerigee height: ");
    at = putText(at, texts.perigeeHeight);
    at = putLabel(at, " km\r\n\r\n");  // the empty line closes the block
    finish(output, at);
}

void writeNameHeader(OutputFile& output, const char* name, std::size_t length)
{
    // Each piece and what stands beside it (the label, the line end) fit
    // the write room behind the collected text.
    constexpr std::size_t kPiece = kWriteRoom - 16;
    char* at = putLabel(cursorOf(output), "Satellite: ");
    for (;;) {
        const std::size_t piece = length < kPiece ? length : kPiece;
        std::memcpy(at, name, piece);
        at += piece;
        name += piece;
        length -= piece;
        if (length == 0)
            break;
        finish(output, at);
        at = cursorOf(output);
    }
    finish(output, putLineEnd(at));
}
