// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintImageBox.h"

#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace quorvid {

// Shows a print image by painting just the requested region that paintedPart allows. The
// constructor watches the top-level window, because a move changes which part lies on a screen
// without the box itself changing; the event filter then requests a repaint of that part. Without
// a parent no filter is installed.
PrintImageBox::PrintImageBox(QWidget *parent)
    : PictureBox(parent)
{
    // The window's moves bring other parts of the box onto the screen.
    if (parent)
        parent->window()->installEventFilter(this);
}

void PrintImageBox::setPrintImage(const PrintImage &image)
{
    image_ = image;
    update();
}

QRegion PrintImageBox::paintedPart() const
{
    if (!windowSystemPlacesWindows())
        return rect();
    QRegion shown;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        // Screen geometry is global, so its corner is mapped into the box's coordinates; the size
        // carries over unchanged.
        shown += QRect(mapFromGlobal(area.topLeft()), area.size());
    }
    return shown & rect();
}

void PrintImageBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A null image gives an empty rectangle here, so the whole part is filled with the window's
    // colour.
    const QRect picture(QPoint(0, 0), image_.size());
    for (const QRect &part : event->region() & paintedPart()) {
        // What the print image does not cover has the window's colour.
        for (const QRect &outside : QRegion(part).subtracted(picture))
            painter.fillRect(outside, palette().window());
        image_.paint(painter, part);
    }
}

bool PrintImageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::ScreenChangeInternal))
        update(paintedPart());
    // The event is passed on, so the window still handles its own move.
    return PictureBox::eventFilter(watched, event);
}

} // namespace quorvid
