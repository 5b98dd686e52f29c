// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind as QUORVID.CSF. The settings read must be the defaults
// when the file is short or holds a line that is no number, else each
// number brought into its field's range (README, "Settings files"); and
// writing them and reading the file again must give the same settings.

#include "FuzzFiles.h"
#include "core/NumberText.h"
#include "core/TextFile.h"
#include "settings/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvid;

namespace {

// The target gives the input to readSettings as a file in memory and judges the result in two
// ways. checkRanges holds the fields to their ranges whatever the bytes were, then fileNumbers
// splits and parses the same bytes on its own, so that the fields can be compared with the lines
// they came from. The last step writes the settings as lines and reads them back. A broken check
// aborts, so each step can build on the ones before it.
bool whole(double value, double lo, double hi)
{
    // A NaN fails the first comparison, as it equals nothing; an infinity passes it and is stopped
    // by the bounds.
    return value == std::trunc(value) && value >= lo && value <= hi;
}

// Every field within the range the reader promises.
void checkRanges(const Settings &s)
{
    const double onOff[] = {double(s.CutRange),         double(s.AutoStart),
                            double(s.PrintRange),       double(s.StopScreenSaver),
                            double(s.ShowDisplayPanel), double(s.ShowControlPanel),
                            double(s.ShowPositionControls), double(s.ShowSelectionControls),
                            double(s.ShowTracker),      double(s.PlayCount),
                            double(s.QuietErrors),      double(s.FullScreenPlay),
                            double(s.IncludeDat)};
    for (const double value : onOff)
        FUZZ_CHECK(whole(value, 0, 1));
    FUZZ_CHECK(whole(s.PlaySize, 0, 5));
    FUZZ_CHECK(s.CaptureRasterOp == RasterOpSrcCopy || s.CaptureRasterOp == RasterOpNotSrcCopy);
    // The two zooms may hold a fraction, so their range is tested but not that they are whole.
    FUZZ_CHECK(s.CutZoom >= 1 && s.CutZoom <= 999);
    FUZZ_CHECK(whole(s.EditFlip, 0, 3));
    FUZZ_CHECK(s.PrintZoom >= 1 && s.PrintZoom <= 999);
    FUZZ_CHECK(whole(s.ListFontSize, 8, 20));
    FUZZ_CHECK(whole(s.ImageSeconds, 1, 60));
    FUZZ_CHECK(whole(s.CatalogDrawWait, 0, 10000));
    FUZZ_CHECK(whole(s.CatalogGrabSecond, 0, 60));
    FUZZ_CHECK(whole(s.ImageSaveFormat, 0, 2));
    FUZZ_CHECK(whole(s.JpegQuality, 0, 999));
}

// The numbers of the file's first 24 lines, or false when the reader is to
// give the defaults.
bool fileNumbers(const QByteArray &bytes, double (&numbers)[24])
{
    const QList<QByteArray> lines = fuzz::fileLines(bytes);
    // Further lines are ignored. A file of 23 lines that ends with an LF still has 23 lines, so it
    // counts as short.
    if (lines.size() < 24)
        return false;
    for (int i = 0; i < 24; ++i) {
        // The length is tested first, so a line of 257 bytes is refused without being decoded. On
        // false, the numbers from the failing line on are not set, and the caller must not read
        // them.
        if (lines[i].size() > 256 || !parseFileNumber(decodeLocalText(lines[i]), &numbers[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    fuzz::MemoryFile file(bytes);
    const Settings read = readSettings(file.device());
    checkRanges(read);

    double numbers[24];
    if (!fileNumbers(bytes, numbers)) {
        FUZZ_CHECK(read == DefaultSettings);
    } else {
        // Whole numbers: rounded half to even, then clamped.
        const auto rounded = [](double v, double lo, double hi) {
            // With the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4; for a field of 0 to
            // 3 the 4 is then clamped to 3.
            return std::fmin(std::fmax(std::nearbyint(v), lo), hi);
        };
        // A zoom below 1 falls back to 100, not to the nearest limit: 0.5 gives 100, 1.5 stays 1.5
        // and 1200 gives 999.
        const auto zoom = [](double v) { return v < 1 ? 100 : std::fmin(v, 999); };
        FUZZ_CHECK(read.PlaySize == rounded(numbers[0], 0, 5));
        // The raster operation is neither rounded nor clamped: a number that is not exactly
        // RasterOpNotSrcCopy means RasterOpSrcCopy.
        FUZZ_CHECK(read.CaptureRasterOp
              == (numbers[1] == RasterOpNotSrcCopy ? RasterOpNotSrcCopy : RasterOpSrcCopy));
        FUZZ_CHECK(std::fabs(read.CutZoom - zoom(numbers[4])) <= 1e-12 * zoom(numbers[4]));
        FUZZ_CHECK(std::fabs(read.PrintZoom - zoom(numbers[7])) <= 1e-12 * zoom(numbers[7]));
        const struct {
            int line;
            double value;
            double lo, hi;
        } wholeFields[] = {
            {2, double(read.CutRange), 0, 1},          {3, double(read.AutoStart), 0, 1},
            {5, double(read.EditFlip), 0, 3},          {6, double(read.PrintRange), 0, 1},
            {8, double(read.ListFontSize), 8, 20},     {9, double(read.ImageSeconds), 1, 60},
            {10, double(read.CatalogDrawWait), 0, 10000},
            {11, double(read.StopScreenSaver), 0, 1},  {12, double(read.ShowDisplayPanel), 0, 1},
            {13, double(read.ShowControlPanel), 0, 1}, {14, double(read.ShowPositionControls), 0, 1},
            {15, double(read.ShowSelectionControls), 0, 1},
            {16, double(read.ShowTracker), 0, 1},      {17, double(read.PlayCount), 0, 1},
            {18, double(read.CatalogGrabSecond), 0, 60},
            {19, double(read.QuietErrors), 0, 1},      {20, double(read.FullScreenPlay), 0, 1},
            {21, double(read.IncludeDat), 0, 1},       {22, double(read.ImageSaveFormat), 0, 2},
            {23, double(read.JpegQuality), 0, 999},
        };
        for (const auto &field : wholeFields)
            FUZZ_CHECK(field.value == rounded(numbers[field.line], field.lo, field.hi));
    }

    fuzz::MemoryFile written(encodeTextLines(settingsFileLines(read)));
    // The comparison has no tolerance, so the text written for a zoom must carry enough digits to
    // give the same value again.
    FUZZ_CHECK(readSettings(written.device()) == read);
    return 0;
}
