// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one folder the way the browser shows it: the names of its files
// that match a pattern and the names of its subfolders, each sorted by name
// without regard to case, hidden entries (names starting with ".") left out.
// Symbolic links count as what they point to; broken links are left out.
// The file list and the folder list read through it; the folder search has
// a reader of its own that matches names on their bytes (FolderSearch.cpp),
// and both take an entry by listedEntryType().

#include "media/MediaKind.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace quorvid {

struct FolderScan {
    enum Status {
        Ok,
        Failed,         // the folder could not be opened or read
        AlreadyVisited, // `firstVisit` said no: nothing was read
        Stopped,        // `shouldStop` said yes: nothing is kept
    };
    Status status = Failed;
    bool ok() const { return status == Ok; }
    QStringList files;      // matching file names, sorted
    QStringList subfolders; // subfolder names, sorted
    int error = 0;          // the system's error number when Failed
};

struct FolderScanOptions {
    bool wantFiles = true;
    bool wantSubfolders = true;
    // Polled every few thousand entries read or compared; true stops the
    // read, so a folder of a million entries can be left at once.
    std::function<bool()> shouldStop;
    // Told the folder's device and inode before it is read; false skips a
    // folder already seen (a link loop).
    std::function<bool(dev_t, ino_t)> firstVisit;
};

FolderScan scanFolder(const QString &folder, const WildcardPattern &pattern, const FolderScanOptions &options = {});

// What the lists take an entry of the open folder `folderFd` for, by its
// name and the type its folder read gave (d_type): DT_DIR for a folder,
// DT_REG for an ordinary file, also behind a symbolic link, anything else
// for what they leave out (a broken link, a device, a FIFO, a socket).
unsigned char listedEntryType(int folderFd, const char *name, unsigned char type);

// The order of the browser's lists: case-insensitive, then case-sensitive.
bool browserNameLess(const QString &a, const QString &b);

// `folder` with one "/" between it and `name` (a root already ends in "/").
QString joinPath(const QString &folder, const QString &name);

} // namespace quorvid
