// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Places and sizes are kept in twips (1440 to the inch); the screen is
// addressed in pixels. TwipsPerPixelX/Y (15 at 96 dots per inch) convert.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace quorvid {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerMillimetre = 1440.0 / 25.4;

struct TwipsPoint {
    double left = 0;
    double top = 0;
    bool operator==(const TwipsPoint &) const = default;
};

struct TwipsSize {
    double width = 0;
    double height = 0;
    bool operator==(const TwipsSize &) const = default;
};

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect &) const = default;
};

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

// The screen's scale: twips per pixel across (x) and down (y). Every
// length, place, size and rectangle goes between twips and pixels through
// it, each side rounded on its own to the nearest pixel.
struct TwipsScale {
    float x = 15.0f;
    float y = 15.0f;

    int toPixelsX(double twips) const { return twipsToPixels(twips, x); }
    int toPixelsY(double twips) const { return twipsToPixels(twips, y); }
    double toTwipsX(int pixels) const { return pixelsToTwips(pixels, x); }
    double toTwipsY(int pixels) const { return pixelsToTwips(pixels, y); }
    // A twips value as the screen can show it: moved to the nearest pixel.
    double snapX(double twips) const { return toTwipsX(toPixelsX(twips)); }
    double snapY(double twips) const { return toTwipsY(toPixelsY(twips)); }

    QPoint toPixels(TwipsPoint p) const { return {toPixelsX(p.left), toPixelsY(p.top)}; }
    QSize toPixels(TwipsSize s) const { return {toPixelsX(s.width), toPixelsY(s.height)}; }
    QRect toPixels(const TwipsRect &r) const
    {
        return {toPixelsX(r.left), toPixelsY(r.top), toPixelsX(r.width), toPixelsY(r.height)};
    }
    TwipsPoint toTwips(QPoint p) const { return {toTwipsX(p.x()), toTwipsY(p.y())}; }
    TwipsSize toTwips(QSize s) const { return {toTwipsX(s.width()), toTwipsY(s.height())}; }
    TwipsRect toTwips(const QRect &r) const
    {
        return {toTwipsX(r.x()), toTwipsY(r.y()), toTwipsX(r.width()), toTwipsY(r.height())};
    }
};

} // namespace quorvid
