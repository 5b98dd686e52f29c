// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/DriveList.h"
#include "platform/StandardIcons.h"

#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

namespace quorvid {

// Finds the mount points a user can browse and offers them in a combo box. driveRoots() reads the
// mounted volumes, refreshDrives() fills the box from them, and showDriveOf() selects the entry
// holding a path by running driveOfPath() over the entries already in the box, without reading the
// mounts again.
QStringList driveRoots()
{
    static const QStringList pseudo{"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2",
                                    "securityfs", "pstore", "debugfs", "tracefs", "mqueue", "hugetlbfs",
                                    "configfs", "fusectl", "bpf", "autofs", "binfmt_misc", "overlay",
                                    "squashfs", "nsfs", "efivarfs", "rpc_pipefs", "ramfs"};
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        if (root == QLatin1String("/"))
            continue;
        if (pseudo.contains(QString::fromLatin1(volume.fileSystemType())))
            continue;
        // Several file systems can be mounted on the same point; it is listed once.
        if (!roots.contains(root))
            roots << root;
    }
    std::sort(roots.begin(), roots.end());
    // The root is added unconditionally, so the list is never empty, even where "/" itself is an
    // overlay.
    roots.prepend(QStringLiteral("/"));
    return roots;
}

QString driveOfPath(const QStringList &roots, const QString &path)
{
    QString best = QStringLiteral("/");
    for (const QString &root : roots) {
        // The added slash keeps "/media/usb" from claiming "/media/usb2/a". For "/media/usb/a",
        // the roots "/media" and "/media/usb" both match and the longer wins.
        const bool inside = path == root || root == QLatin1String("/") ||
                            path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && root.size() > best.size())
            best = root;
    }
    return best;
}

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{
    refreshDrives();
}

QString DriveList::drive() const
{
    return currentText();
}

void DriveList::refreshDrives()
{
    const QSignalBlocker blocker(this);
    const QString current = currentText();
    clear();
    const QIcon icon = standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString &root : driveRoots())
        addItem(icon, root);
    const int index = findText(current);
    // The selection is kept by text, as its index may have shifted; a drive no longer mounted
    // falls back to "/".
    setCurrentIndex(index >= 0 ? index : 0);
}

void DriveList::showDriveOf(const QString &path)
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots << itemText(i);
    const int index = findText(driveOfPath(roots, path));
    if (index >= 0)
        setCurrentIndex(index);
}

} // namespace quorvid
