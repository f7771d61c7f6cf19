#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a three-line catalog again the way real files write theirs: the
same element sets, the same reports, other bytes around the columns read.

    reshape_catalog.py SHAPE INPUT OUTPUT

SHAPE is one of the names below, or "mix": each record in the next of the
eight shapes real files have, in turn. The input's records are taken as
name line, element line 1, element line 2, each ended by CR LF or LF.
"""
import sys


def tab_in_name(name, line1, line2):
    return name.rstrip() + "\t(R/B)", line1, line2, "\r\n"


def blank_behind(name, line1, line2):  # 70 columns
    return name, line1 + " ", line2 + " ", "\r\n"


def line2_of_72(name, line1, line2):
    return name, line1, line2 + "   ", "\r\n"


def digit_in_70(name, line1, line2):
    return name, line1 + "7", line2 + "7", "\r\n"


def padded_to_79(name, line1, line2):
    return name.ljust(79), line1.ljust(79), line2.ljust(79), "\r\n"


def no_checksum(name, line1, line2):  # 68 columns
    return name, line1[:68], line2[:68], "\r\n"


def no_checksum_line1(name, line1, line2):
    return name, line1[:68], line2, "\r\n"


def converted_twice(name, line1, line2):  # CR CR LF
    return name, line1, line2, "\r\r\n"


def line_feeds(name, line1, line2):
    return name, line1, line2, "\n"


def unpadded(name, line1, line2):
    return name.rstrip(), line1, line2, "\r\n"


SHAPES = {
    "tab-in-name": tab_in_name,
    "blank-behind": blank_behind,
    "line2-of-72": line2_of_72,
    "digit-in-70": digit_in_70,
    "padded-to-79": padded_to_79,
    "no-checksum": no_checksum,
    "no-checksum-line1": no_checksum_line1,
    "converted-twice": converted_twice,
    "line-feeds": line_feeds,
    "unpadded": unpadded,
}
MIX = ["tab-in-name", "blank-behind", "line2-of-72", "digit-in-70", "padded-to-79",
       "no-checksum", "no-checksum-line1", "converted-twice"]


def main():
    if len(sys.argv) != 4 or (sys.argv[1] not in SHAPES and sys.argv[1] != "mix"):
        sys.exit("usage: reshape_catalog.py SHAPE INPUT OUTPUT; shapes: mix " + " ".join(SHAPES))
    shape, source, target = sys.argv[1:]
    with open(source, "rb") as f:
        lines = f.read().decode("latin-1").replace("\r\n", "\n").split("\n")
    with open(target, "wb") as out:
        for i in range(0, len(lines) - 2, 3):
            way = SHAPES[MIX[i // 3 % len(MIX)] if shape == "mix" else shape]
            name, line1, line2, end = way(*lines[i:i + 3])
            out.write((name + end + line1 + end + line2 + end).encode("latin-1"))


if __name__ == "__main__":
    main()
