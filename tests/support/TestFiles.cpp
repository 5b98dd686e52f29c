#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testsupport {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool runFfmpeg(const QStringList &args, int timeoutMs)
{
    const QStringList arguments = QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    QString failure;
    if (!ffmpeg.waitForStarted(10000))
        failure = QStringLiteral("did not start: ") + ffmpeg.errorString();
    else if (!ffmpeg.waitForFinished(timeoutMs)) {
        failure = QStringLiteral("did not end within %1 ms").arg(timeoutMs);
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
    } else if (ffmpeg.exitStatus() != QProcess::NormalExit)
        failure = QStringLiteral("crashed");
    else if (ffmpeg.exitCode() != 0)
        failure = QStringLiteral("ended with status %1").arg(ffmpeg.exitCode());
    if (failure.isEmpty())
        return true;
    qWarning().noquote() << "ffmpeg" << arguments.join(QLatin1Char(' ')) << failure << '\n'
                         << QString::fromLocal8Bit(ffmpeg.readAllStandardError()).trimmed();
    return false;
}

QByteArray readClipboard(const QString &mimeType)
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), mimeType, QStringLiteral("-o")});
    if (!xclip.waitForStarted(5000))
        return {};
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
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly()
{
    const QByteArray where = QFile::encodeName(folder_.path());
    return ::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace testsupport
