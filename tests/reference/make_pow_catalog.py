# SPDX-License-Identifier: MIT
"""Writes tests/golden/pow-disagreements.tle and its expected report.

Each record is one on which C libraries' pow functions print different
reports. They were found this way: host_pow.cpp, built for glibc on x86-64
(run once as it is, on a CPU with FMA, and once with
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA, which
selects glibc's pow for CPUs without), for 32-bit x86 and with MinGW-w64
(run under Wine), gave the semimajor axes of 200,000 random mean motions of
real orbits and 20,000 tiny ones; find_pow_records.cpp then searched the ten
million eccentricities of the mean motions whose axes disagree for one
that puts a half-way point of the four-decimal height text between the
heights of two of them. The tiny mean motions need no eccentricity: their
axes print with all 18 significant digits, so any unit of difference shows.

The report comes from report_model.py, whose power is the correctly rounded
one, never from orbsum:

    python3 tests/reference/make_pow_catalog.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_model import write_golden  # noqa: E402

# (mean motion as its columns hold it, the seven eccentricity digits, the
# height that prints differently); low, medium and slow orbits.
FOUND = [
    ("17.38916556", "2768653", "apogee"), ("17.71873540", "4103837", "perigee"),
    ("12.44248034", "1841516", "apogee"), ("15.92810446", "1505442", "perigee"),
    ("15.00247644", "0062661", "apogee"), ("17.87058504", "3403769", "perigee"),
    ("17.87058504", "9788693", "apogee"), ("13.75727031", "8572959", "apogee"),
    ("3.14562191", "7003607", "apogee"), ("2.66295394", "5747529", "apogee"),
    ("1.90996631", "6101659", "apogee"), ("1.56396891", "3965429", "apogee"),
    ("1.56396891", "5344857", "perigee"), ("3.14500035", "4782717", "apogee"),
    ("4.68232958", "7024282", "apogee"), ("6.03025886", "6487487", "apogee"),
    ("0.87493352", "5225339", "apogee"), ("0.23068051", "1526404", "perigee"),
    ("0.72215264", "5124827", "apogee"), ("0.61447089", "0946149", "apogee"),
    ("0.20433519", "3764664", "apogee"), ("0.05053944", "0205483", "perigee"),
]
# Tiny mean motions whose axes, printed whole, differ from host to host.
WHOLE_AXES = ["7.4874e-113", "2.5959e-127", "4.7812e-115", "3.5619e-62", "8.6049e-138",
              "3.5888e-118"]


def checksum(line):
    return str((sum(int(c) for c in line if c.isdigit()) + line.count("-")) % 10)


def record(number, motion, digits, what):
    name = f"POW {what.upper()} {motion}"
    line1 = f"1 {number:05d}U 26001A   26100.50000000  .00000100  00000-0  10000-3 0   99"
    line2 = (f"2 {number:05d}  51.6400 120.0000 {digits}  90.0000 270.0000 "
             f"{motion:>11}{number % 100000:5d}")
    return [name, line1 + checksum(line1), line2 + checksum(line2)]


def main():
    lines = []
    number = 90001
    for motion, digits, what in FOUND:
        lines += record(number, motion, digits, what)
        number += 1
    for motion in WHOLE_AXES:
        lines += record(number, motion, "0001000", "axis")
        number += 1
    write_golden("pow-disagreements", "".join(line + "\r\n" for line in lines).encode("ascii"))
    print(f"{len(lines) // 3} records")


if __name__ == "__main__":
    main()
