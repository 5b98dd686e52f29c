// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ImgKitDisp.h"
#include "imaging/ImagingLog.h"

#include "core/ReleaseOnWorker.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace quorvid {

namespace {

// Assistive technology reads the display as a picture with its size and
// can press it as the mouse does.
class KitDisplayAccessible : public QAccessibleWidget {
public:
    explicit KitDisplayAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        // The cast holds because kitDisplayFactory makes this interface only for the class name
        // quorvid::ImgKitDisp.
        auto *display = static_cast<ImgKitDisp *>(widget());
        // A name set on the widget wins; the size, in the kept picture's pixels, stands in only
        // when there is none.
        if (t == QAccessible::Name && display->accessibleName().isEmpty()) {
            const QImage shown = display->shownImage();
            return shown.isNull() ? QString()
                                  : QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::pressAction();
    }
    // Pressing emits clicked() directly, with no mouse event, so listeners cannot tell it from a
    // real click.
    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::pressAction())
            emit static_cast<ImgKitDisp *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Returning nullptr for other classes leaves them to Qt's remaining factories.
QAccessibleInterface *kitDisplayFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvid::ImgKitDisp") && object && object->isWidgetType())
        return new KitDisplayAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ImgKitDisp::ImgKitDisp(ImagingKit &kit, QWidget *parent)
    : QWidget(parent), kit_(kit), hBar_(new QScrollBar(Qt::Horizontal, this)),
      vBar_(new QScrollBar(Qt::Vertical, this))
{
    // The static initialiser runs once, when the first display is constructed.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(kitDisplayFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Qt no longer erases the background, so paintEvent must fill every exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hBar_->hide();
    vBar_->hide();
    connect(hBar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(vBar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

ImgKitStatus ImgKitDisp::execute(QString *error)
{
    // The range test relies on the three action constants being consecutive.
    if (action_ < OwnSizeScrolled || action_ > OwnSize) {
        if (error)
            *error = QStringLiteral("display action %1 is not offered").arg(action_);
        return ImgKitStatus::Failed;
    }
    if (handle_ == 0)
        return ImgKitStatus::NoHandle;
    if (!kit_.contains(handle_))
        return ImgKitStatus::UnknownHandle;
    const qreal ratio = devicePixelRatioF();
    // Stretching asks for device pixels: a 400 x 300 display at ratio 1.5 wants 600 x 450. The
    // invalid QSize of the other actions means the image's own size.
    const QSize target = action_ == Stretched ? (QSizeF(size()) * ratio).toSize() : QSize();
    QString why;
    QImage image = kit_.image(handle_, target, &why);
    // Nothing has been changed yet, so a failed decode leaves the previous picture on show.
    if (image.isNull()) {
        qCWarning(imagingLog).noquote() << "the kit display cannot draw image" << handle_ << "-" << why;
        if (error)
            *error = why;
        return ImgKitStatus::Failed;
    }
    // Taken before the smoothing below, which would hide the DCT scale: 500 x 375 here may become
    // 400 x 300 in shown_.
    decodedSize_ = image.size();
    if (action_ == Stretched && !target.isEmpty() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Ratio 1.0 keeps one image pixel to one widget unit, which the scroll ranges and the offsets
    // in paintEvent count on.
    image.setDevicePixelRatio(action_ == Stretched ? ratio : 1.0);
    releaseOnWorker(std::exchange(shown_, image));
    // Painting and layout follow this copy, so setAction() has no effect on the kept picture until
    // the next execute().
    shownAction_ = action_;
    hBar_->setValue(0);
    vBar_->setValue(0);
    layOutScrollBars();
    update();
    return ImgKitStatus::Ok;
}

void ImgKitDisp::clear()
{
    releaseOnWorker(std::exchange(shown_, QImage()));
    decodedSize_ = QSize();
    layOutScrollBars();
    update();
}

void ImgKitDisp::layOutScrollBars()
{
    const bool scrolled = shownAction_ == OwnSizeScrolled && !shown_.isNull();
    const int thick = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needH = scrolled && shown_.width() > width();
    bool needV = scrolled && shown_.height() > height();
    // A bar takes room from the other direction.
    needH = needH || (scrolled && needV && shown_.width() > width() - thick);
    // Uses the updated needH, since one bar can call for the other: with 16-pixel bars, a 110 x 90
    // image in a 100 x 100 display needs the horizontal bar, which leaves 84 rows for 90, so both
    // show.
    needV = needV || (scrolled && needH && shown_.height() > height() - thick);
    const int viewW = width() - (needV ? thick : 0);
    const int viewH = height() - (needH ? thick : 0);
    hBar_->setVisible(needH);
    vBar_->setVisible(needV);
    if (needH) {
        hBar_->setGeometry(0, height() - thick, viewW, thick);
        // Narrowing the range also clamps the value, so enlarging the display never leaves the
        // image scrolled past its end.
        hBar_->setRange(0, qMax(0, shown_.width() - viewW));
        hBar_->setPageStep(qMax(1, viewW));
    } else {
        // paintEvent reads the value even of a hidden bar; a leftover one would shift the image.
        hBar_->setValue(0);
    }
    if (needV) {
        vBar_->setGeometry(width() - thick, 0, thick, viewH);
        vBar_->setRange(0, qMax(0, shown_.height() - viewH));
        vBar_->setPageStep(qMax(1, viewH));
    } else {
        vBar_->setValue(0);
    }
}

void ImgKitDisp::paintEvent(QPaintEvent *event)
{
    // Only the part asked for: at its own size the display may be far
    // larger than the window (a 12-megapixel photo), and only what shows is
    // drawn.
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().window());
    if (shown_.isNull())
        return;
    if (shownAction_ == Stretched) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), shown_);
        return;
    }
    // Scrolled 50 to the right, the image starts at x = -50; part is what shows in widget
    // coordinates, and subtracting the offset turns its x = 0 into image column 50.
    const QPoint offset(-hBar_->value(), -vBar_->value());
    const QRect part = QRect(offset, shown_.size()) & exposed;
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), shown_, part.translated(-offset));
}

void ImgKitDisp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutScrollBars();
}

void ImgKitDisp::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release here even when the pointer has left the display, so the position test
    // lets a user drag off to cancel a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvid
