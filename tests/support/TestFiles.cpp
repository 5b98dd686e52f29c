// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"

#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace testsupport {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folder, so the folder comes first; mkpath
    // also succeeds when it already exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeBytesNamed(const QByteArray &path, const QByteArray &content)
{
    // The path goes to the system as the bytes given, so a name that is not valid UTF-8 arrives
    // unchanged; a QString could not carry it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // Closing comes first in the expression, so the descriptor is released after a short write
    // too.
    return ::close(fd) == 0 && written;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An empty result stands both for an empty file and for one that could not be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool setFileAge(const QString &path, int seconds)
{
    const std::time_t then = std::time(nullptr) - seconds;
    // Access and modification time get the same value, and a symbolic link is dated itself, not
    // its target. Negative `seconds` put the time in the future.
    const timespec times[2] = {{then, 0}, {then, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool runProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    QString failure;
    if (!process.waitForStarted(10000))
        failure = QStringLiteral("did not start: ") + process.errorString();
    else if (!process.waitForFinished(timeoutMs)) {
        failure = QStringLiteral("did not end within %1 ms").arg(timeoutMs);
        process.kill();
        // Waits for the killed process to go, since a QProcess must not be destroyed while its
        // program runs.
        process.waitForFinished(5000);
    } else if (process.exitStatus() != QProcess::NormalExit)
        failure = QStringLiteral("crashed");
    else if (process.exitCode() != 0)
        failure = QStringLiteral("ended with status %1").arg(process.exitCode());
    if (failure.isEmpty())
        return true;
    qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << failure << '\n'
                         << QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return false;
}

bool runFfmpeg(const QStringList &args, int timeoutMs)
{
    // With -y an existing output file is overwritten; ffmpeg would otherwise ask, or refuse.
    return runProgram(QStringLiteral("ffmpeg"),
                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, timeoutMs);
}

QByteArray readClipboard(const QString &mimeType)
{
    QProcess xclip;
    // Watches from before the start, so an end that comes during waitForStarted is recorded as
    // well.
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), mimeType, QStringLiteral("-o")});
    if (!xclip.waitForStarted(5000))
        return {};
    // Waiting on the spy runs the event loop, which lets this process answer xclip when it owns
    // the clipboard itself; waitForFinished would block it until the timeout.
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return {};
    return xclip.readAllStandardOutput();
}

SmallFileSystem::SmallFileSystem(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    const QByteArray where = QFile::encodeName(folder_.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
        mounted_ = true;
    else
        why_ = QString::fromLocal8Bit(std::strerror(errno));
}

SmallFileSystem::~SmallFileSystem()
{
    // A lazy unmount succeeds even with files still open there. It runs before `folder_` is
    // destroyed, as members go after the destructor's body.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly()
{
    const QByteArray where = QFile::encodeName(folder_.path());
    // Changes the existing mount in place, so its files stay; the system refuses while one of them
    // is open for writing.
    return ::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TreeRemoval::~TreeRemoval()
{
    if (folder_.isEmpty())
        return;
    // The overload with an error code reports failures there, so none is thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder_).toStdString()), ignored);
}

} // namespace testsupport
