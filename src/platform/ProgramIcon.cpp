#include "platform/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvid {

QPixmap programIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 40, 96));
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.12, s * 0.92, s * 0.76), s * 0.08, s * 0.08);
    p.setBrush(QColor(230, 230, 240));
    const int holes = 6;
    for (int i = 0; i < holes; ++i) {
        const qreal x = s * (0.10 + i * 0.14);
        p.drawRect(QRectF(x, s * 0.16, s * 0.07, s * 0.07));
        p.drawRect(QRectF(x, s * 0.77, s * 0.07, s * 0.07));
    }
    QPainterPath play;
    play.moveTo(s * 0.38, s * 0.32);
    play.lineTo(s * 0.70, s * 0.50);
    play.lineTo(s * 0.38, s * 0.68);
    play.closeSubpath();
    p.setBrush(QColor(255, 80, 64));
    p.drawPath(play);
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(programIconPixmap(size));
    return icon;
}

} // namespace quorvid
