// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The imaging kit: JPEG images on TurboJPEG, kept as memory images named by
// handles.
//
// Handles: an ImgKitHandle is a positive int naming one image owned by an
// ImagingKit object; 0 names no image. Numbers are handed out in rising
// order and not reused within a run, so a stale handle never names a newer
// image. The kit is used on the user-interface thread; the free functions
// below are reentrant and may run on any thread (preloading).
//
// A loaded JPEG keeps its compressed bytes; it is decoded at the size it is
// shown: when the shown size is smaller than the image, at the smallest
// TurboJPEG DCT scale whose result still covers the shown size in both
// directions (a 4000 x 3000 photo shown at 400 x 300 decodes at 1/8, 500 x
// 375). Loading decodes once at the smallest scale (or at the size asked
// for), so a damaged file fails at load.
//
// Upright: a JPEG is turned by its EXIF orientation (imaging/ExifOrientation)
// as it is decoded, so everything after the decode sees the upright
// picture; its own size is the upright size (a 640 x 480 photo tagged
// "a quarter turn clockwise" is 480 x 640 to the kit and all its users),
// and the shown sizes asked for are upright sizes too. The turn is of the
// decode at its DCT scale, never of a larger one. A JPEG without the tag,
// with a damaged EXIF block or with a value outside 1 to 8 is shown as
// stored.
//
// Damaged files: a fatal TurboJPEG error fails, and so does a warning
// (truncated data, corrupt entropy-coded data, extraneous bytes): decoding
// stops at the first warning, since the kit cannot tell how much of the
// picture it spoiled, and the file takes the item's failure path instead
// of being shown half grey.
//
// Limits, from the header before any pixel memory is taken: a JPEG of more
// than MaxJpegSourcePixels pixels (a header claiming 30000 x 30000 among
// them) fails, a progressive or multi-scan one already above
// MaxPicturePixels (its decoder keeps every coefficient of the whole image,
// whatever the scale); the decoded image obeys pictureSizeAllowed.
//
// Other image files (the BMP swap file of the cut clipboard) load through
// the picture loader and are kept decoded.

#include "imaging/PictureLoader.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace quorvid {

using ImgKitHandle = int;

inline constexpr qint64 MaxJpegSourcePixels = 400'000'000;
inline constexpr qint64 MaxJpegFileBytes = qint64(256) << 20;

// Record filled by ImgKitImageInfo: width and height in pixels.
struct ImgKitInfo {
    qint32 width = 0;
    qint32 height = 0;
};

enum class ImgKitStatus {
    Ok,
    NoHandle,      // handle 0: nothing done
    UnknownHandle, // never handed out or already freed: nothing done
    Failed,        // the operation failed; the error text says why
};

enum class JpegColour { Colour, Grey };

// ImgKitFile actions of the program.
inline constexpr int ImgKitFileLoadAction = 0;
inline constexpr int ImgKitFileColourJpegAction = 6;
inline constexpr int ImgKitFileGreyJpegAction = 7;
// ImgKitEffect action that puts the whole image on the clipboard.
inline constexpr int ImgKitEffectClipboardAction = 12;

// Header facts of a JPEG, read without decoding.
struct JpegHeader {
    int width = 0;            // as stored, before the orientation's turn
    int height = 0;
    bool progressive = false; // progressive or otherwise decoded from several scans
    int colourspace = 0;      // TurboJPEG's TJCS_*
    int orientation = 1;      // the EXIF orientation, 1 to 8 (1 without one)
    // The picture's size once turned upright: its own size.
    QSize uprightSize() const;
};

// Reads the header of the JPEG in `data`, the orientation from the first
// APP1 segment that holds an EXIF block; false with `error` set when it is
// no JPEG, damaged, or beyond the limits above (a damaged EXIF block is no
// error: the picture is then as stored).
bool readJpegHeader(const QByteArray &data, JpegHeader *header, QString *error = nullptr);

// The size a JPEG of `own` pixels is decoded at for showing at `shown`:
// `own` when `shown` is invalid, empty or not smaller in both directions.
QSize jpegDecodeSizeFor(const QSize &own, const QSize &shown);

// Decodes the JPEG in `data` at jpegDecodeSizeFor(own, shown) and turns it
// upright by its EXIF orientation: `own` and `shown` are upright sizes. A
// grey JPEG gives Format_Grayscale8, every other one Format_RGB32 (CMYK
// converted). Null with `error` set on failure; `ownSize` receives the
// upright size (the header's size, turned).
QImage decodeJpeg(const QByteArray &data, const QSize &shown, QString *error = nullptr,
                  QSize *ownSize = nullptr);

// A JPEG read and decoded ahead of time, to be handed to the kit
// (ImagingKit::adoptPrepared) when it is shown.
struct PreparedJpeg {
    QString path;
    QByteArray data;   // the file's bytes
    QSize ownSize;     // upright
    QImage image;      // decoded for the size asked for, upright
    QString error;
    qint64 fileSize = -1;
    QDateTime modified;
    bool ok() const { return !image.isNull(); }
};
// Reads and decodes a JPEG for the size `shownFor` gives for the image's
// own (upright) size; `admit`, when given, is asked with the size it decodes at
// before the decode and may refuse it (the image then fails).
PreparedJpeg prepareJpeg(const QString &path, const std::function<QSize(const QSize &own)> &shownFor,
                         const PixelAdmission &admit = {});

// Quality as the JPEG writer takes it: above 100 is 100, below 0 is 0. 0 is
// a quality the settings allow; TurboJPEG writes it with the same tables as
// 1 (the coarsest it has).
int clampJpegQuality(int quality);

// The JPEG file of `image` at `quality` (clamped): colour (4:2:0) or 8-bit
// grey (one component). Empty with `error` set on failure.
QByteArray encodeJpeg(const QImage &image, int quality, JpegColour colour,
                      QString *error = nullptr);

// Writes encodeJpeg's result to `path` through writeFileSafely: a failed
// write leaves no partial file and an older file whole; `error` then holds
// the system's description of the failure.
bool writeJpeg(const QImage &image, const QString &path, int quality, JpegColour colour,
               QString *error = nullptr);

class ImagingKit {
public:
    ImagingKit() = default;
    ImagingKit(const ImagingKit &) = delete;
    ImagingKit &operator=(const ImagingKit &) = delete;

    // ImgKitFile Action 0: loads an image file into a new memory image. A
    // JPEG is checked by a decode for `shownHint` (or at the smallest scale
    // when the hint is invalid). 0 with `error` set on failure.
    ImgKitHandle ImgKitFileLoad(const QString &path, const QSize &shownHint = {},
                                QString *error = nullptr);

    // A new memory image from a preload (it must be ok()).
    ImgKitHandle adoptPrepared(PreparedJpeg prepared);
    // A new memory image holding `image` (not null).
    ImgKitHandle adoptImage(const QImage &image);

    // ImgKitFile Actions 6 and 7: writes the image as a colour or grey JPEG.
    ImgKitStatus ImgKitFileWriteJpeg(ImgKitHandle handle, const QString &path, int quality,
                                     JpegColour colour, QString *error = nullptr);

    // Width and height in pixels, upright (from the header, without
    // decoding): the image's own size.
    ImgKitStatus ImgKitImageInfo(ImgKitHandle handle, ImgKitInfo *info) const;

    // Frees the image. Freeing 0 gives NoHandle, freeing a handle again
    // UnknownHandle; neither does anything else.
    ImgKitStatus ImgKitMemFree(ImgKitHandle handle);

    // ImgKitEffect: action 12 puts the whole image at its own size on the
    // system clipboard (needs a QGuiApplication). Other actions fail.
    ImgKitStatus ImgKitEffect(ImgKitHandle handle, int action, QString *error = nullptr);

    // The image of `handle` for showing at `shown` (decoded at
    // jpegDecodeSizeFor; the own size for an invalid `shown`). The last
    // decode is kept, so showing again at the same size costs nothing.
    QImage image(ImgKitHandle handle, const QSize &shown, QString *error = nullptr);

    bool contains(ImgKitHandle handle) const { return images_.contains(handle); }
    int count() const { return int(images_.size()); }

private:
    struct KitImage {
        QByteArray jpeg;   // compressed bytes; empty for an image kept decoded
        QSize ownSize;     // upright
        QImage decoded;    // the last decode (upright), or the whole image
    };
    ImgKitHandle add(KitImage image);

    QHash<ImgKitHandle, KitImage> images_;
    ImgKitHandle lastHandle_ = 0;
};

} // namespace quorvid
