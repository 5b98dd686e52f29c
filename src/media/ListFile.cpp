// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ListFile.h"

#include "core/NativePath.h"
#include "core/ProgramState.h"
#include "core/TextFile.h"

namespace quorvid {

QString listFileSaveName(const QString &chosen)
{
    QString name = chosen;
    if (name.isEmpty())
        return name;
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1String(".mxd");
    if (!name.endsWith(QLatin1String("mxd"), Qt::CaseSensitive))
        name += QLatin1String("mxd");
    return name;
}

ListFileEntries listFileEntries(const QStringList &entries)
{
    ListFileEntries split;
    for (const QString &entry : entries) {
        if (entry.isEmpty())
            break;
        const bool breaksALine = entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r'));
        (breaksALine ? split.leftOut : split.written).append(entry);
    }
    return split;
}

bool writeListFile(const QString &path, const QStringList &entries, QStringList *leftOut, QString *systemError)
{
    ListFileEntries split = listFileEntries(entries);
    if (leftOut)
        *leftOut = std::move(split.leftOut);
    return writeTextLines(path, split.written, LineText::Path, systemError);
}

namespace {

// One line beyond the slots left tells "too many" from "exactly full".
int linesToRead(qsizetype presentCount)
{
    return static_cast<int>(qMax<qsizetype>(0, PlayQueueSlots - presentCount) + 1);
}

ListFileLoad listFrom(const TextReadResult &read, qsizetype presentCount)
{
    ListFileLoad load;

    // The entries end at the first empty line; what follows it never counts,
    // also when it is what stopped the read.
    qsizetype end = 0;
    while (end < read.lines.size() && !read.lines.at(end).isEmpty())
        ++end;
    const bool endedByEmptyLine = end < read.lines.size();
    if (read.status != TextReadResult::Ok && !endedByEmptyLine)
        return load; // Unreadable

    QStringList entries = read.lines.mid(0, end);
    for (const QString &entry : std::as_const(entries)) {
        if (entry.contains(QChar(u'\0')) || entry.contains(QChar(u'\r')))
            return load; // a binary file, not a list
        // An entry the list file could not hold once saved is a line too
        // long as well.
        if (nativeFromPath(entry).size() > MaxListLineBytes)
            return load;
    }
    if (presentCount + entries.size() > PlayQueueSlots) {
        load.outcome = ListFileLoad::TooMany;
        return load;
    }
    load.outcome = ListFileLoad::Ok;
    load.capacityReached = presentCount + entries.size() == PlayQueueSlots;
    load.entries = std::move(entries);
    return load;
}

} // namespace

ListFileLoad readListFile(const QString &path, qsizetype presentCount)
{
    return listFrom(readTextLines(path, linesToRead(presentCount), MaxListLineBytes, LineText::Path), presentCount);
}

ListFileLoad readListFile(QIODevice &device, qsizetype presentCount)
{
    return listFrom(readTextLines(device, linesToRead(presentCount), MaxListLineBytes, LineText::Path), presentCount);
}

} // namespace quorvid
