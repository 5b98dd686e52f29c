// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashWindow.h"

#include "app/MainWindowTexts.h"
#include "platform/Accessibility.h"
#include "platform/Fonts.h"
#include "platform/PendingEvents.h"
#include "platform/ProgramIcon.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace quorvid {

namespace {
// Builds a frameless splash window from measures in twips, which the scale given to the
// constructor turns into pixels. Painting draws the background and border, and the child labels
// lie over them. The first sign of being shown sends becameActive once, through the event loop,
// and closing hands the window over for deletion, so nobody may keep using the pointer after a
// close.
constexpr double SplashWidth = 3615;
constexpr double SplashHeight = 2175;

// The parent owns the label. Its background stays clear so that overlapping labels show through
// each other.
QLabel *transparentLabel(QWidget *parent, const char *name, const QString &text, const QFont &font,
                         const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // palette() gives a copy, so the changed colour counts only once it is set back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
} // namespace

SplashWindow::SplashWindow(TwipsScale scale)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    , scale_(scale)
{
    setObjectName(QStringLiteral("Form4"));
    reportAsWindow(this);
    setWindowTitle(texts::Title.trimmed());
    setWindowIcon(programIcon());
    // Closing deletes the window (closeEvent).
    const QRect size = scale.toPixels(TwipsRect{0, 0, SplashWidth, SplashHeight});
    setFixedSize(size.size());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    const QRect iconRect = scale.toPixels(TwipsRect{120, 120, 1455, 1335});
    icon->setGeometry(iconRect);
    // The icon is fetched at the longer side and then squeezed to the rectangle: at 15 twips per
    // pixel, 97 pixels square becomes 97 by 89.
    icon->setPixmap(programIconPixmap(std::max(iconRect.width(), iconRect.height()))
                        .scaled(iconRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const QFont titleFont = programFont(FontGothic, 36, true, true);
    QLabel *red = transparentLabel(this, "Label1", texts::Title, titleFont, QColor(255, 0, 0));
    setTwipsGeometry(red, {430, 360, 2775, 735}, scale);
    // Created after the red label and so stacked above it, 50 twips further right: red stays
    // visible as an edge on the left.
    QLabel *pink = transparentLabel(this, "Label2", texts::Title, titleFont, QColor(255, 192, 255));
    setTwipsGeometry(pink, {480, 360, 2895, 1095}, scale);
    // The two labels differ in height (1095 and 735 twips); the default vertical centring would
    // pull their texts apart.
    pink->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    red->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *version = transparentLabel(this, "Label3", texts::Version, programFont(FontPGothic, 15.75, true, true),
                                       QColor(128, 128, 255));
    version->adjustSize();
    version->move(scale.toPixels(TwipsPoint{1680, 1080}));
}

void SplashWindow::centreOnScreen()
{
    const ScreenMetrics screen = primaryScreenMetrics();
    moveOuterTwips(this, (screen.widthTwips() - SplashWidth) / 2, (screen.heightTwips() - SplashHeight) / 2, scale_);
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QPen pen(QColor(192, 192, 255));
    pen.setWidth(2);
    // Mitred joins keep the corners square.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is two pixels wide and centred on its line, so the inset of one keeps the whole
    // stroke inside the window.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

bool SplashWindow::event(QEvent *event)
{
    // Without a window manager a new window may never be activated; its
    // first exposure counts as well. (Decided before the base class runs:
    // a deferred delete ends this object there.)
    const QEvent::Type type = event->type();
    if (!activeSent_ && (type == QEvent::WindowActivate || type == QEvent::Expose || type == QEvent::Show)) {
        activeSent_ = true;
        // The zero timer delays the signal until control is back in the event loop, and drops it
        // if the window is destroyed first.
        QTimer::singleShot(0, this, &SplashWindow::becameActive);
    }
    return QWidget::event(event);
}

void SplashWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    deleteWhenSafe(this);
}

} // namespace quorvid
