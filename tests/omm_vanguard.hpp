// SPDX-License-Identifier: MIT
// VANGUARD 1, the record of golden/vanguard-1.tle, as each OMM form
// writes it, for the tests to change one thing at a time.
#pragma once

#include <string>

// VANGUARD 1 as python-sgp4's CSV sample holds it: its header and its row.
inline const std::string kCsvHeader =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,"
    "RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,"
    "CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,"
    "MEAN_MOTION_DOT,MEAN_MOTION_DDOT";
// Seventeen values in the order of kCsvHeader's seventeen names, so a test that drops or moves a
// column has to change both strings alike: NORAD_CAT_ID is the twelfth name and 5 the twelfth
// value. Neither string ends in a line end; whoever joins them adds it. The numbers keep the
// sample's spelling, without a zero before the point: -.22483E-4 here is the -2.2483e-5 of
// kJsonNumbers.
inline const std::string kCsvRow =
    "VANGUARD 1,1958-002B,2020-10-13T04:52:48.472320,10.84869164,.1845686,"
    "34.2443,225.5254,162.2516,205.2356,0,U,5,999,21814,-.22483E-4,-1.6E-7,0";

// VANGUARD 1 as one publisher writes it, numbers as numbers...
inline const std::string kJsonNumbers =
    "{\"OBJECT_NAME\":\"VANGUARD 1\",\"OBJECT_ID\":\"1958-002B\","
    "\"EPOCH\":\"2020-10-13T04:52:48.472320\",\"MEAN_MOTION\":10.84869164,"
    "\"ECCENTRICITY\":0.1845686,\"INCLINATION\":34.2443,\"RA_OF_ASC_NODE\":225.5254,"
    "\"ARG_OF_PERICENTER\":162.2516,\"MEAN_ANOMALY\":205.2356,\"EPHEMERIS_TYPE\":0,"
    "\"CLASSIFICATION_TYPE\":\"U\",\"NORAD_CAT_ID\":5,\"ELEMENT_SET_NO\":999,"
    "\"REV_AT_EPOCH\":21814,\"BSTAR\":-2.2483e-5,\"MEAN_MOTION_DOT\":-1.6e-7,"
    "\"MEAN_MOTION_DDOT\":0}";
// ...and as the other does, every value a string, with its own members.
inline const std::string kJsonStrings =
    "{\"CCSDS_OMM_VERS\":\"2.0\",\"COMMENT\":\"GENERATED VIA SPACE-TRACK.ORG API\","
    "\"OBJECT_NAME\":\"VANGUARD "
    "1\",\"OBJECT_ID\":\"1958-002B\",\"EPOCH\":\"2020-10-13T04:52:48.472320\","
    "\"MEAN_MOTION\":\"10.84869164\",\"ECCENTRICITY\":\".1845686\",\"INCLINATION\":\"34.2443\","
    "\"RA_OF_ASC_NODE\":\"225.5254\",\"ARG_OF_PERICENTER\":\"162.2516\","
    "\"MEAN_ANOMALY\":\"205.2356\",\"NORAD_CAT_ID\":\"5\",\"ELEMENT_SET_NO\":\"999\","
    "\"REV_AT_EPOCH\":\"21814\",\"BSTAR\":\"-.22483E-4\",\"MEAN_MOTION_DOT\":\"-1.6E-7\","
    "\"DECAY_DATE\":null,\"FILE\":\"4079523\",\"TLE_LINE0\":\"0 VANGUARD 1\"}";

// VANGUARD 1's segment as python-sgp4's XML sample holds it.
inline const std::string kXmlSegment =
    "<segment><metadata><OBJECT_NAME>VANGUARD 1</OBJECT_NAME><OBJECT_ID>1958-002B</OBJECT_ID>"
    "<CENTER_NAME>EARTH</CENTER_NAME><REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM>"
    "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata><data><meanElements>"
    "<EPOCH>2020-10-13T04:52:48.472320</EPOCH><MEAN_MOTION>10.84869164</MEAN_MOTION>"
    "<ECCENTRICITY>.1845686</ECCENTRICITY><INCLINATION>34.2443</INCLINATION>"
    "<RA_OF_ASC_NODE>225.5254</RA_OF_ASC_NODE><ARG_OF_PERICENTER>162.2516</ARG_OF_PERICENTER>"
    "<MEAN_ANOMALY>205.2356</MEAN_ANOMALY></meanElements><tleParameters>"
    "<EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE>"
    "<NORAD_CAT_ID>5</NORAD_CAT_ID><ELEMENT_SET_NO>999</ELEMENT_SET_NO>"
    "<REV_AT_EPOCH>21814</REV_AT_EPOCH><BSTAR>-.22483E-4</BSTAR>"
    "<MEAN_MOTION_DOT>-1.6E-7</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>"
    "</tleParameters></data></segment>";
inline const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Segments in an <omm> of python-sgp4's sample.
inline std::string ommOf(const std::string& segments)
{
    // The segments go into the body as they are given, one after another, so kXmlSegment +
    // kXmlSegment makes one <omm> of two records, and an element put before a segment lands
    // outside it. The header's two elements are empty. No line end is added anywhere: the first
    // segment starts on the line of the <omm> tag, and a segment split into 31 lines gives an
    // <omm> of 31 lines, which the expected line numbers build on.
    return "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"><header><CREATION_DATE/><ORIGINATOR/>"
           "</header><body>" +
           segments + "</body></omm>";
}

// VANGUARD 1 as one KVN message, LF line ends.
inline const std::string kKvnMessage = "CCSDS_OMM_VERS = 2.0\n"
                                       "COMMENT GENERATED VIA SPACE-TRACK.ORG API\n"
                                       "CREATION_DATE = 2020-10-13T20:02:39\n"
                                       "ORIGINATOR = 18 SPCS\n"
                                       "\n"
                                       "OBJECT_NAME = VANGUARD 1\n"
                                       "OBJECT_ID = 1958-002B\n"
                                       "CENTER_NAME = EARTH\n"
                                       "REF_FRAME = TEME\n"
                                       "TIME_SYSTEM = UTC\n"
                                       "MEAN_ELEMENT_THEORY = SGP4\n"
                                       "\n"
                                       "EPOCH = 2020-10-13T04:52:48.472320\n"
                                       "MEAN_MOTION = 10.84869164\n"
                                       "ECCENTRICITY = .1845686\n"
                                       "INCLINATION = 34.2443\n"
                                       "RA_OF_ASC_NODE = 225.5254\n"
                                       "ARG_OF_PERICENTER = 162.2516\n"
                                       "MEAN_ANOMALY = 205.2356\n"
                                       "EPHEMERIS_TYPE = 0\n"
                                       "CLASSIFICATION_TYPE = U\n"
                                       "NORAD_CAT_ID = 5\n"
                                       "ELEMENT_SET_NO = 999\n"
                                       "REV_AT_EPOCH = 21814\n"
                                       "BSTAR = -.22483E-4\n"
                                       "MEAN_MOTION_DOT = -1.6E-7\n"
                                       "MEAN_MOTION_DDOT = 0\n";

// `document` with the first `from` replaced by `to`.
inline std::string with(std::string document, const std::string& from, const std::string& to)
{
    // `document` is a copy, so the shared constants stay as they are and calls can be nested to
    // change several things. Where `from` is missing, find gives npos and replace throws
    // std::out_of_range, so a test whose pattern no longer fits fails instead of running on an
    // unchanged document. Just the first match is replaced, so `from` needs enough around it: "5"
    // in kCsvRow would hit the 5 of 1958-002B, while ",5," hits the catalog number.
    return document.replace(document.find(from), from.size(), to);
}
