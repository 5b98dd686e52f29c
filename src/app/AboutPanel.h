// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SSPanel2: the about panel with its circling red title.

#include "core/Twips.h"

#include <QFrame>
#include <cstdint>

class QLabel;
class QTimer;

namespace quorvid {

class CommandButton;

class AboutPanel : public QFrame {
    Q_OBJECT
public:
    AboutPanel(TwipsScale scale, QWidget *parent);

    // "About": shows the panel centred in a window of the given outer size
    // and starts the title timer, or hides it again and stops the timer.
    void toggle(double windowOuterWidth, double windowOuterHeight);
    void hidePanel();
    std::int16_t angle() const { return angle_; }

    QLabel *Image2;
    QLabel *Label16;
    QLabel *Label1;
    QLabel *Label23;
    CommandButton *SSCommand17;
    QTimer *Timer1;

private:
    void tick();

    TwipsScale scale_;
    std::int16_t angle_ = 0;
};

} // namespace quorvid
