// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/SelectionBand.h"

#include "imaging/PictureBox.h"

#include <QImage>
#include <QPainter>

namespace quorvid {

// Keeps a rectangle and a visibility flag, and turns changes to them into repaint requests on the
// box. The setters only mark edge strips for repainting; the dots appear when paint runs with the
// region to redraw. Being a QObject child of the box, the band is deleted with it.
SelectionBand::SelectionBand(PictureBox *box)
    : QObject(box)
    , box_(box)
{
}

QRegion SelectionBand::edges(const QRect &rect)
{
    if (rect.isEmpty())
        return {};
    QRegion region(rect.left(), rect.top(), rect.width(), 1);
    region += QRect(rect.left(), rect.bottom(), rect.width(), 1);
    region += QRect(rect.left(), rect.top(), 1, rect.height());
    region += QRect(rect.right(), rect.top(), 1, rect.height());
    return region;
}

void SelectionBand::setGeometry(const QRect &rect)
{
    if (rect == rect_)
        return;
    // Taken before rect_ changes: without the old edges in the update, the dots there would stay
    // on screen. A hidden band just stores the rectangle.
    const QRegion before = visible_ ? edges(rect_) : QRegion();
    rect_ = rect;
    if (visible_)
        box_->update(before + edges(rect_));
}

void SelectionBand::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    box_->update(edges(rect_));
}

void SelectionBand::paint(QPainter &painter, const QRegion &region) const
{
    if (!visible_)
        return;
    const QImage &picture = box_->picture();
    const QRgb background = box_->palette().window().color().rgb();
    const QRegion shown = edges(rect_) & region;
    for (const QRect &strip : shown) {
        // Every other pixel of the edge is a dot, the same ones wherever
        // the band lies; a dot is the inverse of the pixel under it.
        QImage dots(strip.size(), QImage::Format_RGB32);
        for (int y = 0; y < strip.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(dots.scanLine(y));
            const int py = strip.top() + y;
            for (int x = 0; x < strip.width(); ++x) {
                const int px = strip.left() + x;
                const QRgb under = picture.valid(px, py) ? picture.pixel(px, py) : background;
                // The parity of the box coordinates decides, so (3, 5) is inverted and (4, 5) is
                // not; 0xff102030 becomes 0xffefdfcf, the OR restoring the opaque alpha.
                row[x] = ((px + py) & 1) == 0 ? (~under | 0xff000000u) : under;
            }
        }
        painter.drawImage(strip.topLeft(), dots);
    }
}

} // namespace quorvid
