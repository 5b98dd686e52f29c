// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers the text-file fuzz targets share: the bytes as an open device for
// the readers, and the line split the readers promise, written out plainly
// so a target can compare with it.

#include <QBuffer>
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

// A device holding `bytes` for the readers, opened for reading: the
// readers work on a device, and memory makes a run fast.
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray &bytes)
    {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
    }
    QIODevice &device() { return buffer_; }

private:
    QBuffer buffer_;
};

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace quorvid::fuzz
