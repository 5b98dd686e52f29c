// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind as QUORVID.INI. A file of seven lines whose first six
// are numbers must be read whole, with the window's place and size within
// ±10,000,000 twips, the file type 0-6, the window state 0-2 and the own
// pattern on one line without leading blanks; any other file is a read
// failure (so is one whose pattern would be too long for its line written as
// UTF-8). Writing a layout read and reading it again gives the same one.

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

constexpr qsizetype MaxLineBytes = 64 * 1024;

bool readable(const QByteArray &bytes)
{
    const QList<QByteArray> lines = fuzz::fileLines(bytes);
    if (lines.size() < 7)
        return false;
    for (int i = 0; i < 7; ++i) {
        double value = 0;
        if (lines[i].size() > MaxLineBytes || (i < 6 && !parseFileNumber(decodeLocalText(lines[i]), &value)))
            return false;
    }
    // The pattern must fit its line once written as UTF-8 too.
    return decodeLocalText(lines[6]).toUtf8().size() <= MaxLineBytes;
}

void checkLayout(const WindowLayout &layout)
{
    for (const float twips : {layout.Left, layout.Top, layout.Width, layout.Height})
        FUZZ_CHECK(std::isfinite(twips) && std::fabs(twips) <= 1e7f);
    FUZZ_CHECK(layout.FilterIndex >= 0 && layout.FilterIndex <= 6);
    FUZZ_CHECK(layout.WindowState >= 0 && layout.WindowState <= 2);
    const QString &pattern = layout.UserPattern;
    FUZZ_CHECK(!pattern.startsWith(QLatin1Char(' ')) && !pattern.startsWith(QChar(0xFEFF)));
    FUZZ_CHECK(!pattern.contains(QLatin1Char('\r')) && !pattern.contains(QLatin1Char('\n')));
    FUZZ_CHECK(pattern.toUtf8().size() <= MaxLineBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    fuzz::MemoryFile file(bytes);
    const LayoutReadResult read = readLayout(file.device());
    FUZZ_CHECK(read.outcome == (readable(bytes) ? LayoutReadResult::Complete : LayoutReadResult::ReadFailure));
    if (read.outcome != LayoutReadResult::Complete)
        return 0;
    checkLayout(read.layout);

    fuzz::MemoryFile written(encodeTextLines(layoutFileLines(read.layout)));
    const LayoutReadResult again = readLayout(written.device());
    FUZZ_CHECK(again.outcome == LayoutReadResult::Complete && again.layout == read.layout);
    return 0;
}
