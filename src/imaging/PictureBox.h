// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture box: a widget that keeps a picture and paints it, so what it
// shows stays drawn (and QWidget::grab contains it) until it is cleared.
// Assistive technology reads it as a graphic with its accessible name and
// can press it like a click.

#include <QImage>
#include <QWidget>

namespace quorvid {

class SelectionBand;

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture);
    void clearPicture();
    // What a click does (assistive technology presses the box this way).
    void press() { emit clicked(); }
    // A band drawn over the picture (none until asked for).
    SelectionBand *band();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage picture_;
    SelectionBand *band_ = nullptr;
};

} // namespace quorvid
