// The platform seams on a real X display: the message box and its answers,
// the Japanese font names, buttons as assistive technology sees them.

#include "platform/CommandButton.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quorvid;

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void messageBoxAnswersByButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(MsgButtons::Ok) << int(QMessageBox::Ok) << int(MsgAnswer::Ok);
        QTest::newRow("yes") << int(MsgButtons::YesNo) << int(QMessageBox::Yes) << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(MsgButtons::YesNo) << int(QMessageBox::No) << int(MsgAnswer::No);
        QTest::newRow("cancel") << int(MsgButtons::YesNoCancel) << int(QMessageBox::Cancel) << int(MsgAnswer::Cancel);
        QTest::newRow("retry") << int(MsgButtons::RetryCancel) << int(QMessageBox::Retry) << int(MsgAnswer::Retry);
        QTest::newRow("ignore") << int(MsgButtons::AbortRetryIgnore) << int(QMessageBox::Ignore)
                                << int(MsgAnswer::Ignore);
    }
    void messageBoxAnswersByButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        QString seen;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            seen = box->windowTitle() + QLatin1Char('|') + box->text();
            QTest::mouseClick(box->button(QMessageBox::StandardButton(press)), Qt::LeftButton);
        });
        const MsgAnswer got = messageBox(nullptr, QStringLiteral("ファイルを上書きしますか？"), MsgIcon::None,
                                         MsgButtons(buttons));
        QCOMPARE(int(got), answer);
        QCOMPARE(seen, QStringLiteral("Quorvid|ファイルを上書きしますか？"));
    }

    void messageBoxAnswererSeesTheRequest()
    {
        MessageBoxRequest seen;
        setMessageBoxAnswerer([&seen](const MessageBoxRequest &request) {
            seen = request;
            return MsgAnswer::No;
        });
        const MsgAnswer got = messageBox(nullptr, QStringLiteral("x"), MsgIcon::Exclamation, MsgButtons::YesNo,
                                         QStringLiteral("上書き確認"), 1);
        setMessageBoxAnswerer({});
        QCOMPARE(int(got), int(MsgAnswer::No));
        QCOMPARE(seen.title, QStringLiteral("上書き確認"));
        QCOMPARE(int(seen.icon), int(MsgIcon::Exclamation));
        QCOMPARE(seen.defaultButton, 1);
    }

    void japaneseFontNamesFindInstalledFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("installed");
        QTest::newRow("p gothic") << FontPGothic << QStringLiteral("IPAPGothic");
        QTest::newRow("gothic") << FontGothic << QStringLiteral("IPAGothic");
        QTest::newRow("p mincho") << FontPMincho << QStringLiteral("IPAPMincho");
    }
    void japaneseFontNamesFindInstalledFonts()
    {
        QFETCH(QString, family);
        QFETCH(QString, installed);
        QCOMPARE(QFontInfo(programFont(family, 12)).family(), installed);
    }

    void fileDialogFilters()
    {
        QCOMPARE(nameFiltersOf(QStringLiteral("Quorvid ﾃﾞｰﾀ (*.mxd)|*.mxd")),
                 QStringList({QStringLiteral("Quorvid ﾃﾞｰﾀ (*.mxd)")}));
        QCOMPARE(nameFiltersOf(QStringLiteral("BMP|*.bmp|JPEG|*.jpg;*.jpeg")),
                 QStringList({QStringLiteral("BMP (*.bmp)"), QStringLiteral("JPEG (*.jpg *.jpeg)")}));
    }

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

    void commandButtonIsReadAndPressedLikeAnyButton()
    {
        CommandButton button(QStringLiteral("登   録"), QIcon());
        button.show();
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("登   録"));
        QVERIFY(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(PlatformTest)
#include "platform_qtest.moc"
