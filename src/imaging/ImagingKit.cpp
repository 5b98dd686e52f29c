// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ImagingKit.h"

#include "imaging/DecodeBuffers.h"
#include "imaging/ExifOrientation.h"
#include "imaging/JpegTurnDecode.h"

#include "core/ReleaseOnWorker.h"
#include "platform/Clipboard.h"
#include <QClipboard>
#include "core/RegularFile.h"
#include "core/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtEndian>

#include <turbojpeg.h>

namespace quorvid {

namespace {

// Reads, scales, turns upright and writes JPEGs through TurboJPEG, and keeps loaded pictures under
// numeric handles. A decode walks the file's markers first, checks the size against the limits,
// picks the smallest scale that still covers what is shown, and only then takes a pixel buffer. A
// kept JPEG holds its file bytes beside its latest decoded pixels, so image() can decode it again
// at another size; a picture of another kind has its pixels alone. Failures come back as a null,
// empty, false or status result, with the reason in the error string where the caller passed one.
void setError(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

// One TurboJPEG instance for the length of a call.
class TjHandle {
public:
    // The two kinds of instance are not interchangeable: a compressor cannot decode. Either may
    // come back null, so get() is tested before use.
    explicit TjHandle(bool compress) : h_(compress ? tjInitCompress() : tjInitDecompress()) {}
    ~TjHandle()
    {
        if (h_)
            tjDestroy(h_);
    }
    // A copy would destroy the same instance twice.
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
    tjhandle get() const { return h_; }
    // The text belongs to the instance's last failure, so it is fetched before the instance goes
    // out of scope.
    QString error() const { return QString::fromLocal8Bit(tjGetErrorStr2(h_)); }

private:
    tjhandle h_;
};

// C4, C8 and CC lie in the range of the frame headers but are none: Huffman tables, a reserved
// code and arithmetic coding conditions.
bool isFrameMarker(quint8 m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the markers from the start of image to the first scan: whether the
// image is progressive, hierarchical or sequential with more than one scan
// (the first scan holds fewer components than the frame). Such images are
// decoded through a buffer of the whole image's coefficients. On the way,
// the EXIF orientation of the first APP1 segment that holds an EXIF block
// (read inside that segment and the file only). False when the markers are
// damaged or no frame header comes before the scan.
bool scanFrameKind(const QByteArray &data, bool *multiScan, int *orientation, QString *why)
{
    // Unsigned bytes, because a plain char may be signed and would then never equal 0xFF.
    const auto *p = reinterpret_cast<const quint8 *>(data.constData());
    const qint64 n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) {
        *why = QStringLiteral("not a JPEG file");
        return false;
    }
    // 0 means that no frame header has been met yet; both the check for a second one and the check
    // at the scan rest on it.
    int frameComponents = 0;
    bool exifSeen = false;
    qint64 i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF) {
            *why = QStringLiteral("corrupt JPEG: no marker at %1").arg(i);
            return false;
        }
        // A marker may be preceded by any number of 0xFF fill bytes: FF FF DA is read as the
        // marker DA.
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const quint8 marker = p[i++];
        // These markers stand alone. Reading a length after them would take the next marker's
        // bytes for one and lose the walk's place.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9) {
            *why = QStringLiteral("corrupt JPEG: image ends before its scan");
            return false;
        }
        if (i + 2 > n)
            break;
        // Big-endian, and the length counts its own two bytes, so 2 is the least possible. Bytes
        // 00 10 give 16: 14 bytes of data follow, and i + 16 is the next marker.
        const int length = (p[i] << 8) | p[i + 1];
        if (length < 2) {
            *why = QStringLiteral("corrupt JPEG: marker length %1").arg(length);
            return false;
        }
        if (marker == 0xE1 && !exifSeen) {
            // A segment that claims more than the file holds is cut at the file's end, so the EXIF
            // reader is never given bytes outside the data.
            const qint64 end = qMin(n, i + length);
            const qsizetype size = qsizetype(qMax<qint64>(0, end - (i + 2)));
            // Stays false for an APP1 segment of another kind, such as XMP, so that an EXIF block
            // in a later one is still found. Once a block is found, later ones are ignored even if
            // it gave no usable orientation.
            exifSeen = isExifApp1(p + i + 2, size);
            if (exifSeen)
                *orientation = exifOrientationOfApp1(p + i + 2, size);
        }
        if (isFrameMarker(marker)) {
            if (frameComponents != 0) {
                *why = QStringLiteral("corrupt JPEG: two frame headers");
                return false;
            }
            // The component count is at i + 7, after the length (2 bytes), precision (1), height
            // (2) and width (2), so eight bytes must be there.
            if (i + 8 > n)
                break;
            // A damaged count of 0 is kept as 1, so that it is not mistaken for a frame header not
            // yet seen.
            frameComponents = qMax(1, int(p[i + 7]));
            *multiScan = !(marker == 0xC0 || marker == 0xC1 || marker == 0xC9);
        }
        if (marker == 0xDA) {
            if (frameComponents == 0) {
                *why = QStringLiteral("corrupt JPEG: scan before the frame header");
                return false;
            }
            if (i + 3 > n)
                break;
            // With three components in the frame and one in this scan, the others must follow in
            // later scans. This can only turn the flag on: a progressive frame stays marked
            // whatever its first scan holds.
            if (p[i + 2] < frameComponents)
                *multiScan = true;
            // The walk ends at the first scan; the compressed data after it is left to the
            // decoder.
            return true;
        }
        // May step past the end of a cut file; the loop then stops and the header is reported as
        // truncated.
        i += length;
    }
    *why = QStringLiteral("truncated JPEG header");
    return false;
}

QImage::Format formatFor(int pixelFormat)
{
    return pixelFormat == TJPF_GRAY ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

// Adobe CMYK as JPEG files store it (inverted), into RGB32 in place.
void cmykToRgb(QImage &image)
{
    // Works in place because both layouts take four bytes a pixel: the four inks are copied out
    // before the pixel that overwrites them is written. Stored inverted, 255 means no ink, so a
    // channel is the product of its ink and black: c = 200 with k = 128 gives 25600 / 255 = 100.
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint8 *>(image.scanLine(y));
        auto *out = reinterpret_cast<QRgb *>(row);
        for (int x = 0; x < image.width(); ++x) {
            const int c = row[4 * x], m = row[4 * x + 1], yy = row[4 * x + 2], k = row[4 * x + 3];
            out[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
        }
    }
}

// The size and time are handed out before the checks, so a caller gets what the read reported
// about the file even when this returns false. `data` is touched only on success.
bool readFileBytes(const QString &path, QByteArray *data, QString *error, qint64 *size = nullptr,
                   QDateTime *modified = nullptr)
{
    FileBytes read = readRegularFile(path, MaxJpegFileBytes);
    if (size)
        *size = read.fileSize;
    if (modified)
        *modified = read.modified;
    if (!read.ok()) {
        setError(error, read.error);
        return false;
    }
    if (read.data.isEmpty()) {
        setError(error, QStringLiteral("empty file"));
        return false;
    }
    *data = std::move(read.data);
    return true;
}

// The start of image and the 0xFF that opens the next marker. It only chooses the reader; a file
// that passes can still be refused by the marker walk.
bool isJpegData(const QByteArray &data)
{
    return data.size() >= 3 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xD8
        && quint8(data[2]) == 0xFF;
}

} // namespace

// The marker walk comes before TurboJPEG because it supplies what the header call does not:
// whether the image needs several scans, and its orientation. `header` is filled only when every
// check has passed, and may be null to check the data alone.
bool readJpegHeader(const QByteArray &data, JpegHeader *header, QString *error)
{
    QString why;
    bool progressive = false;
    int orientation = ExifAsStored;
    if (!scanFrameKind(data, &progressive, &orientation, &why)) {
        setError(error, why);
        return false;
    }
    TjHandle tj(false);
    if (!tj.get()) {
        setError(error, QStringLiteral("TurboJPEG could not start"));
        return false;
    }
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                            static_cast<unsigned long>(data.size()), &w, &h, &subsampling,
                            &colourspace)
        != 0) {
        setError(error, tj.error());
        return false;
    }
    // Multiplied in 64 bits, since the product of two int sides can overflow an int.
    const qint64 pixels = qint64(w) * h;
    // An image of several scans must also meet the limit for decoded pictures, because a smaller
    // output does not spare it the coefficients of the full size.
    if (w < 1 || h < 1 || pixels > MaxJpegSourcePixels
        || (progressive && pixels > MaxPicturePixels)) {
        setError(error, QStringLiteral("JPEG of %1 x %2 pixels%3 is beyond the limit")
                            .arg(w)
                            .arg(h)
                            .arg(progressive ? QStringLiteral(" (progressive)") : QString()));
        return false;
    }
    if (header) {
        header->width = w;
        header->height = h;
        header->progressive = progressive;
        header->colourspace = colourspace;
        header->orientation = orientation;
    }
    return true;
}

// Width and height are kept as stored; callers that compare with a place on the screen need this
// size instead.
QSize JpegHeader::uprightSize() const
{
    return orientedSize(QSize(width, height), orientation);
}

// Picks the TurboJPEG scale with the fewest pixels that is no smaller than `shown` on either side.
// Own 4000 x 3000 shown at 900 x 600: 1/4 gives 1000 x 750 and covers it, 1/8 gives 500 x 375 and
// does not. An empty or invalid `shown` asks for the full size.
QSize jpegDecodeSizeFor(const QSize &own, const QSize &shown)
{
    if (!shown.isValid() || shown.isEmpty()
        || (shown.width() >= own.width() && shown.height() >= own.height()))
        return own;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    QSize best = own;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        // TurboJPEG also offers enlarging factors; a picture is never decoded above its own size.
        if (f.num > f.denom)
            continue;
        // TJSCALED rounds up, as the decoder does: 1001 at 1/8 is 126. Any other rounding would
        // name a size the decoder does not produce.
        const QSize scaled(TJSCALED(own.width(), f), TJSCALED(own.height(), f));
        if (scaled.width() >= shown.width() && scaled.height() >= shown.height()
            && qint64(scaled.width()) * scaled.height() < qint64(best.width()) * best.height())
            best = scaled;
    }
    return best;
}

QImage decodeJpeg(const QByteArray &data, const QSize &shown, QString *error, QSize *ownSize)
{
    JpegHeader header;
    if (!readJpegHeader(data, &header, error))
        return {};
    const QSize own = header.uprightSize();
    // Given out before the size check and the decode, so it is set even when one of them fails.
    if (ownSize)
        *ownSize = own;
    // Sizes are upright; the decoder works on the stored picture.
    const QSize upright = jpegDecodeSizeFor(own, shown);
    // Tested on the scaled size, so a source too large to show whole can still be decoded smaller.
    if (!pictureSizeAllowed(upright.width(), upright.height())) {
        setError(error, QStringLiteral("decoded size %1 x %2 is beyond the limit")
                            .arg(upright.width())
                            .arg(upright.height()));
        return {};
    }
    // Back to the stored sides for the decoder: an upright 750 x 1000 under orientation 6 is
    // stored as 1000 x 750.
    const QSize size = orientedSize(upright, header.orientation);
    // TurboJPEG does not convert CMYK or YCCK to RGB, so both are decoded to CMYK and converted
    // here at the end.
    const bool cmyk = header.colourspace == TJCS_CMYK || header.colourspace == TJCS_YCCK;
    // The byte order of a QRgb in memory on a little-endian machine; the big-endian case below is
    // XRGB.
    int pixelFormat = TJPF_BGRX;
    if (header.colourspace == TJCS_GRAY)
        pixelFormat = TJPF_GRAY;
    else if (cmyk)
        pixelFormat = TJPF_CMYK;
    else if (Q_BYTE_ORDER == Q_BIG_ENDIAN)
        pixelFormat = TJPF_XRGB;
    // JPEGs are shown upright by their EXIF orientation: a picture that is
    // not stored upright is turned strip by strip as it is decoded, at the
    // size it is decoded at (the DCT-scaled one when that is what is
    // shown), before anything else sees it.
    const bool turned = header.orientation != ExifAsStored;
    // Large decodes reuse the buffers of pictures gone (imaging/DecodeBuffers).
    QImage image = decodeBufferImage(turned ? upright : size, formatFor(pixelFormat));
    if (image.isNull()) {
        setError(error, QStringLiteral("no memory for %1 x %2 pixels").arg(upright.width()).arg(upright.height()));
        return {};
    }
    if (turned) {
        const JpegPixels pixels = pixelFormat == TJPF_GRAY ? JpegPixels::Grey
                                  : cmyk                   ? JpegPixels::Cmyk
                                                           : JpegPixels::Rgb32;
        QString why;
        if (!decodeJpegTurned(data, size, pixels, header.orientation, &image, &why)) {
            setError(error, QStringLiteral("damaged JPEG: ") + why);
            return {};
        }
    } else {
        TjHandle tj(false);
        if (!tj.get()) {
            setError(error, QStringLiteral("TurboJPEG could not start"));
            return {};
        }
        // Without the first flag, damaged data would come back as a partly decoded picture
        // reported as success. The second bounds the time a progressive file with a huge number of
        // scans can take.
        const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
        // TurboJPEG derives the scale from the width and height passed, so they must be a size
        // that one of its factors gives, in stored orientation.
        if (tjDecompress2(tj.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                          static_cast<unsigned long>(data.size()), image.bits(), size.width(),
                          int(image.bytesPerLine()), size.height(), pixelFormat, flags)
            != 0) {
            // A warning's own text does not say that the decode was given up, hence the prefix.
            const bool warning = tjGetErrorCode(tj.get()) == TJERR_WARNING;
            setError(error, (warning ? QStringLiteral("damaged JPEG: ") : QString()) + tj.error());
            return {};
        }
    }
    // After either branch, since both leave the inks in the image.
    if (cmyk)
        cmykToRgb(image);
    return image;
}

// Reads, sizes, asks for admission and decodes, in that order, stopping at the first failure with
// its reason in `error`. What was learned up to then stays filled in: a refused picture still has
// its own size. `shownFor` must be callable; `admit` may be empty, and then nothing is asked.
PreparedJpeg prepareJpeg(const QString &path, const std::function<QSize(const QSize &own)> &shownFor,
                         const PixelAdmission &admit)
{
    PreparedJpeg prepared;
    prepared.path = path;
    if (!readFileBytes(path, &prepared.data, &prepared.error, &prepared.fileSize, &prepared.modified))
        return prepared;
    JpegHeader header;
    if (!readJpegHeader(prepared.data, &header, &prepared.error))
        return prepared;
    prepared.ownSize = header.uprightSize();
    const QSize shown = shownFor(prepared.ownSize);
    const QSize decoded = jpegDecodeSizeFor(prepared.ownSize, shown);
    // Asked before the pixels are allocated, and about the very size decodeJpeg will choose, as
    // both derive it from the same own and shown sizes.
    if (admit && !admit(decoded)) {
        prepared.error = QStringLiteral("decoded size %1 x %2 is over the memory budget")
                             .arg(decoded.width())
                             .arg(decoded.height());
        return prepared;
    }
    prepared.image = decodeJpeg(prepared.data, shown, &prepared.error);
    return prepared;
}

int clampJpegQuality(int quality)
{
    return qBound(0, quality, 100);
}

// Greyscale input is compressed as it is; anything else goes through RGB32, which drops
// transparency. A grey source gives a grey JPEG whatever `colour` says, as it has no colour to
// store.
QByteArray encodeJpeg(const QImage &image, int quality, JpegColour colour, QString *error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("no image to write"));
        return {};
    }
    const bool greySource = image.format() == QImage::Format_Grayscale8;
    const QImage source = greySource ? image : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull()) {
        setError(error, QStringLiteral("no memory to convert the image"));
        return {};
    }
    int pixelFormat = greySource ? TJPF_GRAY : (Q_BYTE_ORDER == Q_BIG_ENDIAN ? TJPF_XRGB : TJPF_BGRX);
    const int subsampling = (colour == JpegColour::Grey || greySource) ? TJSAMP_GRAY : TJSAMP_420;
    TjHandle tj(true);
    if (!tj.get()) {
        setError(error, QStringLiteral("TurboJPEG could not start"));
        return {};
    }
    // Null with size 0 makes TurboJPEG allocate the output itself; it must then go back through
    // tjFree, on failure too.
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    if (tjCompress2(tj.get(), source.constBits(), source.width(), int(source.bytesPerLine()),
                    source.height(), pixelFormat, &out, &outSize, subsampling,
                    clampJpegQuality(quality), 0)
        != 0) {
        setError(error, tj.error());
        tjFree(out);
        return {};
    }
    // Copies the bytes, so the result outlives the buffer freed next.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    tjFree(out);
    return bytes;
}

// The whole JPEG is made in memory first, so a failed encoding never reaches the file at `path`.
bool writeJpeg(const QImage &image, const QString &path, int quality, JpegColour colour,
               QString *error)
{
    const QByteArray bytes = encodeJpeg(image, quality, colour, error);
    return !bytes.isEmpty() && writeFileSafely(path, bytes, error);
}

// ------------------------------------------------------------- the kit ----

ImgKitHandle ImagingKit::add(KitImage image)
{
    // Wraps to 1, not 0, which stands for no image. After a wrap old handles may still be held, so
    // the search goes on until a free one is found.
    do {
        lastHandle_ = lastHandle_ == std::numeric_limits<ImgKitHandle>::max() ? 1 : lastHandle_ + 1;
    } while (images_.contains(lastHandle_));
    images_.insert(lastHandle_, std::move(image));
    return lastHandle_;
}

ImgKitHandle ImagingKit::ImgKitFileLoad(const QString &path, const QSize &shownHint, QString *error)
{
    QByteArray data;
    if (!readFileBytes(path, &data, error))
        return 0;
    KitImage image;
    if (isJpegData(data)) {
        // Without a hint the smallest scale is the cheapest full check.
        const QSize hint = shownHint.isValid() && !shownHint.isEmpty() ? shownHint : QSize(1, 1);
        image.decoded = decodeJpeg(data, hint, error, &image.ownSize);
        if (image.decoded.isNull())
            return 0;
        // Kept only after a decode has succeeded, and what image() needs to make other sizes
        // later.
        image.jpeg = std::move(data);
    } else {
        PictureLoad load = loadPictureData(data);
        if (!load.ok()) {
            setError(error, load.error);
            return 0;
        }
        // `jpeg` stays empty, which tells image() that these pixels are all there is.
        image.ownSize = load.image.size();
        image.decoded = std::move(load.image);
    }
    return add(std::move(image));
}

// Takes over a picture already decoded by prepareJpeg without decoding again. Returns 0 when it
// failed or its file bytes are gone, since no other size could then be made.
ImgKitHandle ImagingKit::adoptPrepared(PreparedJpeg prepared)
{
    if (!prepared.ok() || prepared.data.isEmpty())
        return 0;
    KitImage image;
    image.jpeg = std::move(prepared.data);
    image.ownSize = prepared.ownSize;
    image.decoded = std::move(prepared.image);
    return add(std::move(image));
}

ImgKitHandle ImagingKit::adoptImage(const QImage &picture)
{
    if (picture.isNull())
        return 0;
    // QImage shares its pixels, so keeping the picture costs no copy until one side changes it.
    KitImage image;
    image.ownSize = picture.size();
    image.decoded = picture;
    return add(std::move(image));
}

// Only the latest decoded size is kept, so alternating between two sizes decodes each time. A
// picture without JPEG bytes is returned as it is, whatever `shown` asks.
QImage ImagingKit::image(ImgKitHandle handle, const QSize &shown, QString *error)
{
    auto it = images_.find(handle);
    if (it == images_.end()) {
        setError(error, handle == 0 ? QStringLiteral("no image") : QStringLiteral("unknown image"));
        return {};
    }
    KitImage &kept = it.value();
    if (kept.jpeg.isEmpty())
        return kept.decoded;
    // Compared after rounding to a scale the decoder offers, so small changes of the shown size
    // usually reuse the kept pixels.
    const QSize size = jpegDecodeSizeFor(kept.ownSize, shown);
    if (kept.decoded.size() == size)
        return kept.decoded;
    // Passing the chosen size on is stable: jpegDecodeSizeFor gives the same size for it again.
    QImage decoded = decodeJpeg(kept.jpeg, size == kept.ownSize ? QSize() : size, error);
    // A failed decode leaves the earlier pixels in place for the next call.
    if (!decoded.isNull())
        kept.decoded = decoded;
    return decoded;
}

ImgKitStatus ImagingKit::ImgKitFileWriteJpeg(ImgKitHandle handle, const QString &path, int quality,
                                             JpegColour colour, QString *error)
{
    if (handle == 0)
        return ImgKitStatus::NoHandle;
    if (!contains(handle))
        return ImgKitStatus::UnknownHandle;
    // The invalid size asks for the full picture. For a JPEG that decode also replaces the smaller
    // pixels kept under the handle.
    const QImage whole = image(handle, QSize(), error);
    if (whole.isNull() || !writeJpeg(whole, path, quality, colour, error))
        return ImgKitStatus::Failed;
    return ImgKitStatus::Ok;
}

ImgKitStatus ImagingKit::ImgKitImageInfo(ImgKitHandle handle, ImgKitInfo *info) const
{
    if (handle == 0)
        return ImgKitStatus::NoHandle;
    const auto it = images_.constFind(handle);
    if (it == images_.constEnd())
        return ImgKitStatus::UnknownHandle;
    // The picture's own upright size, not that of the pixels currently kept. A null `info` only
    // tests the handle.
    if (info) {
        info->width = it->ownSize.width();
        info->height = it->ownSize.height();
    }
    return ImgKitStatus::Ok;
}

ImgKitStatus ImagingKit::ImgKitMemFree(ImgKitHandle handle)
{
    if (handle == 0)
        return ImgKitStatus::NoHandle;
    const auto it = images_.find(handle);
    if (it == images_.end())
        return ImgKitStatus::UnknownHandle;
    // Moved out first, so that erasing the entry does not free the pixels on this thread.
    releaseOnWorker(std::move(it.value()));
    images_.erase(it);
    return ImgKitStatus::Ok;
}

ImgKitStatus ImagingKit::ImgKitEffect(ImgKitHandle handle, int action, QString *error)
{
    if (handle == 0)
        return ImgKitStatus::NoHandle;
    if (!contains(handle))
        return ImgKitStatus::UnknownHandle;
    if (action != ImgKitEffectClipboardAction) {
        setError(error, QStringLiteral("effect action %1 is not offered").arg(action));
        return ImgKitStatus::Failed;
    }
    // Null both without an application and with one that has no GUI. Tested before the full
    // decode, which would otherwise be wasted.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app) {
        setError(error, QStringLiteral("no clipboard without a graphical application"));
        return ImgKitStatus::Failed;
    }
    const QImage whole = image(handle, QSize(), error);
    if (whole.isNull())
        return ImgKitStatus::Failed;
    putImageOnClipboard(whole);
    return ImgKitStatus::Ok;
}

} // namespace quorvid
