// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quorvid {

namespace {

QPixmap render(QSvgRenderer &renderer, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

QPixmap programIconPixmap(int size)
{
    QSvgRenderer renderer(QStringLiteral(":/quorvid/quorvid.svg"));
    return render(renderer, size);
}

QIcon programIcon()
{
    // Drawn once for every window, at the sizes window managers and task
    // bars ask for (larger ones are scaled from the largest).
    static const QIcon icon = [] {
        QSvgRenderer renderer(QStringLiteral(":/quorvid/quorvid.svg"));
        QIcon made;
        for (int size : {16, 24, 32, 48, 64})
            made.addPixmap(render(renderer, size));
        return made;
    }();
    return icon;
}

} // namespace quorvid
