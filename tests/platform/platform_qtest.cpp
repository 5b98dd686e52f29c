// SPDX-License-Identifier: GPL-3.0-or-later
// The platform seams on a real X display: the message box and its answers,
// the Japanese font names, buttons and windows as assistive technology sees
// them, what the keyboard reaches.

#include "platform/Accessibility.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/SpinBar.h"
#include "platform/StandardIcons.h"
#include "platform/TerminationRequests.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

// Shown, and made active here, not by the X server: other tests' windows
// come and go on the same display.
bool showActive(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QApplication::setActiveWindow(&window);
    return QApplication::activeWindow() == &window;
}

} // namespace

namespace quorvid::test {

// A window and a dialog of the program's own, as its windows are made.
class OwnWindow : public QWidget {
    Q_OBJECT
public:
    OwnWindow() { reportAsWindow(this); }
};

class OwnDialog : public QDialog {
    Q_OBJECT
public:
    OwnDialog() { reportAsWindow(this); }
};

} // namespace quorvid::test

using quorvid::test::OwnDialog;
using quorvid::test::OwnWindow;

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

    // The test answerer sees the box as it opens, counted as open; its
    // answer comes as a user's would: after openMessageBox has returned and
    // the caller has gone on, from the event loop.
    void messageBoxAnswererAnswersLater()
    {
        MessageBoxRequest seen;
        int asked = 0;
        int openWhileAsked = -1;
        setMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            seen = request;
            ++asked;
            openWhileAsked = openMessageBoxCount();
            return MsgAnswer::No;
        });
        std::optional<MsgAnswer> got;
        int openWhenAnswered = -1;
        openMessageBox(nullptr, MessageBoxRequest{QStringLiteral("x"), MsgIcon::Exclamation, MsgButtons::YesNo,
                                                  QStringLiteral("上書き確認"), 1},
                       nullptr, [&](MsgAnswer a) {
                           got = a;
                           openWhenAnswered = openMessageBoxCount();
                       });
        setMessageBoxAnswerer({});
        QCOMPARE(asked, 1);
        QCOMPARE(openWhileAsked, 1);
        QVERIFY(!got.has_value());
        QCOMPARE(openMessageBoxCount(), 1);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(asked, 1);
        QCOMPARE(openWhenAnswered, 0);
        QCOMPARE(openMessageBoxCount(), 0);
        QCOMPARE(int(*got), int(MsgAnswer::No));
        QCOMPARE(seen.title, QStringLiteral("上書き確認"));
        QCOMPARE(int(seen.icon), int(MsgIcon::Exclamation));
        QCOMPARE(seen.defaultButton, 1);
    }

    void messageBoxAnswererAnswersInOrder()
    {
        QList<MsgAnswer> answers{MsgAnswer::Yes, MsgAnswer::No};
        QStringList asked;
        setMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            asked << request.text;
            return answers.takeFirst();
        });
        QStringList answered;
        for (const QString &text : {QStringLiteral("first"), QStringLiteral("second")}) {
            openMessageBox(nullptr, MessageBoxRequest{text, MsgIcon::Question, MsgButtons::YesNo, ProgramTitle, 0},
                           nullptr, [&answered, text](MsgAnswer a) {
                               answered << text + (a == MsgAnswer::Yes ? QStringLiteral(" yes") : QStringLiteral(" no"));
                           });
        }
        setMessageBoxAnswerer({});
        QCOMPARE(asked, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(openMessageBoxCount(), 2);
        QVERIFY(answered.isEmpty());
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(answered, QStringList({QStringLiteral("first yes"), QStringLiteral("second no")}));
        QCOMPARE(openMessageBoxCount(), 0);
    }

    // A box whose answer has not come yet goes with its context or its
    // parent, as a window would: the answer never comes.
    void answererBoxGoesUnanswered_data()
    {
        QTest::addColumn<bool>("byParent");
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("box, context") << false << false;
        QTest::newRow("box, parent") << true << false;
        QTest::newRow("file dialog, context") << false << true;
        QTest::newRow("file dialog, parent") << true << true;
    }
    void answererBoxGoesUnanswered()
    {
        QFETCH(bool, byParent);
        QFETCH(bool, fileDialog);
        int asked = 0;
        setMessageBoxAnswerer([&asked](const MessageBoxRequest &) {
            ++asked;
            return MsgAnswer::Ok;
        });
        setFileDialogAnswerer([&asked](const FileDialogRequest &) -> std::optional<QString> {
            ++asked;
            return QStringLiteral("/tmp/x");
        });
        auto *parent = new QWidget;
        auto *context = new QObject;
        bool ran = false;
        if (fileDialog)
            openFileDialog(parent, FileDialogRequest{}, context, [&ran](const std::optional<QString> &) { ran = true; });
        else
            openMessageBox(parent, MessageBoxRequest{QStringLiteral("x"), MsgIcon::None, MsgButtons::Ok, ProgramTitle, 0},
                           context, [&ran](MsgAnswer) { ran = true; });
        setMessageBoxAnswerer({});
        setFileDialogAnswerer({});
        QCOMPARE(openMessageBoxCount(), fileDialog ? 0 : 1);
        QCOMPARE(standInsUp(), 1);
        if (byParent)
            delete parent;
        else
            delete context;
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(openMessageBoxCount(), 0);
        bool drained = false;
        QMetaObject::invokeMethod(qApp, [&drained] { drained = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(drained);
        QCOMPARE(asked, 1);
        QVERIFY(!ran);
        delete (byParent ? context : static_cast<QObject *>(parent));
    }

    void fileDialogAnswererAnswersLater()
    {
        std::optional<FileDialogRequest> seen;
        setFileDialogAnswerer([&seen](const FileDialogRequest &request) -> std::optional<QString> {
            seen = request;
            return QStringLiteral("/tmp/chosen.mxd");
        });
        QObject context;
        std::optional<std::optional<QString>> got;
        openFileDialog(nullptr, FileDialogRequest{FileDialogRequest::Save, QStringLiteral("/tmp"), {}, 1, {}, false},
                       &context, [&got](const std::optional<QString> &chosen) { got = chosen; });
        setFileDialogAnswerer({});
        QVERIFY(seen.has_value());
        QCOMPARE(seen->kind, FileDialogRequest::Save);
        QVERIFY(!got.has_value());
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, std::optional<QString>(QStringLiteral("/tmp/chosen.mxd")));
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

    // A spin bar of the settings (step 100, as the catalog's wait) moves
    // with the keys as its arrows do: the lower arrow and Down raise it.
    void spinBarMovesWithTheKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("Down raises") << int(Qt::Key_Down) << 3100;
        QTest::newRow("Up lowers") << int(Qt::Key_Up) << 2900;
        QTest::newRow("Page Down raises") << int(Qt::Key_PageDown) << 3100;
        QTest::newRow("Page Up lowers") << int(Qt::Key_PageUp) << 2900;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0;
        QTest::newRow("End") << int(Qt::Key_End) << 10000;
    }
    void spinBarMovesWithTheKeys()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *bar = new SpinBar(&window);
        bar->setGeometry(200, 0, 23, 22);
        bar->setRange(0, 10000);
        bar->setSingleStep(100);
        bar->setPageStep(100);
        bar->setValue(3000);
        bar->setAccessibleName(QStringLiteral("描画待ち時間"));
        QVERIFY(showActive(window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key(key));
        QCOMPARE(bar->value(), expected);
        // What a screen reader reads: its name and, as its value, the value.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("描画待ち時間"));
        QVERIFY(face->valueInterface());
        QCOMPARE(face->valueInterface()->currentValue().toInt(), expected);
        QVERIFY(face->state().focusable);
    }

    void spinBarTakesTheFocusByClickAndShowsIt()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        before->setGeometry(40, 10, 50, 20);
        auto *bar = new SpinBar(&window);
        bar->setGeometry(10, 10, 23, 22);
        bar->setRange(0, 60);
        QVERIFY(showActive(window));
        before->setFocus();
        QVERIFY(!bar->hasFocus());
        const QImage unfocused = bar->grab().toImage();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(11, 16)); // the lower arrow
        QCOMPARE(bar->value(), 1);
        QVERIFY(bar->hasFocus());
        const QImage focused = bar->grab().toImage();
        const QColor frame = bar->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(focused.pixelColor(1, 11), frame);
        QVERIFY(unfocused.pixelColor(1, 11) != frame);
    }

    // The window sees a key before the control that has the focus; a key
    // it takes is used up, others go on; a newer preview is asked first;
    // the keys of another window are not its own.
    void keyPreviewSeesKeysBeforeTheFocus()
    {
        QWidget window;
        auto *box = new QLineEdit(&window);
        QWidget other;
        auto *otherBox = new QLineEdit(&other);
        QStringList asked;
        new KeyPreview(&window, [&](const QKeyEvent &key) {
            asked << QStringLiteral("window ") + key.text();
            return key.key() == Qt::Key_A;
        });
        auto *mode = new KeyPreview(&window, [&](const QKeyEvent &key) {
            asked << QStringLiteral("mode ") + key.text();
            return key.key() == Qt::Key_B;
        });
        QTest::keyClicks(box, QStringLiteral("abc"));
        QCOMPARE(box->text(), QStringLiteral("c"));
        QCOMPARE(asked, QStringList({QStringLiteral("mode a"), QStringLiteral("window a"), QStringLiteral("mode b"),
                                     QStringLiteral("mode c"), QStringLiteral("window c")}));
        asked.clear();
        delete mode;
        QTest::keyClicks(box, QStringLiteral("b"));
        QCOMPARE(asked, QStringList(QStringLiteral("window b")));
        asked.clear();
        QTest::keyClicks(otherBox, QStringLiteral("a"));
        QCOMPARE(otherBox->text(), QStringLiteral("a"));
        QVERIFY(asked.isEmpty());
    }

    void escapeClosesAsTheCloseBoxDoes()
    {
        struct Refusing : QWidget {
            bool refuse = true;
            int asked = 0;
            void closeEvent(QCloseEvent *event) override
            {
                ++asked;
                event->setAccepted(!refuse);
            }
        } window;
        auto *box = new QLineEdit(&window);
        closeOnEscape(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(box, Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(window.asked, 0);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(window.asked, 1);
        QVERIFY(window.isVisible());
        window.refuse = false;
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // A panel under another: out of the Tab order, its controls' own
    // policies back when it is on top again; the focus leaves a control
    // taken out for the next one that Tab reaches.
    void coveredControlsLeaveTheTabOrder()
    {
        QWidget window;
        auto *first = new QLineEdit(&window);
        first->setGeometry(0, 0, 50, 20);
        auto *panel = new QWidget(&window);
        panel->setGeometry(0, 30, 200, 30);
        auto *covered = new QLineEdit(panel);
        covered->setGeometry(100, 0, 50, 20);
        auto *clickOnly = new QLineEdit(panel);
        clickOnly->setGeometry(150, 0, 50, 20);
        clickOnly->setFocusPolicy(Qt::ClickFocus);
        auto *uncovered = new QLineEdit(panel);
        uncovered->setGeometry(0, 0, 50, 20);
        auto *last = new QLineEdit(&window);
        last->setGeometry(0, 70, 50, 20);
        QVERIFY(showActive(window));
        covered->setFocus();
        setTabReach(panel, false, QRect(90, 30, 200, 30));
        QCOMPARE(covered->focusPolicy(), Qt::NoFocus);
        QCOMPARE(clickOnly->focusPolicy(), Qt::NoFocus);
        QCOMPARE(uncovered->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!covered->hasFocus());
        QVERIFY(QApplication::focusWidget() == uncovered || QApplication::focusWidget() == last);
        setTabReach(panel, false, QRect(90, 30, 200, 30)); // twice is once
        setTabReach(panel, true, QRect(90, 30, 200, 30));
        QCOMPARE(covered->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(clickOnly->focusPolicy(), Qt::ClickFocus);
        setTabReach(panel, false);
        for (QLineEdit *box : {covered, clickOnly, uncovered})
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(last->hasFocus());
    }

    void windowsAndDialogsReportTheirRoles()
    {
        OwnWindow window;
        OwnDialog dialog;
        QWidget plain;
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
        // A control made without a parent and placed afterwards (a window
        // until then) keeps its own role.
        auto *bar = new SpinBar;
        bar->setAccessibleName(QStringLiteral("秒"));
        bar->setParent(&window);
        QCOMPARE(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::ScrollBar);
        QCOMPARE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Client);
    }

    // A combo box is read by the label that names it: its accessible name
    // is the chosen entry.
    void comboBoxIsNamedByItsLabel()
    {
        QWidget window;
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("ｍｍ"), QStringLiteral("dot")});
        nameForScreenReaders(combo, QStringLiteral("単位"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(combo);
        const auto labels = face->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("単位"));
        QVERIFY(labels.first().first->state().invisible);
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("ｍｍ"));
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
