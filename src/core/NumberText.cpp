// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NumberText.h"

#include <QLocale>
#include <cmath>
#include <string>

namespace quorvid {

// Turns numbers into text and text back into numbers, with a point as the decimal sign whatever
// the user's locale. Str puts a space where a minus sign would stand, so 5 gives " 5" and -5 gives
// "-5". fileNumberText adds a closing space to that form, and parseFileNumber trims both ends
// before it reads. Format works apart from these, rounding a string of decimal digits to fit a
// pattern.
QString Str(long long value)
{
    const QString digits = QString::number(value);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

// Whole values below 1e15 in size go through an integer and so show every digit; the others keep
// `significantDigits` digits, with a capital E in any exponent.
QString Str(double value, int significantDigits)
{
    QString text;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        text = QString::number(static_cast<long long>(value));
    } else {
        text = QString::number(value, 'g', significantDigits).toUpper();
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

// Cuts toward zero: -2.7 gives -2, where a floor would give -3.
double Fix(double value)
{
    return std::trunc(value);
}

QString Format(double value, const QString &pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int minIntDigits = intPattern.count(QLatin1Char('0'));
    const int decimals = static_cast<int>(fracPattern.size());
    const int minFracDigits = fracPattern.count(QLatin1Char('0'));

    if (!std::isfinite(value))
        return QString::number(value);

    // Fifteen significant decimal digits, rounded from there, so 0.15 is
    // taken as the decimal 0.15 it was written as.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const int ePos = static_cast<int>(sci.indexOf(QLatin1Char('e')));
    std::string digits = sci.left(ePos).remove(QLatin1Char('.')).toStdString();
    int point = sci.mid(ePos + 1).toInt() + 1; // digits before the decimal point
    // Below 1, zeros go in front so that one digit stands before the point: 0.15 becomes "015..."
    // with `point` 1.
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    const size_t keep = static_cast<size_t>(point + decimals);
    // The digit after the last one kept decides the rounding, so it must exist.
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            // Every kept digit was a 9: 9.96 with "0.0" goes from "99" to "00", then "100" with
            // `point` 2, giving "10.0".
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    std::string intDigits = digits.substr(0, static_cast<size_t>(point));
    std::string fracDigits = digits.substr(static_cast<size_t>(point));
    const size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    if (intDigits.size() < static_cast<size_t>(minIntDigits))
        intDigits.insert(0, static_cast<size_t>(minIntDigits) - intDigits.size(), '0');
    while (fracDigits.size() > static_cast<size_t>(minFracDigits) && fracDigits.back() == '0')
        fracDigits.pop_back();

    // Tested after rounding, so -0.04 with "0.0" gives "0.0" without a sign.
    const bool nonZero = digits.find_first_not_of('0') != std::string::npos;
    QString text = QString::fromStdString(intDigits);
    if (decimals > 0 && (!fracDigits.empty() || minFracDigits > 0))
        text += QLatin1Char('.') + QString::fromStdString(fracDigits);
    if (value < 0 && nonZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString fileNumberText(double value, int significantDigits)
{
    return Str(value, significantDigits) + QLatin1Char(' ');
}

// On failure `*value` is left as it was; empty text, "1,234" and infinities are refused.
bool parseFileNumber(const QString &text, double *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    const double parsed = c.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

} // namespace quorvid
