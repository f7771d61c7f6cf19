# SPDX-License-Identifier: MIT
"""Writes tests/golden/mixed-catalog.tle and its expected report.

The catalog spreads over the range of real orbits (low, medium, geostationary,
highly elliptical, transfer orbits, slow and decaying ones) and over the
hostile shapes the suite knows: fields in exponent form or out of range,
letters, tabs, bytes outside ASCII, negative zeros, short lines, names of 80
characters and more, zero bytes, lone CRs, LF-only line ends, mean motions
so small that the semimajor axis prints in exponent form, and a Ctrl-Z with
bytes behind it at the end. Every host must print the same report for it.

The report comes from report_model.py, never from orbsum. The catalog is
generated once from a fixed seed and kept; run this again only to change it,
and read the difference:

    python3 tests/reference/make_mixed_catalog.py
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_model import model, write_golden  # noqa: E402

RECORDS_REAL = 2000
RECORDS_HOSTILE = 1200

rng = random.Random(20261220)


def checksum(line):
    total = sum(int(c) for c in line if c.isdigit()) + line.count("-")
    return str(total % 10)


def exponent_field(value, width):
    """The element sets' own exponent form: ' 12345-3' is 0.12345e-3."""
    if value == 0:
        return " 00000-0".rjust(width)
    sign = "-" if value < 0 else " "
    mantissa, exponent = f"{abs(value):.4e}".split("e")
    digits = mantissa.replace(".", "")
    e = int(exponent) + 1
    return (sign + digits + ("-" if e < 0 else "+") + str(abs(e))).rjust(width)


def drag_field(value):
    text = f"{value:.8f}"
    if text.startswith("0."):
        text = " " + text[1:]
    elif text.startswith("-0."):
        text = "-" + text[2:]
    return text.rjust(10)


def name_of(number):
    stem = rng.choice(["STARLINK-", "ONEWEB-", "COSMOS ", "IRIDIUM ", "NOAA ", "GPS BIIR-",
                       "INTELSAT ", "MOLNIYA 1-", "SL-16 R/B", "FENGYUN 1C DEB", "ISS (ZARYA)",
                       "METEOR 2-", "GALILEO ", "TDRS ", "OBJECT "])
    name = stem + ("" if stem.endswith(("B", ")")) else str(number % 3000))
    return name + " " * rng.choice([0, 0, 0, 1, 5, 24 - len(name) if len(name) < 24 else 0])


def real_orbit():
    kind = rng.random()
    if kind < 0.55:    # low orbits, most of a catalog
        n, e = rng.uniform(11.0, 16.5), rng.uniform(0.0, 0.02)
    elif kind < 0.65:  # navigation, medium orbits
        n, e = rng.uniform(1.7, 2.3), rng.uniform(0.0, 0.03)
    elif kind < 0.75:  # geostationary and drifting near it
        n, e = rng.uniform(0.98, 1.03), rng.uniform(0.0, 0.005)
    elif kind < 0.82:  # highly elliptical
        n, e = rng.uniform(2.0, 2.02), rng.uniform(0.6, 0.75)
    elif kind < 0.88:  # transfer orbits
        n, e = rng.uniform(2.1, 3.5), rng.uniform(0.55, 0.75)
    elif kind < 0.94:  # slow, far orbits
        n, e = rng.uniform(0.05, 0.98), rng.uniform(0.0, 0.95)
    else:              # decaying, just above the atmosphere
        n, e = rng.uniform(16.0, 17.5), rng.uniform(0.0, 0.002)
    return n, e


def element_lines(number):
    n, e = real_orbit()
    year = rng.choice([57, 98, 0, 7, 19, 24, 25, 26])
    day = rng.uniform(1.0, 366.99999999)
    drag = rng.choice([0.0, rng.uniform(-0.0001, 0.001), rng.uniform(-0.00001, 0.00001)])
    catalog = f"{number:05d}"
    line1 = (f"1 {catalog}U {year:02d}{rng.randint(1, 200):03d}{rng.choice('ABCDEF'):<3} "
             f"{year:02d}{day:012.8f} {drag_field(drag)} {exponent_field(0, 8)} "
             f"{exponent_field(rng.uniform(-1e-3, 1e-3), 8)} 0 {rng.randint(1, 9999):4d}")
    line2 = (f"2 {catalog} {rng.uniform(0, 180):8.4f} {rng.uniform(0, 360):8.4f} "
             f"{round(e * 1e7):07d} {rng.uniform(0, 360):8.4f} {rng.uniform(0, 360):8.4f} "
             f"{n:11.8f}{rng.randint(0, 99999):5d}")
    return line1 + checksum(line1), line2 + checksum(line2)


def put(line, column, width, text):
    """The line with columns column..column+width-1 replaced by text."""
    line = line.ljust(69)
    return line[:column - 1] + text.rjust(width)[:width] + line[column - 1 + width:]


# Fields that must be read as the rules say whatever they hold.
HOSTILE_NUMBERS = [
    "", "        ", "1.5E1", "12 34", "1.2.3", "7e+", "7E-", "inf", "nan", "-inf", "0x1A",
    "+.5", "-.0", "-0", "-", "+", ".", "e5", "1e400", "-1e400", "9.9e306", "1e307", "1e-306",
    "9e-307", "1e-400", "00012.5", "1234.567", "-1234.567", "0.03125", "0.09375", "2.5",
    "\t12.5", "12\t5", "1\x80", "\xff12", "12,5", "1e9999", "1e99999", "0e999", "5.e-1",
    "123456789012", "-.00003141", "-.00000000", "99999999999", "1e17", "1.5e15", "1e20",
    "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308",
]
# Mean motions that keep the run going: the quotient stays a normal double.
HOSTILE_MEAN_MOTIONS = ["1e-140", "1e-147", "6.5e-148", "-13.87654321", "1e160", "5.8e160",
                        "-0.00001", "99999999999", "1e-50", "3.3e-3", "0.0027379", "1234567.8"]


def hostile_record(number):
    """A name line, element line 1 and element line 2 with one twist or more,
    and lines to put behind them that bring the next record back in step."""
    name = name_of(number)
    line1, line2 = element_lines(number)
    follow = []
    twist = rng.randrange(16)
    if twist == 0:    # a number field of line 1 holding anything
        column, width = rng.choice([(19, 2), (21, 12), (34, 10)])
        line1 = put(line1, column, width, rng.choice(HOSTILE_NUMBERS))
    elif twist == 1:  # a number field of line 2 holding anything
        column, width = rng.choice([(9, 8), (18, 8), (35, 8), (44, 8)])
        line2 = put(line2, column, width, rng.choice(HOSTILE_NUMBERS))
    elif twist == 2:  # an eccentricity field holding anything that cannot underflow
        line2 = put(line2, 27, 7, rng.choice(["1e-300", "9999999", "0000001", "1.5", "-0123456",
                                                "       ", "abc", "1e7", "-1e7", "12e5"]))
    elif twist == 3:  # a mean motion whose axis prints in exponent form, or is tiny
        exponent = rng.randint(-147, -10)
        text = f"{rng.uniform(1, 9.99):.{rng.randint(0, 4)}f}e{exponent}"
        line2 = put(line2, 53, 11, rng.choice([text, text, rng.choice(HOSTILE_MEAN_MOTIONS)]))
    elif twist == 4:  # words: blank, short, long, outside ASCII
        line1 = put(line1, 3, 5, rng.choice(["     ", "  123", "12 34", "00005", "\xe9abc", "ABCDE"]))
        line1 = put(line1, 65, 4, rng.choice(["    ", " 292", "1234", "45  ", "\x81", "a\tb"]))
    elif twist == 5:  # line 2 ending early, inside or just before the revolution number
        line2 = line2[:rng.choice([62, 63, 64, 66, 67, 68])]
    elif twist == 6:  # line 1 ending early: the rest of its fields read as blank
        line1 = line1[:rng.choice([7, 20, 32, 40, 50, 64, 66])]
    elif twist == 7:  # a name of exactly 80 characters: its line feed is read as line 1
        name = (name * 10)[:80]
        follow = list(element_lines(number + 1))
    elif twist == 8:  # a name of more than 80: the rest is read as line 1
        name = (name * 10)[:rng.randint(81, 150)]
        follow = list(element_lines(number + 1))
    elif twist == 9:  # a zero byte in the name or in a field
        if rng.random() < 0.5:
            at = rng.randrange(len(name) + 1)
            name = name[:at] + "\x00" + name[at:]
        else:
            at = rng.randrange(8, 64)
            line2 = line2[:at] + "\x00" + line2[at + 1:]
    elif twist == 10:  # an empty name line, or a name with a percent sign and tabs
        name = rng.choice(["", "%s %d %n 100%", "\tTAB\tNAME\t", " " * 30, "\xc3\xa9t\xc3\xa9"])
    elif twist == 11:  # extra columns behind column 69, up to 79 characters in all
        line2 += rng.choice(["   ", "  extra", "\t\t", "9" * 10])
        line1 += rng.choice(["  ", "X" * 10])
    elif twist == 12:  # the worked eccentricities and mean motions
        n, e = rng.choice([("15.49876543", "0004321"), ("2.00561234", "0098765"),
                           ("2.00612", "7000000"), ("1.0027", "0002000"), ("14.2", "0000000"),
                           ("16.5", "9999999")])
        line2 = put(put(line2, 53, 11, n), 27, 7, e)
    elif twist == 13:  # a field with its columns run together
        line2 = put(line2, 44, 20, "12.34567890123456789")
    elif twist == 14:  # negative zeros and signs everywhere
        line1 = put(put(line1, 34, 10, "-.00000000"), 21, 12, "-000.0000000")
        line2 = put(put(line2, 9, 8, "-0.0"), 18, 8, "+0.00")
    else:             # numbers near a rounding half of the report
        line2 = put(line2, 9, 8, rng.choice(["0.03125", "0.09375", "0.00005", "0.00015",
                                              "0.00025", "1.00005", "99.99995", "359.99995"]))
    return [name, line1, line2] + follow


def line_ends(lines):
    """Joins the lines with CR LF mostly, some LF alone, some lone CRs inside."""
    out = []
    for line in lines:
        if rng.random() < 0.02 and len(line) > 2:
            at = rng.randrange(1, len(line))
            line = line[:at] + "\r" + line[at:]  # dropped wherever it stands
        out.append(line + rng.choice(["\r\n"] * 8 + ["\n", "\r\r\n"]))
    return "".join(out)


def main():
    chunks = []
    for number in range(1, RECORDS_REAL + 1):
        chunks.append(line_ends([name_of(number), *element_lines(number)]))
    for number in range(RECORDS_REAL + 1, RECORDS_REAL + RECORDS_HOSTILE + 1):
        chunks.insert(rng.randrange(len(chunks) + 1), line_ends(hostile_record(number)))
    # A hostile record that ends the run (an overflow of a height, say) is
    # dropped: every host must go through the whole catalog. The first chunk
    # that makes a prefix of the catalog fail is the one.
    def encoded(count):
        return "".join(chunks[:count]).encode("latin-1")

    while model(encoded(len(chunks)))[2] != 0:
        low, high = 0, len(chunks)  # the prefix of `low` chunks runs through, `high` fails
        while high - low > 1:
            middle = (low + high) // 2
            low, high = (middle, high) if model(encoded(middle))[2] == 0 else (low, middle)
        print("dropped a record that ends the run:", repr(chunks[high - 1][:70]))
        del chunks[high - 1]
    data = encoded(len(chunks)) + b"\x1a\x00garbage after the end\r\n"
    report = write_golden("mixed-catalog", data)
    print(f"{report.count(b'Satellite: ')} records, {len(data)} bytes in, {len(report)} out")


if __name__ == "__main__":
    main()
