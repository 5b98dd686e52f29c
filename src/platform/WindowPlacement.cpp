// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowPlacement.h"

#include "core/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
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
    const QMargins frame = countedFrameMargins(window);
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

QSize clampSize(QSize pixels)
{
    return {clampSize(pixels.width()), clampSize(pixels.height())};
}

// Under Wayland the compositor takes a window's new state with the next
// frame the window commits. A window whose client size stays as it was
// (fixed at the screen's size before it goes full screen) paints none of
// its own, and the compositor would keep the old state: the frame stays
// on, and a full-screen state the window has left stays in force. Such a
// window paints again, whole, whenever the compositor reports a new state
// (its own update alone would paint nothing where opaque children cover
// it).
class RepaintOnStateChange : public QObject {
public:
    static constexpr const char *Name = "repaintOnStateChange";

    explicit RepaintOnStateChange(QWidget *window)
        : QObject(window)
        , window_(window)
    {
        setObjectName(QLatin1String(Name));
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            window_->update();
            for (QWidget *child : window_->findChildren<QWidget *>())
                if (child->isVisible())
                    child->update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window_;
};

void repaintOnStateChanges(QWidget *window)
{
    if (window->windowHandle() &&
        !window->findChild<QObject *>(QLatin1String(RepaintOnStateChange::Name), Qt::FindDirectChildrenOnly))
        new RepaintOnStateChange(window);
}

// Out of the compositor's full-screen state, if the window is in it.
void leaveFullScreen(QWidget *window)
{
    if (window->windowState() & Qt::WindowFullScreen)
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
}
} // namespace

bool windowSystemPlacesWindows()
{
    // "wayland", "wayland-egl" and the like.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QMargins countedFrameMargins(const QWidget *window)
{
    if (!windowSystemPlacesWindows())
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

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
    const QRect g = window->geometry().marginsAdded(countedFrameMargins(window));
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
    leaveFullScreen(window);
    window->setFixedSize(clampSize(twipsToPixels(width - frameWidth, tppX)),
                         clampSize(twipsToPixels(height - frameHeight, tppY)));
}

void coverScreen(QWidget *window, QSize client)
{
    if (windowSystemPlacesWindows()) {
        window->move(0, 0);
        window->setFixedSize(clampSize(client));
    } else {
        window->setFixedSize(clampSize(client));
        // Made now if it was not: the window's handle is there from here on.
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        repaintOnStateChanges(window);
    }
}

double innerTwipsWidth(const QWidget *window, float tppX)
{
    return pixelsToTwips(window->width(), tppX);
}

} // namespace quorvid
