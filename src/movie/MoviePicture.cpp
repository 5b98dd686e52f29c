// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MoviePicture.h"

#include "movie/MovieTexts.h"
#include "movie/MpvCore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvid {

namespace {

// A picture a screen reader names and can press like a button.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QStringList actionNames() const override
    {
        // The press action is added to the base class's list, so the usual widget actions remain.
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::pressAction();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // One class serves both widgets: pressing the picture clicks it, pressing the full-screen
        // view asks to leave it.
        if (auto *picture = qobject_cast<MoviePicture *>(widget()))
            picture->click();
        else if (auto *view = qobject_cast<MovieFullScreenView *>(widget()))
            view->leave();
    }
};

// A null result tells Qt that this factory does not handle the object. The names compared are the
// meta-object's, namespace included, so renaming a class or its namespace means changing them
// here.
QAccessibleInterface *pictureAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("quorvid::MoviePicture")
        || className == QLatin1String("quorvid::MovieFullScreenView"))
        return new PressableAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // Both widgets' constructors call this; the static initialiser runs once, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&pictureAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void paintFrame(QWidget *widget, const MpvFrameBuffer *frame, const QRect &target)
{
    QPainter painter(widget);
    // Both widgets declare themselves opaque, so Qt clears nothing beforehand. The whole area is
    // painted black first, which also covers the borders and the case of no frame.
    painter.fillRect(widget->rect(), Qt::black);
    if (!frame || frame->isEmpty() || target.isEmpty())
        return;
    // Equal sizes are copied pixel for pixel; otherwise the frame is stretched without smoothing.
    if (frame->size() == target.size()) {
        painter.drawImage(target.topLeft(), frame->image());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, frame->image());
    }
}

} // namespace

MoviePicture::MoviePicture(const MpvFrameBuffer *frame, QWidget *parent)
    : QWidget(parent)
    , frame_(frame)
{
    installAccessibleFactory();
    setObjectName(QStringLiteral("MoviePicture"));
    setAccessibleName(movietexts::Picture);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MoviePicture::setPictureRect(const QRect &rect)
{
    if (rect == pictureRect_)
        return;
    pictureRect_ = rect;
    update();
}

void MoviePicture::click()
{
    emit clicked();
}

void MoviePicture::paintEvent(QPaintEvent *)
{
    paintFrame(this, frame_, pictureRect_);
}

void MoviePicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget does not count, so dragging away cancels the click.
    const bool clicked = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
    if (clicked)
        click(); // last: a handler may destroy the player
}

// The window flag makes this a top-level window although it has a parent, and the owner still
// deletes it.
MovieFullScreenView::MovieFullScreenView(const MpvFrameBuffer *frame, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
    , frame_(frame)
{
    installAccessibleFactory();
    setObjectName(QStringLiteral("MovieFullScreen"));
    setAccessibleName(movietexts::FullScreenPicture);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
}

// A 640 x 480 picture in 1920 x 1080 scales to 1440 x 1080 and starts at x = (1920 - 1440) / 2 =
// 240. An empty picture size yields the whole area.
QRect MovieFullScreenView::fittedRect(QSize pictureSize, QSize area)
{
    if (pictureSize.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    const QSize fitted = pictureSize.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

void MovieFullScreenView::paintEvent(QPaintEvent *)
{
    paintFrame(this, frame_, fittedRect(pictureSize_, size()));
}

// No key is singled out, so modifier keys leave too. The view only asks; hiding it is up to
// whoever receives the signal.
void MovieFullScreenView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    emit leaveRequested();
}

void MovieFullScreenView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit leaveRequested();
}

} // namespace quorvid
