// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FolderScan.h"

#include "core/NativePath.h"
#include "media/NameBytes.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvid {

namespace {

// The name's key of the browser's order (forEachFoldedUnit()).
QString foldKey(const QString &name)
{
    // The key can start uninitialised because folding hands out exactly as many units as it reads:
    // two for a surrogate pair, one for anything else.
    QString key(name.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(key.data());
    forEachFoldedUnit(name, [&out](char16_t unit) { *out++ = unit; });
    return key;
}

struct SortableName {
    QString key;
    QString name;
};

// Moves the names out of `names` in sorted order. The comparison polls for a stop, so
// FolderReadStopped can leave from the middle of the sort, with the vector in an unspecified
// order.
QStringList sortedNames(std::vector<SortableName> &names, StopPoll &stop)
{
    std::sort(names.begin(), names.end(), [&stop](const SortableName &a, const SortableName &b) {
        stop.step();
        const int folded = a.key.compare(b.key, Qt::CaseSensitive);
        if (folded != 0)
            return folded < 0;
        // "Clip.avi" and "clip.avi" have equal keys; the case-sensitive compare puts the capital
        // first and keeps the order definite.
        return a.name.compare(b.name, Qt::CaseSensitive) < 0;
    });
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (SortableName &entry : names)
        out.append(std::move(entry.name));
    return out;
}

} // namespace

namespace {

// What the lists take an entry of the open folder `folderFd` for, by its
// name and the type the folder's read gave (d_type): DT_DIR for a folder,
// DT_REG for an ordinary file, also behind a symbolic link, DT_UNKNOWN
// for a broken link; other types as they are.
unsigned char listedEntryType(int folderFd, const char *name, unsigned char type)
{
    // Only links and entries whose file system reports no type cost a stat call; fstatat() without
    // flags follows the link.
    if (type != DT_LNK && type != DT_UNKNOWN)
        return type;
    struct stat target {};
    if (::fstatat(folderFd, name, &target, 0) != 0)
        return DT_UNKNOWN; // a broken link
    return S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
}

struct CloseFolder {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

FolderListing listFolder(const char *path, const std::function<bool(dev_t, ino_t)> &admit, StopPoll &poll,
                         const std::function<void(const char *name, size_t length, ListedEntry kind)> &visit)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {FolderListing::Unreadable, errno};
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        // errno is saved first, as close() may overwrite it.
        const int error = errno;
        ::close(fd);
        return {FolderListing::Unreadable, error};
    }
    // The identity comes from the open descriptor, so it belongs to the very folder read below,
    // even if the path is renamed meanwhile.
    if (admit && !admit(self.st_dev, self.st_ino)) {
        ::close(fd);
        return {FolderListing::Declined, 0};
    }
    // From here the DIR owns fd. The loop still uses fd for fstatat(), but must not close it; only
    // when fdopendir() fails is it closed by hand.
    const std::unique_ptr<DIR, CloseFolder> dir(::fdopendir(fd)); // closes fd with it
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return {FolderListing::Unreadable, error};
    }
    for (;;) {
        poll.step();
        // readdir() returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on every round because a broken link or `visit` may have set it.
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            return errno != 0 ? FolderListing{FolderListing::Unreadable, errno} : FolderListing{FolderListing::Read, 0};
        // The name lies in readdir()'s buffer and may be overwritten by the next read, so `visit`
        // must copy what it keeps.
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries
        const unsigned char type = listedEntryType(fd, name, entry->d_type);
        if (type == DT_DIR)
            visit(name, std::strlen(name), ListedEntry::Folder);
        else if (type == DT_REG)
            visit(name, std::strlen(name), ListedEntry::File);
    }
}

bool browserNameLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

FolderScan scanFolder(const QString &folder, const WildcardPattern &pattern, const FolderScanOptions &options)
{
    FolderScan scan;
    // One poll serves the read and both sorts, so its step count runs on across them. It refers to
    // options.shouldStop, which must live until the scan returns.
    StopPoll stop(options.shouldStop);
    std::vector<SortableName> files;
    std::vector<SortableName> subfolders;
    try {
        const FolderListing listing = listFolder(
            nativeFromPath(folder).constData(), options.firstVisit, stop,
            [&](const char *name, size_t length, ListedEntry kind) {
                // A name is held by its bytes, and matched and sorted as the
                // user reads it.
                const QByteArrayView bytes(name, qsizetype(length));
                QString held;
                if (kind == ListedEntry::Folder && options.wantSubfolders) {
                    const QString shown = shownNameOf(bytes, &held);
                    subfolders.push_back({foldKey(shown), std::move(held)});
                } else if (kind == ListedEntry::File && options.wantFiles) {
                    const QString shown = shownNameOf(bytes, &held);
                    // The pattern applies to files only; subfolders are kept whatever their name.
                    if (pattern.matches(shown))
                        files.push_back({foldKey(shown), std::move(held)});
                }
            });
        if (listing.status == FolderListing::Declined)
            scan.status = FolderScan::AlreadyVisited;
        scan.error = listing.error;
        // An unreadable folder keeps the initial status Failed. Names gathered before a read error
        // are still in the local vectors, so no partial list gets out.
        if (listing.status != FolderListing::Read)
            return scan;
        scan.files = sortedNames(files, stop);
        scan.subfolders = sortedNames(subfolders, stop);
    } catch (const FolderReadStopped &) {
        // A fresh result is returned, since `scan` may already hold the sorted files when the stop
        // comes during the subfolder sort.
        return FolderScan{FolderScan::Stopped, {}, {}};
    }
    scan.status = FolderScan::Ok;
    return scan;
}

} // namespace quorvid
