// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsDialogRules.h"

#include "core/NumberText.h"

#include <cmath>

namespace quorvid {

// Converts between what the dialog shows and the numbers the settings hold, without touching a
// widget. leadingNumber() reads the number a text starts with, and PercentEntry::changed() judges
// a box by it. The flip functions pack two switches into one value, 1 plus 2, and take them apart
// again.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        number += text.at(i++);
    bool point = false;
    bool digits = false;
    // Stops at the first character that does not fit: "12.5.7%" gives 12.5, and "1e3" gives 1.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

long long roundHalfEven(double value)
{
    // nearbyint() follows the current rounding mode, by default half to even: 2.5 gives 2, 3.5
    // gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

int editFlipFrom(bool vertical, bool horizontal)
{
    return (vertical ? 1 : 0) + (horizontal ? 2 : 0);
}

bool flipsVertically(int editFlip)
{
    return editFlip == 1 || editFlip == 3;
}

bool flipsHorizontally(int editFlip)
{
    return editFlip == 2 || editFlip == 3;
}

QString drawWaitLabel(int milliseconds)
{
    return Format(milliseconds / 1000.0, QStringLiteral("#0.0"));
}

bool focusEntersBox(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool PercentEntry::changed(const QString &text)
{
    bool outOfRange = false;
    if (state_ == 2) {
        const double value = leadingNumber(text);
        outOfRange = value < 0 || value > 999;
    }
    // The change that arrives in state 1 is not judged, only those after it.
    if (state_ == 1)
        state_ = 2;
    return outOfRange;
}

} // namespace quorvid
