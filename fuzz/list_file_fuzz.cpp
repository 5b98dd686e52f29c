// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind as a list file (.mxd), read for a list that already
// holds a number of entries taken from the first byte. The outcome and the
// entries must follow ListFile.h: lines up to the first empty one, no more
// than the slots left, a NUL, a CR or a line too long making the file
// unreadable. The entries read, written as a list file and read again,
// come back the same.

#include "FuzzFiles.h"
#include "core/NativePath.h"
#include "core/ProgramState.h"
#include "core/TextFile.h"
#include "media/ListFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvid;

namespace {

// The outcome the file's lines call for.
ListFileLoad expectedLoad(const QByteArray &bytes, qsizetype present)
{
    ListFileLoad load;
    const qsizetype slotsLeft = qMax<qsizetype>(0, PlayQueueSlots - present);
    const QList<QByteArray> lines = fuzz::fileLines(bytes);
    QStringList entries;
    // The entries end at the first line whose text is empty (a line of
    // byte order marks alone is one).
    for (qsizetype i = 0; i < lines.size() && i <= slotsLeft; ++i) {
        if (lines[i].size() > MaxListLineBytes)
            return load;
        const QString entry = decodePathLine(lines[i]);
        if (entry.isEmpty())
            break;
        entries.append(entry);
    }
    for (const QString &entry : std::as_const(entries)) {
        if (entry.contains(QChar(u'\0')) || entry.contains(QChar(u'\r'))
            || nativeFromPath(entry).size() > MaxListLineBytes)
            return load;
    }
    if (present + entries.size() > PlayQueueSlots) {
        load.outcome = ListFileLoad::TooMany;
        return load;
    }
    load.outcome = ListFileLoad::Ok;
    load.capacityReached = present + entries.size() == PlayQueueSlots;
    load.entries = entries;
    return load;
}

void checkEntries(const ListFileLoad &load, qsizetype present)
{
    FUZZ_CHECK(load.outcome == ListFileLoad::Ok || load.entries.isEmpty());
    FUZZ_CHECK(load.entries.size() <= qMax<qsizetype>(0, PlayQueueSlots - present));
    FUZZ_CHECK(load.capacityReached == (load.outcome == ListFileLoad::Ok && present + load.entries.size() == PlayQueueSlots));
    for (const QString &entry : load.entries) {
        FUZZ_CHECK(!entry.isEmpty() && nativeFromPath(entry).size() <= MaxListLineBytes);
        for (const char16_t c : {u'\0', u'\r', u'\n'})
            FUZZ_CHECK(!entry.contains(QChar(c)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The entries already listed: near the slots for the first 32 values
    // (a few lines then fill them), spread over 0 to 2007 for the others.
    const uint8_t choice = size > 0 ? data[0] : 32;
    const qsizetype present = choice < 32 ? PlayQueueSlots + 3 - choice : (choice - 32) * 9;
    const QByteArray bytes = size > 0 ? fuzz::inputBytes(data + 1, size - 1) : QByteArray();

    fuzz::MemoryFile file(bytes);
    const ListFileLoad load = readListFile(file.device(), present);
    checkEntries(load, present);
    const ListFileLoad expected = expectedLoad(bytes, present);
    FUZZ_CHECK(load.outcome == expected.outcome && load.entries == expected.entries
          && load.capacityReached == expected.capacityReached);
    if (load.outcome != ListFileLoad::Ok)
        return 0;

    // What writeListFile writes of them.
    fuzz::MemoryFile written(encodeTextLines(load.entries, LineText::Path));
    const ListFileLoad again = readListFile(written.device(), present);
    FUZZ_CHECK(again.outcome == ListFileLoad::Ok && again.entries == load.entries
          && again.capacityReached == load.capacityReached);
    return 0;
}
