// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PictureBox.h"
#include "imaging/SelectionBand.h"

#include "core/ReleaseOnWorker.h"
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <mutex>

namespace quorvid {

namespace {

// Keeps one picture in a widget and draws it from the top left corner, over the window colour
// where the picture does not reach. Setting or clearing swaps the stored image, passes the old one
// to releaseOnWorker and asks for a repaint, which then reads the new one. A left click and the
// accessible press action both end in the same clicked signal. The first box made installs the
// accessibility factory.
class PictureBoxAccessible : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == QAccessibleActionInterface::pressAction())
            static_cast<PictureBox *>(widget())->press();
    }
};

QAccessibleInterface *pictureBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvid::PictureBox") && object && object->isWidgetType())
        return new PictureBoxAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] { QAccessible::installFactory(pictureBoxAccessible); });
    // Qt does not erase the widget before a paint with this set, so paintEvent has to fill every
    // part it is asked for, also when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void PictureBox::setPicture(const QImage &picture)
{
    releaseOnWorker(std::exchange(picture_, picture));
    update();
}

void PictureBox::clearPicture()
{
    releaseOnWorker(std::exchange(picture_, QImage()));
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    // Only the parts asked for: a band's move repaints its edges alone.
    QPainter painter(this);
    for (const QRect &part : event->region()) {
        painter.fillRect(part, palette().window());
        if (!picture_.isNull())
            painter.drawImage(part.topLeft(), picture_, part);
    }
    if (band_)
        band_->paint(painter, event->region());
}

SelectionBand *PictureBox::band()
{
    if (!band_)
        band_ = new SelectionBand(this);
    return band_;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the box and let go outside it gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvid
