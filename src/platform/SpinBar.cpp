// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SpinBar.h"

#include <QPainter>
#include <QPen>

namespace quorvid {

SpinBar::SpinBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    // A scroll bar's keys already run its way: Down and Page Down add a
    // step, Up and Page Up take one, Home and End go to the ends.
    setFocusPolicy(Qt::StrongFocus);
}

void SpinBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    // The style draws no focus on a scroll bar; the frame is drawn here, in
    // the highlight colour, two pixels wide inside the bar.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace quorvid
