// SPDX-License-Identifier: MIT
// OMM as XML (NDM/XML): one <omm> or an <ndm> holding several, each with
// one or more <segment>s, each segment a record. The elements are matched
// by their local names (behind any namespace prefix); a field is an
// element of a field's name anywhere in a segment, and holds text alone.
// Everything else is read past: the header, metadata and data elements
// themselves, attributes, comments, processing instructions, any other
// element. The reading is strict where XML is (well-formed UTF-8 with
// XML's characters, names, quoted attributes given once, matched tags,
// references, comments, CDATA) and reads no DTD: a <!DOCTYPE is an OMM
// error, and no entity is expanded but XML's five (&lt; &gt; &amp; &apos;
// &quot;) and character references. Line ends in text read as line feeds.
#pragma once

#include "omm_fields.hpp"
#include "omm_input.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

// Elements nest at most this deep, the root counted.
inline constexpr int kMostXmlDepth = 64;

// A record's markup as the fast way last read it, every item its own
// usual one: the bytes from the record's start to its segment's end tag
// but the text of each leaf element, a slot in their place. A record from
// the same state whose markup is the same byte for byte is read the same
// way, item for item: its texts are all that differ. Kept where the record
// ends in the state it started from, as each record of a catalog does.
inline constexpr std::size_t kMostMarkupBytes = 4096;
inline constexpr std::size_t kMostMarkupPieces = 128;
inline constexpr int kMostMarkupDepth = 8;            // the open elements at its start
inline constexpr std::size_t kMostMarkupNames = 128;  // their names' bytes

// Markup bytes and the slot behind them.
struct XmlMarkupPiece {
    std::uint16_t length;  // of its bytes
    std::uint16_t lines;   // the line feeds among them
    bool slot;             // a leaf's text behind; none behind the last piece
    OmmField field;        // the slot's field, or kOtherField: read past
};

struct XmlMarkup {
    bool kept;           // a whole record's, which may be read as it stands
    bool taking;         // being taken from the record the fast way reads
    std::size_t misses;  // records read item by item since one was read as kept
    std::size_t length;  // of `bytes`
    std::size_t count;   // of `pieces`, the last one's bytes being added to
    std::array<char, kMostMarkupBytes> bytes;
    std::array<XmlMarkupPiece, kMostMarkupPieces> pieces;
    // The reading's state at its start: no segment, no field open.
    int depth;
    int ommDepth;
    OmmField field;
    std::array<std::size_t, kMostMarkupDepth + 1> nameStart;
    std::array<char, kMostMarkupNames> names;
};

// Where the reading stands in the document.
struct XmlReading {
    int depth;         // elements open
    int ommDepth;      // the open <omm>'s depth, or 0
    int segmentDepth;  // the open <segment>'s depth, or 0
    int fieldDepth;    // the open field element's depth, or 0
    OmmField field;    // that element's field
    OmmValue* value;   // its value, while it is read
    bool rootClosed;   // behind the root element's end
    // The names of the open elements, one behind the other, and where
    // each starts, for the end tags to match.
    std::array<std::size_t, kMostXmlDepth + 1> nameStart;
    std::array<char, kMostXmlDepth * kMostNameLength> names;
    // The attribute names of one start tag, to find one given twice.
    std::size_t attributeNamesLength;
    std::array<char, 2 * kMostNameLength> attributeNames;
    OmmValue scratch;  // an attribute's name while it is read
    XmlMarkup markup;  // the last record's, for the fast way
};

// Reads the XML declaration, where there is one, from the input's next
// byte on.
void startXml(OmmInput& input, XmlReading& xml);

// Reads up to the end of the next segment, its fields into `fields`;
// false when the document ends first.
bool readXmlRecord(OmmInput& input, XmlReading& xml, OmmFields& fields);

// The same, the usual items the fast way: tags of ASCII names with no
// prefix, attributes with no reference, text of printable ASCII, whole in
// the bytes shown, taken straight from the bytes; and a record whose
// markup repeats the one kept from such items (XmlMarkup) at once, its
// texts alone looked at. Every other item goes the plain way,
// readXmlRecord's, which defines the reading; both take the same
// documents into the same fields.
bool readXmlRecordFast(OmmInput& input, XmlReading& xml, OmmFields& fields);
