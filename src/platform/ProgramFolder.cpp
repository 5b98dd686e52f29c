// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvid {

namespace {
// Decides which folder holds the program's files. A test override wins; otherwise it is the
// executable's own folder or, for an installed or read-only copy, the user's config folder.
// programFolder() and isInstalledCopy() consult the same override record, so an override must be
// set before enterProgramFolder() makes the result the current folder.
struct Override {
    QString folder;
    bool installed = false;
};

Override &programOverride()
{
    static Override o;
    return o;
}

bool isInstalledCopyIn(const QString &exeFolder)
{
    // For an executable in /usr/bin the path cleans to /usr/share/quorvid/installed; a directory
    // of that name does not count.
    return QFileInfo(QDir::cleanPath(exeFolder + QStringLiteral("/../") + QLatin1String(InstalledMarker))).isFile();
}
} // namespace

void setProgramFolderOverride(const QString &folder, bool installed)
{
    programOverride() = {folder, installed && !folder.isEmpty()};
}

bool isInstalledCopy()
{
    if (!programOverride().folder.isEmpty())
        return programOverride().installed;
    return isInstalledCopyIn(QCoreApplication::applicationDirPath());
}

QString userConfigFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = QDir::cleanPath(config + QStringLiteral("/quorvid"));
    QDir().mkpath(folder);
    return folder;
}

QString programFolderFor(const QString &exeFolder)
{
    // The empty path is tested first, since a marker path built from it would start at the file
    // system root.
    if (exeFolder.isEmpty() || isInstalledCopyIn(exeFolder) || !QFileInfo(exeFolder).isWritable())
        return userConfigFolder();
    return exeFolder;
}

QString programFolder()
{
    if (!programOverride().folder.isEmpty())
        return programOverride().folder;
    return programFolderFor(QCoreApplication::applicationDirPath());
}

bool enterProgramFolder()
{
    return QDir::setCurrent(programFolder());
}

} // namespace quorvid
