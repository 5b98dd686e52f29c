// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drive1: the roots of the mounted file systems, "/" first.

#include <QComboBox>

namespace quorvid {

// Mount points of the mounted, ready file systems: "/" first, the rest
// sorted, pseudo file systems left out.
QStringList driveRoots();

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    QString drive() const;
    // Selects the drive that holds `path` (the longest root it lies in).
    void showDriveOf(const QString &path);
    // Reads the mounted file systems again.
    void refreshDrives();
};

// The root among `roots` that holds `path`: the longest one it lies in.
QString driveOfPath(const QStringList &roots, const QString &path);

} // namespace quorvid
