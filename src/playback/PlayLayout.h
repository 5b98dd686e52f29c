// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the player window: the play-size table and the resize
// handler that clamps the window to the screen, adds scroll bars for a
// picture larger than the screen and centres the window. All in twips.

#include "core/Twips.h"
#include "media/MediaKind.h"

namespace quorvid {

// The play sizes, as the settings keep them (Settings::PlaySize).
enum PlaySizeCode : int {
    PlayOwnSize = 0,
    PlayDouble = 1,
    PlaySixteenthScreen = 2,
    PlayQuarterScreen = 3,
    PlayHalfScreen = 4,
    PlayMaximum = 5,
};

// The own and the double size keep the picture's own proportions (and
// scroll a picture larger than the screen); the others follow the screen.
constexpr bool followsOwnSize(int playSize)
{
    return playSize == PlayOwnSize || playSize == PlayDouble;
}

// Size at which an item is shown: 0 its own size, 1 double, 2 to 4 a
// sixteenth, a quarter and a half of the screen, 5 the largest the screen
// holds (sizes 2 to 5 follow the screen's proportions). Other values count
// as 0.
TwipsSize playSizeFor(int playSize, TwipsSize own, TwipsSize screen);

// Scale codes of the range readout's units (the item data of the player
// window's unit list, Combo1).
enum ScaleCode : int {
    ScaleTwips = 1,
    ScalePixels = 3,
    ScaleInches = 5,
    ScaleMillimetres = 6,
    ScaleCentimetres = 7,
};

// Window sizes around a surface: a picture or JPEG (toolbar above, borders
// around) and a movie (its panels below it as well).
TwipsSize windowForPicture(TwipsSize surface);
TwipsSize windowForMovie(TwipsSize movie);

constexpr double MinPlayerWidth = 5140;
// The frame the layout counts around the player window's client area (a
// border and a title bar), in whole pixels at 15 twips per pixel; the
// window system's own frame comes on top of the client area.
constexpr double FrameAllowanceWidth = 105;
constexpr double FrameAllowanceHeight = 420;
constexpr double ScrollBarThickness = 255;

// Places in the player window, in twips.
constexpr double ToolbarHeight = 675;       // SSPanel1, at the top
constexpr double SurfaceTop = 720;          // Picture2 and the movie component
constexpr double KitDisplayTop = 700;       // the kit display of a JPEG
constexpr double ParkedLeft = -100;         // the kit display out of sight ...
constexpr double ParkedSide = 50;           // ... this big,
constexpr double ParkedTopLoaded = 700;     // at this top on load, unload and after a free,
constexpr double ParkedTopShowing = 0;      // at this one while a picture or movie shows
constexpr double MovieDesignWidth = 3990;   // the movie component before its first file
constexpr double MovieDesignHeight = 1200;
// Window sizes around what they show: a border each side and the toolbar
// (and, for a movie, the room of its panels) with the title bar.
constexpr double WindowSideExtra = 100;
constexpr double PictureWindowExtraHeight = 1140;
constexpr double MovieWindowExtraHeight = 1200;
constexpr double MaximumSizeExtraHeight = 1100; // play size 5: the screen less this
// The resize handler: the window grows by ScrollGrowth for a scroll bar
// when ScrollRoom more still fits on the screen.
constexpr double ScrollGrowth = 260;
constexpr double ScrollRoom = 320;
// HScroll1 and VScroll1 move the picture by these steps (small and large).
constexpr int PictureScrollStep = 50;
constexpr int PictureScrollPage = 200;

struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Client size in pixels of a window covering a screen of `screenPixels`:
// the screen less the frame the window system really draws (none on a bare
// X server), never less than one pixel. A side of the frame outside 0 to
// MaxFramePixels is no frame (the toolkit can report the difference of a
// size still on its way to the X server as one) and counts as 0.
constexpr int MaxFramePixels = 100;
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize &) const = default;
};
PixelSize fullScreenClientPixels(PixelSize screenPixels, FrameMargins frame);

struct ScrollBarPlace {
    bool visible = false;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int maximum = 0;
    bool operator==(const ScrollBarPlace &) const = default;
};

// What the resize handler sees and changes. The window's outer size may
// differ from its inner size by the frame the window system draws.
struct PlayerResize {
    // given
    TwipsSize screen;
    double frameWidth = 0;  // outer width - inner width
    double frameHeight = 0; // outer height - inner height
    bool catalogBuild = false;
    MediaKind itemKind = MediaKind::PictureItem;
    int playSize = 0;
    bool fullScreenView = false;
    TwipsSize surface;      // P and Q: the shown picture's size
    // changed by the handler
    double left = 0;
    double top = 0;
    double width = 0;  // outer
    double height = 0; // outer
    bool scrollSetUpDone = false;
    ScrollBarPlace hScroll;
    ScrollBarPlace vScroll;

    double innerWidth() const { return width - frameWidth; }
    double innerHeight() const { return height - frameHeight; }
};

// Runs the resize handler on `r` after a change of the window's size. A
// size change it makes raises the handler again at once, inside the run
// that made it, as the window system does; the nested run sees the flag
// the outer one may already have set.
void runPlayerResize(PlayerResize &r);

} // namespace quorvid
