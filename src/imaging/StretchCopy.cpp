// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/StretchCopy.h"

#include <cstdlib>

namespace quorvid {

// Copies a source rectangle onto a target rectangle of another size by picking one source pixel
// for each target pixel, without blending. stretchCopy does the work; stretchedCopy wraps it to
// scale a whole picture into a new image. Settings values other than RasterOpNotSrcCopy, unknown
// ones included, become a plain copy.
RasterOp rasterOpFromSetting(int value)
{
    return value == RasterOpNotSrcCopy ? RasterOp::NotSrcCopy : RasterOp::SrcCopy;
}

void stretchCopy(QImage &target, int dx, int dy, int dw, int dh, const QImage &sourceImage, int sx, int sy, int sw,
                 int sh, RasterOp op)
{
    if (target.isNull() || sourceImage.isNull() || dw == 0 || dh == 0 || sw <= 0 || sh <= 0)
        return;
    // A 32-bit source is shared, so if target is the same image, target.scanLine detaches and
    // reads still see the old pixels. Target is not converted and must already hold 32-bit pixels.
    const QImage source = sourceImage.format() == QImage::Format_RGB32 || sourceImage.format() == QImage::Format_ARGB32
                              ? sourceImage
                              : sourceImage.convertToFormat(QImage::Format_RGB32);
    const bool mirrorX = dw < 0;
    const bool mirrorY = dh < 0;
    const int width = std::abs(dw);
    const int height = std::abs(dh);
    // A negative width runs leftwards from dx inclusive: dx 10 and dw -4 cover columns 7 to 10.
    const int left = mirrorX ? dx + dw + 1 : dx;
    const int top = mirrorY ? dy + dh + 1 : dy;
    const quint32 invert = op == RasterOp::NotSrcCopy ? 0x00ffffffu : 0u;
    for (int y = 0; y < height; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= target.height())
            continue;
        const int fromRow = mirrorY ? height - 1 - y : y;
        // Rounds down: 10 source rows into 3 give rows 0, 3 and 6. The product is 64-bit to avoid
        // overflow.
        const int syy = sy + static_cast<int>((static_cast<qint64>(fromRow) * sh) / height);
        if (syy < 0 || syy >= source.height())
            continue;
        const auto *in = reinterpret_cast<const quint32 *>(source.constScanLine(syy));
        auto *out = reinterpret_cast<quint32 *>(target.scanLine(ty));
        for (int x = 0; x < width; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= target.width())
                continue;
            const int fromCol = mirrorX ? width - 1 - x : x;
            const int sxx = sx + static_cast<int>((static_cast<qint64>(fromCol) * sw) / width);
            if (sxx < 0 || sxx >= source.width())
                continue;
            out[tx] = (in[sxx] ^ invert) | 0xff000000u;
        }
    }
}

QImage stretchedCopy(const QImage &source, QSize size, RasterOp op)
{
    if (source.isNull() || size.isEmpty())
        return {};
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    stretchCopy(target, 0, 0, size.width(), size.height(), source, 0, 0, source.width(), source.height(), op);
    return target;
}

} // namespace quorvid
