// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutPanel.h"

#include "app/MainLayout.h"
#include "app/MainWindowTexts.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/ProgramIcon.h"
#include "platform/WindowPlacement.h"

#include <QLabel>
#include <QTimer>

namespace quorvid {

namespace {
// The panel is built once, hidden, as a child of the window, and toggle then shows it centred or
// hides it. While it is shown, Timer1 drives tick, which steps angle_ and moves the red Label1 to
// the place that belongs to the angle. Places and sizes are in twips and go through scale_. Hiding
// stops the timer but keeps angle_, so the title goes on from where it stopped.
constexpr double PanelWidth = 3735;
constexpr double PanelHeight = 3270;

QLabel *titleLabel(const QString &name, const QColor &colour, bool opaque, QWidget *parent)
{
    auto *label = new QLabel(texts::Title, parent);
    label->setObjectName(name);
    label->setFont(programFont(FontGothic, 21.75, true, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAutoFillBackground(opaque);
    label->setAttribute(Qt::WA_TranslucentBackground, !opaque);
    return label;
}
} // namespace

AboutPanel::AboutPanel(TwipsScale scale, QWidget *parent)
    : QFrame(parent)
    , scale_(scale)
{
    setObjectName(QStringLiteral("SSPanel2"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("About"));
    setTwipsGeometry(this, {3360, 960, PanelWidth, PanelHeight}, scale);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    const QRect iconRect = scale.toPixels(TwipsRect{240, 150, 1455, 1335});
    Image2->setGeometry(iconRect);
    // The icon is asked for at the longer side and then squeezed to the rectangle: at 15 twips a
    // pixel that is 97 by 89, so a 97-pixel icon loses 8 pixels of height.
    Image2->setPixmap(programIconPixmap(std::max(iconRect.width(), iconRect.height()))
                          .scaled(iconRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    Label16 = titleLabel(QStringLiteral("Label16"), QColor(0, 255, 0), true, this);
    setTwipsGeometry(Label16, {1750, 360, 1815, 495}, scale);
    // Made after Label16 and so stacked above it; without a background of its own, it lets the
    // green title show through as it moves.
    Label1 = titleLabel(QStringLiteral("Label1"), QColor(255, 0, 0), false, this);
    setTwipsGeometry(Label1, {1800, 360, 1815, 495}, scale);

    Label23 = new QLabel(texts::Version, this);
    Label23->setObjectName(QStringLiteral("Label23"));
    Label23->setFont(programFont(FontPGothic, 15.75, true, true));
    QPalette palette = Label23->palette();
    palette.setColor(QPalette::WindowText, QColor(192, 255, 192));
    Label23->setPalette(palette);
    Label23->adjustSize();
    moveOuterTwips(Label23, 1800, 840, scale);

    SSCommand17 = new CommandButton(texts::AboutOk, QIcon(), this);
    SSCommand17->setObjectName(QStringLiteral("SSCommand17"));
    setTwipsGeometry(SSCommand17, {360, 2640, 2895, 420}, scale);
    connect(SSCommand17, &QAbstractButton::clicked, this, &AboutPanel::hidePanel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &AboutPanel::tick);
    hide();
}

void AboutPanel::toggle(double windowOuterWidth, double windowOuterHeight)
{
    // isHidden asks for the panel's own state; isVisible would also be false while the window
    // around it is not shown.
    if (isHidden()) {
        // Worked out at each showing, as the window may have another size by then: a width of 9735
        // gives a left of 3000.
        const TwipsRect place{(windowOuterWidth - PanelWidth) / 2, (windowOuterHeight - PanelHeight) / 2,
                              PanelWidth, PanelHeight};
        setTwipsGeometry(this, place, scale_);
        show();
        raise();
        Timer1->start();
    } else {
        hidePanel();
    }
}

void AboutPanel::hidePanel()
{
    hide();
    Timer1->stop();
}

void AboutPanel::tick()
{
    // Stopping first and starting last makes the full 300 ms run from the end of the move.
    Timer1->stop();
    angle_ = nextAboutAngle(angle_);
    const TwipsPoint place = aboutTitlePlace(angle_);
    moveOuterTwips(Label1, place.left, place.top, scale_);
    Timer1->start();
}

} // namespace quorvid
