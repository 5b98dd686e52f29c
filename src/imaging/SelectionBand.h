// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A selection band: a dotted rectangle drawn by the picture box it lies in,
// each dot the inverse of the picture's pixel under it (a not-XOR pen), the
// gaps showing the picture. Like a drawn shape it is no window of its own:
// moving or resizing it repaints only the one-pixel edges it left and the
// ones it now covers, never the picture inside.

#include <QObject>
#include <QRect>
#include <QRegion>

class QPainter;

namespace quorvid {

class PictureBox;

class SelectionBand : public QObject {
    Q_OBJECT
public:
    explicit SelectionBand(PictureBox *box);

    // In the box's pixels; the band's edge is its outermost row and column.
    QRect geometry() const { return rect_; }
    void setGeometry(const QRect &rect);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // The one-pixel edges of `rect`.
    static QRegion edges(const QRect &rect);
    // Draws the band's dots that lie in `region` (the box's paint event).
    void paint(QPainter &painter, const QRegion &region) const;

private:
    PictureBox *box_;
    QRect rect_;
    bool visible_ = false;
};

} // namespace quorvid
