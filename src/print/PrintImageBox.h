// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print window's print image (Picture2): a picture box the size of the
// print image that paints the parts of it that are shown from the still
// (PrintImage), so no picture of the print size is ever held.
//
// At a large PrintZoom the box, and the window round it, reach far past
// the screen. Where the program places its own windows (X11) the box
// paints only the part of it that lies on a screen, and the rest when a
// move of the window brings it there: the window's drawing surface then
// takes memory only for what can be seen. Under Wayland, where the program
// cannot know where its window is, it paints the whole box.

#include "imaging/PictureBox.h"
#include "print/PrintImage.h"

#include <QRegion>

namespace quorvid {

class PrintImageBox : public PictureBox {
public:
    explicit PrintImageBox(QWidget *parent = nullptr);

    const PrintImage &printImage() const { return image_; }
    void setPrintImage(const PrintImage &image);

    // The part of the box that is painted: what lies on a screen, or the
    // whole box where the window's place is not known.
    QRegion paintedPart() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PrintImage image_;
};

} // namespace quorvid
