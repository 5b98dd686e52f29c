// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogRules.h"
#include "support/ExpectTwips.h"

#include <gtest/gtest.h>

using namespace quorvid;
using testsupport::expectRect;

// Checks the catalog's layout, scrolling, selection, text and timing rules as plain function
// calls, comparing the results with fixed numbers and opening no window. The layout cases share
// one grid: two columns, 100 rows and so 200 cells to a sheet, with rows 2040 twips apart. Cell
// indices run on from sheet to sheet, while rows and positions start again at the top of each. The
// tests are independent of one another; within them, only the row and scroll walk feeds the result
// of one call into the next.
TEST(CatalogCells, PlacementRunsOnAcrossSheets)
{
    // Expected order is sheet, row, column. For 403, two full sheets leave 3, which is row 1 and
    // column 1.
    const struct {
        int index;
        CellPlacement want;
    } cases[] = {
        {0, {0, 0, 0}},   {1, {0, 0, 1}},   {2, {0, 1, 0}},   {199, {0, 99, 1}},
        {200, {1, 0, 0}}, {201, {1, 0, 1}}, {403, {2, 1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cellPlacement(c.index), c.want) << c.index;
}

TEST(CatalogCells, GeometryOfBothColumns)
{
    // Tops are row times 2040 plus a fixed offset, so row 3 puts the thumbnail at 6120 + 600 =
    // 6720. The right column lies 1560 further on, except for the name label, which moves by 1550.
    const struct {
        int index, row;
        TwipsRect name, details, thumbnail, frame;
    } cases[] = {
        {0, 0, {100, 0, 1400, 270}, {0, 270, 1575, 270}, {120, 600, 1335, 1215}, {80, 550, 1425, 1305}},
        {1, 0, {1650, 0, 1400, 270}, {1560, 270, 1575, 270}, {1680, 600, 1335, 1215}, {1640, 550, 1425, 1305}},
        {6, 3, {100, 6120, 1400, 270}, {0, 6390, 1575, 270}, {120, 6720, 1335, 1215}, {80, 6670, 1425, 1305}},
        // the last cell of a sheet, and the first of the next one
        {199, 99, {1650, 201960, 1400, 270}, {1560, 202230, 1575, 270}, {1680, 202560, 1335, 1215},
         {1640, 202510, 1425, 1305}},
        {200, 0, {100, 0, 1400, 270}, {0, 270, 1575, 270}, {120, 600, 1335, 1215}, {80, 550, 1425, 1305}},
    };
    for (const auto &c : cases) {
        const CatalogCellPlaces got = catalogCellPlaces(c.index, c.row);
        // Names the cell and the rectangle in a failure, since four rectangles are compared in
        // each pass.
        const std::string what = "cell " + std::to_string(c.index);
        expectRect(got.nameLabel, c.name, what + " name");
        expectRect(got.detailsLabel, c.details, what + " details");
        expectRect(got.thumbnail, c.thumbnail, what + " thumbnail");
        expectRect(got.frame, c.frame, what + " frame");
    }
}

TEST(CatalogCells, ABuildAfterAFullSheetStartsOnTheFreshSheet)
{
    // Only a non-zero multiple of 200 counts as a full sheet; an empty catalog is still on its
    // first one.
    struct Case {
        int cellCount;
        bool fresh;
    } cases[] = {{0, false}, {1, false}, {199, false}, {200, true}, {201, false}, {400, true}};
    for (const Case &c : cases)
        EXPECT_EQ(catalogRunStartsOnFreshSheet(c.cellCount), c.fresh) << c.cellCount;
}

TEST(CatalogCells, RowCounterAndScrollOverTwoSheets)
{
    // The builder's walk: each cell placed, then counted; a new sheet after
    // the 200th cell starts at row 0 with SheetJustStarted.
    int row = 0;
    // Stays false for cell 0, which must remain in row 0 without the flag.
    bool justStarted = false;
    double maximum = 204;
    double value = 0;
    for (int cell = 0; cell < 206; ++cell) {
        if (cell == 200) {
            row = 0;
            justStarted = true;
        }
        // Takes the row of the previous cell and returns the row of this one, so the result has to
        // be carried into the next call.
        const RowStep step = catalogRowStep(cell, row, cell / 200, justStarted);
        row = step.currentRow;
        // The flag covers a sheet's first cell alone: cell 200 keeps row 0, but cell 202 must move
        // on to row 1.
        justStarted = false;
        EXPECT_EQ(row, (cell % 200) / 2) << cell;
        // Scrolling starts with the third row, at cell 4, and happens only when a left cell opens
        // a row. On later sheets it applies from the first cell, so cell 200 brings the value back
        // to 0.
        const bool scrolls = cell >= 4 && cell % 2 == 0;
        EXPECT_EQ(step.scrollValue.has_value(), scrolls) << cell;
        EXPECT_EQ(step.scrollMaximum.has_value(), scrolls && cell < 200) << cell;
        // An absent maximum means no change, so the last one is kept.
        if (step.scrollMaximum)
            maximum = *step.scrollMaximum;
        if (step.scrollValue) {
            value = *step.scrollValue;
            // Keeps the row before the newest at the top: row 2 gives 204, and row 0 is held at 0
            // instead of -204.
            EXPECT_DOUBLE_EQ(value, std::max(0, 204 * (row - 1))) << cell;
        }
    }
    // Sheet 0's 100 rows end the growth; the second sheet leaves it there.
    EXPECT_DOUBLE_EQ(maximum, 19992);
    // Cell 204 is the last to open a row, row 2 of the second sheet.
    EXPECT_DOUBLE_EQ(value, 204);
}

TEST(CatalogCells, SecondBuildContinuesInTheRightColumn)
{
    // Three cells made by a first build (row 1 holds cell 2); the next
    // build's first cell, index 3, joins cell 2 in row 1.
    const RowStep step = catalogRowStep(3, 1, 0, false);
    EXPECT_EQ(step.currentRow, 1);
    // An odd cell completes a row that is already there, so the scroll position is left alone.
    EXPECT_FALSE(step.scrollValue);
    expectRect(catalogCellPlaces(3, step.currentRow).thumbnail, {1680, 2640, 1335, 1215}, "cell 3");
}

TEST(CatalogWindowRules, ResizeRule)
{
    // Width and height grow separately: the width from 4 cells, the height from 200, when a second
    // sheet begins.
    const struct {
        int cells;
        TwipsSize want;
    } cases[] = {
        {0, {3300, 5040}}, {3, {3300, 5040}}, {4, {3625, 5040}}, {199, {3625, 5040}},
        {200, {3625, 5300}}, {401, {3625, 5300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(catalogWindowSize(c.cells), c.want) << c.cells;
}

TEST(CatalogWindowRules, ScrollSnapsToWholeRows)
{
    // One row is 204 scroll units but 2040 twips, so the top is 680 minus ten times the snapped
    // value. For 19991, 97 whole rows give 19788 and 680 - 197880 = -197200.
    const struct {
        double value, snapped, top;
    } cases[] = {
        {0, 0, 680}, {203, 0, 680}, {204, 204, -1360}, {300, 204, -1360}, {19991, 19788, -197200},
        {19992, 19992, -199240},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(snappedCatalogScroll(c.value), c.snapped) << c.value;
        EXPECT_DOUBLE_EQ(sheetTopForScroll(c.snapped), c.top) << c.value;
    }
}

TEST(CatalogWindowRules, SelectionFromAButtonRelease)
{
    // Columns divide at x = 1630 and rows at multiples of 2040, the boundary belonging to the
    // later cell. On sheet 1, y = 4080 is row 2, so the right column gives 200 + 4 + 1 = 205.
    const struct {
        int sheet;
        double x, y;
        int cell;
        TwipsRect frame;
    } cases[] = {
        {0, 0, 0, 0, {80, 550, 1425, 1305}},
        {0, 1629, 2039, 0, {80, 550, 1425, 1305}},
        {0, 1630, 2039, 1, {1640, 550, 1425, 1305}},
        {0, 1629, 2040, 2, {80, 2590, 1425, 1305}},
        {0, 3254, 203000, 199, {1640, 202510, 1425, 1305}},
        // the sheet's last 15 twips lie below row 99: no cell there
        {0, 0, 204000, 200, {80, 204550, 1425, 1305}},
        {1, 10, 10, 200, {80, 550, 1425, 1305}},
        {1, 1630, 4080, 205, {1640, 4630, 1425, 1305}},
    };
    for (const auto &c : cases) {
        const CatalogSelection got = catalogSelectionAt(c.sheet, c.x, c.y);
        EXPECT_EQ(got.selectedCell, c.cell) << c.x << "," << c.y;
        expectRect(got.frame, c.frame, "frame");
    }
}

TEST(CatalogWindowRules, FirstPlaceAtTheRightEdge)
{
    // Left is 12000 - 4000; top centres a height of 4830, (9000 - 4830) / 2 = 2085.
    const TwipsPoint at = firstCatalogPlace(12000, 9000);
    EXPECT_DOUBLE_EQ(at.left, 8000);
    EXPECT_DOUBLE_EQ(at.top, 2085);
}

TEST(CatalogTexts, Details)
{
    const QString times = QString(QChar(0x00D7));
    const QString seconds = QString::fromUtf8("\xE7\xA7\x92");
    // The leading space is part of the text.
    EXPECT_EQ(pictureDetailsText(640, 480), " 640" + times + " 480");
    EXPECT_EQ(pictureDetailsText(1, 12000), " 1" + times + " 12000");
    // Two decimals, rounded, with a zero before the point dropped: 0.5 becomes .50 and 0.004
    // becomes .00.
    const struct {
        double seconds;
        const char *want;
    } lengths[] = {{0.5, ".50"}, {0, ".00"}, {12.345, "12.35"}, {3600, "3600.00"}, {0.004, ".00"}};
    for (const auto &c : lengths)
        EXPECT_EQ(lengthDetailsText(c.seconds), QString::fromLatin1(c.want) + seconds) << c.seconds;
}

TEST(CatalogTexts, BuilderCaption)
{
    // The index counts from 0 and the caption from 1. The total is inserted as passed, including
    // its leading space.
    EXPECT_EQ(catalogCaption(2, " 120", "/m/a.mpg"), " 3/ 120  /m/a.mpg");
    EXPECT_EQ(catalogCaption(0, "1", "x"), " 1/1  x");
}

TEST(CatalogBuilderRules, DrawWaitAfterTheGrabPosition)
{
    // Paths ending in .mpg or .dat, in lower case, keep the full wait; the others get a quarter in
    // whole milliseconds, so 3001 gives 750 and 3 gives 0.
    const struct {
        const char *path;
        int wait, want;
    } cases[] = {
        {"/m/a.mpg", 3000, 3000}, {"/m/a.dat", 3000, 3000}, {"/m/a.MPG", 3000, 750}, {"/m/a.mpeg", 3000, 750},
        {"/m/a.avi", 3000, 750},  {"/m/a.wav", 3001, 750},  {"/m/a.avi", 3, 0},      {"/m/a.mpg", 0, 0},
        {"/m/a.avi", 10000, 2500},
    };
    for (const auto &c : cases)
        EXPECT_EQ(catalogDrawWaitMs(QString::fromLatin1(c.path), c.wait), c.want) << c.path << " " << c.wait;
}

TEST(CatalogBuilderRules, ThePlayerShowsTheFirstTheLastAndOneEveryInterval)
{
    // The last file, or one with no still showing before it, is shown whatever the time; otherwise
    // 200 ms must have passed, 200 included.
    const struct {
        int index, last;
        bool showingStill;
        qint64 msSinceShown;
        bool want;
    } cases[] = {
        {0, 9, false, -1, true},   // the first of the build
        {3, 9, true, 10, false},   // passed over
        {3, 9, true, 199, false},
        {3, 9, true, 200, true},   // none shown for the interval
        {3, 9, false, 10, true},   // after a movie or sound
        {9, 9, true, 10, true},    // the last file
        {0, 0, true, 0, true},     // the only file
    };
    for (const auto &c : cases)
        EXPECT_EQ(catalogShowsInPlayer(c.index, c.last, c.showingStill, c.msSinceShown), c.want)
            << c.index << "/" << c.last << " " << c.showingStill << " " << c.msSinceShown;
}

TEST(CatalogBuilderRules, PlayerAtLeastItsNewSheetSize)
{
    // Each dimension is raised to its minimum, 3520 or 1120, on its own; a larger one is never
    // reduced.
    const struct {
        TwipsSize outer, want;
    } cases[] = {
        {{1000, 500}, {3520, 1120}}, {{5000, 500}, {5000, 1120}}, {{1000, 4000}, {3520, 4000}},
        {{3520, 1120}, {3520, 1120}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newSheetPlayerSize(c.outer), c.want);
}
