// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogBuildRules.h"

#include "core/Twips.h"

#include <algorithm>

namespace quorvid {

// The proportions kept are those of the window, extras included. A picture of 19920 by 7640 makes
// a window of 20000 by 8000, which a screen of 10000 by 12000 turns into 10000 by 4000.
BuildPictureFit buildPictureFit(TwipsSize picture, TwipsSize screen, TwipsSize frame)
{
    BuildPictureFit fit;
    double W = picture.width + BuildWindowExtraWidth;
    double H = picture.height + BuildWindowExtraHeight;
    const double SW = screen.width;
    const double SH = screen.height;
    if (W > SW && W > 0) {
        // Fitting the width alone may leave the window too high, and then the height decides. On
        // the same screen 20000 by 30000 would become 10000 by 15000, so it is made 8000 by 12000
        // instead.
        if (H * SW / W > SH) {
            W = W * SH / H;
            H = SH;
        } else {
            H = H * SW / W;
            W = SW;
        }
        fit.scaled = true;
    }
    // Only a window no wider than the screen can still be too high here.
    if (H > SH && H > 0) {
        W = W * SH / H;
        H = SH;
        fit.scaled = true;
    }
    fit.window = {W, H};
    fit.surface = fit.scaled ? TwipsSize{std::max(0.0, W - frame.width), std::max(0.0, H - frame.height)} : picture;
    return fit;
}

BuildJpegFit buildJpegFit(QSize pixels, float twipsPerPixelX, float twipsPerPixelY, TwipsSize screen)
{
    BuildJpegFit fit;
    // Each side is capped on its own: 16000 by 6000 on a screen of 10000 by 8000 gives 9900 by
    // 6000.
    fit.display = {std::min(pixelsToTwips(pixels.width(), twipsPerPixelX), screen.width - 100),
                   std::min(pixelsToTwips(pixels.height(), twipsPerPixelY), screen.height - 360)};
    fit.window = {fit.display.width + BuildJpegExtraWidth, fit.display.height + BuildWindowExtraHeight};
    return fit;
}

TwipsSize buildWindowAround(TwipsSize shown)
{
    return {shown.width + BuildWindowExtraWidth, shown.height + BuildWindowExtraHeight};
}

QSize catalogThumbnailPixels(float twipsPerPixelX, float twipsPerPixelY)
{
    return {std::max(1, twipsToPixels(ThumbnailWidth, twipsPerPixelX)),
            std::max(1, twipsToPixels(ThumbnailHeight, twipsPerPixelY))};
}

} // namespace quorvid
