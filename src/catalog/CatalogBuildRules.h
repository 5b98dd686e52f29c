// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of a catalog build in the player window: how the window is
// sized round each file it shows while the thumbnail is made. All in twips.

#include "capture/CutRules.h"
#include "playback/PlayLayout.h"

#include <QSize>

namespace quorvid {

// The window round a picture, a movie or the placeholder during a build:
// 80 wider and 360 higher than what it shows.
constexpr double BuildWindowExtraWidth = 80;
constexpr double BuildWindowExtraHeight = 360;
// ... and round the kit display of a JPEG: 100 wider, 360 higher.
constexpr double BuildJpegExtraWidth = 100;

// While a stop question is open the build looks again this often.
constexpr int StopQuestionPollMs = 50;

// The unreadable-files panel's window.
constexpr double FailedFilesWindowWidth = 4690;
constexpr double FailedFilesWindowHeight = 3550;

struct BuildPictureFit {
    TwipsSize window;  // outer
    bool scaled = false;
    // Picture2: the window's inner size when scaled, the picture's own
    // size otherwise.
    TwipsSize surface;
};

// A picture of `picture` twips: the window round it, shrunk to the screen
// in the picture's proportions when wider than the screen and then when
// higher. `frame` is the window's outer size less its inner size.
BuildPictureFit buildPictureFit(TwipsSize picture, TwipsSize screen, TwipsSize frame);

// A JPEG of `pixels`: the kit display at the image's own size but at most
// the screen less 100 wide and less 360 high, and the window round it.
struct BuildJpegFit {
    TwipsSize display;
    TwipsSize window;
};
BuildJpegFit buildJpegFit(QSize pixels, float twipsPerPixelX, float twipsPerPixelY, TwipsSize screen);

// The window round a movie's picture or the placeholder.
TwipsSize buildWindowAround(TwipsSize shown);

// The thumbnail in pixels: a cell's is the cut gallery's size.
QSize catalogThumbnailPixels(float twipsPerPixelX, float twipsPerPixelY);

} // namespace quorvid
