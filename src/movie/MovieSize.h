// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizes of the movie player's picture for each size mode, and the place of
// the picture and the panels inside the component. Pure functions of
// numbers, so the player and its tests compute the same places.

#include "core/PixelBudget.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"

#include <QRect>
#include <QSize>
#include <optional>

namespace quorvid {

enum MovieSizeMode : int {
    MovieOwnSize = 0,        // the picture's own size
    MovieDoubleSize = 1,     // twice its own width and height
    MovieSixteenthScreen = 2,// screen width / 4 by screen height / 4
    MovieQuarterScreen = 3,  // screen width / 2 by screen height / 2
    MovieHalfScreen = 4,     // screen width / sqrt 2 by screen height / sqrt 2
    MovieMaximumSize = 5,    // screen width - 100 by screen height - 1100 twips
};

// The largest picture the player draws: its frame buffer (4 bytes a pixel)
// within the memory budget, and each side within the window system's limit.
constexpr int MovieMaxPictureSide = MaxWindowCoordinate;
// A picture refused in every mode is laid out inside a square of this side
// meanwhile (a frame of 64 MiB at most).
constexpr int MovieFallbackPictureSide = 4096;

// Blank pixel rows above and below the picture inside the component.
constexpr int MoviePictureMargin = 1;

// Picture size in pixels for `mode`, given the picture's own size in pixels
// and the screen. Screen fractions are taken in twips and rounded to whole
// pixels; modes 2 to 5 follow the screen's proportions, not the picture's.
// A file without picture (empty own size) has an empty picture in every
// mode. No value for an unknown mode, a side past MovieMaxPictureSide or a
// frame buffer of more than `pixelBudget` bytes (the program's budget by
// default).
std::optional<QSize> moviePictureSize(int mode, QSize ownSize, const ScreenMetrics &screen,
                                      qint64 pixelBudget = programPixelBudget()->limit());

// Where the parts of the component go, in pixels.
struct MovieLayout {
    QSize component;  // the whole component
    QRect pictureArea;// the picture widget: full width, picture plus margins
    QRect picture;    // the picture inside the picture widget's coordinates
    int panelsTop = 0;// first row of the panels
};

// The component is as wide as the wider of the picture and the shown panels
// and as high as the picture area plus the shown panels; the picture is
// centred horizontally, one margin below the top. An empty picture takes no
// rows at all. A notice shown without a picture (a file that failed) takes
// the picture area instead, `notice` big, so it can be read.
MovieLayout movieLayout(QSize picture, int panelsWidth, int panelsHeight, QSize notice = {});

} // namespace quorvid
