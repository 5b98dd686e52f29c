// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stretching copy of a rectangle of pixels from one picture into
// another: nearest-neighbour (each target pixel takes one source pixel, no
// blending), copying the colours or inverting them, a negative target
// width or height mirroring the copy.

#include "imaging/RasterOpCodes.h"

#include <QImage>
#include <QRect>

namespace quorvid {

enum class RasterOp { SrcCopy, NotSrcCopy };

// The settings' raster operation: RasterOpNotSrcCopy inverts, anything else
// copies.
RasterOp rasterOpFromSetting(int value);

// Copies `source`'s rectangle (sx, sy, sw, sh) onto `target` at (dx, dy)
// stretched to dw x dh pixels. A negative dw (dh) mirrors left to right
// (top to bottom): the copy then covers dx + dw + 1 .. dx. Parts outside
// either picture are left out. `target` must be Format_RGB32 or ARGB32.
void stretchCopy(QImage &target, int dx, int dy, int dw, int dh, const QImage &source, int sx, int sy, int sw,
                 int sh, RasterOp op = RasterOp::SrcCopy);

// The whole of `source` stretched to `size` as a new RGB32 picture.
QImage stretchedCopy(const QImage &source, QSize size, RasterOp op = RasterOp::SrcCopy);

} // namespace quorvid
