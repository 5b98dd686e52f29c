// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogRules.h"

#include "core/NativePath.h"
#include "catalog/CatalogTexts.h"
#include "core/NumberText.h"
#include "media/MediaKind.h"

#include <algorithm>

namespace quorvid {

namespace {

// Left of each element in the left and the right column, its offset below
// the row's top, and its size.
struct ElementPlan {
    double left[2];
    double top;
    double width;
    double height;
};
constexpr ElementPlan NameLabel{{100, 1650}, 0, 1400, 270};
constexpr ElementPlan DetailsLabel{{0, 1560}, 270, 1575, 270};
constexpr ElementPlan Thumbnail{{120, 1680}, 600, ThumbnailWidth, ThumbnailHeight};
// The frame starts 40 twips left of the thumbnail and 50 above it, and ends at 550 + 1305 = 1855,
// inside the 2040 of a row, so the frames of neighbouring rows do not touch.
constexpr ElementPlan Frame{{80, 1640}, 550, 1425, 1305};

// Lies in the gap between the left frame's end (80 + 1425 = 1505) and the right frame's start
// (1640), so a point in either frame falls to its own column.
constexpr double RightColumnFrom = 1630;

TwipsRect placeOf(const ElementPlan &plan, int column, int row)
{
    return {plan.left[column], CatalogRowPitch * row + plan.top, plan.width, plan.height};
}

int columnOf(int index)
{
    return index % 2 == 0 ? 0 : 1;
}

} // namespace

// Index 205 gives sheet 1, row 2, column 1. A sheet holds an even number of cells, so the parity
// of the whole index is also the parity within the sheet.
CellPlacement cellPlacement(int index)
{
    return {index / CellsPerSheet, (index % CellsPerSheet) / 2, columnOf(index)};
}

CatalogCellPlaces catalogCellPlaces(int index, int row)
{
    const int column = columnOf(index);
    return {placeOf(NameLabel, column, row), placeOf(DetailsLabel, column, row), placeOf(Thumbnail, column, row),
            placeOf(Frame, column, row)};
}

bool catalogRunStartsOnFreshSheet(int cellCount)
{
    return cellCount > 0 && cellCount % CellsPerSheet == 0;
}

RowStep catalogRowStep(int cellCount, int currentRow, int currentSheet, bool sheetJustStarted)
{
    RowStep step;
    step.currentRow = currentRow;
    if (cellCount % 2 != 0)
        return step; // the right column, beside the cell before
    // Cell 0 and the first cell of a new sheet stay on the row the caller passes, which
    // CatalogWindow has set to 0 for them; a later even index moves one row down.
    if (!sheetJustStarted && cellCount != 0)
        ++step.currentRow;
    if (cellCount >= 4) {
        // Cell 4 comes with row 1, moves to row 2 and scrolls to 204. On a fresh sheet row 0 gives
        // -204, which becomes 0.
        const double value = CatalogScrollStep * (step.currentRow - 1);
        if (currentSheet == 0)
            step.scrollMaximum = value;
        step.scrollValue = std::max(0.0, value);
    }
    return step;
}

TwipsSize catalogWindowSize(int cellCount)
{
    return {cellCount >= 4 ? CatalogWideWidth : CatalogNarrowWidth,
            cellCount >= CellsPerSheet ? CatalogHighHeight : CatalogLowHeight};
}

double snappedCatalogScroll(double value)
{
    return Fix(value / CatalogScrollStep) * CatalogScrollStep;
}

double sheetTopForScroll(double value)
{
    // One row is 204 units, and 204 gives 680 - 2040 = -1360: the sheet moves up by one row pitch.
    return SheetTop - 10 * value;
}

CatalogSelection catalogSelectionAt(int sheet, double x, double y)
{
    const int column = x < RightColumnFrom ? 0 : 1;
    // On sheet 1 the point (1700, 4100) gives row 2, column 1 and cell 200 + 4 + 1 = 205, whether
    // or not a cell has been made there.
    const int row = int(Fix(y / CatalogRowPitch));
    return {CellsPerSheet * sheet + 2 * row + column, placeOf(Frame, column, row)};
}

TwipsPoint firstCatalogPlace(double screenWidth, double screenHeight)
{
    return {screenWidth - 4000, (screenHeight - 4830) / 2};
}

QString pictureDetailsText(int width, int height)
{
    return Str(width) + catalogtexts::Times + Str(height);
}

QString lengthDetailsText(double seconds)
{
    return Format(seconds, QStringLiteral("#######.00")) + catalogtexts::Seconds;
}

QString catalogCaption(int i, const QString &countText, const QString &path)
{
    return Str(i + 1) + QLatin1Char('/') + countText + QStringLiteral("  ") + shownPath(path);
}

int catalogDrawWaitMs(const QString &path, int catalogDrawWait)
{
    return isMpegPath(path) ? catalogDrawWait : catalogDrawWait / 4;
}

TwipsSize newSheetPlayerSize(TwipsSize outer)
{
    return {std::max(outer.width, 3520.0), std::max(outer.height, 1120.0)};
}

bool catalogShowsInPlayer(int index, int last, bool showingStill, qint64 msSinceShown)
{
    return index >= last || !showingStill || msSinceShown < 0 || msSinceShown >= CatalogShowEveryMs;
}

} // namespace quorvid
