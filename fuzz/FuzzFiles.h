#pragma once
// Helpers the text-file fuzz targets share: a private folder in memory
// (/dev/shm) for the files they hand to the readers, and the line split the
// readers promise, written out plainly so a target can compare with it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A broken promise is a finding: name it, then abort for the fuzzer.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace quorvid::fuzz {

// A folder of this process only, removed when the process ends normally.
inline const QString &privateFolder()
{
    static const QString folder = [] {
        QByteArray name = access("/dev/shm", W_OK) == 0 ? QByteArray("/dev/shm")
                                                           : QDir::tempPath().toLocal8Bit();
        name += "/quorvid-fuzz-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        static QString made = QString::fromLocal8Bit(name);
        std::atexit([] { QDir(made).removeRecursively(); });
        return made;
    }();
    return folder;
}

// Writes `bytes` as `name` in the private folder and returns its path.
inline QString writeInput(const QString &name, const QByteArray &bytes)
{
    const QString path = privateFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// The lines of a text file: each ends at an LF, with one CR before the LF
// (or, on the last line, at its end) left out; a last line needs no LF and
// a file ending with an LF has no empty line after it.
inline QList<QByteArray> fileLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = next;
    }
    return lines;
}

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace quorvid::fuzz
