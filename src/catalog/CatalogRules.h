// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the catalog: where a cell's labels, thumbnail and
// selection frame stand on its sheet, the row counter and the vertical
// scroll as cells are placed, the catalog window's sizes and first place,
// choosing a cell with the mouse or the keys, and the texts the builder
// writes. Places and sizes in twips.

#include "capture/CutRules.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QString>
#include <optional>

namespace quorvid {

// A sheet holds 100 rows of two cells.
constexpr int CellsPerSheet = 200;
constexpr int RowsPerSheet = 100;
constexpr double CatalogRowPitch = 2040;
// One unit of the vertical scroll bar is 10 twips; a row is 204 units.
constexpr double CatalogScrollStep = 204;
constexpr double CatalogScrollPage = 408;

// A sheet: its place in the window while not scrolled, and its size.
constexpr double SheetLeft = 0;
constexpr double SheetTop = 680;
constexpr double SheetWidth = 3255;
constexpr double SheetHeight = 204015;

// The window's outer sizes (the resize rule), and the sizes the builder
// sets for the fifth cell and a new sheet, which the rule then rounds up.
constexpr double CatalogNarrowWidth = 3300;
constexpr double CatalogWideWidth = 3625;
constexpr double CatalogLowHeight = 5040;
constexpr double CatalogHighHeight = 5300;
constexpr double FifthCellWidth = 3620;
constexpr double NewSheetHeight = 5110;

// Where cell `index` lies: sheet index / 200, row (index mod 200) / 2,
// column index mod 2 (0 left, 1 right).
struct CellPlacement {
    int sheet = 0;
    int row = 0;
    int column = 0;
    bool operator==(const CellPlacement &) const = default;
};
CellPlacement cellPlacement(int index);

// The places of a cell's elements on its sheet.
struct CatalogCellPlaces {
    TwipsRect nameLabel;
    TwipsRect detailsLabel;
    TwipsRect thumbnail;
    TwipsRect frame; // the selection frame around the thumbnail
};

// The cell of index `index` (its column from the index) in row `row` of
// its sheet.
CatalogCellPlaces catalogCellPlaces(int index, int row);

// Placing cell `cellCount` (its index): the row it goes into, and, from the
// fifth cell on, for a cell that starts a row, the vertical scroll value
// that shows the row before and the new one (never below 0) and, on sheet 0
// only, the scroll maximum (it stops at 19992 once sheet 0 is full).
struct RowStep {
    int currentRow = 0;
    std::optional<double> scrollMaximum;
    std::optional<double> scrollValue;
};
RowStep catalogRowStep(int cellCount, int currentRow, int currentSheet, bool sheetJustStarted);

// Whether a build that starts on a catalog of `cellCount` cells starts on a
// sheet whose first cell is still to come: a build that ended on a full
// sheet (200, 400, ... cells) left a fresh sheet after it, whichever build
// made that sheet.
bool catalogRunStartsOnFreshSheet(int cellCount);

// The resize rule: the window's outer size for the cells it holds.
TwipsSize catalogWindowSize(int cellCount);

// A vertical scroll value down to a whole row, and the top of every sheet
// for a value.
double snappedCatalogScroll(double value);
double sheetTopForScroll(double value);

// A button released on sheet `sheet` at (x, y), twips of the sheet: the
// cell chosen (column 0 left of 1630, row Fix(y / 2040)) and its frame's
// place.
struct CatalogSelection {
    int selectedCell = 0;
    TwipsRect frame;
};
CatalogSelection catalogSelectionAt(int sheet, double x, double y);

// The window's first place, its outer top-left, at the right edge of the
// screen and centred in its height.
TwipsPoint firstCatalogPlace(double screenWidth, double screenHeight);

// The details of a cell: a picture's or JPEG's size in pixels
// (" 640× 480"), a movie's or sound's length in seconds (".50秒").
QString pictureDetailsText(int width, int height);
QString lengthDetailsText(double seconds);

// The player window's caption while file `i` (from 0) of the list is
// catalogued: Str(i + 1) + "/" + the count text + two blanks + the path.
QString catalogCaption(int i, const QString &countText, const QString &path);

// The wait after moving a movie to its grab position: the whole draw wait
// for the MPEG family, a quarter of it (a whole number) for the rest.
int catalogDrawWaitMs(const QString &path, int catalogDrawWait);

// The player window while a new sheet is made: at least 3520 wide and 1120
// high (outer), otherwise as it is.
TwipsSize newSheetPlayerSize(TwipsSize outer);

// The cells of pictures and JPEGs read ahead come faster than the player
// window could show each: it shows one at most this often.
inline constexpr int CatalogShowEveryMs = 200;

// Whether the player window shows the picture or JPEG `index` of a list
// whose last file is `last`: the last file always; otherwise when the
// window shows no picture or JPEG of this build yet (the first, or one
// after a movie or sound), or when it has shown none for CatalogShowEveryMs
// (`msSinceShown`; negative when it never has).
bool catalogShowsInPlayer(int index, int last, bool showingStill, qint64 msSinceShown);

} // namespace quorvid
