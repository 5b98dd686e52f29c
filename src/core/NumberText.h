// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's number texts: Str, Fix and Format, and the number form of
// its settings files.

#include <QString>

namespace quorvid {

// Decimal text of a whole number preceded by one blank when it is not
// negative (" 5", "-60"): counters and sizes shown to the user.
QString Str(long long value);

// Decimal text of a real number with at most `significantDigits`
// significant digits and no exponent for ordinary magnitudes, preceded by a
// blank when not negative (" 150.5", "-60").
QString Str(double value, int significantDigits);

// x truncated toward zero.
double Fix(double value);

// x written with a pattern of '#' (optional digit) and '0' (digit always
// written), an optional '.' and decimal places: "#0.0", "###.0", "####",
// "#####.0", "#######.00". Rounded to the last place, halves away from zero;
// no leading zeros beyond the pattern's '0's; "-" before a negative value.
QString Format(double value, const QString &pattern);

// One number line of a settings file: Str(x) followed by one blank
// (" 5 ", " 150.5 ", "-60 ").
QString fileNumberText(double value, int significantDigits);

// Reads a number line: the decimal number it holds, blanks around it
// ignored. False when the text is not one finite number.
bool parseFileNumber(const QString &text, double *value);

} // namespace quorvid
