// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the program opens an outside file for reading: only a
// regular file is opened (a folder, device, FIFO or socket is refused at
// once, without blocking, even behind a link), and every whole-file read
// has a size limit.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace quorvid {

enum class FileOpenStatus {
    Ok,
    Missing,    // no such file
    NotRegular, // a folder, device, FIFO or socket
    Unreadable, // no right to read, or another error
};

// Opens `path` into `file` for reading when it is a regular file. The test
// is made on the opened descriptor (opened without blocking), so a file
// swapped for a FIFO between a check and the open cannot block. `error`
// gets a text for the developer on failure.
FileOpenStatus openRegularFile(const QString &path, QFile &file, QString *error = nullptr);

struct FileBytes {
    FileOpenStatus status = FileOpenStatus::Missing;
    QByteArray data;       // the whole file, when ok()
    qint64 fileSize = -1;  // the size when it was opened
    QDateTime modified;    // the time of its last change when it was opened
    QString error;         // why it failed; empty on success
    bool tooLarge = false; // larger than the limit (status Ok, data empty)
    bool ok() const { return status == FileOpenStatus::Ok && !tooLarge && error.isEmpty(); }
};

// Reads the whole regular file `path` when it holds at most `maxBytes`
// bytes. A file that grows past the limit while it is read fails as well;
// no more than maxBytes + 1 bytes are ever taken into memory.
FileBytes readRegularFile(const QString &path, qint64 maxBytes);

// True while the file at `path` still has the size and the time of its last
// change that it had when it was read (a result read from it is current).
bool fileUnchangedSince(const QString &path, qint64 size, const QDateTime &modified);

} // namespace quorvid
