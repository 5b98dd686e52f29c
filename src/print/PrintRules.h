// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the print window: the print image's size, the window's
// size and place, the print settings panel with its to-scale preview (10
// twips to the millimetre), the typed start position, the magnification's
// preview and size text, and the rectangle drawn on the printer. Places and
// sizes in twips unless a name says mm; sizes in mm are QSizeF, the
// printed rectangle a QRectF in mm from the printable area's top-left.

#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

namespace quorvid {

// --- The print image ------------------------------------------------------

// The print image's size for a still of `stillPixels` at `printZoom`
// percent: each side times printZoom / 100 to the nearest pixel, as copy
// and cut magnify (magnifiedSize), within the pixel limit they keep
// (MaxStillPixels), although no picture of that size is made. No value for
// an empty still, a zoom that is not a positive number or a larger image.
std::optional<QSize> printImageSize(QSize stillPixels, double printZoom);

// A size in twips as millimetres (1440 / 25.4 twips to the mm).
QSizeF millimetresOf(TwipsSize twips);

// --- The window -----------------------------------------------------------

// The window around the print image: width = image width + extraWidth, at
// least MinPrintWindowWidth; height = image height + extraHeight; centred
// on the screen, with neither its left nor its top below 0. The outer
// rectangle.
constexpr double MinPrintWindowWidth = 2760;
constexpr double LoadExtraWidth = 100;          // on loading
constexpr double LoadExtraHeight = 1100;
constexpr double PanelClosedExtraWidth = 150;   // after Cancel and Print
constexpr double PanelClosedExtraHeight = 950;
TwipsRect printWindowRect(TwipsSize printImage, TwipsSize screen, double extraWidth, double extraHeight);

// --- The print settings panel ---------------------------------------------

// The start position the window opens with, right and down.
constexpr double DefaultOffsetMm = 5;

// The preview: its page in the panel at (PreviewPageLeft, PreviewPageTop),
// PreviewTwipsPerMm twips to the millimetre.
constexpr double PreviewPageLeft = 2700;
constexpr double PreviewPageTop = 1200;
constexpr double PreviewTwipsPerMm = 10;
// The page the preview shows when no printer answers: A4 portrait, in mm.
constexpr QSizeF NoPrinterPreviewMm{210, 297};
// The panel reaches PanelMargin past the page, right and below; the window
// grows to the panel plus WindowGrowWidth and WindowGrowHeight.
constexpr double PanelMargin = 150;
constexpr double WindowGrowWidth = 100;
constexpr double WindowGrowHeight = 400;

// A spin bar value for a length in mm: the nearest whole number, halves to
// the even neighbour (12.5 -> 12, 13.5 -> 14). Held within int; not a
// number gives 0.
int spinValueFor(double mm);

// What opening the panel lays out from.
struct PanelInput {
    QSizeF printableMm;              // the printer's printable area
    double rightMm = DefaultOffsetMm; // StartRightMm
    double downMm = DefaultOffsetMm;  // StartDownMm
    QSizeF imageMm;                  // the print image's inner size
    double panelHeight = 4095;       // the panel's present height ...
    double panelInnerHeight = 4095;  // ... and its inner height
    TwipsSize windowInner;           // the window's client size
};

// The panel as it opens (magnification 100): the preview page (10 twips a
// mm of the printable area) and the preview picture on it (at 10 x the
// offsets, 10 x the image's mm); the panel's width always, its height only
// when the page and the room above it (PreviewPageTop) are more than its
// inner height; the window's outer width and height only where the panel
// is wider or higher than the window's client area (the window only grows).
// The spin bars' maxima are the printable width and height in whole mm,
// rounded as the spin values are (spinValueFor), so a value any accepted
// offset gives never exceeds its bar's maximum; the spin values are the
// offsets so rounded.
struct PanelPlan {
    TwipsRect previewPage;
    TwipsRect previewPicture;
    double panelWidth = 0;
    std::optional<double> panelHeight;
    std::optional<double> windowWidth;
    std::optional<double> windowHeight;
    int rightMaximum = 0;
    int downMaximum = 0;
    int rightSpin = 0;
    int downSpin = 0;
};
PanelPlan panelPlan(const PanelInput &in);

// A typed start offset. The number the box's text starts with (leading
// blanks skipped, a sign, digits with at most one '.', 0 without digits:
// leadingNumber) is taken when it lies in 0..maximum: the spin bar shows
// it rounded by spinValueFor, the offset keeps its fraction and the
// preview moves to 10 twips a mm. Otherwise the entry beeps and spin bar,
// offset and preview go to DefaultOffsetMm (preview 50).
struct OffsetEntry {
    bool beep = false;
    int spinValue = 0;
    double offsetMm = 0;
    double previewTwips = 0;
};
OffsetEntry applyTypedOffset(const QString &text, int maximum);

// --- The magnification ----------------------------------------------------

// The preview picture at `magnification` percent: the image's mm times
// magnification x 0.1 twips each way (10 twips a mm at 100).
TwipsSize previewPictureSize(QSizeF imageMm, int magnification);

// The printed size text: "(幅)" + Format(width mm x m / 100, "###.0") +
// " mm × (高)" + Format(height mm x m / 100, "###.0") + " mmです。"; a side of
// no size reads ".0".
QString printedSizeText(QSizeF imageMm, int magnification);

// The rectangle the print image is drawn into on the printer, in mm from
// the printable area's top-left: at (rightMm, downMm), the image's mm times
// magnification / 100.
QRectF printedRectMm(double rightMm, double downMm, QSizeF imageMm, int magnification);

} // namespace quorvid
