// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file the program writes (settings files, list files, stills) goes
// through here: the new content is written to a temporary file beside the
// target and renamed over it only when every byte went out, so a failed
// write leaves the old file whole and no partial or temporary file behind.
//
// The file is never written in place: where the folder does not let a
// temporary file be made (the user may write the file but not its folder),
// the write fails at its open and the old file stays byte for byte, so that
// a process killed during a write never leaves a partial file behind. A
// killed write may leave its temporary file (`<name>.XXXXXX`) beside the
// target; the target itself holds the old content.
//
// On failure `systemError` receives the system's description of what went
// wrong ("No space left on device", "Read-only file system", ...).

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace quorvid {

// Writes the content onto `device` (the file being written). Returns false
// on failure; `error` may then say why when the device itself reports no
// error.
using FileContentWriter = std::function<bool(QIODevice &device, QString *error)>;

// Replaces `path` with what `content` writes. False when anything failed:
// the open, a write, or the final rename.
bool writeFileSafely(const QString &path, const FileContentWriter &content,
                     QString *systemError = nullptr);

// Replaces `path` with `bytes`.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *systemError = nullptr);

} // namespace quorvid
