// The platform seams on a real X display: the message box and its answers,
// the Japanese font names, buttons as assistive technology sees them.

#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/StandardIcons.h"
#include "platform/TerminationRequests.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <optional>

using namespace quorvid;

namespace {

// The standard icons the program's windows show.
constexpr QStyle::StandardPixmap ProgramIcons[] = {
    QStyle::SP_ArrowRight,           QStyle::SP_DialogCloseButton,      QStyle::SP_DialogDiscardButton,
    QStyle::SP_DialogOpenButton,     QStyle::SP_DialogSaveButton,       QStyle::SP_DirClosedIcon,
    QStyle::SP_DirOpenIcon,          QStyle::SP_DriveHDIcon,            QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogInfoView,   QStyle::SP_FileDialogListView,
    QStyle::SP_FileDialogNewFolder,  QStyle::SP_MediaPause,             QStyle::SP_MediaPlay,
    QStyle::SP_MediaSeekForward,     QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSkipForward,
    QStyle::SP_MediaStop,            QStyle::SP_TitleBarMaxButton,      QStyle::SP_TrashIcon,
};

bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

QImage drawn(const QIcon &icon, int size, QIcon::Mode mode)
{
    return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    // First: any image read without a known format (the message boxes'
    // icons, the style's own icons) loads the plugins this checks for.
    void standardIconsLoadNoImagePlugin()
    {
        QVERIFY(!imagePluginLoaded());
        for (QStyle::StandardPixmap which : ProgramIcons)
            QVERIFY(!drawn(standardIcon(which), 16, QIcon::Normal).isNull());
        QVERIFY(!imagePluginLoaded());
    }

    // With no icon theme (as here) the style draws its own pictures; the
    // program's icons are the same, enabled and disabled.
    void standardIconsLookAsTheStyles()
    {
        for (QStyle::StandardPixmap which : ProgramIcons) {
            const QIcon style = QApplication::style()->standardIcon(which);
            const QIcon own = standardIcon(which);
            for (int size : {16, 32})
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                    QVERIFY2(drawn(own, size, mode) == drawn(style, size, mode),
                             qPrintable(QStringLiteral("icon %1 at %2 px, mode %3").arg(which).arg(size).arg(mode)));
        }
    }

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
        QObject context;
        std::optional<MsgAnswer> got;
        openMessageBox(nullptr, MessageBoxRequest{QStringLiteral("ファイルを上書きしますか？"), MsgIcon::None,
                                                  MsgButtons(buttons), ProgramTitle, 0},
                       &context, [&got](MsgAnswer a) { got = a; });
        // The box is up and the call has returned: no loop of its own.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QCOMPARE(box->windowTitle() + QLatin1Char('|') + box->text(), QStringLiteral("Quorvid|ファイルを上書きしますか？"));
        QCOMPARE(openMessageBoxCount(), 1);
        QVERIFY(!got);
        QTest::mouseClick(box->button(QMessageBox::StandardButton(press)), Qt::LeftButton);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(int(*got), answer);
        QTRY_COMPARE(openMessageBoxCount(), 0);
    }

    void messageBoxGoesWithItsContext()
    {
        // The owner of the continuation goes while the box is up: the box
        // goes too, and the continuation never runs.
        auto *context = new QObject;
        bool ran = false;
        openMessageBox(nullptr, MessageBoxRequest{QStringLiteral("x"), MsgIcon::Question, MsgButtons::YesNo,
                                                  ProgramTitle, 0},
                       context, [&ran](MsgAnswer) { ran = true; });
        QTRY_VERIFY(QApplication::activeModalWidget());
        QPointer<QWidget> box = QApplication::activeModalWidget();
        delete context;
        QTRY_VERIFY(box.isNull());
        QCOMPARE(openMessageBoxCount(), 0);
        // Whatever the box's going had posted runs before this marker.
        bool drained = false;
        QMetaObject::invokeMethod(qApp, [&drained] { drained = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(drained);
        QVERIFY(!ran);
    }

    void messageBoxAnswererSeesTheRequest()
    {
        MessageBoxRequest seen;
        setMessageBoxAnswerer([&seen](const MessageBoxRequest &request) {
            seen = request;
            return MsgAnswer::No;
        });
        std::optional<MsgAnswer> got;
        openMessageBox(nullptr, MessageBoxRequest{QStringLiteral("x"), MsgIcon::Exclamation, MsgButtons::YesNo,
                                                  QStringLiteral("上書き確認"), 1},
                       nullptr, [&got](MsgAnswer a) { got = a; });
        setMessageBoxAnswerer({});
        QVERIFY(got.has_value());
        QCOMPARE(int(*got), int(MsgAnswer::No));
        QCOMPARE(seen.title, QStringLiteral("上書き確認"));
        QCOMPARE(int(seen.icon), int(MsgIcon::Exclamation));
        QCOMPARE(seen.defaultButton, 1);
    }

    void windowClosedInsideAWaitIsDeletedAfterIt()
    {
        // A window closed by an event that runs inside a wait (here a queued
        // close) stays until the wait has returned, then goes.
        auto *window = new QWidget;
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, window, [window] { deleteWhenSafe(window); });
        letPendingEventsRun();
        QVERIFY(!guard.isNull());
        QVERIFY(!pendingEventsRunning());
        QTRY_VERIFY(guard.isNull());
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

    void busyPointerIsOneStateNotACount()
    {
        showBusyPointer();
        showBusyPointer();
        QVERIFY(busyPointerShown());
        showNormalPointer();
        QVERIFY(!busyPointerShown());
        {
            const BusyPointer busy;
            QVERIFY(busyPointerShown());
        }
        QVERIFY(!busyPointerShown());
    }

    void terminationSignalsBecomeOneRequest()
    {
        TerminationRequests requests;
        QSignalSpy spy(&requests, &TerminationRequests::requested);
        // A burst far larger than the pipe holds must neither block the
        // handler nor change errno under the interrupted code.
        for (int i = 0; i < 200000; ++i) {
            errno = EAGAIN + 1000;
            ::raise(SIGTERM);
            QCOMPARE(errno, EAGAIN + 1000);
        }
        QVERIFY(spy.wait(5000));
        // The whole burst was written before the event loop ran and was
        // read at once: nothing is left to make a second request.
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 1);
        // Read empty: the next signal is a new request, and only one.
        ::raise(SIGHUP);
        QVERIFY(spy.wait(5000));
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 2);
    }
};

QTEST_MAIN(PlatformTest)
#include "platform_qtest.moc"
