// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RegularFile.h"
#include "core/NativePath.h"
#include "core/SystemError.h"


#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

namespace {

// Opens outside files by descriptor, checks what was opened, and loads them whole within a byte
// limit. The whole-file read builds on the open, then takes size and change time from the same
// descriptor before it reads. A caller can later hand those two values to the last function to
// learn whether its result still holds.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

FileOpenStatus openRegularFile(const QString &path, QFile &file, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name"));
        return FileOpenStatus::Missing;
    }
    const QByteArray name = nativeFromPath(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer; O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, since the calls that follow may change errno.
        const int code = errno;
        setError(error, systemErrorText(code));
        if (code == ENOENT || code == ENOTDIR)
            return FileOpenStatus::Missing;
        if (code == ENXIO || code == EISDIR)
            return FileOpenStatus::NotRegular;
        return FileOpenStatus::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        setError(error, systemErrorText(code));
        return FileOpenStatus::Unreadable;
    }
    // A folder opens read-only without an error, so it is turned away here, not by the errno cases
    // above.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        setError(error, QStringLiteral("not a regular file"));
        return FileOpenStatus::NotRegular;
    }
    // Reads of a regular file never wait; blocking mode back for QFile.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // QFile owns the descriptor only once this succeeds; on failure it must still be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return FileOpenStatus::Unreadable;
    }
    return FileOpenStatus::Ok;
}

FileBytes readRegularFile(const QString &path, qint64 maxBytes)
{
    FileBytes result;
    QFile file;
    result.status = openRegularFile(path, file, &result.error);
    if (result.status != FileOpenStatus::Ok)
        return result;
    struct stat info {};
    if (::fstat(file.handle(), &info) == 0) {
        result.fileSize = info.st_size;
        // Nanoseconds are cut to whole milliseconds: 234567890 gives 234. fileUnchangedSince()
        // must cut the same way, or an untouched file would compare as changed.
        result.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec)
                              .addMSecs(info.st_mtim.tv_nsec / 1000000);
    }
    // If fstat failed, fileSize is still -1 and passes; the bounded read below then enforces the
    // limit.
    if (result.fileSize > maxBytes) {
        result.tooLarge = true;
        result.error = QStringLiteral("file of %1 bytes is beyond the limit").arg(result.fileSize);
        return result;
    }
    // The extra byte reveals growth since fstat: with a limit of 100, a file now 150 bytes long
    // yields 101 and is refused.
    result.data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.data.clear();
        return result;
    }
    if (result.data.size() > maxBytes) {
        result.tooLarge = true;
        result.error = QStringLiteral("file beyond the size limit");
        result.data.clear();
    }
    return result;
}

bool fileUnchangedSince(const QString &path, qint64 size, const QDateTime &modified)
{
    // stat follows links, as the open does, so the times compared belong to the link's target.
    struct stat info {};
    if (::stat(nativeFromPath(path).constData(), &info) != 0)
        return false;
    return info.st_size == size
        && QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000) == modified;
}

} // namespace quorvid
