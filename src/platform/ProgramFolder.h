// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own folder: where QUORVID.INI and QUORVID.CSF live.

#include <QString>

namespace quorvid {

// The marker the install puts under its prefix (bin/quorvid beside
// share/quorvid/installed): a copy with it is an installed copy.
inline constexpr char InstalledMarker[] = "share/quorvid/installed";

// The program's folder for an executable in `exeFolder`: an installed copy
// (InstalledMarker under the folder's parent) always uses userConfigFolder(),
// even when it may write where it lies (run as root, or from a writable
// prefix); any other copy uses its own folder when that is writable, else
// userConfigFolder().
QString programFolderFor(const QString &exeFolder);

// $XDG_CONFIG_HOME/quorvid (~/.config/quorvid when the variable is unset or
// not an absolute path), created when missing.
QString userConfigFolder();

// programFolderFor() the running executable's folder, unless a test set an
// override. Needs a QCoreApplication.
QString programFolder();

// Tests point the program at a folder of their own, as a copy run from its
// build tree or (installed true) as an installed copy; an empty text
// restores the normal rule.
void setProgramFolderOverride(const QString &folder, bool installed = false);

// The running executable is an installed copy (see programFolderFor), or a
// test's override says so.
bool isInstalledCopy();

// Makes the program's folder the process's current folder. False on failure.
bool enterProgramFolder();

} // namespace quorvid
