#pragma once
// Reading one folder the way the browser shows it: the names of its files
// that match a pattern and the names of its subfolders, each sorted by name
// without regard to case, hidden entries (names starting with ".") left out.
// Symbolic links count as what they point to; broken links are left out.

#include "media/MediaKind.h"

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace quorvid {

struct FolderScan {
    bool ok = false;        // false: the folder could not be opened or read
    QStringList files;      // matching file names, sorted
    QStringList subfolders; // subfolder names, sorted
    dev_t device = 0;       // identity of the folder itself, so a walk can
    ino_t inode = 0;        // tell a folder reached twice through links
};

// Reads `folder`. `wantFiles` false skips the file names (and their
// matching); `wantSubfolders` false skips the subfolders.
FolderScan scanFolder(const QString &folder, const WildcardPattern &pattern, bool wantFiles = true,
                      bool wantSubfolders = true);

// The order of the browser's lists: case-insensitive, then case-sensitive.
bool browserNameLess(const QString &a, const QString &b);

// `folder` with one "/" between it and `name` (a root already ends in "/").
QString joinPath(const QString &folder, const QString &name);

} // namespace quorvid
