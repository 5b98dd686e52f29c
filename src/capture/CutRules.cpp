// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CutRules.h"

#include "capture/CutTexts.h"
#include "core/NumberText.h"
#include "core/PixelBudget.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace quorvid {

namespace {

// Works out the cut clipboard's layout, saving and memory limits from the arguments alone, so a
// caller can plan a change before touching a window. Adding a cut goes through cutAddition, which
// checks the limit, advances the row counter and derives the cell and any gallery growth from it.
// The returned row count must go into the next call, since an odd cut reuses it. The enlarged view
// is planned separately, and only cutBudget keeps a value between calls.
constexpr double LabelWidth = 1575;
constexpr double LabelHeight = 270;
constexpr double RightColumnLabelLeft = 1560;
constexpr double RightColumnThumbnailLeft = 1680;
constexpr double LeftColumnThumbnailLeft = 120;
// Within a cell the name label fills 0 to 270, the size label 270 to 540 and the thumbnail 600 to
// 1815, so a row ends 225 twips short of the 2040 pitch.
constexpr double SizeLabelOffset = 270;
constexpr double ThumbnailOffset = 600;

// The enlarged view.
constexpr double NarrowestCut = 3390;
constexpr double EnlargedSideAllowance = 120;
constexpr double EnlargedHeightAllowance = 1100;
constexpr double EnlargedHeightWithBar = 1380;
constexpr double EnlargedCutTop = 680;
constexpr double BarThickness = 255;
constexpr double HBarAboveBottom = 260;
constexpr double VBarWidening = 300;
constexpr double HScrollDesignWidth = 2895;

constexpr int NameLabelCentredUpTo = 12;

double scrollMaximum(double value)
{
    return std::max(0.0, std::round(value));
}

} // namespace

bool mayAddCut(int cutCount)
{
    return cutCount < MaxCuts;
}

int cutRowAfterCounting(int cutCount, int rowCountBefore)
{
    if (cutCount <= 0)
        return 0;
    // Starting from 0, cuts 1 to 5 give rows 0, 1, 1, 2, 2. Counting one even cut twice would skip
    // a row.
    return cutCount % 2 == 0 ? rowCountBefore + 1 : rowCountBefore;
}

CutCellPlaces cutCellPlaces(int index, int row)
{
    if (index <= 0)
        return {{120, 0, ThumbnailWidth, LabelHeight},
                {465, 240, 0, 0},
                {LeftColumnThumbnailLeft, ThumbnailOffset, ThumbnailWidth, ThumbnailHeight}};
    // Cut 3 in row 1 has top 2040: name label at 1560, 2040, size label at 1560, 2310 and
    // thumbnail at 1680, 2640.
    const double top = CutRowPitch * row;
    const bool right = index % 2 == 1;
    const double labelLeft = right ? RightColumnLabelLeft : 0;
    return {{labelLeft, top, LabelWidth, LabelHeight},
            {labelLeft, SizeLabelOffset + top, LabelWidth, LabelHeight},
            {right ? RightColumnThumbnailLeft : LeftColumnThumbnailLeft, ThumbnailOffset + top, ThumbnailWidth,
             ThumbnailHeight}};
}

double galleryTopForScroll(double scrollValue)
{
    // The factor 10 turns one scroll step of 204 into one row of 2040, so the three values must
    // change together.
    return GalleryTop - 10 * scrollValue;
}

int cutAfterKey(GalleryKey key, int selectedCut, int cutCount)
{
    // Without cuts the clamp below would get an upper bound of -1 under its lower bound 0, which
    // std::clamp does not allow.
    if (cutCount <= 0)
        return -1;
    int cut = selectedCut;
    switch (key) {
    case GalleryKey::Left: cut -= 1; break;
    case GalleryKey::Right: cut += 1; break;
    case GalleryKey::Up: cut -= 2; break;
    case GalleryKey::Down: cut += 2; break;
    case GalleryKey::Home: cut = 0; break;
    case GalleryKey::End: cut = cutCount - 1; break;
    case GalleryKey::Other: return -1;
    }
    // Up from cut 1 gives -1 and lands on cut 0, in the other column; Down from cut 3 of 5 gives 5
    // and lands on 4.
    return std::clamp(cut, 0, cutCount - 1);
}

double galleryScrollShowing(int cut, double scrollValue, double scrollMaximum, int visibleRows)
{
    const int row = cut / 2;
    const int firstShown = int(scrollValue / GalleryScrollStep);
    int first = firstShown;
    // Scrolls no further than needed: a row above becomes the first shown, a row below the last.
    // With two rows visible at value 0, cut 7 in row 3 makes row 2 the first, value 408.
    if (row < firstShown)
        first = row;
    else if (row >= firstShown + std::max(visibleRows, 1))
        first = row - std::max(visibleRows, 1) + 1;
    return std::clamp(first * GalleryScrollStep, 0.0, std::max(scrollMaximum, 0.0));
}

std::optional<CutAddition> cutAddition(int cutCount, int rowCount)
{
    if (!mayAddCut(cutCount))
        return std::nullopt;
    CutAddition add;
    add.index = std::max(0, cutCount);
    add.rowCount = cutRowAfterCounting(add.index, rowCount);
    add.cell = cutCellPlaces(add.index, add.rowCount);
    if (add.index == 4)
        add.windowWidth = CutWindowFifthCutWidth;
    // The first two rows bring no growth, so it begins at index 4. With the counter at 1 that cut
    // gets row 2, scroll value 204 and gallery top -1360; index 6 gives 408 and -3400.
    if (add.index >= 4 && add.index % 2 == 0) {
        GalleryGrowth growth;
        growth.scrollValue = (add.rowCount - 1) * GalleryScrollStep;
        growth.heightIncrease = CutRowPitch;
        growth.galleryTop = galleryTopForScroll(growth.scrollValue);
        add.growth = growth;
    }
    return add;
}

TwipsPoint firstCutWindowPlace(const TwipsRect &playerWindow, double screenWidth)
{
    double left = playerWindow.left + playerWindow.width + 200;
    if (left > screenWidth - 3400)
        left = screenWidth - 3400;
    return {left, playerWindow.top};
}

TwipsRect selectionFramePlace(const TwipsRect &thumbnail)
{
    // The uneven offsets leave 40 on the left and bottom and 50 on the top and right.
    return {thumbnail.left - 40, thumbnail.top - 50, thumbnail.width + 90, thumbnail.height + 90};
}

Qt::Alignment nameLabelAlignment(const QString &path)
{
    // QString::size() would count a character outside the basic plane as two UTF-16 units.
    const qsizetype characters = path.toUcs4().size();
    return characters > NameLabelCentredUpTo ? Qt::AlignRight : Qt::AlignHCenter;
}

QString cutSizeText(int cutRange, QSize fullSizeCutPixels, const QString &readout)
{
    if (cutRange != 0)
        return readout;
    return Str(fullSizeCutPixels.width()) + QStringLiteral(" × ") + Str(fullSizeCutPixels.height());
}

std::optional<double> galleryWindowWidth(bool enlargedView, int cutCount)
{
    if (enlargedView)
        return std::nullopt;
    return cutCount >= 4 ? CutWindowWideWidth : CutWindowNarrowWidth;
}

EnlargedView enlargedView(const EnlargedViewInput &in)
{
    const double screenWidth = in.screen.width;
    const double screenHeight = in.screen.height;
    const double cutHeight = in.cut.height;
    EnlargedView view;
    view.cut = {0, EnlargedCutTop, in.cut.width, in.cut.height};

    const double w = in.cut.width < NarrowestCut ? NarrowestCut : in.cut.width;
    double width = w + EnlargedSideAllowance;
    ScrollBarPlan &h = view.hScroll;
    ScrollBarPlan &v = view.vScroll;
    h.place = {0, 0, HScrollDesignWidth, BarThickness};
    v.place = {0, EnlargedCutTop, BarThickness, 0};

    // The width is settled first because the horizontal bar decides which height allowance
    // applies. A cut 16000 wide on a screen 15360 wide scrolls over 640.
    if (w > screenWidth) {
        width = screenWidth;
        h.shown = true;
        h.maximum = scrollMaximum(w - screenWidth);
        h.place.width = width - in.frameWidth;
    }
    double height = cutHeight + (h.shown ? EnlargedHeightWithBar : EnlargedHeightAllowance);

    if (height > screenHeight) {
        height = screenHeight;
        const double innerHeight = height - in.frameHeight;
        v.shown = true;
        if (h.shown) {
            v.maximum = scrollMaximum(cutHeight - screenHeight + BarThickness + EnlargedCutTop);
            v.place.height = innerHeight - EnlargedCutTop - BarThickness;
            // The vertical bar covers 255 at the right, so the horizontal range grows by as much
            // to bring the cut's edge out from under it.
            h.maximum = scrollMaximum(h.maximum + BarThickness);
        } else {
            // A cut 15200 wide fits a 15360 screen at 15320, but the widening makes 15620, so the
            // horizontal bar appears after all with maximum 260.
            width += VBarWidening;
            if (width > screenWidth) {
                h.shown = true;
                h.maximum = scrollMaximum(width - screenWidth);
                width = screenWidth;
                h.place.width = width - in.frameWidth - HBarAboveBottom;
            }
            v.maximum = scrollMaximum(cutHeight - screenHeight + EnlargedCutTop);
            v.place.height = innerHeight - EnlargedCutTop;
        }
        v.place.left = width - in.frameWidth - BarThickness;
    }
    // Set last, for a shown or hidden bar alike, since the height may have been reduced to the
    // screen's above.
    h.place.top = height - in.frameHeight - HBarAboveBottom;

    view.window = {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
    return view;
}

TwipsPoint enlargedCutPlace(double hScrollValue, double vScrollValue)
{
    return {-hScrollValue, EnlargedCutTop - vScrollValue};
}

TwipsRect reducedWindowRect(const TwipsRect &savedGalleryRect, int cutCount)
{
    TwipsRect rect = savedGalleryRect;
    rect.width = *galleryWindowWidth(false, cutCount);
    return rect;
}

QString cutSaveName(const QString &chosen, int imageSaveFormat)
{
    if (chosen.isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1 and the name starts at 0. "/a.b/cut.v2.png" has its
    // name at 5 and its dot at 8, so the stem is "/a.b/cut".
    const qsizetype nameStart = chosen.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = chosen.indexOf(QLatin1Char('.'), nameStart);
    const QString stem = dot < 0 ? chosen : chosen.left(dot);
    const bool jpeg = imageSaveFormat == 1 || imageSaveFormat == 2;
    return stem + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
}

FileDialogRequest cutSaveDialogRequest(int imageSaveFormat, const QString &folder)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.folder = folder;
    request.filter = cuttexts::SaveFilter;
    request.filterIndex = imageSaveFormat + 1;
    request.title = cuttexts::SaveDialogTitle;
    request.typeTextsAlone = true;
    return request;
}

qint64 cutBudgetFor(qint64 physicalBytes)
{
    return std::min(pixelBudgetFor(physicalBytes), MaxCutBudgetBytes);
}

qint64 cutBudget()
{
    static const qint64 budget = cutBudgetFor(physicalMemoryBytes());
    return budget;
}

bool cutFitsBudget(qint64 galleryBytes, std::optional<QSize> magnified, qint64 budgetBytes)
{
    if (!magnified)
        return false;
    const qint64 bytes = pixelBytes(magnified->width(), magnified->height());
    // Subtracting from the budget avoids a sum that could overflow, and a negative total is
    // refused first. A cut that uses the remainder exactly still fits.
    return galleryBytes >= 0 && bytes <= budgetBytes - galleryBytes;
}

QString cutSaveFolder(const QString &lastSavedFolder, const QString &cutSource, const QString &otherwise)
{
    if (!lastSavedFolder.isEmpty())
        return lastSavedFolder;
    if (QDir::isAbsolutePath(cutSource))
        return QFileInfo(cutSource).absolutePath();
    return otherwise;
}

} // namespace quorvid
