#include "core/SafeWrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvid {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
                setErrorString(systemText(failure_));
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

// Why the save file could not be opened, in the system's words where the
// file device has only its own sentence ("Existing file ... is not
// writable"): the target is a folder, the target may not be written, or
// the folder does not exist or may not be written.
QString openFailureText(const QString &path, const QString &deviceText)
{
    const QFileInfo target(path);
    const QByteArray native = QFile::encodeName(target.absoluteFilePath());
    if (target.isDir())
        return systemText(EISDIR);
    if (target.exists() && ::access(native.constData(), W_OK) != 0)
        return systemText(errno);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return systemText(errno);
    return deviceText;
}

} // namespace

bool writeFileSafely(const QString &path, const FileContentWriter &content, QString *systemError)
{
    auto fail = [systemError](const QString &why) {
        if (systemError)
            *systemError = why;
        return false;
    };
    QSaveFile file(path);
    // Never in place, also where no temporary file can be made (see the
    // header): that write fails here instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(openFailureText(path, file.errorString()));
    DescriptorSink sink(file.handle());
    QString contentError;
    if (!content(sink, &contentError)) {
        file.cancelWriting();
        // The system's error says more than the content writer's own
        // ("Device error").
        return fail(sink.failure() || contentError.isEmpty() ? sink.errorString() : contentError);
    }
    // What the system took but has yet to place (a full disk found late)
    // fails here, while the old file is still whole.
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        const int error = errno;
        file.cancelWriting();
        return fail(systemText(error));
    }
    if (!file.commit())
        return fail(file.errorString());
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
