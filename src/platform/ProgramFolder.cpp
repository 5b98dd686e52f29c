#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvid {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void setProgramFolderOverride(const QString &folder)
{
    overrideFolder() = folder;
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (!exeFolder.isEmpty() && QFileInfo(exeFolder).isWritable())
        return exeFolder;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = config + QStringLiteral("/quorvid");
    QDir().mkpath(folder);
    return folder;
}

bool enterProgramFolder()
{
    return QDir::setCurrent(programFolder());
}

} // namespace quorvid
