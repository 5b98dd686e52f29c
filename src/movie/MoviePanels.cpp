// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MoviePanels.h"

#include "movie/MovieTexts.h"
#include "platform/StandardIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace quorvid {

namespace {

// Builds the player's controls and places them by hand in up to three stacked rows. The visibility
// setters store a flag and call place(), which lays out only what is shown; the size queries read
// the same flags, so both must change together. Presses and tracker moves leave as signals, and
// setTimes brings position and length back in. A shared flag keeps those updates from coming out
// again as seek requests.
constexpr int ButtonWidth = 28;
constexpr int ButtonHeight = 24;
constexpr int ButtonSpacing = 2;
constexpr int GroupGap = 8;
constexpr int RowMargin = 4;
constexpr int TrackerMinWidth = 120;

// Gaps lie only between buttons: 3 buttons take 3 * 28 + 2 * 2 = 88 pixels, 2 take 58. Needs at
// least one button.
int groupWidth(int buttons)
{
    return buttons * ButtonWidth + (buttons - 1) * ButtonSpacing;
}

} // namespace

MoviePanels::MoviePanels(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MoviePanels"));

    tracker_ = new QSlider(Qt::Horizontal, this);
    tracker_->setObjectName(QStringLiteral("Tracker"));
    tracker_->setAccessibleName(movietexts::Tracker);
    tracker_->setToolTip(movietexts::Tracker);
    tracker_->setFocusPolicy(Qt::NoFocus); // Page Up / Page Down stay with the window
    // Without a length the tracker has nowhere to move; setTimes widens the range later.
    tracker_->setRange(0, 0);
    // The tracker counts in milliseconds, so these steps are 1 and 10 seconds.
    tracker_->setSingleStep(1000);
    tracker_->setPageStep(10000);
    // valueChanged also fires when the program moves the slider. The flag lets only the other
    // changes through as seeks, sent in seconds.
    connect(tracker_, &QSlider::valueChanged, this, [this](int ms) {
        if (!updatingTracker_)
            emit seekRequested(ms / 1000.0);
    });

    buttonRow_ = new QWidget(this);
    controls_ = new QWidget(buttonRow_);
    positionControls_ = new QWidget(buttonRow_);
    selectionControls_ = new QWidget(buttonRow_);
    connect(makeButton(controls_, "PlayButton", movietexts::Play, QStyle::SP_MediaPlay),
            &QPushButton::clicked, this, &MoviePanels::playPressed);
    connect(makeButton(controls_, "PauseButton", movietexts::Pause, QStyle::SP_MediaPause),
            &QPushButton::clicked, this, &MoviePanels::pausePressed);
    connect(makeButton(controls_, "StopButton", movietexts::Stop, QStyle::SP_MediaStop),
            &QPushButton::clicked, this, &MoviePanels::stopPressed);
    connect(makeButton(positionControls_, "ToStartButton", movietexts::ToStart, QStyle::SP_MediaSkipBackward),
            &QPushButton::clicked, this, &MoviePanels::toStartPressed);
    connect(makeButton(positionControls_, "ToEndButton", movietexts::ToEnd, QStyle::SP_MediaSkipForward),
            &QPushButton::clicked, this, &MoviePanels::toEndPressed);
    connect(makeButton(selectionControls_, "SelectionStartButton", movietexts::SelectionStart, -1,
                       movietexts::SelectionStartShort),
            &QPushButton::clicked, this, &MoviePanels::selectionStartPressed);
    connect(makeButton(selectionControls_, "SelectionEndButton", movietexts::SelectionEnd, -1,
                       movietexts::SelectionEndShort),
            &QPushButton::clicked, this, &MoviePanels::selectionEndPressed);
    // Buttons come back in the order they were made, which is their order from left to right. The
    // group gets its fixed width here, and place() relies on it when it only moves the groups.
    for (QWidget *group : {controls_, positionControls_, selectionControls_}) {
        const auto buttons = group->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setGeometry(i * (ButtonWidth + ButtonSpacing), 0, ButtonWidth, ButtonHeight);
        group->resize(groupWidth(static_cast<int>(buttons.size())), ButtonHeight);
    }

    display_ = new QWidget(this);
    auto *displayLayout = new QHBoxLayout(display_);
    displayLayout->setContentsMargins(RowMargin, 0, RowMargin, 0);
    displayLayout->setSpacing(12);
    positionLabel_ = new QLabel(display_);
    positionLabel_->setObjectName(QStringLiteral("PositionLabel"));
    lengthLabel_ = new QLabel(display_);
    lengthLabel_->setObjectName(QStringLiteral("LengthLabel"));
    // Wide enough for an hour-long file, so the width does not change with the numbers.
    const QString widest = movietexts::PositionPrefix + QStringLiteral("0:00:00.0");
    const int labelWidth = positionLabel_->fontMetrics().horizontalAdvance(widest) + 4;
    for (QLabel *label : {positionLabel_, lengthLabel_}) {
        label->setMinimumWidth(labelWidth);
        displayLayout->addWidget(label);
    }
    displayLayout->addStretch(1);
    // The remembered tenths start at -1, so this first call fills both labels even though the
    // times are 0. It comes before place() so that the labels have their text by then.
    setTimes(0, 0);
    place();
}

QPushButton *MoviePanels::makeButton(QWidget *group, const char *name, const QString &caption, int icon,
                                     const QString &shortCaption)
{
    auto *button = new QPushButton(group);
    button->setObjectName(QString::fromLatin1(name));
    // A negative icon means a text button: it shows the short caption, while the full one still
    // serves as tool tip and accessible name.
    if (icon >= 0)
        button->setIcon(standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    else
        button->setText(shortCaption);
    button->setAccessibleName(caption);
    button->setToolTip(caption);
    // Buttons can be reached with Tab, but a click does not take the keyboard focus from where it
    // was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    return button;
}

void MoviePanels::setDisplayVisible(bool on) { displayOn_ = on; place(); }
void MoviePanels::setControlsVisible(bool on) { controlsOn_ = on; place(); }
void MoviePanels::setPositionControlsVisible(bool on) { positionOn_ = on; place(); }
void MoviePanels::setSelectionControlsVisible(bool on) { selectionOn_ = on; place(); }
void MoviePanels::setTrackerVisible(bool on) { trackerOn_ = on; place(); }

int MoviePanels::buttonRowWidth() const
{
    int width = 0;
    int groups = 0;
    // The counts must match the buttons the constructor makes in each group. With all three groups
    // shown the row needs 88 + 58 + 58, two gaps of 8 and two margins of 4: 228 pixels.
    for (auto [on, count] : {std::pair{controlsOn_, 3}, std::pair{positionOn_, 2}, std::pair{selectionOn_, 2}}) {
        if (!on)
            continue;
        width += groupWidth(count);
        ++groups;
    }
    // 0 tells panelsHeight() and place() to drop the whole button row.
    if (groups == 0)
        return 0;
    return width + (groups - 1) * GroupGap + 2 * RowMargin;
}

// Adds up the same rows that place() stacks; a row added to one must be added to the other.
// Tracker, buttons and display together give 22 + 28 + 20 = 70.
int MoviePanels::panelsHeight() const
{
    return (trackerOn_ ? TrackerHeight : 0) + (buttonRowWidth() > 0 ? ButtonRowHeight : 0)
           + (displayOn_ ? DisplayHeight : 0);
}

int MoviePanels::panelsWidth() const
{
    int width = buttonRowWidth();
    if (trackerOn_)
        width = std::max(width, TrackerMinWidth);
    if (displayOn_)
        width = std::max(width, display_->sizeHint().width());
    return width;
}

void MoviePanels::resizeEvent(QResizeEvent *)
{
    place();
}

void MoviePanels::place()
{
    int y = 0;
    tracker_->setVisible(trackerOn_);
    if (trackerOn_) {
        // A widget narrower than the two margins gives width 0 rather than a negative one.
        tracker_->setGeometry(RowMargin, y, std::max(0, width() - 2 * RowMargin), TrackerHeight);
        y += TrackerHeight;
    }
    const bool buttonsOn = buttonRowWidth() > 0;
    buttonRow_->setVisible(buttonsOn);
    if (buttonsOn) {
        buttonRow_->setGeometry(0, y, width(), ButtonRowHeight);
        int x = RowMargin;
        for (auto [group, on] : {std::pair{controls_, controlsOn_}, std::pair{positionControls_, positionOn_},
                                 std::pair{selectionControls_, selectionOn_}}) {
            group->setVisible(on);
            if (!on)
                continue;
            group->move(x, (ButtonRowHeight - ButtonHeight) / 2);
            // x advances only for shown groups, so a hidden one leaves no gap.
            x += group->width() + GroupGap;
        }
        y += ButtonRowHeight;
    }
    display_->setVisible(displayOn_);
    if (displayOn_)
        display_->setGeometry(0, y, width(), DisplayHeight);
}

void MoviePanels::setTimes(double positionSeconds, double lengthSeconds)
{
    // Rounded exactly as timeText rounds, so a label is set again only when its tenths change:
    // 1.25 s gives 13 tenths, and so does 1.3 s.
    const int positionTenths = static_cast<int>(std::floor(std::max(0.0, positionSeconds) * 10 + 0.5));
    const int lengthTenths = static_cast<int>(std::floor(std::max(0.0, lengthSeconds) * 10 + 0.5));
    if (positionTenths != lastPositionTenths_)
        positionLabel_->setText(movietexts::PositionPrefix + timeText(positionSeconds));
    if (lengthTenths != lastLengthTenths_)
        lengthLabel_->setText(movietexts::LengthPrefix + timeText(lengthSeconds));
    lastPositionTenths_ = positionTenths;
    lastLengthTenths_ = lengthTenths;

    // Both setRange, which may pull the value into a shorter range, and setValue can raise
    // valueChanged; the flag must cover the two.
    updatingTracker_ = true;
    // Capped before the cast, since a larger number of milliseconds would not fit an int.
    const int lengthMs = static_cast<int>(std::min(lengthSeconds * 1000.0, 2.0e9));
    if (tracker_->maximum() != std::max(0, lengthMs))
        tracker_->setRange(0, std::max(0, lengthMs));
    // While the user drags the handle, playback must not pull it away.
    if (!tracker_->isSliderDown())
        tracker_->setValue(static_cast<int>(std::clamp(positionSeconds * 1000.0, 0.0, 2.0e9)));
    updatingTracker_ = false;
}

QString MoviePanels::timeText(double seconds)
{
    // Rounding comes before the split, so 59.96 s becomes 600 tenths and reads 1:00.0, never
    // 0:60.0. 3725.25 s becomes 37253 tenths: 1 hour, 2 minutes and 53 tenths, shown as 1:02:05.3.
    long long tenths = static_cast<long long>(std::floor(std::max(0.0, seconds) * 10 + 0.5));
    const long long hours = tenths / 36000;
    tenths %= 36000;
    const long long minutes = tenths / 600;
    tenths %= 600;
    const QString secs = QStringLiteral("%1.%2").arg(tenths / 10, 2, 10, QLatin1Char('0')).arg(tenths % 10);
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
    return QStringLiteral("%1:%2").arg(minutes).arg(secs);
}

} // namespace quorvid
