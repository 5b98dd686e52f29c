// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the cut clipboard: where a new cut's cell goes in the
// two-column gallery, how the gallery grows and scrolls, the texts of a
// cut's labels, the window's widths, the enlarged view of one cut, and the
// name and dialog of saving a cut. Places and sizes in twips unless a name
// says pixels.

#include "platform/FileDialog.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QSize>
#include <QString>
#include <optional>

namespace quorvid {

// The gallery holds at most 240 cuts, two to a row.
constexpr int MaxCuts = 240;

// Rows of the gallery are 2040 twips apart; one step of its scroll bar
// (204) moves one row.
constexpr double CutRowPitch = 2040;
constexpr double GalleryScrollStep = 204;
// The enlarged view's scroll bars step by these (small and large).
constexpr int EnlargedScrollStep = 100;
constexpr int EnlargedScrollPage = 300;
// The gallery box's top while it is not scrolled: just below the toolbar.
constexpr double GalleryTop = 680;

constexpr double ThumbnailWidth = 1335;
constexpr double ThumbnailHeight = 1215;
// Where the full-size cuts stand in the window while hidden.
constexpr double FullSizeCutLeft = 30;
constexpr double FullSizeCutTop = 410;

// The window's width with up to four cuts, and from four cuts on, when the
// gallery's scroll bar comes into view.
constexpr double CutWindowNarrowWidth = 3300;
constexpr double CutWindowWideWidth = 3625;
// The width the 5th cut sets; the resize rule then makes it the wide width.
constexpr double CutWindowFifthCutWidth = 3600;

// True while the gallery takes another cut: fewer than MaxCuts so far.
bool mayAddCut(int cutCount);

// The row counter after the cut with index `cutCount` has been counted:
// cuts 0, 2, 4 ... start a row (cut 0 row 0), cuts 1, 3, 5 ... share the
// row of the cut before.
int cutRowAfterCounting(int cutCount, int rowCountBefore);

// The places of a cut's name label, size label and thumbnail in the
// gallery box. A size label sizes itself to its text: cut 0's has only its
// left and top (width and height 0).
struct CutCellPlaces {
    TwipsRect nameLabel;
    TwipsRect sizeLabel;
    TwipsRect thumbnail;
};

// The cell of cut `index` in row `row`: the left column for an even index,
// the right one, level with the cut before, for an odd index. Cut 0 keeps
// the window's designed places.
CutCellPlaces cutCellPlaces(int index, int row);

// The gallery box's top for a value of its scroll bar.
double galleryTopForScroll(double scrollValue);

// Choosing a cut by keyboard: the arrow keys move the selection one cut
// left or right, one row up or down, Home and End to the first and last
// cut; a move past either end stays at that end. -1 for a key that does
// not move the selection.
enum class GalleryKey { Left, Right, Up, Down, Home, End, Other };
int cutAfterKey(GalleryKey key, int selectedCut, int cutCount);

// The gallery's scroll value that brings the row of `cut` into view when it
// is not: the view shows `visibleRows` rows from the row of the current
// value on. Whole rows, never past `scrollMaximum`.
double galleryScrollShowing(int cut, double scrollValue, double scrollMaximum, int visibleRows);

// The gallery's growth when a cut starts its third or a later row.
struct GalleryGrowth {
    double scrollValue = 0;      // the scroll bar's new maximum and value
    double heightIncrease = 0;   // the gallery box grows by one row
    double galleryTop = 0;       // galleryTopForScroll(scrollValue): the new row in view
};

// Everything that adding cut number `cutCount` (its index) changes.
struct CutAddition {
    int index = 0;                      // the cut's index, the count of cuts before it
    int rowCount = 0;                   // the window's row count once the cut is counted
    CutCellPlaces cell;
    std::optional<double> windowWidth;  // the 5th cut sets CutWindowFifthCutWidth
    std::optional<GalleryGrowth> growth;
};

// The plan of adding a cut when `cutCount` cuts are held and the row
// counter is `rowCount`; no value when the gallery is full. The caller
// keeps its own values until the cut has been made, so a failed cut goes
// back to them.
std::optional<CutAddition> cutAddition(int cutCount, int rowCount);

// Where the window goes when the first cut opens it: 200 twips right of the
// player window, level with its top, but its left no further right than
// screenWidth - 3400.
TwipsPoint firstCutWindowPlace(const TwipsRect &playerWindow, double screenWidth);

// The selection frame around a thumbnail: 40 left of and 50 above it, 90
// wider and taller.
TwipsRect selectionFramePlace(const TwipsRect &thumbnail);

// The name label's horizontal alignment: centred for a path of up to 12
// characters, right-aligned from 13 on. Characters are counted as the user
// reads them, one per code point, whatever their width or encoding.
Qt::Alignment nameLabelAlignment(const QString &path);

// The size label's text. A whole-picture cut (cutRange 0) shows the
// full-size cut's inner size in pixels as Str(width) + " × " + Str(height)
// (" 640 ×  480"); a range cut (any other cutRange) shows the player's size
// readout as it stands.
QString cutSizeText(int cutRange, QSize fullSizeCutPixels, const QString &readout);

// The window's width after a resize in the gallery: CutWindowWideWidth from
// 4 cuts on, CutWindowNarrowWidth before; no value while the enlarged view
// is shown, which keeps its own size.
std::optional<double> galleryWindowWidth(bool enlargedView, int cutCount);

// A scroll bar of the enlarged view. A shown bar starts at value 0.
struct ScrollBarPlan {
    bool shown = false;
    double maximum = 0; // a whole number, never below 0
    TwipsRect place;
};

struct EnlargedViewInput {
    TwipsSize cut;          // the selected full-size cut
    TwipsSize screen;       // SW, SH
    double frameWidth = 0;  // the window's outer width - inner width
    double frameHeight = 0; // outer height - inner height
};

struct EnlargedView {
    TwipsRect window;           // outer, centred on the screen
    TwipsRect cut;              // the full-size cut's place: 0, 680 at its size
    ScrollBarPlan hScroll;      // HScroll1, along the window's bottom
    ScrollBarPlan vScroll;      // VScroll2, along its right edge below the toolbar
};

// The window around the selected cut at full size: a cut narrower than 3390
// gets a 3510-wide window; one wider than the screen a screen-wide window
// with a horizontal scroll bar over the excess; one taller than the screen
// a screen-high window with a vertical scroll bar (and 300 twips more width
// for it, which may in turn call for the horizontal bar). The horizontal
// bar sits 260 above the inner bottom of the window as finally sized.
EnlargedView enlargedView(const EnlargedViewInput &in);

// The full-size cut's place in the enlarged view for the values of the
// horizontal and vertical scroll bars.
TwipsPoint enlargedCutPlace(double hScrollValue, double vScrollValue);

// The window when the enlarged view is left: the rectangle it had before,
// its width then set by the gallery's resize rule.
TwipsRect reducedWindowRect(const TwipsRect &savedGalleryRect, int cutCount);

// The file a cut is saved to: the chosen path up to, not including, the
// first "." of its file-name part ("/" separates folders, so a dot in a
// folder's name does not count), then ".jpg" for ImageSaveFormat 1 (colour
// JPEG) and 2 (grey JPEG), ".bmp" for 0 and any other value. Empty for an
// empty choice.
QString cutSaveName(const QString &chosen, int imageSaveFormat);

// The save dialog: a save request with the one picture filter (shown as its
// text alone), its filter index ImageSaveFormat + 1, opening in `folder`.
// Its title is cuttexts::SaveDialogTitle.
FileDialogRequest cutSaveDialogRequest(int imageSaveFormat, const QString &folder = {});

// The memory the cuts of the gallery may take together (their full-size
// pictures, 4 bytes a pixel), and a copy's picture alone: the program's
// pixel budget for `physicalBytes` of memory (a quarter of it), at most
// 4 GiB.
inline constexpr qint64 MaxCutBudgetBytes = qint64(4) << 30;
qint64 cutBudgetFor(qint64 physicalBytes);
// This machine's.
qint64 cutBudget();

// Whether a cut magnified to `magnified` may join a gallery whose cuts take
// `galleryBytes`, within `budgetBytes`. No size (a magnification refused
// outright) never fits.
bool cutFitsBudget(qint64 galleryBytes, std::optional<QSize> magnified, qint64 budgetBytes);

// Where the save dialog opens: the folder of the last cut saved in this run
// (empty when none was, or it has gone), else the folder of the file the
// cut came from (when that is a full path), else `otherwise`.
QString cutSaveFolder(const QString &lastSavedFolder, const QString &cutSource, const QString &otherwise);

} // namespace quorvid
