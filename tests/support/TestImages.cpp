// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestImages.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testsupport {

QImage halvesPicture(int width, int height, int stripe)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // The right part takes the odd column: a width of 5 gives 2 red and 3 blue.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    // Painted last, so the stripe covers the top of both halves.
    if (stripe > 0)
        painter.fillRect(0, 0, width, stripe, Qt::green);
    return image;
}

QImage quartersPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int left = width / 2;
    const int top = height / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, left, top, QColor(QuarterColours[TopLeft]));
    painter.fillRect(left, 0, width - left, top, QColor(QuarterColours[TopRight]));
    painter.fillRect(0, top, left, height - top, QColor(QuarterColours[BottomLeft]));
    painter.fillRect(left, top, width - left, height - top, QColor(QuarterColours[BottomRight]));
    return image;
}

QByteArray exifOrientationSegment(int value, bool motorola, quint32 ifdOffset)
{
    // Splits a value into two bytes in the chosen order: 0x0112 becomes 01 12 for Motorola and 12
    // 01 for Intel.
    const auto u16 = [motorola](quint16 v) {
        const char bytes[2] = {char(motorola ? v >> 8 : v & 0xFF), char(motorola ? v & 0xFF : v >> 8)};
        return QByteArray(bytes, 2);
    };
    const auto u32 = [&](quint32 v) {
        return motorola ? u16(quint16(v >> 16)) + u16(quint16(v)) : u16(quint16(v)) + u16(quint16(v >> 16));
    };
    QByteArray tiff = motorola ? QByteArray("MM") : QByteArray("II");
    // This header takes 8 bytes and the directory follows at once, so only an `ifdOffset` of 8
    // points at it; the value is written as given.
    tiff += u16(42) + u32(ifdOffset);
    // One entry: the tag, its type, its count, the value in the field's
    // first two bytes; then no next IFD.
    tiff += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(quint16(value)) + u16(0) + u32(0);
    // The explicit length keeps the two zero bytes, which would otherwise end the string after
    // "Exif".
    const QByteArray data = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of data make 34, or
    // 0x22. It is big-endian in both byte orders, as JPEG demands.
    return QByteArray("\xFF\xE1", 2) + char((data.size() + 2) >> 8) + char((data.size() + 2) & 0xFF) + data;
}

QByteArray withSegmentAfterSoi(const QByteArray &jpeg, const QByteArray &segment)
{
    return jpeg.left(2) + segment + jpeg.mid(2);
}

double contrastRatio(QRgb a, QRgb b)
{
    // Undoes the sRGB curve for each channel, then weights the linear values; green counts most.
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger first makes the order of the arguments irrelevant, and the added 0.05
    // keeps the divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool nearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace testsupport

namespace testsupport {

namespace {

// WMF numbers are little-endian: 0x0300 is stored as 00 03.
void append16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void append32(QByteArray &b, quint32 v)
{
    append16(b, quint16(v & 0xFFFF));
    append16(b, quint16(v >> 16));
}

QByteArray wmfRecord(quint16 function, const QByteArray &parameters)
{
    QByteArray record;
    // Sizes count 16-bit words and include this 6-byte head: 4 bytes of parameters give (6 + 4) /
    // 2 = 5. The parameters must therefore have an even length.
    append32(record, quint32(6 + parameters.size()) / 2);
    append16(record, function);
    return record + parameters;
}

// The metafile header before `records`, the largest of them
// `largestRecord` bytes.
QByteArray wmfFile(const QByteArray &records, qsizetype largestRecord)
{
    QByteArray file;
    append16(file, 1); // in memory
    append16(file, 9); // header words
    append16(file, 0x0300);
    // The file size in words, with the 18 bytes of this header: 168 bytes of records give 93.
    append32(file, quint32(18 + records.size()) / 2);
    append16(file, 0); // objects
    append32(file, quint32(largestRecord) / 2);
    append16(file, 0);
    return file + records;
}

} // namespace

QByteArray wmfWithBitmap(quint32 headerSize, quint32 coloursUsed)
{
    QByteArray windowExt;
    append16(windowExt, 4); // height, width
    append16(windowExt, 4);
    QByteArray stretch;
    append32(stretch, 0x00CC0020); // SRCCOPY
    append16(stretch, 0);          // colours are RGB
    for (quint16 v : {4, 4, 0, 0, 4, 4, 0, 0}) // source h, w, y, x; destination h, w, y, x
        append16(stretch, v);
    // `headerSize` is only what the header claims; the fields written here take 40 bytes whatever
    // it says.
    for (quint32 v : {headerSize, 4u, 4u})
        append32(stretch, v);
    append16(stretch, 1); // planes
    append16(stretch, 8); // bits
    // `coloursUsed` does not change the table below, which holds 16 entries for any value.
    for (quint32 v : {0u, 16u, 0u, 0u, coloursUsed, 0u}) // compression, image size, ppm, colours
        append32(stretch, v);
    for (int i = 0; i < 16; ++i)
        append32(stretch, 0x0000FF00); // green
    // One index byte for each of the 16 pixels, all naming entry 0, and four more zero bytes that
    // count in the record's size. Rows of 4 bytes need no padding.
    stretch += QByteArray(16 + 4, '\0');
    return wmfFile(wmfRecord(0x020C, windowExt) + wmfRecord(0x0F43, stretch) + wmfRecord(0x0000, QByteArray()),
                   6 + stretch.size());
}

QByteArray wmfOfSize(int width, int height)
{
    QByteArray placeable;
    append32(placeable, 0x9AC6CDD7u);
    append16(placeable, 0); // handle
    // The fields are signed 16-bit, so a side above 32767 would read as negative.
    for (int v : {0, 0, width, height}) // left, top, right, bottom
        append16(placeable, quint16(v));
    append16(placeable, 96); // units per inch
    append32(placeable, 0);
    // The checksum is the XOR of the ten words before it, so it is computed once all of them are
    // in place. The quint8 casts keep bytes from 0x80 up from being sign-extended into the high
    // half.
    quint16 check = 0;
    for (int i = 0; i < placeable.size(); i += 2)
        check ^= quint16(quint8(placeable[i]) | quint8(placeable[i + 1]) << 8);
    append16(placeable, check);
    QByteArray origin, extent, rectangle;
    append16(origin, 0);
    append16(origin, 0);
    append16(extent, quint16(height)); // y, x
    append16(extent, quint16(width));
    for (int v : {height, width, 0, 0}) // bottom, right, top, left
        append16(rectangle, quint16(v));
    const QByteArray records = wmfRecord(0x020B, origin) + wmfRecord(0x020C, extent) + wmfRecord(0x041B, rectangle)
                               + wmfRecord(0x0000, QByteArray());
    // The rectangle is the largest record, with 6 + 8 = 14 bytes against 10 for origin and extent.
    // The size in the inner header leaves out the 22 placeable bytes.
    return placeable + wmfFile(records, 6 + rectangle.size());
}

} // namespace testsupport
