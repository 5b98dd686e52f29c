// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SafeWrite.h"

#include "core/NativePath.h"
#include "core/SystemError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

namespace {

// The bytes of the content go straight to the temporary file's descriptor,
// so that a failed write leaves its errno: the file device itself says no
// more than "Unknown error" for a full disk.
class DescriptorSink : public QIODevice {
public:
    explicit DescriptorSink(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int failure() const { return failure_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (failure_)
            return -1;
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, data + done, size_t(length - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failure_ = errno;
                setErrorString(systemErrorText(failure_));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int fd_;
    int failure_ = 0;
};

// Why the temporary file could not be made, in the system's words: the
// target is a folder, the target may not be written, or the folder does
// not exist or may not be written; otherwise the open's own error.
QString openFailureText(const QByteArray &target, const QByteArray &folder, int openError)
{
    struct stat info {};
    if (::stat(target.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return systemErrorText(EISDIR);
        if (::access(target.constData(), W_OK) != 0)
            return systemErrorText(errno);
    }
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return systemErrorText(errno);
    return systemErrorText(openError);
}

// The file a write replaces: the target itself, or what a link at the
// target leads to, so that the link stays a link.
QByteArray replacedFile(const QByteArray &target)
{
    struct stat info {};
    if (::lstat(target.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    char resolved[PATH_MAX];
    if (!::realpath(target.constData(), resolved))
        return target; // a dangling link: replaced by the file, as a new name
    return QByteArray(resolved);
}

QByteArray folderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
}

// A new file `<target>.XXXXXX` (six letters and digits) made only if no
// such file exists, with the rights a new file gets (0666 less the umask,
// applied by the system) or those of the file it replaces.
int createTemporary(const QByteArray &target, QByteArray *temporary)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *temporary = name;
            struct stat old {};
            if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(fd, old.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool writeFileSafely(const QString &path, const FileContentWriter &content, QString *systemError)
{
    auto fail = [systemError](const QString &why) {
        if (systemError)
            *systemError = why;
        return false;
    };
    if (path.isEmpty())
        return fail(systemErrorText(ENOENT));
    // The path's own bytes, also for a name that is not UTF-8.
    const QByteArray target = replacedFile(nativeFromPath(path));
    const QByteArray folder = folderOf(target);
    QByteArray temporary;
    // Never in place, also where no temporary file can be made (see the
    // header): that write fails here instead.
    const int fd = createTemporary(target, &temporary);
    if (fd < 0)
        return fail(openFailureText(target, folder, errno));
    const auto abandon = [&](const QString &why) {
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(why);
    };
    DescriptorSink sink(fd);
    QString contentError;
    if (!content(sink, &contentError)) {
        // The system's error says more than the content writer's own
        // ("Device error").
        return abandon(sink.failure() || contentError.isEmpty() ? sink.errorString() : contentError);
    }
    // What the system took but has yet to place (a full disk found late)
    // fails here, while the old file is still whole.
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        return abandon(systemErrorText(errno));
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(systemErrorText(error));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(systemErrorText(error));
    }
    // The new name itself is kept by the folder.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *systemError)
{
    return writeFileSafely(
        path,
        [&bytes](QIODevice &device, QString *) { return device.write(bytes) == bytes.size(); },
        systemError);
}

} // namespace quorvid
