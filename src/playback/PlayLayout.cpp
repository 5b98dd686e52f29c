// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayLayout.h"

#include <cmath>

namespace quorvid {

// Works out the size of a shown item and its window, and runs the player's resize rules on a plain
// PlayerResize value, touching no widget. Each size change goes through resizeWindow, which calls
// handle again before returning, so nested runs work on the same value and the outer run carries
// on with what they left. The scrollSetUpDone flag ends that recursion once a scroll bar is being
// set up.
TwipsSize playSizeFor(int playSize, TwipsSize own, TwipsSize screen)
{
    switch (playSize) {
    case PlayDouble:
        return {2 * own.width, 2 * own.height};
    case PlaySixteenthScreen:
        return {screen.width / 4, screen.height / 4};
    case PlayQuarterScreen:
        return {screen.width / 2, screen.height / 2};
    case PlayHalfScreen:
        // Dividing both sides by the root of 2 halves the area, as quartering them above gives a
        // sixteenth: 14400 by 10800 becomes about 10182 by 7637.
        return {screen.width / std::sqrt(2.0), screen.height / std::sqrt(2.0)};
    case PlayMaximum:
        return {screen.width - WindowSideExtra, screen.height - MaximumSizeExtraHeight};
    default:
        return own;
    }
}

TwipsSize windowForPicture(TwipsSize surface)
{
    return {surface.width + WindowSideExtra, surface.height + PictureWindowExtraHeight};
}

TwipsSize windowForMovie(TwipsSize movie)
{
    return {movie.width + WindowSideExtra, movie.height + MovieWindowExtraHeight};
}

namespace {

// The window reacts to a size change by running the handler again.
void resizeWindow(PlayerResize &r, double width, double height, int depth);

void centre(PlayerResize &r)
{
    // A window larger than the screen is put at 0, which keeps its top left corner in sight.
    r.left = std::max(0.0, (r.screen.width - r.width) / 2);
    r.top = std::max(0.0, (r.screen.height - r.height) / 2);
}

void handle(PlayerResize &r, int depth)
{
    // Nothing here clears the flag, so a caller that wants the bars worked out anew must clear it
    // before the run.
    if (r.scrollSetUpDone)
        return;
    if (r.catalogBuild) {
        r.left = (r.screen.width - r.width) / 2;
        r.top = (r.screen.height - r.height) / 2;
        return;
    }
    if (r.width < MinPlayerWidth)
        resizeWindow(r, MinPlayerWidth, r.height, depth);
    if (!r.fullScreenView && r.itemKind != MediaKind::MovieItem) {
        if (followsOwnSize(r.playSize)) {
            const double P = r.surface.width;
            const double Q = r.surface.height;
            if (r.width > r.screen.width)
                resizeWindow(r, r.screen.width, r.height, depth);
            if (r.height > r.screen.height)
                resizeWindow(r, r.width, r.screen.height, depth);
            bool bothBars = false;
            if (P > r.innerWidth() && P > r.screen.width - 120) {
                // The flag can be set here only by a nested run that one of the size changes above
                // raised; the bars are then its work and stay as they are.
                if (r.scrollSetUpDone)
                    return;
                // Set before the window grows: the nested run then returns at once instead of
                // adding another ScrollGrowth.
                r.scrollSetUpDone = true;
                // At a screen height of 11520, a window 11200 high just passes (11520) and grows
                // to 11460; one of 11201 gets both bars instead.
                if (r.height + ScrollRoom <= r.screen.height) {
                    resizeWindow(r, r.width, r.height + ScrollGrowth, depth);
                } else {
                    bothBars = true;
                    // The horizontal bar now covers part of the picture's height, so ScrollGrowth
                    // extends the range: Q 12000 in an inner height of 11000 gives 12000 - 10280 +
                    // 260 = 1980.
                    r.vScroll = {true, r.innerWidth() - ScrollBarThickness, ToolbarHeight, ScrollBarThickness,
                                 r.innerHeight() - ToolbarHeight - ScrollBarThickness,
                                 static_cast<int>(std::lround(Q - (r.innerHeight() - SurfaceTop) + ScrollGrowth))};
                }
                // Placed after any growth, so the bar sits at the bottom of the new inner height.
                r.hScroll = {true, 0, r.innerHeight() - ScrollBarThickness, r.innerWidth(), ScrollBarThickness,
                             static_cast<int>(std::lround(P - r.innerWidth() + (bothBars ? ScrollGrowth : 0)))};
            } else {
                r.hScroll.visible = false;
            }
            if (!bothBars) {
                // Both limits must be passed: with an inner height of 11000 and a screen height of
                // 11520, Q must exceed 10300 and 10460.
                if (Q > r.innerHeight() - 700 && Q > r.screen.height - 1060) {
                    if (r.scrollSetUpDone)
                        return;
                    r.scrollSetUpDone = true;
                    if (r.width + ScrollRoom <= r.screen.width) {
                        resizeWindow(r, r.width + ScrollGrowth, r.height, depth);
                    } else {
                        // Without room to widen the window, the vertical bar takes width from the
                        // picture, so the horizontal bar is shown too, its range longer by
                        // ScrollGrowth.
                        bothBars = true;
                        r.hScroll = {true, 0, r.innerHeight() - ScrollBarThickness, r.innerWidth(),
                                     ScrollBarThickness,
                                     static_cast<int>(std::lround(P - r.innerWidth() + ScrollGrowth))};
                    }
                    r.vScroll = {true,
                                 r.innerWidth() - ScrollBarThickness,
                                 ToolbarHeight,
                                 ScrollBarThickness,
                                 r.innerHeight() - ToolbarHeight - (bothBars ? ScrollBarThickness : 0),
                                 static_cast<int>(std::lround(Q - r.innerHeight() + SurfaceTop + (bothBars ? ScrollGrowth : 0)))};
                } else {
                    r.vScroll.visible = false;
                }
            }
        }
        // Comes last because it needs the final size.
        centre(r);
    }
    if (r.itemKind == MediaKind::MovieItem && !r.fullScreenView)
        centre(r);
}

void resizeWindow(PlayerResize &r, double width, double height, int depth)
{
    // An unchanged size raises no further run, which lets the recursion settle.
    if (width == r.width && height == r.height)
        return;
    r.width = width;
    r.height = height;
    // At the depth limit the new size is still stored; only the further run is left out.
    if (depth < 8) // each nested run changes the size towards a fixed point
        handle(r, depth + 1);
}

} // namespace

void runPlayerResize(PlayerResize &r)
{
    handle(r, 0);
}

PixelSize fullScreenClientPixels(PixelSize screenPixels, FrameMargins frame)
{
    // Sides of 4 and 4 turn a 1920 pixel width into 1912; a side of -3 or 101 takes nothing off.
    const auto side = [](int pixels) { return pixels >= 0 && pixels <= MaxFramePixels ? pixels : 0; };
    return {std::max(1, screenPixels.width - side(frame.left) - side(frame.right)),
            std::max(1, screenPixels.height - side(frame.top) - side(frame.bottom))};
}

} // namespace quorvid
