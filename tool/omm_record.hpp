// SPDX-License-Identifier: MIT
// The OMM way in: the record loop over a document of any of the four
// forms, and each record's report. A record's report is the one the
// three-line record its publishers write for it gives, with OBJECT_NAME as
// the name line: the same sixteen lines and empty line, from the same
// values and by the same writers. Every value is converted before any line
// of the record is written, so an OMM error leaves nothing of it behind.
#pragma once

#include "line_reading.hpp"
#include "omm_fields.hpp"
#include "omm_form.hpp"
#include "report.hpp"

// Reports every record of the OMM document of `form` that `input` holds,
// in input order. An OMM error (a missing field, a value that is not one,
// a document that breaks its form's syntax) ends the run through the
// handler installed with setOmmFailure; a floating-point failure, as on
// the three-line way, through its own, after the record's first three
// lines. A failed read shows as a text that ends early.
void reportOmmRecords(InputFile& input, OutputFile& output, InputForm form);

// The same with every record the plain way, on the plain twins of the
// conversions alone: the definition the fast way is held to.
void reportOmmRecordsPlain(InputFile& input, OutputFile& output, InputForm form);

// The usual record's report, at once: every number the report reads in
// any of OMM's spellings (".1845686", "51.64", "+0.5", "-1.6E-7"), the
// epoch in any of its forms, the counts as digits alone, a name with no
// control byte, the mean motion above zero and the eccentricity from 0 to
// below 1. The same bytes as the plain way gives it. False, nothing
// written, for any other record, which the fast way then takes field by
// field, to say what is wrong.
bool reportUsualOmmRecord(OutputFile& output, const OmmFields& fields);
