// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen the program's windows appear on.

#include "core/Twips.h"

namespace quorvid {

struct ScreenMetrics {
    int widthPixels = 0;
    int heightPixels = 0;
    float TwipsPerPixelX = 15.0f;
    float TwipsPerPixelY = 15.0f;
    TwipsScale scale() const { return {TwipsPerPixelX, TwipsPerPixelY}; }
    double widthTwips() const { return widthPixels * static_cast<double>(TwipsPerPixelX); }
    double heightTwips() const { return heightPixels * static_cast<double>(TwipsPerPixelY); }
};

// Size and twips per pixel (1440 / logical dots per inch) of the primary
// screen. Needs a QGuiApplication.
ScreenMetrics primaryScreenMetrics();

// The system beep.
void beep();

} // namespace quorvid
