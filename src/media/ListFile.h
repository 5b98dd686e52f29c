// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// List files (".mxd"): the registered list saved as text, one full path per
// line (see core/TextFile.h for the encoding and line ends).

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace quorvid {

// The name a chosen save name is written under: without any "." the name
// gains ".mxd"; then, unless its last three characters are "mxd" (case
// matters), it gains "mxd". So "list" -> "list.mxd", "list." -> "list.mxd",
// "a.txt" -> "a.txtmxd", "/my.dir/list" -> "/my.dir/listmxd". An empty
// name stays empty (nothing is saved).
QString listFileSaveName(const QString &chosen);

// Which of the registered entries a list file can hold. The file has one
// entry per line and no escape: an entry holding a line feed would read
// back as two entries, one holding a carriage return would make the whole
// file unreadable. Such entries are left out; the others are written.
struct ListFileEntries {
    QStringList written; // in their order
    QStringList leftOut; // in their order
};

// The entries up to, not including, the first empty one, split into those
// written and those left out (holding a line feed or a carriage return).
ListFileEntries listFileEntries(const QStringList &entries);

// Writes listFileEntries(entries).written, replacing `path` as one atomic
// write; `leftOut` (when given) receives the entries left out. False when
// the file could not be written (the old file is then left as it was;
// `systemError` then says why).
bool writeListFile(const QString &path, const QStringList &entries, QStringList *leftOut = nullptr,
                   QString *systemError = nullptr);

// Longest line a list file may hold; a longer one makes the file unreadable,
// and so does a line that would be longer written as UTF-8.
constexpr qint64 MaxListLineBytes = 32 * 1024;

struct ListFileLoad {
    enum Outcome {
        Ok,         // `entries` are to be appended
        TooMany,    // present entries and the file's would pass the play queue's slots
        Unreadable, // missing, not a file, not text (a NUL, or a CR inside a line), or a line too long
    };
    Outcome outcome = Unreadable;
    QStringList entries;          // only with Ok
    bool capacityReached = false; // Ok and the list then holds exactly all slots
    // Both TooMany and Unreadable show the capacity message, and so does
    // capacityReached.
    bool showsCapacityMessage() const { return outcome != Ok || capacityReached; }
};

// Reads `path` for appending to a list of `presentCount` entries: its lines
// in order up to the first empty line or the end of the file. Reads at most
// one line more than the slots left, so a huge file costs no more than that.
ListFileLoad readListFile(const QString &path, qsizetype presentCount);
// The same from the bytes of a list file, open on `device`.
ListFileLoad readListFile(QIODevice &device, qsizetype presentCount);

} // namespace quorvid
