// SPDX-License-Identifier: MIT
// Which way the input goes: the three-line form, or an OMM document in one
// of its four forms, told from the first bytes of the text alone.
#pragma once

#include <cstddef>

enum class InputForm { kThreeLine, kCsv, kJson, kXml, kKvn };

// How many of the first bytes the form is told from.
inline constexpr std::size_t kFormBytes = 4096;

// The form of the text whose first `count` bytes (at most kFormBytes of
// the file's first ones) stand at `bytes`. Behind a UTF-8 byte-order mark
// and blank space (blanks, tabs, CRs, line feeds), the text is OMM where
// it begins with:
// - "<?xml", "<ndm" or "<omm": XML;
// - "[" and then "{", or "{" and then "\"", blank space allowed between: JSON;
// - "CCSDS_OMM_VERS": KVN;
// - a first line whose comma-separated names, quoted or not, include
//   NORAD_CAT_ID, EPOCH and MEAN_MOTION, its end within the bytes seen
//   (fewer than kFormBytes are the whole text): CSV with that header.
// Every other text is the three-line form. The text ends in front of a
// Ctrl-Z, as it does for the reading.
InputForm inputFormOf(const char* bytes, std::size_t count);
