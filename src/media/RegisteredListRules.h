// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the register and delete commands of the registered list,
// apart from any window: which entries a command appends or keeps, and
// whether the capacity message is due.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quorvid {

struct RegisterOutcome {
    QStringList toAppend;             // in the shown list's order
    bool showCapacityMessage = false; // the list was found holding MaxRegistered entries
};

// Register: walks the shown list's indexes from 0 upwards; before each index
// (selected or not) a list holding MaxRegistered entries or more ends the
// walk and calls for the capacity message; otherwise a selected entry is
// appended. The shown list has `shownCount` entries and `shownAt(i)` makes
// entry i, asked only for the entries appended, so that a long search list
// is not made as text in full. `selectedRows` may come in any order and
// hold repeats or rows outside the list (ignored).
RegisterOutcome registerSelected(qsizetype presentCount, qsizetype shownCount,
                                 const std::function<QString(qsizetype)> &shownAt, QList<qsizetype> selectedRows);
RegisterOutcome registerSelected(qsizetype presentCount, const QStringList &shown, QList<qsizetype> selectedRows);

// Register all: the same walk with every entry taken.
RegisterOutcome registerAll(qsizetype presentCount, qsizetype shownCount,
                            const std::function<QString(qsizetype)> &shownAt);
RegisterOutcome registerAll(qsizetype presentCount, const QStringList &shown);

// A drop of file URLs from another program: the full paths it offers for
// registering, in the order given. A file is taken as it is; a folder gives
// its files that match `pattern` (the pattern in force), in the file list's
// order, without going into its subfolders; anything else (a URL that is no
// local path, a missing path, a device, FIFO or socket) gives nothing. The
// capacity walk of Register all then runs over the result.
QStringList droppedPaths(const QList<QUrl> &urls, const QString &pattern);

// The local path a dropped URL names, held by its bytes (core/NativePath.h);
// empty for another scheme or another host.
QString localPathOf(const QUrl &url);

// Delete: the entries not in `selectedRows`, in their order.
QStringList deleteSelected(const QStringList &entries, QList<qsizetype> selectedRows);

// Most names the message of a save lists of the entries it left out.
constexpr qsizetype MaxListedUnsavableNames = 10;

// The message of a save that left out `leftOut` (names holding a line
// break, see ListFile.h): listtexts::UnsavableNamesMessage, then the first
// MaxListedUnsavableNames of them, each on a line of its own, "\n" between
// lines. A line feed or carriage return inside a name shows as "⏎", so
// that each name keeps to its line.
QString unsavableNamesMessage(const QStringList &leftOut);

// Where the list files' open and save dialogs open. A copy run from its
// build tree: the program's folder. An installed copy, whose program folder
// is a configuration folder: the folder of the last list loaded or saved in
// this run; else the program's folder when it holds list files already
// (as lists saved by earlier versions do); else the user's home folder.
struct ListDialogPlaces {
    bool installedCopy = false;
    QString lastListFolder; // empty before the first load or save
    QString programFolder;
    bool programFolderHoldsLists = false;
    QString home;
};
QString listDialogFolder(const ListDialogPlaces &places);

} // namespace quorvid
