#include "media/FolderScan.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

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

FolderScan scanFolder(const QString &folder, const WildcardPattern &pattern, bool wantFiles, bool wantSubfolders)
{
    FolderScan scan;
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return scan;
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        ::close(fd);
        return scan;
    }
    scan.device = self.st_dev;
    scan.inode = self.st_ino;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return scan;
    }
    bool readFailed = false;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            readFailed = errno != 0;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target {};
            if (::fstatat(fd, name, &target, 0) != 0)
                continue; // a broken link
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            if (wantSubfolders)
                scan.subfolders << QFile::decodeName(name);
        } else if (type == DT_REG && wantFiles) {
            const QString fileName = QFile::decodeName(name);
            if (pattern.matches(fileName))
                scan.files << fileName;
        }
    }
    ::closedir(dir); // closes fd
    if (readFailed)
        return FolderScan{};
    std::sort(scan.files.begin(), scan.files.end(), browserNameLess);
    std::sort(scan.subfolders.begin(), scan.subfolders.end(), browserNameLess);
    scan.ok = true;
    return scan;
}

} // namespace quorvid
