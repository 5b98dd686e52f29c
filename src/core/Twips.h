// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Places and sizes are kept in twips (1440 to the inch); the screen is
// addressed in pixels. TwipsPerPixelX/Y (15 at 96 dots per inch) convert.

#include <cmath>

namespace quorvid {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerMillimetre = 1440.0 / 25.4;

// Twips per pixel for a screen of the given logical dots per inch.
inline float twipsPerPixelForDpi(double dpi)
{
    return dpi > 0 ? static_cast<float>(TwipsPerInch / dpi) : 15.0f;
}

// Nearest whole pixel for a length or place in twips (halves away from zero).
inline int twipsToPixels(double twips, float twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

inline double pixelsToTwips(int pixels, float twipsPerPixel)
{
    return static_cast<double>(pixels) * twipsPerPixel;
}

// A twips value as the screen can show it: moved to the nearest pixel.
inline double snapToPixel(double twips, float twipsPerPixel)
{
    return pixelsToTwips(twipsToPixels(twips, twipsPerPixel), twipsPerPixel);
}

} // namespace quorvid
