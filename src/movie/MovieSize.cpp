// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MovieSize.h"

#include "core/Twips.h"

#include <algorithm>
#include <cmath>

namespace quorvid {

// Works out how large the picture is in a size mode, then where picture, notice and panels go in
// the component. moviePictureSize answers in three ways: no value for a refusal, an empty size for
// a file without picture, or the size in pixels. movieLayout takes a plain QSize, so its caller
// has to settle a refusal first.
std::optional<QSize> moviePictureSize(int mode, QSize ownSize, const ScreenMetrics &screen, qint64 pixelBudget)
{
    if (mode < MovieOwnSize || mode > MovieMaximumSize)
        return std::nullopt;
    if (ownSize.width() <= 0 || ownSize.height() <= 0)
        return QSize(0, 0);

    const double sw = screen.widthTwips();
    const double sh = screen.heightTwips();
    // Each axis has its own twips per pixel. At 15 twips, a screen 28800 twips wide gives 28800 /
    // 4 / 15 = 480 pixels in mode 2.
    auto fromTwips = [&](double w, double h) {
        return QSize(std::max(1, twipsToPixels(w, screen.TwipsPerPixelX)),
                     std::max(1, twipsToPixels(h, screen.TwipsPerPixelY)));
    };

    QSize size;
    switch (mode) {
    case MovieOwnSize: size = ownSize; break;
    case MovieDoubleSize: size = ownSize * 2; break;
    case MovieSixteenthScreen: size = fromTwips(sw / 4, sh / 4); break;
    case MovieQuarterScreen: size = fromTwips(sw / 2, sh / 2); break;
    case MovieHalfScreen: size = fromTwips(sw / std::sqrt(2.0), sh / std::sqrt(2.0)); break;
    case MovieMaximumSize: size = fromTwips(sw - 100, sh - 1100); break;
    }
    if (size.width() > MovieMaxPictureSide || size.height() > MovieMaxPictureSide
        || pixelBytes(size.width(), size.height()) > pixelBudget)
        return std::nullopt;
    return size;
}

MovieLayout movieLayout(QSize picture, int panelsWidth, int panelsHeight, QSize notice)
{
    MovieLayout layout;
    const bool hasPicture = picture.width() > 0 && picture.height() > 0;
    // The notice counts only while there is no picture.
    const bool noticeOnly = !hasPicture && notice.width() > 0 && notice.height() > 0;
    const int pictureW = hasPicture ? picture.width() : noticeOnly ? notice.width() : 0;
    const int areaH = hasPicture ? picture.height() + 2 * MoviePictureMargin : noticeOnly ? notice.height() : 0;
    const int width = std::max(pictureW, std::max(0, panelsWidth));
    layout.component = QSize(width, areaH + std::max(0, panelsHeight));
    layout.pictureArea = QRect(0, 0, width, areaH);
    // An odd spare pixel goes to the right: 320 in a width of 401 starts at 40.
    if (hasPicture)
        layout.picture = QRect((width - pictureW) / 2, MoviePictureMargin, pictureW, picture.height());
    layout.panelsTop = areaH;
    return layout;
}

} // namespace quorvid
