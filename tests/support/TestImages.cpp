#include "support/TestImages.h"

#include <QPainter>

#include <cstdlib>

namespace testsupport {

QImage halvesPicture(int width, int height, int stripe)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    if (stripe > 0)
        painter.fillRect(0, 0, width, stripe, Qt::green);
    return image;
}

bool nearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace testsupport
