// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CaptureRules.h"

#include "core/NumberText.h"
#include "core/Twips.h"
#include "imaging/StretchCopy.h"

#include <algorithm>
#include <cmath>

namespace quorvid {

// Works out which rectangle a capture takes, in twips, and how the captured still is resized and
// flipped, in pixels. Pictures and movies each have their own frame rule. For a dragged range,
// bandFollowingPointer tracks the band, bandCanBeTaken decides whether it counts and
// rangeCaptureFrame places it within the snapshot. magnifiedStill ties the pixel half together:
// size check first, then allocation, then the mirrored copy. Results depend on the arguments
// alone, so callers keep the state, such as the last band.
TwipsRect pictureCaptureFrame(const TwipsRect &picture, bool verticalBarShown, bool horizontalBarShown,
                              TwipsSize inner)
{
    // Without scroll bars the picture's own rectangle is the frame; with either bar it is the
    // visible area below PictureAreaTop.
    if (!verticalBarShown && !horizontalBarShown)
        return picture;
    const double width = verticalBarShown ? inner.width - ScrollBarThickness : inner.width;
    const double height = horizontalBarShown ? inner.height - PictureAreaHeightLoss : inner.height - PictureAreaTop;
    return {0, PictureAreaTop, width, height};
}

// The size comes from the mode, then the frame is centred across the component. A 320 by 240 movie
// at 15 twips per pixel in mode 1 gives 9600 by 7230; in a component 12000 wide its left edge is
// 1200. A frame wider than the component gets a negative left.
TwipsRect movieCaptureFrame(const MovieFrameInput &in)
{
    const double tx = in.twipsPerPixelX;
    const double ty = in.twipsPerPixelY;
    double width = 0;
    double height = 0;
    switch (in.windowSizeMode) {
    case 1:
        width = 2 * in.pictureWidth * tx;
        height = 2 * in.pictureHeight * ty + 2 * ty;
        break;
    case 2:
        width = in.screen.width / 4;
        height = in.screen.height / 4 + 3 * ty;
        break;
    case 3:
        width = in.screen.width / 2;
        height = in.screen.height / 2 + 3 * ty;
        break;
    case 4:
        // Dividing both sides by the root of two gives half the screen's area.
        width = in.screen.width / std::sqrt(2.0);
        height = in.screen.height / std::sqrt(2.0) + 3 * ty;
        break;
    default: // 0 own size, 5 and anything else
        width = in.pictureWidth * tx;
        height = in.pictureHeight * ty + 2 * ty;
        break;
    }
    return {Fix((in.componentWidth - width) / 2), in.componentTop + ty, width, height};
}

// Only pixels can differ between across and down; the physical units are the same both ways.
UnitTwips twipsPerUnit(int scaleCode, float twipsPerPixelX, float twipsPerPixelY)
{
    switch (scaleCode) {
    case ScalePixels:
        return {twipsPerPixelX, twipsPerPixelY};
    case ScaleInches:
        return {TwipsPerInch, TwipsPerInch};
    case ScaleMillimetres:
        return {TwipsPerMillimetre, TwipsPerMillimetre};
    case ScaleCentimetres:
        return {10 * TwipsPerMillimetre, 10 * TwipsPerMillimetre};
    default:
        return {};
    }
}

// Goes through twips to reach the unit: 96 pixels at 15 twips are 1440 twips, one inch. For pixels
// the factor cancels out.
QString rangeReadout(QSize stillPixels, int scaleCode, float twipsPerPixelX, float twipsPerPixelY)
{
    const UnitTwips unit = twipsPerUnit(scaleCode, twipsPerPixelX, twipsPerPixelY);
    const double width = pixelsToTwips(stillPixels.width(), twipsPerPixelX) / unit.across;
    const double height = pixelsToTwips(stillPixels.height(), twipsPerPixelY) / unit.down;
    static const QString pattern = QStringLiteral("####");
    return Format(width, pattern) + QStringLiteral(" × ") + Format(height, pattern);
}

// The band grows only right and down from the anchor. A pointer left of or above it leaves the
// last band unchanged, while a zero width or height is accepted.
TwipsRect bandFollowingPointer(double anchorX, double anchorY, double x, double y, const TwipsRect &last)
{
    const double width = x - anchorX;
    const double height = y - anchorY;
    if (width < 0 || height < 0)
        return last;
    return {anchorX, anchorY, width, height};
}

// A band handed back unchanged may predate the anchor, so size alone is not enough.
bool bandCanBeTaken(bool drawnSinceAnchor, QSize framePixels)
{
    return drawnSinceAnchor && framePixels.width() > 0 && framePixels.height() > 0;
}

// The band is relative to the snapshot. Its corner moves one pixel in, its size stays: 300 + 150 +
// 15 gives left 465.
TwipsRect rangeCaptureFrame(const TwipsRect &snapshot, const TwipsRect &band, float twipsPerPixelX,
                            float twipsPerPixelY)
{
    return {snapshot.left + band.left + twipsPerPixelX, snapshot.top + band.top + twipsPerPixelY, band.width,
            band.height};
}

bool stillPixelsAllowed(long long width, long long height)
{
    // Also keeps zero out of the division below.
    if (width < 1 || height < 1)
        return false;
    // width * height <= MaxStillPixels, without forming a product that
    // could overflow.
    return width <= MaxStillPixels && height <= MaxStillPixels / width;
}

std::optional<QSize> magnifiedSize(QSize stillPixels, double cutZoom)
{
    // NaN would pass the comparison with zero, hence the separate finiteness test.
    if (stillPixels.isEmpty() || !std::isfinite(cutZoom) || cutZoom <= 0)
        return std::nullopt;
    const auto side = [cutZoom](int pixels) -> long long {
        const double exact = pixels * cutZoom / 100;
        if (exact > static_cast<double>(MaxStillPixels))
            return MaxStillPixels + 1; // refused below; kept clear of the conversion's range
        // Tiny results are held at one pixel: 3 pixels at 10 percent round to 0 and become 1.
        return std::max(1LL, std::llround(exact));
    };
    const long long width = side(stillPixels.width());
    const long long height = side(stillPixels.height());
    if (!stillPixelsAllowed(width, height))
        return std::nullopt;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// A flipped axis starts at the far edge with a negative extent: 640 by 480 with flip 2 gives {640,
// 0, -640, 480}.
FlipPlacement flipPlacement(int editFlip, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    switch (editFlip) {
    case 1:
        return {0, h, w, -h};
    case 2:
        return {w, 0, -w, h};
    case 3:
        return {w, h, -w, -h};
    default:
        return {0, 0, w, h};
    }
}

void drawMirrored(QImage &target, const QImage &still, int editFlip)
{
    const FlipPlacement p = flipPlacement(editFlip, target.size());
    // The placement's corner is an edge; a mirrored stretchCopy starts at
    // the pixel just inside it.
    const int x = p.width < 0 ? p.x - 1 : p.x;
    const int y = p.height < 0 ? p.y - 1 : p.y;
    stretchCopy(target, x, y, p.width, p.height, still, 0, 0, still.width(), still.height());
}

// Returns a null image when the size is refused or memory runs out, so callers must test for it.
QImage magnifiedStill(const QImage &still, double cutZoom, int editFlip)
{
    const std::optional<QSize> size = magnifiedSize(still.size(), cutZoom);
    if (!size)
        return {};
    QImage target(*size, QImage::Format_RGB32);
    if (target.isNull()) // no memory for it
        return {};
    // A new QImage holds undefined pixels until filled.
    target.fill(Qt::black);
    drawMirrored(target, still, editFlip);
    return target;
}

} // namespace quorvid
