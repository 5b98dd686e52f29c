// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of taking a still from the player window: where the capture
// frame goes, the selection band and its size readout, the magnified and
// mirrored copy of a still and the largest still the program allocates.
// Places and sizes in twips unless a name says pixels.

#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvid {

// The visible picture area of a player window with scroll bars: it starts
// below the toolbar, at the kit display's top, and a horizontal scroll bar
// takes its bottom ScrollBarThickness.
constexpr double PictureAreaTop = KitDisplayTop;                                 // 700
constexpr double PictureAreaHeightLoss = PictureAreaTop + ScrollBarThickness;   // 955

// The capture frame of a picture or JPEG: the rectangle of the box that
// shows it, cut down to the visible area (inner size `inner`) when the
// window shows scroll bars.
TwipsRect pictureCaptureFrame(const TwipsRect &picture, bool verticalBarShown, bool horizontalBarShown,
                              TwipsSize inner);

// What the capture frame of a movie depends on.
struct MovieFrameInput {
    int windowSizeMode = 0;      // the component's size mode; other values count as 0
    double componentWidth = 0;   // AW
    double componentTop = 0;     // AT
    int pictureWidth = 0;        // w, pixels
    int pictureHeight = 0;       // h, pixels
    float twipsPerPixelX = 15;   // tx
    float twipsPerPixelY = 15;   // ty
    TwipsSize screen;            // SW, SH
};

// The capture frame of a movie: centred on the component, one pixel below
// its top, two pixel rows taller than the picture (three for the screen
// fractions).
TwipsRect movieCaptureFrame(const MovieFrameInput &in);

// Twips in one unit of `scaleCode`, across and down (they differ only for
// dots on a screen whose pixels are not square). An unknown code is twips.
struct UnitTwips {
    double across = 1;
    double down = 1;
};
UnitTwips twipsPerUnit(int scaleCode, float twipsPerPixelX, float twipsPerPixelY);

// The size readout of a still of `stillPixels` in the unit of `scaleCode`:
// width and height each as Format(value, "####"), joined by " × ". A side
// under half a unit is written as nothing.
QString rangeReadout(QSize stillPixels, int scaleCode, float twipsPerPixelX, float twipsPerPixelY);

// The selection band after a pointer move to (x, y) with the anchor at
// (anchorX, anchorY): from the anchor to the pointer. A pointer left of or
// above the anchor gives a negative extent, which the band refuses as a
// whole: it keeps `last`. Zero extents are taken.
TwipsRect bandFollowingPointer(double anchorX, double anchorY, double x, double y, const TwipsRect &last);

// Whether the second left press takes the band as the still: only once the
// pointer has drawn it since its anchor was set, and never while its frame
// has no pixel across or down (the press then does nothing at all).
bool bandCanBeTaken(bool drawnSinceAnchor, QSize framePixels);

// The capture frame of a marked range: one pixel right of and below the
// band's corner inside the snapshot, so the band's dotted line stays out of
// the still, and the band's size.
TwipsRect rangeCaptureFrame(const TwipsRect &snapshot, const TwipsRect &band, float twipsPerPixelX,
                            float twipsPerPixelY);

// The largest still, magnified copy or cut the program allocates: 256
// megapixels (1 GiB at 4 bytes a pixel). Copy, cut and print refuse more.
constexpr long long MaxStillPixels = 256LL * 1024 * 1024;

// True when a picture of width x height pixels may be allocated: both sides
// at least 1 and no more than MaxStillPixels in all. Any long long values,
// without overflow.
bool stillPixelsAllowed(long long width, long long height);

// The size of the magnified copy of a still of `stillPixels` at `cutZoom`
// percent: each side times cutZoom / 100, to the nearest whole pixel
// (halves up) and at least 1 pixel for a non-empty still. No value when the
// still is empty, the zoom is not a positive number or the result is more
// than stillPixelsAllowed takes.
std::optional<QSize> magnifiedSize(QSize stillPixels, double cutZoom);

// Where drawing starts and the signed extents that mirror a still into a
// picture of `size` by EditFlip: 0 none, 1 vertical (upside down), 2
// horizontal (left to right), 3 both. The corner is an edge of the picture
// (w is its right edge, h its bottom edge); other EditFlip values count as 0.
struct FlipPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FlipPlacement &) const = default;
};
FlipPlacement flipPlacement(int editFlip, QSize size);

// Draws the whole of `still` over the whole of `target`, nearest-neighbour
// stretched and mirrored by `editFlip`, the colours copied as they are.
void drawMirrored(QImage &target, const QImage &still, int editFlip);

// The magnified copy of `still`: a new RGB32 picture of magnifiedSize with
// the still drawn over it by drawMirrored. A null picture when the size is
// refused or the memory cannot be had.
QImage magnifiedStill(const QImage &still, double cutZoom, int editFlip);

} // namespace quorvid
