// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own text files (settings files, list files): one value or
// path per line. Written in the locale's encoding (UTF-8) with CR LF line
// ends through writeFileSafely, so a failed write leaves the old file whole.
// Read line by line as UTF-8, a line that is not valid UTF-8 as CP932
// (Shift-JIS); CR LF and LF both end a line. Lines that are paths (list
// files) keep the bytes of a line that is not valid UTF-8 instead
// (core/NativePath.h) and are written back as those bytes.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace quorvid {

// What a line holds: text, or a path.
enum class LineText { Text, Path };

struct TextReadResult {
    enum Status {
        Ok,          // `lines` holds what was read (at most the lines asked for)
        Missing,     // no such file
        Unreadable,  // exists but cannot be opened or read (a folder, no right)
        LineTooLong, // a line longer than the limit; `lines` holds those before it
    };
    Status status = Missing;
    QStringList lines;
    bool atEnd = false; // the file ended before or right after the last line read
};

// Reads at most `maxLines` lines; reading stops there, so a huge file costs
// no more than the lines asked for. A line longer than `maxLineBytes`
// stops the read with LineTooLong. The last line needs no line end; a file
// that ends with a line end has no empty line after it.
TextReadResult readTextLines(const QString &path, int maxLines, qint64 maxLineBytes,
                             LineText kind = LineText::Text);
// The same from an open device (a file opened by openRegularFile, or bytes
// in memory).
TextReadResult readTextLines(QIODevice &device, int maxLines, qint64 maxLineBytes, LineText kind = LineText::Text);

// Text of one line of a file: UTF-8 when valid (byte order marks at its
// start left out), else CP932 (invalid bytes become U+FFFD).
QString decodeLocalText(const QByteArray &bytes);

// A line that is a path: as decodeLocalText() when valid UTF-8, else held
// by its bytes (pathFromNative()).
QString decodePathLine(const QByteArray &bytes);

// The bytes of `lines`, each ended by CR LF: UTF-8, or for paths the bytes
// they hold (nativeFromPath()).
QByteArray encodeTextLines(const QStringList &lines, LineText kind = LineText::Text);

// Replaces `path` with `lines` as one atomic write. False when the file
// could not be written; the previous file is then left as it was.
// `systemError` receives the system's reason on failure.
bool writeTextLines(const QString &path, const QStringList &lines, LineText kind = LineText::Text,
                    QString *systemError = nullptr);

} // namespace quorvid
