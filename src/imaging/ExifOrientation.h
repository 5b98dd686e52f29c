// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The EXIF orientation of a JPEG: how the stored pixels are turned to stand
// the picture upright, as a camera records it (tag 0x0112 of IFD0).
//
//   1 as stored                  5 mirrored across the main diagonal
//   2 mirrored left to right     6 a quarter turn clockwise
//   3 half a turn                7 mirrored across the other diagonal
//   4 mirrored top to bottom     8 a quarter turn anticlockwise
//
// Values 5 to 8 swap width and height. The reader is bounded by the bytes
// it is given and never reads past them; anything it cannot read whole
// counts as orientation 1.

#include <QPoint>
#include <QSize>
#include <QtGlobal>

namespace quorvid {

inline constexpr int ExifAsStored = 1;

// True for the values 1 to 8.
bool isExifOrientation(int value);

// Whether an APP1 segment's data (the bytes after its length field) is an
// EXIF block: it begins with "Exif\0\0".
bool isExifApp1(const quint8 *data, qsizetype size);

// The orientation an APP1 segment's data says (the bytes after its length
// field): the SHORT of count 1 under tag 0x0112 in IFD0 of a block that
// begins with "Exif\0\0", in either byte order. 1 when the data is no EXIF
// block, the IFD does not lie whole inside it, the tag is missing or of
// another type or count, or its value is outside 1 to 8.
int exifOrientationOfApp1(const quint8 *data, qsizetype size);

// Whether the orientation swaps width and height (5 to 8).
bool orientationSwapsSides(int orientation);

// The upright size of a picture stored at `stored`; the stored size again
// from an upright one (every turn here is its own inverse in size).
QSize orientedSize(const QSize &stored, int orientation);

// Where the stored pixel `at` of a picture of `stored` pixels lands in the
// upright picture. Values outside 1 to 8 leave it where it is.
QPoint orientedPoint(const QPoint &at, const QSize &stored, int orientation);

// Writes `rowCount` rows of a picture stored at `storedSize` pixels
// (`pixelBytes` 1 or 4 each), from its row `firstRow` on, turned upright
// into `upright`, a buffer of orientedSize(storedSize) pixels: every pixel
// at orientedPoint(its place). `rows` holds the first of those rows. Rows
// past the picture's end are not read. False, writing nothing, for another
// pixel size or a value outside 1 to 8. The buffers must not overlap.
bool turnRows(const uchar *rows, qsizetype rowsBytesPerLine, const QSize &storedSize, int firstRow, int rowCount,
              int pixelBytes, uchar *upright, qsizetype uprightBytesPerLine, int orientation);

} // namespace quorvid
