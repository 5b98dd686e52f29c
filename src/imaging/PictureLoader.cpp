// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PictureLoader.h"

#include "core/RegularFile.h"
#include "core/SafeWrite.h"
#include "imaging/ImagingLog.h"
#include "platform/ConverterProcess.h"

#include <QBuffer>
#include <QDataStream>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <emf2svg.h>
extern "C" {
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace quorvid {

namespace {

// Bytes of a little-endian file, read with bounds checks: a read past the
// end gives 0 and marks the reader as short.
class LeBytes {
public:
    // Only a reference is kept, so the byte array must outlive the reader.
    explicit LeBytes(const QByteArray &data) : data_(data) {}
    qint64 size() const { return data_.size(); }
    bool has(qint64 offset, qint64 count) const
    {
        // The count is compared with what is left after the offset instead of adding the two, so
        // huge values from a file cannot overflow the sum. With 10 bytes, offset 8 and count 4, 4
        // is more than the 2 left and the answer is false.
        return offset >= 0 && count >= 0 && offset <= size() && count <= size() - offset;
    }
    quint8 u8(qint64 offset) const { return has(offset, 1) ? quint8(data_[offset]) : 0; }
    quint16 u16(qint64 offset) const
    {
        return has(offset, 2) ? qFromLittleEndian<quint16>(data_.constData() + offset) : 0;
    }
    qint16 i16(qint64 offset) const { return qint16(u16(offset)); }
    quint32 u32(qint64 offset) const
    {
        return has(offset, 4) ? qFromLittleEndian<quint32>(data_.constData() + offset) : 0;
    }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }

private:
    const QByteArray &data_;
};

// Every refusal of the loaders goes through here: the reason is logged and the image stays null,
// with the format as far as it is known.
PictureLoad failure(PictureFormat format, const QString &why)
{
    qCDebug(imagingLog).noquote() << "picture refused -" << why;
    PictureLoad result;
    result.format = format;
    result.error = why;
    return result;
}

QString sizeText(qint64 w, qint64 h)
{
    return QStringLiteral("%1 x %2").arg(w).arg(h);
}

QString sizeRefusal(qint64 w, qint64 h)
{
    return QStringLiteral("picture size %1 is empty or beyond the limit").arg(sizeText(w, h));
}

// Empty when `admit` lets a picture of w x h pixels be made.
QString admissionRefusal(const PixelAdmission &admit, qint64 w, qint64 h)
{
    // An empty function means no budget, so every size is admitted. The casts to int rely on the
    // size having passed pictureSizeAllowed before.
    if (!admit || admit(QSize(int(w), int(h))))
        return {};
    return QStringLiteral("picture size %1 is over the memory budget").arg(sizeText(w, h));
}

// ---------------------------------------------------------------- BMP ----

bool isInfoHeaderSize(quint32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108
        || size == 124;
}

struct BmpInfo {
    // Kept in 64 bits so that negating the height and multiplying by the bit count cannot
    // overflow.
    qint64 width = 0;
    qint64 height = 0; // rows, without sign
    bool topDown = false;
    int bits = 0;
    quint32 compression = 0;
    // 0 stands for the full table, 2 to the power of bits, when bits is 8 or less, and for no
    // table above that.
    quint32 colorsUsed = 0;
    quint32 headerSize = 0;
};

enum BmpCompression : quint32 { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4,
                                BiPng = 5, BiAlphaBitfields = 6 };

// Reads the info header at `at`; empty error on success.
QString readBmpInfo(const LeBytes &b, qint64 at, BmpInfo &info)
{
    // A read past the end gives 0, which is no known header size, so data too short for this field
    // is refused here as well.
    info.headerSize = b.u32(at);
    if (!isInfoHeaderSize(info.headerSize))
        return QStringLiteral("unknown bitmap header size %1").arg(info.headerSize);
    if (!b.has(at, info.headerSize))
        return QStringLiteral("truncated bitmap header");
    // The 12-byte header has 16-bit unsigned sides and neither a compression nor a colour count,
    // so it is never top-down and its colour count stays 0.
    if (info.headerSize == 12) {
        info.width = b.u16(at + 4);
        info.height = b.u16(at + 6);
        info.bits = b.u16(at + 10);
        info.compression = BiRgb;
    } else {
        info.width = b.i32(at + 4);
        // The most negative 32-bit height, -2147483648, has no positive counterpart in 32 bits. In
        // 64 bits it can be negated, and the size check below then decides on it.
        const qint64 h = b.i32(at + 8);
        info.topDown = h < 0;
        info.height = h < 0 ? -h : h;
        info.bits = b.u16(at + 14);
        info.compression = b.u32(at + 16);
        info.colorsUsed = b.u32(at + 32);
    }
    // A negative width is refused here too, so from this point on both sides are at least 1 and
    // later products of width, height and bits start from bounded values.
    if (!pictureSizeAllowed(info.width, info.height))
        return sizeRefusal(info.width, info.height);
    switch (info.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return QStringLiteral("unsupported bit count %1").arg(info.bits);
    }
    if (info.headerSize == 64 && info.compression >= BiBitfields)
        return QStringLiteral("unsupported OS/2 bitmap compression %1").arg(info.compression);
    switch (info.compression) {
    case BiRgb: break;
    case BiRle8:
        // Run-length data is accepted only with its own bit count and only bottom-up.
        if (info.bits != 8 || info.topDown) return QStringLiteral("invalid RLE8 bitmap");
        break;
    case BiRle4:
        if (info.bits != 4 || info.topDown) return QStringLiteral("invalid RLE4 bitmap");
        break;
    case BiBitfields: case BiAlphaBitfields:
        if (info.bits != 16 && info.bits != 32) return QStringLiteral("invalid bit-field bitmap");
        break;
    case BiJpeg: case BiPng:
        return QStringLiteral("bitmaps holding JPEG or PNG data are not supported");
    default:
        return QStringLiteral("unknown bitmap compression %1").arg(info.compression);
    }
    // Above 8 bits a larger colour count is let through, as the table is then not what the pixels
    // index; the callers still count its bytes when they work out where the pixels start.
    if (info.colorsUsed > 256 && info.bits <= 8)
        return QStringLiteral("palette of %1 colours").arg(info.colorsUsed);
    return {};
}

// True when the RLE stream from `at` reaches its end-of-bitmap mark within
// the data.
bool rleStreamComplete(const LeBytes &b, qint64 at, bool fourBit)
{
    // Each pass moves at least two bytes on, so the walk ends on any input. It follows the
    // stream's structure only and does not track where the runs would put their pixels.
    qint64 p = at;
    while (b.has(p, 2)) {
        const quint8 count = b.u8(p);
        const quint8 code = b.u8(p + 1);
        p += 2;
        if (count != 0)
            continue; // an encoded run
        if (code == 1)
            return true; // end of bitmap
        if (code == 0)
            continue; // end of line
        if (code == 2) { // delta
            // The two bytes after a delta mark are its right and down steps, and must not be taken
            // for the next pair.
            p += 2;
            continue;
        }
        // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, padded to 4; three 8-bit pixels take 3,
        // also padded to 4. Without the padding the next pair would be read one byte off.
        qint64 bytes = fourBit ? (code + 1) / 2 : code; // absolute run
        bytes += bytes & 1;                              // padded to a word
        p += bytes;
    }
    return false;
}

// Expects the offset to count from the start of a whole bitmap file, so a bare header must have
// been given its 14 bytes in front before it comes here.
QString checkBmpData(const LeBytes &b, const BmpInfo &info, qint64 pixelOffset)
{
    if (pixelOffset < 14 + qint64(info.headerSize) || pixelOffset > b.size())
        return QStringLiteral("pixel data offset %1 outside the file").arg(pixelOffset);
    if (info.compression == BiRle8 || info.compression == BiRle4) {
        if (!rleStreamComplete(b, pixelOffset, info.compression == BiRle4))
            return QStringLiteral("truncated bitmap: the RLE data ends before the picture");
        return {};
    }
    // A row is rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes rather than 15.
    const qint64 rowBytes = (info.width * info.bits + 31) / 32 * 4;
    if (!b.has(pixelOffset, rowBytes * info.height))
        return QStringLiteral("truncated bitmap: %1 bytes of pixels, %2 needed")
            .arg(b.size() - pixelOffset)
            .arg(rowBytes * info.height);
    return {};
}

// Where a bitmap lies inside a metafile record: its info header and colour
// table from `headerAt` up to `headerEnd`, its pixels from `bitsAt` up to
// `bitsEnd` (-1: right after the colour table, up to the record's end).
struct RecordBitmap {
    qint64 headerAt = 0, headerEnd = -1;
    qint64 bitsAt = -1, bitsEnd = -1;
    int entryBytes = 4; // a colour-table entry: 4 for colours, 2 for palette indexes
    qint64 rows = -1;   // the rows its pixels hold, -1 for all
};

// The converters trust a bitmap's counts and offsets (a colour count of
// 2^31 sends one into a loop, an offset past the record makes one read
// beyond it), so a picture whose bitmap does not fit inside its record is
// refused before anything is converted. Empty when it fits.
QString checkRecordBitmap(const QByteArray &record, const RecordBitmap &at)
{
    // The order of these checks matters: once the end lies inside the record and the start not
    // after it, the length given to mid below cannot be negative, which mid would take as
    // everything up to the end.
    const qint64 headerEnd = at.headerEnd < 0 ? record.size() : at.headerEnd;
    if (at.headerAt < 0 || headerEnd > record.size() || at.headerAt > headerEnd)
        return QStringLiteral("bitmap header outside its record");
    // From here the header is read from a copy that stops at headerEnd, so a field or a colour
    // table running past it counts as missing even when the record itself goes on.
    const QByteArray header = record.mid(at.headerAt, headerEnd - at.headerAt);
    const LeBytes h(header);
    BmpInfo info;
    QString why = readBmpInfo(h, 0, info);
    if (!why.isEmpty())
        return why;
    const bool core = info.headerSize == 12;
    qint64 colours = info.colorsUsed;
    // A count of 0 means a full table: 8 bits give 256 entries, which is 1024 bytes of colours or
    // 512 bytes of palette indexes.
    if (colours == 0 && info.bits <= 8)
        colours = qint64(1) << info.bits;
    qint64 table = colours * (core ? 3 : at.entryBytes);
    // Behind a 40-byte header the bit-field masks are stored separately, three of 4 bytes here and
    // four in the next case. The longer headers hold them within their own size, so nothing is
    // added for those.
    if (info.headerSize == 40 && info.compression == BiBitfields)
        table += 12;
    if (info.headerSize == 40 && info.compression == BiAlphaBitfields)
        table += 16;
    if (!h.has(info.headerSize, table))
        return QStringLiteral("colour table of %1 colours beyond its record").arg(colours);
    // Without a position of its own the pixel data follows the header, masks and colour table
    // directly. For a 40-byte header at offset 22 with 256 colours of 4 bytes that is 22 + 40 +
    // 1024 = 1086.
    const qint64 bitsAt = at.bitsAt < 0 ? at.headerAt + info.headerSize + table : at.bitsAt;
    const qint64 bitsEnd = at.bitsEnd < 0 ? record.size() : at.bitsEnd;
    if (bitsAt < 0 || bitsEnd > record.size() || bitsAt > bitsEnd)
        return QStringLiteral("bitmap pixels outside their record");
    const QByteArray bits = record.mid(bitsAt, bitsEnd - bitsAt);
    // Run-length data has no size that follows from width and height, so its end mark is looked
    // for instead, and the row count is not used.
    if (info.compression == BiRle8 || info.compression == BiRle4) {
        if (!rleStreamComplete(LeBytes(bits), 0, info.compression == BiRle4))
            return QStringLiteral("the bitmap's RLE data ends before its record does");
        return {};
    }
    // A record may carry only part of the rows its header names. The count is cut to the header's
    // height, which keeps the product below within the range of an allowed picture.
    const qint64 rows = at.rows < 0 ? info.height : std::min<qint64>(at.rows, info.height);
    const qint64 rowBytes = (info.width * info.bits + 31) / 32 * 4;
    if (rowBytes * rows > bits.size())
        return QStringLiteral("bitmap of %1 needs %2 bytes, its record holds %3")
            .arg(sizeText(info.width, info.height))
            .arg(rowBytes * rows)
            .arg(bits.size());
    return {};
}

// The bytes a bare info header needs in front to be a bitmap file.
QByteArray fileHeaderFor(const LeBytes &b, const BmpInfo &info)
{
    const bool core = info.headerSize == 12;
    qint64 colours = info.colorsUsed;
    if (colours == 0 && info.bits <= 8)
        colours = qint64(1) << info.bits;
    // An 8-bit picture with a 40-byte header and a colour count of 0 has its pixels at 14 + 40 +
    // 256 * 4 = 1078.
    qint64 offset = 14 + info.headerSize + colours * (core ? 3 : 4);
    if (info.headerSize == 40 && info.compression == BiBitfields)
        offset += 12;
    if (info.headerSize == 40 && info.compression == BiAlphaBitfields)
        offset += 16;
    QByteArray head(14, '\0');
    head[0] = 'B';
    head[1] = 'M';
    // The file size field has 32 bits, so a larger total is written as the highest value instead
    // of wrapping round.
    qToLittleEndian<quint32>(quint32(qMin<qint64>(b.size() + 14, 0xFFFFFFFF)), head.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), head.data() + 10);
    return head;
}

// The error is written only when no image comes back. The buffer is declared before the reader,
// which uses it until it is destroyed.
QImage readWithQt(const QByteArray &data, const char *format, QString &error, int index = 0)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    // A fresh reader already stands at image 0, so only a later one needs a jump.
    if (index > 0 && !reader.jumpToImage(index)) {
        error = QStringLiteral("icon image %1 cannot be reached").arg(index);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

// Both kinds are brought to the form of a complete file, so the checks and the reader work on one
// layout. The order is structure, then memory budget, then decoding: nothing of the picture's size
// is allocated for a file that fails either of the first two.
PictureLoad loadBmp(const QByteArray &data, bool bare, const PixelAdmission &admit)
{
    const PictureFormat format = bare ? PictureFormat::Dib : PictureFormat::Bmp;
    const LeBytes b(data);
    BmpInfo info;
    // The info header comes first in bare data and after the 14-byte file header in a BMP file.
    QString why = readBmpInfo(b, bare ? 0 : 14, info);
    if (!why.isEmpty())
        return failure(format, why);
    QByteArray file;
    qint64 pixelOffset = 0;
    if (bare) {
        file = fileHeaderFor(b, info) + data;
        // Read back from the header just built, so the check judges the same offset that the
        // reader will be given.
        pixelOffset = qFromLittleEndian<quint32>(file.constData() + 10);
    } else {
        file = data;
        pixelOffset = b.u32(10);
    }
    why = checkBmpData(LeBytes(file), info, pixelOffset);
    if (why.isEmpty())
        why = admissionRefusal(admit, info.width, info.height);
    if (!why.isEmpty())
        return failure(format, why);
    PictureLoad result;
    result.format = format;
    result.image = readWithQt(file, "bmp", result.error);
    if (result.image.isNull() && result.error.isEmpty())
        result.error = QStringLiteral("unreadable bitmap");
    // The budget was asked about the size in the header, so an image of another size was never
    // admitted and is not passed on.
    if (!result.image.isNull() && result.image.size() != QSize(int(info.width), int(info.height)))
        return failure(format, QStringLiteral("bitmap read at an unexpected size"));
    return result;
}

// ---------------------------------------------------------------- ICO ----

PictureLoad loadIco(const QByteArray &data, const PixelAdmission &admit)
{
    // Picks the image with the most pixels, and of equal ones the one with more bits. Every entry
    // is checked on the way, so a single broken one refuses the whole icon even if it would not
    // have been chosen.
    const LeBytes b(data);
    const int count = b.u16(4);
    if (count == 0)
        return failure(PictureFormat::Ico, QStringLiteral("icon without images"));
    // The directory follows a 6-byte header with 16 bytes for each image, so 3 images need 6 + 48
    // = 54 bytes.
    if (!b.has(6, qint64(count) * 16))
        return failure(PictureFormat::Ico, QStringLiteral("truncated icon directory"));
    int best = -1;
    qint64 bestPixels = 0;
    int bestBits = -1;
    bool bestIsPng = false;
    qint64 bestOffset = 0, bestBytes = 0;
    QSize bestSize;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = 6 + qint64(i) * 16;
        const qint64 bytes = b.u32(entry + 8);
        const qint64 offset = b.u32(entry + 12);
        // At least 16 bytes make sure that the bitmap header fields read below, up to the bit
        // count at 14, belong to this image and not to whatever follows it.
        if (bytes < 16 || !b.has(offset, bytes))
            return failure(PictureFormat::Ico,
                           QStringLiteral("truncated icon: image %1 lies outside the file").arg(i));
        // The image's own header tells its size better than the directory.
        qint64 w = 0, h = 0;
        int bits = 0;
        const bool png = data.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
        if (png) {
            // In a PNG the width and height sit at 16 and 20, after the signature and the start of
            // the first chunk, so 24 bytes are needed. They are read straight from the data
            // without LeBytes, as they are big-endian, and rest on this check.
            if (bytes < 24)
                return failure(PictureFormat::Ico, QStringLiteral("truncated icon image %1").arg(i));
            w = qFromBigEndian<quint32>(data.constData() + offset + 16);
            h = qFromBigEndian<quint32>(data.constData() + offset + 20);
            // PNG images are ranked as 32 bits without reading their real depth, so at equal size
            // one beats a bitmap of fewer bits.
            bits = 32;
        } else {
            const quint32 headerSize = b.u32(offset);
            if (headerSize != 40 && headerSize != 12 && headerSize != 108 && headerSize != 124)
                return failure(PictureFormat::Ico,
                               QStringLiteral("icon image %1 has no bitmap header").arg(i));
            if (headerSize == 12) {
                w = b.u16(offset + 4);
                h = b.u16(offset + 6) / 2;
                bits = b.u16(offset + 10);
            } else {
                w = b.i32(offset + 4);
                // The stored height covers both parts: a header of 48 x 96 describes an icon of 48
                // x 48. A negative height stays negative and is refused by the size check.
                h = b.i32(offset + 8) / 2; // colour rows and mask rows
                bits = b.u16(offset + 14);
            }
        }
        if (!pictureSizeAllowed(w, h))
            return failure(PictureFormat::Ico, sizeRefusal(w, h));
        // An allowed size has at least one pixel, so the first entry always wins against the
        // starting 0 and best is set when the loop ends. On a full tie the earlier image stays.
        if (w * h > bestPixels || (w * h == bestPixels && bits > bestBits)) {
            best = i;
            bestPixels = w * h;
            bestBits = bits;
            bestIsPng = png;
            bestOffset = offset;
            bestBytes = bytes;
            bestSize = QSize(int(w), int(h));
        }
    }
    // Asked once, for the chosen image only, as the others are not decoded.
    if (const QString why = admissionRefusal(admit, bestSize.width(), bestSize.height()); !why.isEmpty())
        return failure(PictureFormat::Ico, why);
    PictureLoad result;
    result.format = PictureFormat::Ico;
    // A PNG is a complete file within the icon and is cut out and read as such. A bitmap image has
    // no file header, so the icon reader gets the whole file and the index.
    if (bestIsPng)
        result.image = readWithQt(data.mid(bestOffset, bestBytes), "png", result.error);
    else
        result.image = readWithQt(data, "ico", result.error, best);
    if (result.image.isNull() && result.error.isEmpty())
        result.error = QStringLiteral("unreadable icon");
    return result;
}

// ----------------------------------------------------------- metafiles ----

QImage renderSvg(const QByteArray &svg, const QSize &size, QString &error)
{
    // Text is laid out with the toolkit's fonts, which exist only beside a
    // GUI application object; the toolkit aborts the process when asked for
    // one without it. A drawing with text is refused there instead.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && svg.contains("<text")) {
        error = QStringLiteral("the metafile's text cannot be drawn without a display's fonts");
        return {};
    }
    QSvgRenderer renderer;
    if (!renderer.load(svg) || !renderer.isValid()) {
        error = QStringLiteral("the metafile's drawing could not be read");
        return {};
    }
    // The format has no transparency, so the white fill below is what shows wherever the drawing
    // leaves the picture empty. The image's contents are undefined until then.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("no memory for a %1 picture").arg(sizeText(size.width(), size.height()));
        return {};
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

qint64 roundedPixels(double value)
{
    // NaN, infinity and anything above 1e9 become 1e9, since rounding a value outside the
    // integer's range has no defined result. Callers put the outcome through pictureSizeAllowed.
    if (!std::isfinite(value) || value > 1e9)
        return qint64(1e9);
    return qint64(std::llround(value));
}

// What a metafile conversion needs besides the file's bytes.
struct MetafileJob {
    PictureFormat format = PictureFormat::Unknown;
    // When set, width and height were worked out from the file's own header; otherwise the WMF
    // conversion finds the size, from the window extent if there is one.
    bool placeable = false;
    qint64 width = 0, height = 0;    // EMF, placeable WMF: the own size
    qint64 windowW = 0, windowH = 0; // WMF: the first SetWindowExt, 0 without
};

// What it gives: the drawing as SVG and the picture's own size.
struct SvgConversion {
    QByteArray svg; // empty on failure
    qint64 width = 0, height = 0;
    QString error;
};

// Leaves the SVG empty, which is what callers test to tell a failure from a result.
SvgConversion conversionFailure(const QString &why)
{
    SvgConversion result;
    result.error = why;
    return result;
}

// The converters are not reentrant: inside one process they run one at a
// time.
std::mutex emfMutex;
// Separate from the EMF lock, so one conversion of each kind may run at the same time.
std::mutex wmfMutex;

SvgConversion emfToSvg(const QByteArray &data, const MetafileJob &job)
{
    std::lock_guard lock(emfMutex);
    // Taking the writable pointer detaches this copy, so the caller's bytes keep their description
    // fields. The offsets 60 and 64 exist because loadEmf demands a header of at least 88 bytes.
    QByteArray input = data; // the converter takes a writable buffer
    qToLittleEndian<quint32>(0, input.data() + 60); // no description
    qToLittleEndian<quint32>(0, input.data() + 64);
    generatorOptions options{};
    // The options hold only a pointer to this array, so it must live until the converter returns.
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = double(job.width);
    options.imgHeight = double(job.height);
    char *out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &outLength, &options);
    SvgConversion result;
    // The output buffer belongs to the caller and is freed before success is looked at, so a
    // failed conversion that left one behind does not leak it.
    if (out) {
        result.svg = QByteArray(out, qsizetype(outLength));
        std::free(out);
    }
    if (!ok || result.svg.isEmpty())
        return conversionFailure(QStringLiteral("the metafile could not be converted"));
    result.width = job.width;
    result.height = job.height;
    return result;
}

// libwmf takes its memory from here, within a budget, so no metafile makes
// it take more.
struct WmfBudget {
    // 256 MiB, that is 268435456 bytes, for one conversion.
    static constexpr size_t Limit = size_t(256) << 20;
    // The sizes asked for by blocks still held, without the prefix that wmfMalloc puts before
    // each.
    size_t used = 0;
};

void *wmfMalloc(void *context, size_t size)
{
    auto *budget = static_cast<WmfBudget *>(context);
    // Used never exceeds the limit, so the subtraction cannot wrap, while adding the size to used
    // could. It also keeps the size small enough for the prefix to be added below.
    if (size > WmfBudget::Limit - budget->used)
        return nullptr;
    // The block's size is kept in front of it, as freeing gets only a pointer. The prefix has the
    // size of the most strictly aligned type so that the address returned stays aligned for any
    // use; with a prefix of 32 bytes, a request for 100 allocates 132 and counts as 100.
    auto *block = static_cast<size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        return nullptr;
    *block = size;
    budget->used += size;
    return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
}

void wmfFree(void *context, void *mem)
{
    if (!mem)
        return;
    auto *budget = static_cast<WmfBudget *>(context);
    // Steps back to the stored size, so the pointer must be one that wmfMalloc or wmfRealloc
    // returned; any other would make it read and free foreign memory.
    auto *block = reinterpret_cast<size_t *>(static_cast<char *>(mem) - sizeof(std::max_align_t));
    budget->used -= *block;
    std::free(block);
}

void *wmfRealloc(void *context, void *mem, size_t size)
{
    if (!mem)
        return wmfMalloc(context, size);
    if (size == 0) {
        wmfFree(context, mem);
        return nullptr;
    }
    auto *old = reinterpret_cast<size_t *>(static_cast<char *>(mem) - sizeof(std::max_align_t));
    // Old and new block count against the budget together until the old one is freed: growing 150
    // MiB to 160 MiB is refused, although 160 alone would fit. On refusal the old block stays
    // valid, as with realloc.
    void *fresh = wmfMalloc(context, size);
    if (!fresh)
        return nullptr;
    // The smaller of both sizes is copied, so shrinking does not write past the new block and
    // growing does not read past the old one.
    std::memcpy(fresh, mem, qMin(*old, size));
    wmfFree(context, mem);
    return fresh;
}

SvgConversion wmfToSvg(const QByteArray &data, const MetafileJob &job)
{
    std::lock_guard lock(wmfMutex);
    // Each conversion has its own budget. It must outlive the API object, whose allocations and
    // releases all come back to it, so every path destroys the API before this function returns.
    WmfBudget budget;
    wmfAPI_Options options{};
    options.context = &budget;
    options.malloc = wmfMalloc;
    options.realloc = wmfRealloc;
    options.free = wmfFree;
    options.function = wmf_svg_function;
    // Without the two flags for allocation and function, the matching members of the options would
    // not be looked at.
    const unsigned long flags = WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL
        | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI *api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed start can still leave an object behind, which then has to be destroyed.
        if (api)
            wmf_api_destroy(api);
        return conversionFailure(QStringLiteral("the metafile reader could not start"));
    }
    SvgConversion result;
    qint64 w = job.width, h = job.height;
    // The library reads from this memory while it scans and plays, so the copy has to stay until
    // the API is destroyed.
    QByteArray input = data;
    wmfD_Rect bbox{};
    wmf_error_t err = wmf_mem_open(api, reinterpret_cast<unsigned char *>(input.data()), long(input.size()));
    if (err == wmf_E_None)
        err = wmf_scan(api, 0, &bbox);
    // A placeable file brings a size that loadWmf has already worked out and checked. For the
    // others the first window extent is taken as pixels, and without one the library's own
    // estimate from the scan.
    if (err == wmf_E_None && !job.placeable) {
        if (job.windowW > 0 && job.windowH > 0) {
            w = job.windowW;
            h = job.windowH;
        } else {
            float fw = 0, fh = 0;
            wmf_size(api, &fw, &fh);
            w = roundedPixels(fw);
            h = roundedPixels(fh);
        }
    }
    // For a file that is not placeable this is the first moment its size is known, so the limit is
    // applied here, before anything is drawn.
    if (err == wmf_E_None && !pictureSizeAllowed(w, h)) {
        wmf_api_destroy(api);
        return conversionFailure(sizeRefusal(w, h));
    }
    if (err == wmf_E_None) {
        // The output is set up between scan and play: the bounding box comes from the scan, and
        // playing writes to the stream and uses the size set here.
        wmf_svg_t *device = WMF_SVG_GetData(api);
        // Without a file the stream collects its output in memory, which is handed over when the
        // stream is destroyed below.
        device->out = wmf_stream_create(api, nullptr);
        device->bbox = bbox;
        device->width = unsigned(w);
        device->height = unsigned(h);
        device->flags |= WMF_SVG_INLINE_IMAGES;
        if (!device->out)
            err = wmf_E_InsMem;
        else
            err = wmf_play(api, 0, &bbox);
        // The stream is closed whether or not playing worked, as its buffer comes out only then.
        // Output of a failed play is dropped by the error check further down.
        if (device->out) {
            char *out = nullptr;
            unsigned long outLength = 0;
            wmf_stream_destroy(api, device->out, &out, &outLength);
            // The stream is gone, so no pointer to it is left in the device for the API's own
            // destruction.
            device->out = nullptr;
            if (out) {
                // The length is cut at the first zero byte, so a terminator counted in the
                // stream's length does not end up in the SVG.
                result.svg = QByteArray(out, qsizetype(strnlen(out, outLength)));
                // This memory came from the budget's allocator and has to go back through the API
                // while that still exists.
                wmf_free(api, out);
            }
        }
    }
    wmf_api_destroy(api);
    if (err != wmf_E_None || result.svg.isEmpty())
        return conversionFailure(QStringLiteral("the metafile could not be converted (error %1)").arg(int(err)));
    result.width = w;
    result.height = h;
    return result;
}

SvgConversion convertInThisProcess(const MetafileJob &job, const QByteArray &data)
{
    // Anything that is not EMF is treated as WMF, so callers have to pass one of these two;
    // conversionInChild checks that for a request it has unpacked.
    return job.format == PictureFormat::Emf ? emfToSvg(data, job) : wmfToSvg(data, job);
}

// ---- the converter process -------------------------------------------------
// A conversion's request: the job, then the file's bytes. Its reply: the
// size and the SVG, or the reason it failed.

constexpr int ConverterStreamVersion = QDataStream::Qt_6_0;

QByteArray encodeJob(const MetafileJob &job, const QByteArray &data)
{
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out.setVersion(ConverterStreamVersion);
    // The order and types are the contract with conversionInChild, which reads the same fields
    // back. A field added or moved here must change there as well.
    out << qint32(job.format) << job.placeable << job.width << job.height << job.windowW << job.windowH << data;
    return request;
}

QByteArray encodeConversion(const SvgConversion &conversion)
{
    QByteArray reply;
    QDataStream out(&reply, QIODevice::WriteOnly);
    out.setVersion(ConverterStreamVersion);
    // Read back by decodeConversion in this order. A failure travels the same way, with an empty
    // SVG and its reason.
    out << conversion.width << conversion.height << conversion.error << conversion.svg;
    return reply;
}

SvgConversion decodeConversion(const QByteArray &reply)
{
    QDataStream in(reply);
    in.setVersion(ConverterStreamVersion);
    SvgConversion conversion;
    in >> conversion.width >> conversion.height >> conversion.error >> conversion.svg;
    // A reply cut short leaves the stream in an error state, so fields read only in part are never
    // used.
    if (in.status() != QDataStream::Ok)
        return conversionFailure(QStringLiteral("the metafile converter gave no readable answer"));
    // Callers show the error whenever the SVG is empty, so an empty drawing without a reason is
    // given one.
    if (conversion.svg.isEmpty() && conversion.error.isEmpty())
        conversion.error = QStringLiteral("the metafile could not be converted");
    return conversion;
}

// Runs in a child of the converter process.
QByteArray conversionInChild(const QByteArray &request)
{
    QDataStream in(request);
    in.setVersion(ConverterStreamVersion);
    qint32 format = 0;
    MetafileJob job;
    QByteArray data;
    in >> format >> job.placeable >> job.width >> job.height >> job.windowW >> job.windowH >> data;
    // Cast before it is known to be a valid value; only the two metafile formats get past the
    // check that follows.
    job.format = PictureFormat(format);
    if (in.status() != QDataStream::Ok || (job.format != PictureFormat::Emf && job.format != PictureFormat::Wmf))
        return encodeConversion(conversionFailure(QStringLiteral("unreadable conversion request")));
    // A failed conversion is a normal reply too: its reason is packed like a result, so the
    // requesting side can report it.
    return encodeConversion(convertInThisProcess(job, data));
}

// In the converter process when the program started one, else here.
SvgConversion convertMetafile(const MetafileJob &job, const QByteArray &data)
{
    // The whole job, file bytes included, goes into the request, so the converter needs nothing
    // else from this process.
    const ConverterResult run = runInConverter(encodeJob(job, data), PictureDecodeBudgetMs);
    switch (run.outcome) {
    case ConverterOutcome::Done: return decodeConversion(run.reply);
    // Only this outcome leads to a conversion here, and that one has no time limit. After a
    // timeout or a failure the same bytes are not tried again in this process.
    case ConverterOutcome::NotRunning: return convertInThisProcess(job, data);
    case ConverterOutcome::TimedOut:
        return conversionFailure(
            QStringLiteral("the metafile's conversion did not end within %1 ms").arg(PictureDecodeBudgetMs));
    // Leaves the switch for the common failure below it.
    case ConverterOutcome::Failed: break;
    }
    return conversionFailure(QStringLiteral("the metafile converter stopped"));
}

// ---- EMF and WMF ----------------------------------------------------------

// The bitmaps an EMF record holds: for each, where its four fields (the
// info header's offset and size, the pixels' offset and size) and its
// colour usage lie in the record, and the field that counts its rows (-1:
// all of them).
struct EmfBitmapFields {
    quint32 type;
    // The start of four 32-bit values in a row. For type 81 the header's offset is at 48, its size
    // at 52, the pixels' offset at 56 and their size at 60, with the usage at 64.
    int fields;
    int usage;
    int rows;
};
// A type may be listed more than once: 78 and 79 each have a source and a mask, and both are
// checked.
constexpr EmfBitmapFields EmfBitmaps[] = {
    {76, 84, 80, -1},   // BITBLT
    {77, 84, 80, -1},   // STRETCHBLT
    {78, 84, 80, -1},   // MASKBLT: the source...
    {78, 112, 108, -1}, // ...and the mask
    {79, 96, 92, -1},   // PLGBLT: the source...
    {79, 124, 120, -1}, // ...and the mask
    {80, 48, 64, 72},   // SETDIBITSTODEVICE
    {81, 48, 64, -1},   // STRETCHDIBITS
    {93, 16, 12, -1},   // CREATEMONOBRUSH
    {94, 16, 12, -1},   // CREATEDIBPATTERNBRUSHPT
    {114, 84, 80, -1},  // ALPHABLEND
    {116, 84, 80, -1},  // TRANSPARENTBLT
};

// Empty when every bitmap of the EMF record at `p` fits inside it.
QString checkEmfRecordBitmaps(const QByteArray &data, qint64 p, quint32 type, qint64 size)
{
    // The offsets in a record count from its own start, so it is cut out and the bounds checks
    // then apply to the record and not to the whole file.
    const QByteArray record = data.mid(p, size);
    const LeBytes r(record);
    for (const EmfBitmapFields &bitmap : EmfBitmaps) {
        // The search goes on after a match, as the same type can have a second entry for its mask.
        if (bitmap.type != type)
            continue;
        if (!r.has(bitmap.fields, 16))
            return QStringLiteral("record too short for its bitmap");
        const qint64 headerAt = r.u32(bitmap.fields), headerBytes = r.u32(bitmap.fields + 4);
        const qint64 bitsAt = r.u32(bitmap.fields + 8), bitsBytes = r.u32(bitmap.fields + 12);
        if (headerBytes == 0)
            continue; // no bitmap (a pattern fill without a source)
        // Both ranges are checked in 64 bits, so the sums of offset and size below stay inside the
        // record and cannot wrap.
        if (!r.has(headerAt, headerBytes) || !r.has(bitsAt, bitsBytes))
            return QStringLiteral("bitmap outside its record");
        RecordBitmap where;
        where.headerAt = headerAt;
        where.headerEnd = headerAt + headerBytes;
        where.bitsAt = bitsAt;
        where.bitsEnd = bitsAt + bitsBytes;
        where.entryBytes = r.u32(bitmap.usage) == 1 ? 2 : 4;
        where.rows = bitmap.rows < 0 ? -1 : qint64(r.u32(bitmap.rows));
        if (const QString why = checkRecordBitmap(record, where); !why.isEmpty())
            return why;
    }
    return {};
}

// Walks all records up to the end record before the converter sees any of them, then works out the
// size, converts to SVG and draws that into an image.
PictureLoad loadEmf(const QByteArray &data, double dpi, const PixelAdmission &admit)
{
    const LeBytes b(data);
    const qint64 headerSize = b.u32(4);
    // 88 bytes hold every header field read here without a further check, up to the frame and
    // bounds.
    if (headerSize < 88 || !b.has(0, headerSize))
        return failure(PictureFormat::Emf, QStringLiteral("truncated metafile header"));
    // The converter reads the header's description and pixel format where
    // the header says, without checking: the description (never shown) is
    // dropped from the copy it gets, and a pixel format must lie inside the
    // header.
    if (headerSize >= 100) {
        const qint64 bytes = b.u32(88), offset = b.u32(92);
        // The offset is compared first, so the subtraction cannot go below zero. In a header of
        // 108 bytes, a pixel format at 100 may take 8 bytes, and one of 40 is refused.
        if (bytes != 0 && (offset < 88 || offset > headerSize || bytes > headerSize - offset))
            return failure(PictureFormat::Emf, QStringLiteral("corrupt metafile header"));
    }
    // Every record: type, size (a multiple of 4, at least 8), inside the
    // file; the last one is the end-of-file record.
    bool ended = false;
    // Starts at the header, which is itself the first record, so its size is held to the same
    // rules. The smallest size of 8 makes the loop move on each time.
    for (qint64 p = 0; b.has(p, 8);) {
        const quint32 type = b.u32(p);
        const qint64 size = b.u32(p + 4);
        if (size < 8 || size % 4 != 0 || !b.has(p, size))
            return failure(PictureFormat::Emf,
                           QStringLiteral("truncated or corrupt metafile record at %1").arg(p));
        if (p > 0 && type == 1)
            return failure(PictureFormat::Emf, QStringLiteral("second metafile header at %1").arg(p));
        if (type == 14) { // EMR_EOF
            // Whatever follows the end record is not looked at.
            ended = true;
            break;
        }
        if (const QString why = checkEmfRecordBitmaps(data, p, type, size); !why.isEmpty())
            return failure(PictureFormat::Emf, QStringLiteral("record at %1: %2").arg(p).arg(why));
        p += size;
    }
    if (!ended)
        return failure(PictureFormat::Emf, QStringLiteral("truncated metafile: no end record"));

    // Widened before subtracting, as the difference of two 32-bit values may not fit in 32 bits.
    const qint64 frameW = qint64(b.i32(32)) - b.i32(24);
    const qint64 frameH = qint64(b.i32(36)) - b.i32(28);
    MetafileJob job;
    job.format = PictureFormat::Emf;
    if (frameW > 0 && frameH > 0) {
        // The frame is in hundredths of a millimetre, 2540 to the inch: a width of 5080 at 96 dpi
        // gives 5080 * 96 / 2540 = 192 pixels.
        job.width = roundedPixels(frameW * dpi / 2540.0);
        job.height = roundedPixels(frameH * dpi / 2540.0);
    } else {
        // Without a usable frame the bounds in device units serve as pixels. Their right and
        // bottom edges are included, hence the 1: from 0 to 99 is 100 pixels wide.
        job.width = qint64(b.i32(16)) - b.i32(8) + 1;
        job.height = qint64(b.i32(20)) - b.i32(12) + 1;
    }
    if (!pictureSizeAllowed(job.width, job.height))
        return failure(PictureFormat::Emf, sizeRefusal(job.width, job.height));

    const SvgConversion svg = convertMetafile(job, data);
    if (svg.svg.isEmpty())
        return failure(PictureFormat::Emf, svg.error);
    // The budget is for the finished image, which renderSvg allocates, so it is asked just before
    // that and a refusal comes only after the conversion has run.
    if (const QString why = admissionRefusal(admit, svg.width, svg.height); !why.isEmpty())
        return failure(PictureFormat::Emf, why);
    PictureLoad result;
    result.format = PictureFormat::Emf;
    result.image = renderSvg(svg.svg, QSize(int(svg.width), int(svg.height)), result.error);
    return result;
}

// Where a WMF record of `function` and `size` bytes holds a bitmap (its
// info header's offset in the record), or -1 when it holds none.
qint64 wmfBitmapOffset(quint16 function, qint64 size)
{
    // A record starts with 6 bytes of size and function, then 16-bit parameters, then the bitmap:
    // the first case has 8 of them, 6 + 16 = 22, the second 10, 6 + 20 = 26. An offset beyond a
    // short record is caught later by checkRecordBitmap.
    switch (function) {
    case 0x0940: return size == 24 ? -1 : 22; // DIBBITBLT (24 bytes: no bitmap)
    case 0x0B41: return size == 28 ? -1 : 26; // DIBSTRETCHBLT (28 bytes: no bitmap)
    case 0x0F43: return 28;                   // STRETCHDIB
    case 0x0D33: return 24;                   // SETDIBTODEV
    case 0x0142: return 10;                   // DIBCREATEPATTERNBRUSH
    default: return -1;
    }
}

// The size of one colour-table entry of that bitmap: colour indexes into
// the palette (usage 1) take 2 bytes, colours 4.
int wmfColourEntryBytes(const LeBytes &b, qint64 record, quint16 function)
{
    // Stays -1 for the two blit records, which have no usage field here, so their entries count as
    // 4-byte colours.
    qint64 usage = -1;
    switch (function) {
    case 0x0F43: usage = record + 10; break;
    case 0x0D33: usage = record + 6; break;
    case 0x0142: usage = record + 8; break;
    default: break;
    }
    return usage >= 0 && b.u16(usage) == 1 ? 2 : 4;
}

PictureLoad loadWmf(const QByteArray &data, double dpi, const PixelAdmission &admit)
{
    const LeBytes b(data);
    MetafileJob job;
    job.format = PictureFormat::Wmf;
    job.placeable = b.u32(0) == 0x9AC6CDD7u;
    // The placeable header takes 22 bytes in front of the normal one, so all later positions are
    // shifted by it.
    const qint64 start = job.placeable ? 22 : 0;
    if (!b.has(start, 18))
        return failure(PictureFormat::Wmf, QStringLiteral("truncated metafile header"));
    // The header's own length is given in 16-bit words: 9 of them are the 18 bytes just checked.
    const quint16 type = b.u16(start);
    if ((type != 1 && type != 2) || b.u16(start + 2) != 9)
        return failure(PictureFormat::Wmf, QStringLiteral("corrupt metafile header"));
    bool ended = false;
    for (qint64 p = start + 18; b.has(p, 6);) {
        // Record sizes count 16-bit words, so a stored 3 is 6 bytes, the least a record can have.
        // Doubling in 64 bits cannot overflow.
        const qint64 size = qint64(b.u32(p)) * 2;
        const quint16 function = b.u16(p + 4);
        if (size < 6 || !b.has(p, size))
            return failure(PictureFormat::Wmf,
                           QStringLiteral("truncated or corrupt metafile record at %1").arg(p));
        // The end record is function 0 of three words. A function-0 record
        // of another size is stepped over, as the converter does, and what
        // follows it is drawn, so it is checked too; only when nothing
        // follows does it end the file.
        if (function == 0 && (size == 6 || !b.has(p + size, 6))) {
            ended = true;
            break;
        }
        // The first extent with a width other than 0 is kept and later ones are ignored. Ten bytes
        // are the 6 of the record's start and two 16-bit values; a negative extent only mirrors
        // the axes, so -200 counts as 200.
        if (function == 0x020C && size >= 10 && job.windowW == 0) { // SetWindowExt: y, x
            job.windowH = std::abs(b.i16(p + 6));
            job.windowW = std::abs(b.i16(p + 8));
        }
        if (const qint64 bitmap = wmfBitmapOffset(function, size); bitmap >= 0) {
            RecordBitmap where;
            where.headerAt = bitmap;
            where.entryBytes = wmfColourEntryBytes(b, p, function);
            // The record is cut out first, so the bitmap's offset counts from its start. No end
            // positions are given, which makes the record's end the limit for header and pixels.
            const QString why = checkRecordBitmap(data.mid(p, size), where);
            if (!why.isEmpty())
                return failure(PictureFormat::Wmf, QStringLiteral("record at %1: %2").arg(p).arg(why));
        }
        p += size;
    }
    if (!ended)
        return failure(PictureFormat::Wmf, QStringLiteral("truncated metafile: no end record"));

    if (job.placeable) {
        const int unitsPerInch = b.u16(14);
        // Refused before it is used as a divisor below.
        if (unitsPerInch == 0)
            return failure(PictureFormat::Wmf, QStringLiteral("metafile without units per inch"));
        // The corners may be stored in either order, so the distance is taken without sign. A box
        // 2880 units wide at 1440 units per inch and 96 dpi gives 2880 * 96 / 1440 = 192 pixels.
        job.width = roundedPixels(std::abs(double(b.i16(10)) - b.i16(6)) * dpi / unitsPerInch);
        job.height = roundedPixels(std::abs(double(b.i16(12)) - b.i16(8)) * dpi / unitsPerInch);
        if (!pictureSizeAllowed(job.width, job.height))
            return failure(PictureFormat::Wmf, sizeRefusal(job.width, job.height));
    }

    // For a file that is not placeable the width and height in the job are still 0 here; the size
    // to use comes back with the conversion.
    const SvgConversion svg = convertMetafile(job, data);
    if (svg.svg.isEmpty())
        return failure(PictureFormat::Wmf, svg.error);
    if (const QString why = admissionRefusal(admit, svg.width, svg.height); !why.isEmpty())
        return failure(PictureFormat::Wmf, why);
    PictureLoad result;
    result.format = PictureFormat::Wmf;
    result.image = renderSvg(svg.svg, QSize(int(svg.width), int(svg.height)), result.error);
    return result;
}

} // namespace

bool pictureSizeAllowed(qint64 width, qint64 height)
{
    // The sides are limited before they are multiplied, so the product is only formed from values
    // already within the limit.
    return width >= 1 && height >= 1 && width <= MaxPictureSide && height <= MaxPictureSide
        && width * height <= MaxPicturePixels;
}

PictureFormat detectPictureFormat(const QByteArray &head)
{
    // A short head needs no length check for each field: what is missing reads as 0, which matches
    // none of the formats in full.
    const LeBytes b(head);
    if (head.startsWith("BM") && b.has(0, 18) && isInfoHeaderSize(b.u32(14)))
        return PictureFormat::Bmp;
    const quint32 infoSize = b.u32(0);
    if (isInfoHeaderSize(infoSize) && b.has(0, 16)) {
        // The planes field must be 1 and lies at 8 behind the short header's 16-bit sides, at 12
        // in all others. It keeps data that merely starts with a number like 40 from passing as a
        // bitmap.
        const quint16 planes = infoSize == 12 ? b.u16(8) : b.u16(12);
        if (planes == 1)
            return PictureFormat::Dib;
    }
    // Type 1 and at least one image; a count of 0 is not taken for an icon at all.
    if (b.u16(0) == 0 && b.u16(2) == 1 && b.u16(4) != 0)
        return PictureFormat::Ico;
    if (b.u32(0) == 1 && b.u32(40) == 0x464D4520u)
        return PictureFormat::Emf;
    if (b.u32(0) == 0x9AC6CDD7u)
        return PictureFormat::Wmf;
    // A file without the placeable header is known only by its plain start: type 1 or 2, a header
    // of 9 words and one of two version numbers.
    if ((b.u16(0) == 1 || b.u16(0) == 2) && b.u16(2) == 9 && (b.u16(4) == 0x300 || b.u16(4) == 0x100))
        return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

PictureLoad loadPictureData(const QByteArray &data, double dpi, const PixelAdmission &admit)
{
    if (data.isEmpty())
        return failure(PictureFormat::Unknown, QStringLiteral("empty file"));
    // Written as a negated range so that NaN, for which every comparison is false, falls back to
    // 96 as well. Only the metafiles use the value.
    if (!(dpi > 0 && dpi < 10000))
        dpi = 96.0;
    // The first 64 bytes are enough, as the furthest field looked at ends at 44.
    switch (detectPictureFormat(data.left(64))) {
    case PictureFormat::Bmp: return loadBmp(data, false, admit);
    case PictureFormat::Dib: return loadBmp(data, true, admit);
    case PictureFormat::Ico: return loadIco(data, admit);
    case PictureFormat::Emf: return loadEmf(data, dpi, admit);
    case PictureFormat::Wmf: return loadWmf(data, dpi, admit);
    case PictureFormat::Unknown: break;
    }
    return failure(PictureFormat::Unknown, QStringLiteral("not a BMP, DIB, ICO, EMF or WMF picture"));
}

bool startMetafileConverter()
{
    // conversionInChild depends on nothing but the request it is given, so it can run in another
    // process.
    return startConverterProcess(conversionInChild);
}

PictureLoad loadPicture(const QString &path, double dpi)
{
    // The file size limit applies while reading, before any format is looked at.
    const FileBytes read = readRegularFile(path, MaxPictureFileBytes);
    if (!read.ok())
        return failure(PictureFormat::Unknown, read.error);
    return loadPictureData(read.data, dpi);
}

bool writeBmp(const QImage &image, const QString &path, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no picture to write");
        return false;
    }
    // The image is captured by reference, which holds because it is used only during this call.
    // The callback's result tells the writer whether the content is complete, and its reason goes
    // out through error.
    return writeFileSafely(
        path,
        [&image](QIODevice &device, QString *why) {
            QImageWriter writer(&device, "bmp");
            if (writer.write(image))
                return true;
            *why = writer.errorString();
            return false;
        },
        error);
}

} // namespace quorvid
