// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings dialog's arithmetic: the number a box's text starts with,
// the rounding of the JPEG quality, the mirroring check boxes, the catalog
// wait label and the number boxes' entry check.

#include <QString>
#include <Qt>

namespace quorvid {

// The number a text starts with: blanks skipped, an optional sign, digits
// with at most one decimal point; 0 when there are no such digits.
double leadingNumber(const QString &text);

// Halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long roundHalfEven(double value);

// EditFlip from the two check boxes and back.
int editFlipFrom(bool vertical, bool horizontal);
bool flipsVertically(int editFlip);
bool flipsHorizontally(int editFlip);

// The catalog wait label: milliseconds shown as seconds with "#0.0".
QString drawWaitLabel(int milliseconds);

// The number boxes: entering one clears it (state 1); the first change
// after that is not checked (state 2 from then on); every later change is.
// Whether focus arriving in a number box means the user entered it: focus
// that returns because the dialog became the active window again or a
// popup closed does not.
bool focusEntersBox(Qt::FocusReason reason);

class PercentEntry {
public:
    void entered() { state_ = 1; }
    // A change of a box's text; true when the text is out of 0 .. 999 and
    // is to be replaced by "100" with a beep.
    bool changed(const QString &text);
    int state() const { return state_; }
    void reset() { state_ = 0; }

private:
    int state_ = 0;
};

} // namespace quorvid
