#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvid {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

bool isInstalledCopy(const QString &exeFolder)
{
    return QFileInfo(QDir::cleanPath(exeFolder + QStringLiteral("/../") + QLatin1String(InstalledMarker))).isFile();
}
} // namespace

void setProgramFolderOverride(const QString &folder)
{
    overrideFolder() = folder;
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
    if (exeFolder.isEmpty() || isInstalledCopy(exeFolder) || !QFileInfo(exeFolder).isWritable())
        return userConfigFolder();
    return exeFolder;
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return programFolderFor(QCoreApplication::applicationDirPath());
}

bool enterProgramFolder()
{
    return QDir::setCurrent(programFolder());
}

} // namespace quorvid
