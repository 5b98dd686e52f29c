// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widgets that show the movie player's frames: the picture inside the
// component and the frameless full-screen view. Both paint the current
// frame in paintEvent, so QWidget::grab of a window holds the picture.

#include <QRect>
#include <QWidget>

namespace quorvid {

class MpvFrameBuffer;

// The picture area of the component: black, with the frame drawn into
// pictureRect (scaled when the frame has another size). Clicks and the
// accessible press action raise clicked().
class MoviePicture : public QWidget {
    Q_OBJECT
public:
    MoviePicture(const MpvFrameBuffer *frame, QWidget *parent = nullptr);

    void setPictureRect(const QRect &rect);
    QRect pictureRect() const { return pictureRect_; }

    // What a click does; the accessible press action calls it too.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const MpvFrameBuffer *frame_;
    QRect pictureRect_;
};

// The picture over the whole screen, its proportions kept, on black. Any
// key or mouse click asks to leave (leaveRequested).
class MovieFullScreenView : public QWidget {
    Q_OBJECT
public:
    MovieFullScreenView(const MpvFrameBuffer *frame, QWidget *owner);

    // The rectangle the picture of `pictureSize` takes inside `area`: as
    // large as fits with the picture's proportions, centred.
    static QRect fittedRect(QSize pictureSize, QSize area);

    void setPictureSize(QSize size) { pictureSize_ = size; update(); }
    QSize renderSize() const { return fittedRect(pictureSize_, size()).size(); }
    void leave() { emit leaveRequested(); }

signals:
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    const MpvFrameBuffer *frame_;
    QSize pictureSize_;
};

} // namespace quorvid
