# SPDX-License-Identifier: MIT
"""An independent model of orbsum's report, in exact arithmetic.

It shares no code with the program: lines are cut from the bytes as orbsum
reads them, field numbers become exact fractions and then the nearest double,
the semimajor axis is q^kOneThird computed to 60 digits (and checked at 80)
and rounded once to a double, and every number's text comes from exact
decimal rounding. Its only use is to write the expected report of a catalog
that the suite keeps as a fixture.

    model(input_bytes) -> (report_bytes, standard_error_text, exit_status)
    write_golden(name, input_bytes): tests/golden/NAME.tle and NAME.rpt
"""

import decimal
import math
import os
import struct
from fractions import Fraction

LINE_BUFFER_SIZE = 81
MAX_LINE = 80
WHITE = b" \t\n\v\f\r"
DBL_MAX = 1.7976931348623157e308
DBL_MIN = 2.2250738585072014e-308
ECCENTRICITY_SCALE = 1.0e-7
SEMIMAJOR_CONSTANT = 7.5369793e13
ONE_THIRD = 1.0 / 3.0  # the double nearest one third
EARTH_RADIUS_KM = 6378.16

assert struct.pack(">d", ONE_THIRD).hex() == "3fd5555555555555"


class FloatingPointFailure(Exception):
    pass


# ---------------------------------------------------------------- reading

class Input:
    """DOS text: every CR dropped, the text ends at the first Ctrl-Z."""

    def __init__(self, data):
        self.text = data.split(b"\x1a", 1)[0].replace(b"\r", b"")
        self.next = 0
        self.at_end = False

    def read_line(self, buffer):
        """Up to and including a line feed, at most 80 characters, then zeros."""
        taken = bytearray()
        while len(taken) < MAX_LINE:
            if self.next == len(self.text):
                self.at_end = True
                break
            c = self.text[self.next]
            self.next += 1
            taken.append(c)
            if c == 0x0A:
                break
        if not taken:
            return False
        buffer[:] = bytes(taken) + bytes(LINE_BUFFER_SIZE - len(taken))
        return True


# ---------------------------------------------------------------- fields

def text_from(buffer, start):
    end = buffer.index(0, start)
    return bytes(buffer[start:end])


def parse_number(buffer, start):
    s = text_from(buffer, start)
    i = 0
    while i < len(s) and s[i] in WHITE:
        i += 1
    negative = False
    if i < len(s) and s[i] in b"+-":
        negative = s[i] == ord("-")
        i += 1
    digits = ""
    point_at = None
    while i < len(s):
        c = chr(s[i])
        if c.isdigit() and s[i] < 0x80:
            digits += c
        elif c == "." and point_at is None:
            point_at = len(digits)
        else:
            break
        i += 1
    exponent = 0
    if digits and i < len(s) and s[i] in b"eE":
        i += 1
        exponent_sign = 1
        if i < len(s) and s[i] in b"+-":
            exponent_sign = -1 if s[i] == ord("-") else 1
            i += 1
        magnitude = 0
        while i < len(s) and 0x30 <= s[i] <= 0x39:
            magnitude = min(magnitude * 10 + s[i] - 0x30, 9999)
            i += 1
        exponent = exponent_sign * magnitude
    value = 0.0
    if digits and int(digits) != 0:
        decimals = 0 if point_at is None else len(digits) - point_at
        exact = Fraction(int(digits)) * Fraction(10) ** (exponent - decimals)
        if exact >= Fraction(10) ** 307:
            value = DBL_MAX
        elif exact >= Fraction(10) ** -306:
            value = float(exact)  # correctly rounded
    return -value if negative else value


def parse_word(buffer, start, max_count):
    s = text_from(buffer, start)
    i = 0
    while i < len(s) and s[i] in WHITE:
        i += 1
    word = bytearray()
    while i < len(s) and len(word) < max_count and s[i] < 0x80 and s[i] not in WHITE:
        word.append(s[i])
        i += 1
    return bytes(word)


def check_stored(stored, exact_is_nonzero):
    if math.isnan(stored):
        raise FloatingPointFailure("Domain.")
    if math.isinf(stored):
        raise FloatingPointFailure("Overflow.")
    if (stored == 0.0 and exact_is_nonzero) or (stored != 0.0 and abs(stored) < DBL_MIN):
        raise FloatingPointFailure("Underflow.")
    return stored


def cut_identity(buffer, record):
    buffer[7] = 0
    buffer[68] = 0
    record["catalogId"] = parse_word(buffer, 2, 5)
    record["elementSet"] = parse_word(buffer, 64, 3)


def cut_epoch(buffer, record):
    buffer[0] = buffer[18]
    buffer[1] = buffer[19]
    buffer[2] = 0
    record["epochYear"] = parse_number(buffer, 0)
    buffer[32] = 0
    record["epochDay"] = parse_number(buffer, 20)
    buffer[43] = 0
    record["drag"] = parse_number(buffer, 33)


def cut_elements(buffer, record):
    buffer[16] = 0
    record["inclination"] = parse_number(buffer, 8)
    buffer[25] = 0
    record["raOfNode"] = parse_number(buffer, 17)
    buffer[33] = 0
    digits = parse_number(buffer, 26)
    record["eccentricity"] = check_stored(digits * ECCENTRICITY_SCALE, digits != 0.0)
    buffer[42] = 0
    record["argumentPerigee"] = parse_number(buffer, 34)
    buffer[51] = 0
    record["meanAnomaly"] = parse_number(buffer, 43)
    revolution = bytes(buffer[63:68])
    record["epochRevolution"] = revolution.split(b"\x00", 1)[0]
    buffer[63] = 0
    record["meanMotion"] = parse_number(buffer, 52)


# ---------------------------------------------------------------- sizes

def power_one_third(q, digits):
    """q^ONE_THIRD to `digits` significant digits, then the nearest double."""
    context = decimal.Context(prec=digits, Emin=-9999, Emax=9999)
    exact = context.exp(context.multiply(decimal.Decimal(ONE_THIRD), context.ln(decimal.Decimal(q))))
    return float(exact)


def derive_sizes(record):
    n = record["meanMotion"]
    if n == 0.0:
        raise FloatingPointFailure("Singularity (or div by zero).")
    quotient = check_stored(SEMIMAJOR_CONSTANT / n, True)
    quotient = check_stored(quotient / n, True)
    axis = power_one_third(quotient, 60)
    assert axis == power_one_third(quotient, 80), quotient  # rounding settled at 60 digits
    record["semimajorAxis"] = check_stored(axis, True)
    e = record["eccentricity"]
    record["apogeeHeight"] = check_stored(((1.0 + e) * axis) - EARTH_RADIUS_KM, False)
    record["perigeeHeight"] = check_stored(((1.0 - e) * axis) - EARTH_RADIUS_KM, False)


# ---------------------------------------------------------------- texts

def round_half_even(v):
    """A positive fraction rounded to the nearest integer, a half to even."""
    whole = v.numerator // v.denominator
    rest = v - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole


def round_to_64_bits(v):
    """A positive fraction rounded to a 64-bit significand, a half to even."""
    exponent = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** exponent > v:
        exponent -= 1
    scale = Fraction(2) ** (63 - exponent)  # v x scale lies in [2^63, 2^64)
    return Fraction(round_half_even(v * scale)) / scale


def format_fixed(x, decimals):
    sign = "-" if math.copysign(1.0, x) < 0 else ""
    magnitude = Fraction(abs(x))
    if magnitude == 0:
        return sign + "0" + ("." + "0" * decimals if decimals else "")
    e = 1
    while Fraction(10) ** e <= magnitude:
        e += 1
    while Fraction(10) ** (e - 1) > magnitude:
        e -= 1
    if e <= 18:
        shown = min(decimals, 18 - e)
        r = round_half_even(round_to_64_bits(magnitude * Fraction(10) ** shown))
        text = str(r).rjust(shown + 1, "0")
        if shown:
            text = text[:-shown] + "." + text[-shown:]
        return sign + text
    leading = round_half_even(magnitude / Fraction(10) ** (e - 18))
    if leading == 10 ** 18:
        leading = 10 ** 17
        e += 1
    text = str(leading)
    return sign + text[0] + "." + text[1:] + "e+%03d" % (e - 1)


def fixed(x, width, decimals):
    return format_fixed(x, decimals).rjust(width).encode()


def word(text, width):
    return text.rjust(width).replace(b"\n", b"\r\n")


def header(buffer):
    return b"Satellite: " + text_from(buffer, 0).replace(b"\n", b"\r\n")


def identity(record):
    return (b"Catalog id " + word(record["catalogId"], 0) + b"\r\n" +
            b"Element set " + word(record["elementSet"], 3) + b"\r\n")


def elements(r):
    return b"".join([
        b"Epoch Year: " + fixed(r["epochYear"], 2, 0) + b"\r\n",
        b"Epoch Day: " + fixed(r["epochDay"], 12, 8) + b"\r\n",
        b"RA of Node: " + fixed(r["raOfNode"], 8, 4) + b" degrees\r\n",
        b"Inclination: " + fixed(r["inclination"], 8, 4) + b" degrees\r\n",
        b"Eccentricity:  " + fixed(r["eccentricity"], 9, 7) + b"\r\n",
        b"Argument Perigee: " + fixed(r["argumentPerigee"], 8, 4) + b" degrees\r\n",
        b"Mean Anomaly: " + fixed(r["meanAnomaly"], 8, 4) + b" degrees\r\n",
        b"Mean Motion: " + fixed(r["meanMotion"], 11, 8) + b" revs/day\r\n",
        b"Drag: " + fixed(r["drag"], 10, 8) + b" revs/day/day\r\n",
        b"Epoch Revolution: " + word(r["epochRevolution"], 5) + b"\r\n",
        b"Semimajor axis: " + fixed(r["semimajorAxis"], 10, 4) + b" km\r\n",
        b"Apogee height: " + fixed(r["apogeeHeight"], 10, 4) + b" km\r\n",
        b"Perigee height: " + fixed(r["perigeeHeight"], 10, 4) + b" km\r\n\r\n",
    ])


# ---------------------------------------------------------------- the loop

def model(data):
    source = Input(data)
    buffer = bytearray(LINE_BUFFER_SIZE)
    record = {}
    report = []
    try:
        while not source.at_end:
            if not source.read_line(buffer):
                break
            report.append(header(buffer))
            if not source.read_line(buffer):
                break
            cut_identity(buffer, record)
            report.append(identity(record))
            cut_epoch(buffer, record)
            if not source.read_line(buffer):
                break
            cut_elements(buffer, record)
            derive_sizes(record)
            report.append(elements(record))
    except FloatingPointFailure as failure:
        return b"".join(report), "Floating point error: " + str(failure), 3
    return b"".join(report), "", 0


def write_golden(name, data):
    """Writes tests/golden/NAME.tle and its report, for a run that ends normally."""
    report, error, status = model(data)
    assert status == 0 and error == "", (status, error)
    golden = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")
    with open(os.path.join(golden, name + ".tle"), "wb") as file:
        file.write(data)
    with open(os.path.join(golden, name + ".rpt"), "wb") as file:
        file.write(report)
    return report
