// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures the tests draw and compare.

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace testsupport {

// Left half red, right half blue, with a green stripe `stripe` pixels high
// along the top (none for 0): mirroring, turning and cutting all show.
QImage halvesPicture(int width, int height, int stripe = 0);

// A picture whose quarters have four colours, QuarterColours in the order
// top-left, top-right, bottom-left, bottom-right (the left quarters are
// width / 2 wide, the top ones height / 2 high): every turn and mirror
// shows in its corners.
// Their lumas lie at least 35 apart too.
inline constexpr QRgb QuarterColours[4] = {0xffc81414, 0xff3ce63c, 0xff1414a0, 0xfff0f0f0};
enum Quarter { TopLeft, TopRight, BottomLeft, BottomRight };
QImage quartersPicture(int width, int height);

// The APP1 segment of an EXIF block that holds one tag, the orientation
// `value` (0x0112, SHORT, count 1), in IFD0 at `ifdOffset` from the TIFF
// header, in Intel ("II") or Motorola ("MM") byte order: 36 bytes, starting
// with its marker FF E1 00 22.
QByteArray exifOrientationSegment(int value, bool motorola = false, quint32 ifdOffset = 8);

// `jpeg` with `segment` inserted right after its start-of-image marker.
QByteArray withSegmentAfterSoi(const QByteArray &jpeg, const QByteArray &segment);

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
