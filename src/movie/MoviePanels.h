// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The movie player's panels below the picture: the tracker (a seek bar),
// one row of buttons (control panel: play, pause, stop; position controls:
// to start, to end; selection controls: mark the start and the end of the
// part to play) and the display panel (position and length). Each part can
// be shown or hidden; the panels' height and width follow what is shown.

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace quorvid {

class MoviePanels : public QWidget {
    Q_OBJECT
public:
    // Row heights in pixels.
    static constexpr int TrackerHeight = 22;
    static constexpr int ButtonRowHeight = 28;
    static constexpr int DisplayHeight = 20;

    explicit MoviePanels(QWidget *parent = nullptr);

    void setDisplayVisible(bool on);
    void setControlsVisible(bool on);
    void setPositionControlsVisible(bool on);
    void setSelectionControlsVisible(bool on);
    void setTrackerVisible(bool on);

    // Size the shown parts need; 0 x 0 when every part is hidden.
    int panelsHeight() const;
    int panelsWidth() const;

    // Shows a position and a length in seconds.
    void setTimes(double positionSeconds, double lengthSeconds);

    // "m:ss.s", or "h:mm:ss.s" from an hour on.
    static QString timeText(double seconds);

signals:
    void playPressed();
    void pausePressed();
    void stopPressed();
    void toStartPressed();
    void toEndPressed();
    void selectionStartPressed();
    void selectionEndPressed();
    void seekRequested(double seconds);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *makeButton(QWidget *group, const char *name, const QString &caption, int icon,
                            const QString &shortCaption = {});
    void place();
    int buttonRowWidth() const;

    QSlider *tracker_ = nullptr;
    QWidget *buttonRow_ = nullptr;
    QWidget *controls_ = nullptr;
    QWidget *positionControls_ = nullptr;
    QWidget *selectionControls_ = nullptr;
    QWidget *display_ = nullptr;
    QLabel *positionLabel_ = nullptr;
    QLabel *lengthLabel_ = nullptr;
    bool displayOn_ = true;
    bool controlsOn_ = true;
    bool positionOn_ = false;
    bool selectionOn_ = false;
    bool trackerOn_ = true;
    bool updatingTracker_ = false;
    int lastPositionTenths_ = -1;
    int lastLengthTenths_ = -1;
};

} // namespace quorvid
