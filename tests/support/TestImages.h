#pragma once
// Pictures the tests draw and compare.

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace testsupport {

// Left half red, right half blue, with a green stripe `stripe` pixels high
// along the top (none for 0): mirroring, turning and cutting all show.
QImage halvesPicture(int width, int height, int stripe = 0);

// True when red, green and blue of `a` and `b` each differ by at most
// `tolerance`.
bool nearColour(QRgb a, QRgb b, int tolerance);

// The contrast ratio of two colours as readability guidelines count it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter
// first; 1 for the same colour, 21 for black on white.
double contrastRatio(QRgb a, QRgb b);

// A WMF without the placeable header: SetWindowExt 4 x 4, then one
// StretchDIB record with a 4 x 4 bitmap of 8 bits whose info header says
// `headerSize` and `coloursUsed`, followed by a table of 16 colours (all
// green) and pixels of colour 0, then the end record. 186 bytes. With a
// header size of 40 and 16 colours it is a sound picture, green all over.
QByteArray wmfWithBitmap(quint32 headerSize, quint32 coloursUsed);

// A placeable WMF of `width` x `height` pixels at 96 dpi (each side at most
// 32767) holding one rectangle over all of it: 80 bytes that draw
// width x height pixels.
QByteArray wmfOfSize(int width, int height);

} // namespace testsupport
