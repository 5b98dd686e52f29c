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
QSize frameExtra(const QWidget *window)
{
    const QMargins frame = countedFrameMargins(window);
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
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

QSize windowSizeInLimits(QSize pixels)
{
    return {std::clamp(pixels.width(), 1, MaxWindowCoordinate), std::clamp(pixels.height(), 1, MaxWindowCoordinate)};
}

QSize fixedClientPixels(TwipsSize outer, TwipsSize frame, TwipsScale scale)
{
    return windowSizeInLimits(scale.toPixels(TwipsSize{outer.width - frame.width, outer.height - frame.height}));
}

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

void setTwipsGeometry(QWidget *widget, const TwipsRect &rect, TwipsScale scale)
{
    widget->setGeometry(scale.toPixels(rect));
}

TwipsRect twipsGeometry(const QWidget *widget, TwipsScale scale)
{
    return scale.toTwips(widget->geometry());
}

TwipsRect outerTwipsGeometry(const QWidget *window, TwipsScale scale)
{
    return scale.toTwips(window->geometry().marginsAdded(countedFrameMargins(window)));
}

void setOuterTwipsSize(QWidget *window, double width, double height, TwipsScale scale)
{
    const QSize extra = frameExtra(window);
    window->resize(windowSizeInLimits(scale.toPixels(TwipsSize{width, height}) - extra));
}

void moveOuterTwips(QWidget *window, double left, double top, TwipsScale scale)
{
    const auto place = [](int pixels) { return std::clamp(pixels, -MaxWindowCoordinate, MaxWindowCoordinate); };
    window->move(place(scale.toPixelsX(left)), place(scale.toPixelsY(top)));
}

void setOuterTwipsGeometry(QWidget *window, const TwipsRect &rect, TwipsScale scale)
{
    moveOuterTwips(window, rect.left, rect.top, scale);
    setOuterTwipsSize(window, rect.width, rect.height, scale);
}

void FixedOuterSize::set(double width, double height) const
{
    leaveFullScreen(window_);
    window_->setFixedSize(fixedClientPixels({width, height}, frame_, scale_));
}

TwipsSize FixedOuterSize::inner() const
{
    return scale_.toTwips(window_->size());
}

TwipsSize FixedOuterSize::outer() const
{
    const TwipsSize client = inner();
    return {client.width + frame_.width, client.height + frame_.height};
}

void coverScreen(QWidget *window, QSize client)
{
    if (windowSystemPlacesWindows()) {
        window->move(0, 0);
        window->setFixedSize(windowSizeInLimits(client));
    } else {
        window->setFixedSize(windowSizeInLimits(client));
        // Made now if it was not: the window's handle is there from here on.
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        repaintOnStateChanges(window);
    }
}

} // namespace quorvid
