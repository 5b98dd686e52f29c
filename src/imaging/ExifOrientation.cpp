#include "imaging/ExifOrientation.h"

#include <QTransform>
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

QImage orientedImage(QImage stored, int orientation)
{
    // The toolkit's own turns: mirrors in place, quarter turns through its
    // tiled rotation. A mirror across a diagonal is a quarter turn and a
    // mirror top to bottom, the cheaper of the two mirrors (whole rows
    // swapped).
    const auto quarterTurn = [](const QImage &image, qreal degrees) {
        return image.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
    };
    switch (orientation) {
    case 2: return std::move(stored).mirrored(true, false);
    case 3: return std::move(stored).mirrored(true, true);
    case 4: return std::move(stored).mirrored(false, true);
    case 5: {
        QImage turned = quarterTurn(stored, 270);
        stored = QImage();
        return std::move(turned).mirrored(false, true);
    }
    case 6: return quarterTurn(stored, 90);
    case 7: {
        QImage turned = quarterTurn(stored, 90);
        stored = QImage();
        return std::move(turned).mirrored(false, true);
    }
    case 8: return quarterTurn(stored, 270);
    default: return stored;
    }
}

} // namespace quorvid
