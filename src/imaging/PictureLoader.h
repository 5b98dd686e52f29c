// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture loader of the player, the catalog builder and the cut
// clipboard: BMP (also under the name .dib), ICO, EMF and WMF files, read by
// their content, never by their name. And the BMP writer.
//
// Formats:
// - BMP: a bitmap file, or a bare device-independent bitmap (the info
//   header without the 14-byte file header), as .dib files sometimes are.
//   Uncompressed, bit-field and RLE bitmaps. A file whose pixel rows (or
//   RLE stream) end before the picture does is truncated and fails.
// - ICO: the largest image of the icon (most pixels, then most colours).
// - EMF: converted to SVG with libemf2svg and drawn with QSvgRenderer.
//   Its own size is the header's frame (in 0.01 mm) at `dpi`:
//   width = round((right - left) * dpi / 2540), the same for the height;
//   when the frame is empty, the bounds in device pixels (inclusive).
// - WMF: converted to SVG with libwmf and drawn with QSvgRenderer.
//   A placeable metafile's own size is its bounding box at `dpi`:
//   width = round(|right - left| * dpi / units per inch). A metafile
//   without the placeable header has no physical size: its window extent
//   (the first SetWindowExt record) counts as pixels, or, when it sets
//   none, the extent its drawing covers.
//   Metafiles are drawn on white (their background is not painted).
// Any other content (PNG, GIF, JPEG, text, ...) is refused.
//
// Limits, checked on the header before any pixel memory is taken: each side
// 1 to MaxPictureSide pixels and at most MaxPicturePixels pixels, which
// keeps one picture at 256 MiB or less. Files are read up to
// MaxPictureFileBytes. A caller may refuse a picture by its size too (the
// memory budget): it is asked once the size is known, still before any
// pixel memory is taken.
//
// Metafiles are converted in the program's converter process
// (platform/ConverterProcess) when startMetafileConverter was called at
// start-up: a conversion that does not end within PictureDecodeBudgetMs is
// killed there and the picture fails. Without it (tests, fuzzing) they are
// converted in the calling process, one at a time. Bitmaps embedded in WMF
// records are checked against their record before any conversion.
//
// All functions here are reentrant and may run on any thread (they use
// QImage, never QPixmap or widgets).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace quorvid {

inline constexpr int MaxPictureSide = 32767;
inline constexpr qint64 MaxPicturePixels = qint64(1) << 26; // 67,108,864
inline constexpr qint64 MaxPictureFileBytes = qint64(512) << 20;
// A picture whose decode has not ended after this long is unreadable.
inline constexpr int PictureDecodeBudgetMs = 5000;

// Pixel count and side rule above; true when a picture of `size` may be made.
bool pictureSizeAllowed(qint64 width, qint64 height);

enum class PictureFormat { Unknown, Bmp, Dib, Ico, Emf, Wmf };

// The format of a picture by its first bytes (the first 64 are enough).
// Dib is a bare info header without the file header.
PictureFormat detectPictureFormat(const QByteArray &head);

struct PictureLoad {
    QImage image;        // the picture at its own size; null on failure
    PictureFormat format = PictureFormat::Unknown;
    QString error;       // why it failed, for the developer; empty on success
    bool ok() const { return !image.isNull(); }
};

// Starts the converter process for metafiles. Call first in main(), before
// any thread exists. False when it could not be started (conversions then
// run in the calling process).
bool startMetafileConverter();

// Loads a picture file at its own size; `dpi` is the screen's logical
// dots per inch, used for the metafiles' own size.
PictureLoad loadPicture(const QString &path, double dpi = 96.0);

// Asked with a picture's size in pixels before its pixels are made; false
// refuses it (the load fails).
using PixelAdmission = std::function<bool(const QSize &pixels)>;

// The same from bytes in memory; `admit`, when given, may refuse the
// picture by its size.
PictureLoad loadPictureData(const QByteArray &data, double dpi = 96.0, const PixelAdmission &admit = {});

// Writes `image` as a BMP file (24 bits per pixel, or 32 when it has an
// alpha channel) through writeFileSafely: on failure the previous file, if
// any, is left whole and no partial file remains. False with `error` set on
// failure (the system's description when the file could not be written).
bool writeBmp(const QImage &image, const QString &path, QString *error = nullptr);

} // namespace quorvid
