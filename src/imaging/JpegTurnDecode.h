// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding a JPEG that is not stored upright straight into its upright
// image: the decoder hands over a few rows at a time, and each strip is
// turned into place while it is still in the cache. A whole photo is never
// held twice. From 4 megapixels the turn runs on a second thread while the
// decoder fills the next strip, so that a photo taken on its side is shown
// about as fast as one taken upright.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quorvid {

// The pixels the decoder writes: 4 bytes (B G R X in memory on a
// little-endian machine, X R G B on a big-endian one, as
// QImage::Format_RGB32 keeps them), one grey byte, or C M Y K bytes.
enum class JpegPixels { Rgb32, Grey, Cmyk };

// Decodes `data` at the DCT scale that gives `stored` (the decoded size of
// the picture as stored; one of the decoder's own scalings of its size)
// and writes every pixel at orientedPoint(its place) into `upright`, an
// image of orientedSize(stored) pixels of 4 bytes (Rgb32, Cmyk) or 1 byte
// (Grey). Warnings of a damaged file count as errors, and progressive
// files of more than 500 scans are refused, as for the whole decode.
// False with `error` set when the file cannot be decoded or `stored` is
// not one of its scalings; `upright` may then hold part of the picture.
bool decodeJpegTurned(const QByteArray &data, const QSize &stored, JpegPixels pixels, int orientation,
                      QImage *upright, QString *error);

} // namespace quorvid
