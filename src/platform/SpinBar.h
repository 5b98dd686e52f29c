// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spin bar: the small vertical scroll bar that sits beside a value and
// changes it. Unlike a scroll bar it takes the focus (Tab and a click),
// shows a frame while it has it, and moves with the keys: Down, Page Down
// and the lower arrow raise the value, Up, Page Up and the upper arrow
// lower it, Home and End go to its ends. Its accessible value is its value.

#include <QScrollBar>

namespace quorvid {

class SpinBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SpinBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvid
