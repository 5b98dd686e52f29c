#include "platform/WindowPlacement.h"

#include "core/Twips.h"

#include <QWidget>
#include <algorithm>

namespace quorvid {

namespace {
// X11 keeps window places and sizes in 16 bits.
constexpr int MaxCoordinate = 32767;

int clampPlace(int pixels)
{
    return std::clamp(pixels, -MaxCoordinate, MaxCoordinate);
}

int clampSize(int pixels)
{
    return std::clamp(pixels, 1, MaxCoordinate);
}

QSize frameExtra(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {frame.width() - client.width(), frame.height() - client.height()};
}
} // namespace

QRect twipsToPixelRect(const TwipsRect &rect, float tppX, float tppY)
{
    return QRect(twipsToPixels(rect.left, tppX), twipsToPixels(rect.top, tppY), twipsToPixels(rect.width, tppX),
                 twipsToPixels(rect.height, tppY));
}

void setTwipsGeometry(QWidget *widget, const TwipsRect &rect, float tppX, float tppY)
{
    widget->setGeometry(twipsToPixelRect(rect, tppX, tppY));
}

TwipsRect twipsGeometry(const QWidget *widget, float tppX, float tppY)
{
    const QRect g = widget->geometry();
    return {pixelsToTwips(g.x(), tppX), pixelsToTwips(g.y(), tppY), pixelsToTwips(g.width(), tppX),
            pixelsToTwips(g.height(), tppY)};
}

TwipsRect outerTwipsGeometry(const QWidget *window, float tppX, float tppY)
{
    const QRect g = window->frameGeometry();
    return {pixelsToTwips(g.x(), tppX), pixelsToTwips(g.y(), tppY), pixelsToTwips(g.width(), tppX),
            pixelsToTwips(g.height(), tppY)};
}

void setOuterTwipsSize(QWidget *window, double width, double height, float tppX, float tppY)
{
    const QSize extra = frameExtra(window);
    window->resize(clampSize(twipsToPixels(width, tppX) - extra.width()),
                   clampSize(twipsToPixels(height, tppY) - extra.height()));
}

void moveOuterTwips(QWidget *window, double left, double top, float tppX, float tppY)
{
    window->move(clampPlace(twipsToPixels(left, tppX)), clampPlace(twipsToPixels(top, tppY)));
}

void setOuterTwipsGeometry(QWidget *window, const TwipsRect &rect, float tppX, float tppY)
{
    moveOuterTwips(window, rect.left, rect.top, tppX, tppY);
    setOuterTwipsSize(window, rect.width, rect.height, tppX, tppY);
}

void setFixedOuterTwips(QWidget *window, double width, double height, double frameWidth, double frameHeight,
                        float tppX, float tppY)
{
    window->setFixedSize(std::max(1, twipsToPixels(width - frameWidth, tppX)),
                         std::max(1, twipsToPixels(height - frameHeight, tppY)));
}

double innerTwipsWidth(const QWidget *window, float tppX)
{
    return pixelsToTwips(window->width(), tppX);
}

} // namespace quorvid
