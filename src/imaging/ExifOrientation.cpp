// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ExifOrientation.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QtEndian>

#include <cstring>

namespace quorvid {

namespace {

constexpr char ExifId[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;
constexpr qint64 TiffHeaderBytes = 8;
constexpr qint64 IfdEntryBytes = 12;

// The TIFF block of an EXIF segment, read in its byte order; every read is
// checked against the block's end by the caller.
class TiffBlock {
public:
    TiffBlock(const quint8 *data, qint64 size, bool littleEndian) : data_(data), size_(size), little_(littleEndian) {}
    qint64 size() const { return size_; }
    quint16 u16(qint64 at) const
    {
        return little_ ? qFromLittleEndian<quint16>(data_ + at) : qFromBigEndian<quint16>(data_ + at);
    }
    quint32 u32(qint64 at) const
    {
        return little_ ? qFromLittleEndian<quint32>(data_ + at) : qFromBigEndian<quint32>(data_ + at);
    }

private:
    const quint8 *data_;
    qint64 size_;
    bool little_;
};

} // namespace

bool isExifOrientation(int value)
{
    return value >= 1 && value <= 8;
}

bool isExifApp1(const quint8 *data, qsizetype size)
{
    return data && size >= qsizetype(sizeof ExifId) && std::memcmp(data, ExifId, sizeof ExifId) == 0;
}

int exifOrientationOfApp1(const quint8 *data, qsizetype size)
{
    if (!isExifApp1(data, size) || size < qsizetype(sizeof ExifId) + TiffHeaderBytes)
        return ExifAsStored;
    const quint8 *tiff = data + sizeof ExifId;
    const qint64 tiffSize = size - qsizetype(sizeof ExifId);
    bool little = false;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return ExifAsStored;
    const TiffBlock block(tiff, tiffSize, little);
    if (block.u16(2) != 42)
        return ExifAsStored;
    // IFD0 with its entry count and every entry inside the block.
    const qint64 ifd = block.u32(4);
    if (ifd < TiffHeaderBytes || ifd + 2 > block.size())
        return ExifAsStored;
    const qint64 entries = block.u16(ifd);
    if (ifd + 2 + entries * IfdEntryBytes > block.size())
        return ExifAsStored;
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = ifd + 2 + i * IfdEntryBytes;
        if (block.u16(entry) != OrientationTag)
            continue;
        if (block.u16(entry + 2) != ShortType || block.u32(entry + 4) != 1)
            return ExifAsStored;
        // A SHORT lies in the first two bytes of the value field.
        const int value = block.u16(entry + 8);
        return isExifOrientation(value) ? value : ExifAsStored;
    }
    return ExifAsStored;
}

bool orientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize orientedSize(const QSize &stored, int orientation)
{
    return orientationSwapsSides(orientation) ? stored.transposed() : stored;
}

QPoint orientedPoint(const QPoint &at, const QSize &stored, int orientation)
{
    const int x = at.x();
    const int y = at.y();
    const int right = stored.width() - 1;
    const int bottom = stored.height() - 1;
    switch (orientation) {
    case 2: return {right - x, y};
    case 3: return {right - x, bottom - y};
    case 4: return {x, bottom - y};
    case 5: return {y, x};
    case 6: return {bottom - y, x};
    case 7: return {bottom - y, right - x};
    case 8: return {y, right - x};
    default: return at;
    }
}

namespace {

// Every orientation moves the stored pixel (x, y) to a place that is linear
// in x and y, so in a buffer of `stride` pixels a row it lands at
// origin + x * stepX + y * stepY.
struct TurnSteps {
    std::ptrdiff_t origin, stepX, stepY;
};

TurnSteps turnSteps(const QSize &stored, int orientation, std::ptrdiff_t stride)
{
    const QPoint o = orientedPoint({0, 0}, stored, orientation);
    const QPoint ax = orientedPoint({1, 0}, stored, orientation) - o;
    const QPoint ay = orientedPoint({0, 1}, stored, orientation) - o;
    return {o.y() * stride + o.x(), ax.y() * stride + ax.x(), ay.y() * stride + ay.x()};
}

// Tiles small enough that the rows of a source tile and the rows it lands
// on in the turned picture all stay in the cache together. Covers the
// stored pixels of rows [firstRow, lastRow) and columns [firstColumn,
// lastColumn); `from` holds row firstRow.
template <typename Pixel>
void turnTiled(const uchar *from, std::ptrdiff_t fromBytesPerLine, const QSize &stored, int firstRow, int rowCount,
               uchar *to, std::ptrdiff_t toBytesPerLine, int orientation, int startRow, int lastRow,
               int firstColumn, int lastColumn)
{
    constexpr int Tile = 64 / int(sizeof(Pixel)) < 32 ? 32 : 64 / int(sizeof(Pixel));
    const TurnSteps steps = turnSteps(stored, orientation, toBytesPerLine / std::ptrdiff_t(sizeof(Pixel)));
    auto *out = reinterpret_cast<Pixel *>(to);
    Q_UNUSED(rowCount);
    for (int ty = startRow; ty < lastRow; ty += Tile) {
        const int yEnd = std::min(lastRow, ty + Tile);
        for (int tx = firstColumn; tx < lastColumn; tx += Tile) {
            const int xEnd = std::min(lastColumn, tx + Tile);
            for (int y = ty; y < yEnd; ++y) {
                const auto *row = reinterpret_cast<const Pixel *>(from + (y - firstRow) * fromBytesPerLine);
                std::ptrdiff_t at = steps.origin + tx * steps.stepX + y * steps.stepY;
                for (int x = tx; x < xEnd; ++x, at += steps.stepX)
                    out[at] = row[x];
            }
        }
    }
}

#if defined(__SSE2__)
// The quarter turns and diagonal mirrors (5 to 8) of 4-byte pixels, four by
// four: four stored rows of four pixels are read, transposed in registers
// and written as four runs of four pixels on four upright rows. Covers rows
// [firstRow, firstRow + rows) and columns [0, columns), both multiples of 4.
void turnSwappedBlocks(const uchar *from, std::ptrdiff_t fromBytesPerLine, const QSize &stored, int firstRow,
                       int rows, int columns, uchar *to, std::ptrdiff_t toBytesPerLine, int orientation)
{
    // Stored (x, y) lands on upright row rowAt(x) and column columnAt(y),
    // both moving by one pixel in either direction.
    const QPoint origin = orientedPoint({0, 0}, stored, orientation);
    const int rowStep = orientedPoint({1, 0}, stored, orientation).y() - origin.y();
    const int columnStep = orientedPoint({0, 1}, stored, orientation).x() - origin.x();
    // Column by column of blocks, so each upright row gets its run of the
    // strip's pixels in one go: whole cache lines written together.
    // The upright rows are far apart, too many for the processor to see
    // where the writes go next: the lines a few rows ahead are fetched by
    // hand, both ends of each row's run.
    constexpr int FetchAhead = 16;
    const int runStart = origin.x() + columnStep * (columnStep > 0 ? firstRow : firstRow + rows - 1);
    for (int x = 0; x < columns; x += 4) {
        if (x + FetchAhead < columns) {
            for (int j = 0; j < 4; ++j) {
                const uchar *run = to + (origin.y() + rowStep * (x + FetchAhead + j)) * toBytesPerLine + 4 * runStart;
                __builtin_prefetch(run, 1, 3);
                __builtin_prefetch(run + 4 * rows - 1, 1, 3);
            }
        }
        for (int y = firstRow; y < firstRow + rows; y += 4) {
            const uchar *block = from + (y - firstRow) * fromBytesPerLine + 4 * x;
            // The upright column of the run's first pixel: runs go left to
            // right, so a run of falling columns starts at its last row's.
            const int column = origin.x() + columnStep * (columnStep > 0 ? y : y + 3);
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + fromBytesPerLine));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 2 * fromBytesPerLine));
            const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 3 * fromBytesPerLine));
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
            const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
            const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
            const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
            const __m128i c[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                  _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
            for (int j = 0; j < 4; ++j) {
                __m128i run = c[j]; // stored column x + j, rows y to y + 3
                if (columnStep < 0)
                    run = _mm_shuffle_epi32(run, _MM_SHUFFLE(0, 1, 2, 3));
                const int row = origin.y() + rowStep * (x + j);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + row * toBytesPerLine + 4 * column), run);
            }
        }
    }
}
#endif

template <typename Pixel>
void turnRowsOf(const uchar *from, std::ptrdiff_t fromBytesPerLine, const QSize &stored, int firstRow, int rowCount,
                uchar *to, std::ptrdiff_t toBytesPerLine, int orientation)
{
    const int lastRow = std::min(stored.height(), firstRow + rowCount);
    int rows = 0;
    int columns = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(Pixel) == 4) {
        if (orientationSwapsSides(orientation)) {
            rows = (lastRow - firstRow) & ~3;
            columns = stored.width() & ~3;
            turnSwappedBlocks(from, fromBytesPerLine, stored, firstRow, rows, columns, to, toBytesPerLine,
                              orientation);
        }
    }
#endif
    // What the blocks left: the columns on the right, then the rows below.
    turnTiled<Pixel>(from, fromBytesPerLine, stored, firstRow, rowCount, to, toBytesPerLine, orientation, firstRow,
                     firstRow + rows, columns, stored.width());
    turnTiled<Pixel>(from, fromBytesPerLine, stored, firstRow, rowCount, to, toBytesPerLine, orientation,
                     firstRow + rows, lastRow, 0, stored.width());
}

} // namespace

bool turnRows(const uchar *rows, qsizetype rowsBytesPerLine, const QSize &storedSize, int firstRow, int rowCount,
              int pixelBytes, uchar *upright, qsizetype uprightBytesPerLine, int orientation)
{
    if (!rows || !upright || storedSize.isEmpty() || !isExifOrientation(orientation) || firstRow < 0
        || rowCount < 0)
        return false;
    switch (pixelBytes) {
    case 1:
        turnRowsOf<quint8>(rows, rowsBytesPerLine, storedSize, firstRow, rowCount, upright, uprightBytesPerLine,
                           orientation);
        return true;
    case 4:
        turnRowsOf<quint32>(rows, rowsBytesPerLine, storedSize, firstRow, rowCount, upright, uprightBytesPerLine,
                            orientation);
        return true;
    default:
        return false;
    }
}

} // namespace quorvid
