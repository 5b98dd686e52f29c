// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one folder the way the browser shows it: the names of its files
// that match a pattern and the names of its subfolders, each sorted by name
// without regard to case, hidden entries (names starting with ".") left out.
// Symbolic links count as what they point to; broken links are left out.
// The file list and the folder list read through it; the folder search
// matches and keeps names on their bytes (FolderSearch.cpp). Both take a
// folder's entries from listFolder().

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

// Thrown out of a folder's read or sort when its caller wants to stop.
struct FolderReadStopped {};

// Asks whether to stop every few thousand steps of a long loop, and throws
// FolderReadStopped once the answer is yes. An empty question never stops.
class StopPoll {
public:
    explicit StopPoll(const std::function<bool()> &shouldStop)
        : shouldStop_(shouldStop)
    {
    }
    void step()
    {
        if (shouldStop_ && (++steps_ & (Interval - 1)) == 0 && shouldStop_())
            throw FolderReadStopped{};
    }

private:
    static constexpr unsigned Interval = 4096;
    const std::function<bool()> &shouldStop_;
    unsigned steps_ = 0;
};

enum class ListedEntry { File, Folder };
struct FolderListing {
    enum Status {
        Unreadable, // the folder could not be opened or read
        Declined,   // `admit` said no: nothing was read
        Read,
    };
    Status status = Unreadable;
    int error = 0; // errno of what failed, when Unreadable
};

// Reads the entries of the folder at `path` (the bytes the system takes) as
// the lists take them: ordinary files and folders, also behind a symbolic
// link; hidden names (starting with "."), broken links, devices, FIFOs and
// sockets left out. `admit` (may be empty) is told the folder's device and
// inode once it is open; false leaves it unread. `visit` gets each entry's
// name and its length. `poll.step()` runs before each entry; a stop it
// throws goes on to the caller, the folder closed.
FolderListing listFolder(const char *path, const std::function<bool(dev_t, ino_t)> &admit, StopPoll &poll,
                         const std::function<void(const char *name, size_t length, ListedEntry kind)> &visit);

// The order of the browser's lists: case-insensitive, then case-sensitive.
bool browserNameLess(const QString &a, const QString &b);

// The code units of `name` with each character folded on its own, as the
// case-insensitive step of browserNameLess() folds them, handed to
// `unit(char16_t)` in order. Keys made of them compare code unit by code
// unit as that step does, without folding again on every compare.
template <typename Unit>
void forEachFoldedUnit(const QString &name, Unit unit)
{
    const auto *in = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(in[i]) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(in[i], in[i + 1]));
            unit(QChar::highSurrogate(folded));
            unit(QChar::lowSurrogate(folded));
            ++i;
        } else {
            unit(static_cast<char16_t>(QChar::toCaseFolded(char32_t(in[i]))));
        }
    }
}

// `folder` with one "/" between it and `name` (a root already ends in "/").
QString joinPath(const QString &folder, const QString &name);

} // namespace quorvid
