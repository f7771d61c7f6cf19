// SPDX-License-Identifier: MIT
// The power step of the semimajor axis: q raised to kOneThird, the double
// nearest one third (1/3 - 2^-54/3, so not the cube root), rounded
// correctly: the double nearest the exact value. A C library's pow misses
// it now and then, and differently from host to host; this one gives the
// same bits on every host that evaluates doubles as doubles.
#pragma once

// The exponent of the power: the double nearest one third, 0x3FD5555555555555.
inline constexpr double kOneThird = 1.0 / 3.0;

// q^kOneThird correctly rounded, for every positive normal q. A fast
// evaluation decides the rounding for all but about one q in 10,000; the
// precise one decides the rest. Checked against MPFR for every mean motion
// of the usual shape (see power.cpp).
double powerOneThird(double q);

// The same result from the precise decision alone, for every q: the plain
// twin that the tests hold the fast path to.
double powerOneThirdPlain(double q);
