// SPDX-License-Identifier: GPL-3.0-or-later
// The picture box as assistive technology sees it: read by its name and
// pressed like a button.

#include "imaging/PictureBox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

using namespace quorvid;

class PictureBoxTest : public QObject {
    Q_OBJECT

private slots:
    void pictureBoxIsReadAndPressed()
    {
        PictureBox box;
        box.setAccessibleName(QStringLiteral("画像"));
        box.show();
        QSignalSpy clicked(&box, &PictureBox::clicked);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Graphic);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("画像"));
        QVERIFY(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(PictureBoxTest)
#include "picture_box_qtest.moc"
