#pragma once
// The program's own folder: where QUORVID.INI and QUORVID.CSF live.

#include <QString>

namespace quorvid {

// The executable's folder when it is writable, else $XDG_CONFIG_HOME/quorvid
// (~/.config/quorvid), created when missing. Needs a QCoreApplication.
QString programFolder();

// Tests point the program at a folder of their own; an empty text restores
// the normal rule.
void setProgramFolderOverride(const QString &folder);

// Makes the program's folder the process's current folder. False on failure.
bool enterProgramFolder();

} // namespace quorvid
