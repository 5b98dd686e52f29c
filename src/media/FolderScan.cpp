// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FolderScan.h"

#include "core/NativePath.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvid {

namespace {

// Thrown out of a read or a sort when the caller wants to stop.
struct StopRequested {};

class StopCheck {
public:
    explicit StopCheck(const std::function<bool()> &shouldStop) : shouldStop_(shouldStop) {}
    void step()
    {
        if (shouldStop_ && ++steps_ % Interval == 0 && shouldStop_())
            throw StopRequested{};
    }

private:
    static constexpr unsigned Interval = 4096;
    const std::function<bool()> &shouldStop_;
    unsigned steps_ = 0;
};

// Each character folded on its own, as the case-insensitive comparison of
// browserNameLess() folds them, so that comparing keys code unit by code
// unit gives the browser's order without folding again on every compare.
QString foldKey(const QString &name)
{
    QString key(name.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(name.utf16());
    auto *out = reinterpret_cast<char16_t *>(key.data());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(in[i]) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(in[i], in[i + 1]));
            out[i] = QChar::highSurrogate(folded);
            out[i + 1] = QChar::lowSurrogate(folded);
            ++i;
        } else {
            out[i] = static_cast<char16_t>(QChar::toCaseFolded(char32_t(in[i])));
        }
    }
    return key;
}

struct SortableName {
    QString key;
    QString name;
};

QStringList sortedNames(std::vector<SortableName> &names, StopCheck &stop)
{
    std::sort(names.begin(), names.end(), [&stop](const SortableName &a, const SortableName &b) {
        stop.step();
        const int folded = a.key.compare(b.key, Qt::CaseSensitive);
        if (folded != 0)
            return folded < 0;
        return a.name.compare(b.name, Qt::CaseSensitive) < 0;
    });
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (SortableName &entry : names)
        out.append(std::move(entry.name));
    return out;
}

} // namespace

unsigned char listedEntryType(int folderFd, const char *name, unsigned char type)
{
    if (type != DT_LNK && type != DT_UNKNOWN)
        return type;
    struct stat target {};
    if (::fstatat(folderFd, name, &target, 0) != 0)
        return DT_UNKNOWN; // a broken link
    return S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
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
    const QByteArray encoded = nativeFromPath(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        scan.error = errno;
        return scan;
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        scan.error = errno;
        ::close(fd);
        return scan;
    }
    if (options.firstVisit && !options.firstVisit(self.st_dev, self.st_ino)) {
        ::close(fd);
        scan.status = FolderScan::AlreadyVisited;
        return scan;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        scan.error = errno;
        ::close(fd);
        return scan;
    }
    StopCheck stop(options.shouldStop);
    std::vector<SortableName> files;
    std::vector<SortableName> subfolders;
    bool readFailed = false;
    try {
        for (;;) {
            stop.step();
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                readFailed = errno != 0;
                scan.error = errno;
                break;
            }
            const char *name = entry->d_name;
            if (name[0] == '.')
                continue; // ".", ".." and hidden entries
            const unsigned char type = listedEntryType(fd, name, entry->d_type);
            // A name is held by its bytes, and matched and sorted as the
            // user reads it.
            bool foreign = false;
            if (type == DT_DIR && options.wantSubfolders) {
                QString decoded = pathFromNative(QByteArrayView(name), &foreign);
                subfolders.push_back({foldKey(foreign ? shownPath(decoded) : decoded), std::move(decoded)});
            } else if (type == DT_REG && options.wantFiles) {
                QString decoded = pathFromNative(QByteArrayView(name), &foreign);
                const QString shown = foreign ? shownPath(decoded) : decoded;
                if (pattern.matches(shown))
                    files.push_back({foldKey(shown), std::move(decoded)});
            }
        }
        ::closedir(dir); // closes fd
        dir = nullptr;
        if (readFailed)
            return scan;
        scan.files = sortedNames(files, stop);
        scan.subfolders = sortedNames(subfolders, stop);
    } catch (const StopRequested &) {
        if (dir)
            ::closedir(dir);
        return FolderScan{FolderScan::Stopped, {}, {}};
    }
    scan.status = FolderScan::Ok;
    return scan;
}

} // namespace quorvid
