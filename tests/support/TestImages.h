#pragma once
// Pictures the tests draw and compare.

#include <QImage>
#include <QRgb>

namespace testsupport {

// Left half red, right half blue, with a green stripe `stripe` pixels high
// along the top (none for 0): mirroring, turning and cutting all show.
QImage halvesPicture(int width, int height, int stripe = 0);

// True when red, green and blue of `a` and `b` each differ by at most
// `tolerance`.
bool nearColour(QRgb a, QRgb b, int tolerance);

} // namespace testsupport
