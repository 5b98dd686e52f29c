// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names as the system keeps them: bytes. The program holds every path
// as a QString; a name that is valid UTF-8 is held as its text, exactly as
// the toolkit decodes it, and each byte of a name that is not (CP932 names
// from old Japanese disks and archives, stray bytes) is held as the lone
// low surrogate U+DC00 + the byte (U+DC80 to U+DCFF). No valid UTF-8 can
// give a lone surrogate, so the mapping is reversible: every path goes to
// the system through nativeFromPath() and comes from it through
// pathFromNative(), never through the toolkit's own file-name encoding,
// which would turn those bytes into U+FFFD and name another file.
//
// What the user sees is shownPath(): the text itself for a valid UTF-8
// name, otherwise the name read as CP932, with U+FFFD for each byte that
// starts no CP932 character. What is shown is only for display and
// matching; the held path is what is opened.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorvid {

// A path the system gave (argv, a folder entry, a list file line);
// `foreign`, when given, tells whether it held bytes that are not UTF-8.
QString pathFromNative(QByteArrayView bytes, bool *foreign = nullptr);

// The bytes to give the system for a path held as pathFromNative() makes
// it: pathFromNative(nativeFromPath(p)) == p for every such path, and
// nativeFromPath(pathFromNative(b)) == b for all bytes b.
QByteArray nativeFromPath(const QString &path);

// Whether the path holds bytes that are not valid UTF-8.
bool pathHasForeignBytes(const QString &path);

// The path as the user reads it: each '/'-separated name that holds
// foreign bytes is read as CP932.
QString shownPath(const QString &path);

// The name the path's bytes read as in CP932, or the path itself when it
// is valid UTF-8: the name a list written on the old system gives for a
// file since copied under a UTF-8 name. Names that hold bytes which are not
// CP932 keep those bytes.
QString cp932ReadingOf(const QString &path);

// The path to open for an entry of a list: the entry itself, unless it
// holds bytes that are not UTF-8 and names no file while its CP932
// reading does (a list written on the old system for files since copied
// under UTF-8 names).
QString openablePath(const QString &entry);

// The path held for one the user typed or the toolkit's own widgets gave
// back as text (its file dialog lists a name that is not UTF-8 with U+FFFD
// in it, and a user types a name as it is shown): each name along the path
// that names nothing is taken for the one entry of its folder that is
// shown so, as CP932 or as the toolkit shows it. A name no entry or more
// than one entry answers to stays as it is (a new file, a missing folder).
QString heldPathOfShownPath(const QString &path);

// What the system holds at a path, links followed.
enum class PathKind { Missing, File, Folder, Other };
PathKind pathKind(const QString &path);

// The path made absolute against the working folder, cleaned of "." and
// ".." as text (no link is followed).
QString absolutePathOf(const QString &path);

// The working folder, held as pathFromNative() holds it; empty when the
// system cannot tell it.
QString currentFolder();

} // namespace quorvid
