// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Screen.h"

#include "core/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace quorvid {

// Reads the primary screen's size and logical DPI through Qt and turns the DPI into twips per
// pixel, 96 giving 15; with no screen the defaults stay: size 0 and 15 twips.
ScreenMetrics primaryScreenMetrics()
{
    ScreenMetrics metrics;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        metrics.widthPixels = geometry.width();
        metrics.heightPixels = geometry.height();
        metrics.TwipsPerPixelX = twipsPerPixelForDpi(screen->logicalDotsPerInchX());
        metrics.TwipsPerPixelY = twipsPerPixelForDpi(screen->logicalDotsPerInchY());
    }
    return metrics;
}

void beep()
{
    QApplication::beep();
}

} // namespace quorvid
