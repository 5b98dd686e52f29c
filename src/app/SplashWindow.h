// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form4: the splash window shown while the program starts.

#include "core/Twips.h"

#include <QWidget>

namespace quorvid {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(TwipsScale scale);
    // Centres the window on the screen.
    void centreOnScreen();

signals:
    // The window is on the screen (first activation or first exposure).
    void becameActive();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TwipsScale scale_;
    bool activeSent_ = false;
};

} // namespace quorvid
