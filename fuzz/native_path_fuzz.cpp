// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind as a file name. Held as a path and given back to the
// system, they must come back byte for byte; a path held from them must
// survive the trip to bytes and back; valid UTF-8 must be held as its own
// text; the name shown must hold no held byte, and the CP932 reading
// must be the name shown but for the bytes it keeps.

#include "FuzzFiles.h"
#include "core/NativePath.h"

#include <cstddef>
#include <cstdint>

using namespace quorvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = pathFromNative(bytes);
    FUZZ_CHECK(nativeFromPath(path) == bytes);
    FUZZ_CHECK(pathFromNative(nativeFromPath(path)) == path);
    const QString asUtf8 = QString::fromUtf8(bytes);
    const bool valid = asUtf8.toUtf8() == bytes && !asUtf8.contains(QChar::ReplacementCharacter);
    if (valid) {
        FUZZ_CHECK(path == asUtf8);
        FUZZ_CHECK(!pathHasForeignBytes(path));
        FUZZ_CHECK(shownPath(path) == path);
    }
    const QString shown = shownPath(path);
    FUZZ_CHECK(!pathHasForeignBytes(shown));
    FUZZ_CHECK(shown.count(QLatin1Char('/')) == path.count(QLatin1Char('/')));
    // The CP932 reading is what is shown, but for the bytes it cannot
    // read, which it keeps where the shown name has U+FFFD.
    QString reading = cp932ReadingOf(path);
    for (qsizetype i = 0; i < reading.size(); ++i) {
        const char16_t unit = reading.at(i).unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !reading.at(i - 1).isHighSurrogate()))
            reading[i] = QChar::ReplacementCharacter;
    }
    FUZZ_CHECK(reading == shown);
    // Any text at all (a path typed or pasted) goes to bytes and back.
    if (size % 2 == 0) {
        const QString units = QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
        const QByteArray native = nativeFromPath(units);
        FUZZ_CHECK(nativeFromPath(pathFromNative(native)) == native);
    }
    return 0;
}
