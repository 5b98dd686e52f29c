// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print image: a still at its print size, mirrored by EditFlip, without
// the picture of that size ever being made. At PrintZoom 999 a still of a
// screen would be a hundred times its own memory; here the window paints
// only the parts it shows, the preview samples what it needs, and the
// printer gets the still once, scaled and mirrored by the painter.
//
// Every pixel is the one the magnified copy (magnifiedStill: nearest
// neighbour, the corner of a mirrored side at its far edge) would hold, and
// the preview is that copy stretched by stretchedCopy, to the pixel.

#include <QImage>
#include <QRect>
#include <QSize>
#include <Qt>

class QPainter;

namespace quorvid {

class PrintImage {
public:
    PrintImage() = default;
    // `still` shown at `size` pixels, mirrored by `editFlip` (0 none, 1
    // upside down, 2 left to right, 3 both; other values count as 0). Null
    // when the still or the size is empty.
    PrintImage(const QImage &still, QSize size, int editFlip);

    bool isNull() const { return still_.isNull() || size_.isEmpty(); }
    // The print image's size in pixels (0 x 0 when null).
    QSize size() const { return isNull() ? QSize() : size_; }
    // The still, opaque RGB32, at its own size and unmirrored.
    const QImage &still() const { return still_; }
    // The still as the printer gets it: at its own size, mirrored as the
    // print image is (a copy only when it is mirrored). Scaled without
    // smoothing to the print image's size it is the print image; a mirror
    // the painter made would round the pixels' edges on the page otherwise.
    QImage printedStill() const;

    // The pixels of `part` (clipped to the print image) as a picture of the
    // clipped part's size; null when nothing of it lies on the image.
    QImage part(const QRect &part) const;
    // The whole print image stretched to `size`, nearest neighbour; null
    // for an empty size or a null image.
    QImage stretched(QSize size) const;

    // Paints the print image's pixels under `region` of a surface that has
    // the print image at its origin, a band of rows at a time.
    void paint(QPainter &painter, const QRect &region) const;

private:
    QImage still_;
    QSize size_;
    Qt::Orientations mirrored_;
};

} // namespace quorvid
