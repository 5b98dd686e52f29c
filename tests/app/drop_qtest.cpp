// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped from another program on the main window's registered list,
// as a file manager drops them (file URLs in the drop's data); and the
// player window, which takes no drop.

#include "app/MainWindow.h"
#include "core/ProgramState.h"
#include "media/Browser.h"
#include "media/HandOver.h"
#include "media/RegisteredListEditor.h"
#include "media/RegisteredListTexts.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "playback/PlayerWindow.h"
#include "playback/ScreenSaverControl.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;
using testsupport::writeFile;

namespace {

// Stands in for the player behind the main window's hand-over, so a test that only fills the list
// can't open a real player window.
struct NoPlayer : PlayerHost {
    void openPlayer() override {}
    void closePlayer() override {}
};

// Reports the screen saver as off and ignores switching, so showing a player in a test leaves the
// desktop's own saver alone.
struct NoSaver : ScreenSaverControl {
    bool isActive() override { return false; }
    void switchOff() override {}
    void switchOn() override {}
};

// Rows from top to bottom, so comparing the result checks the order as well as the content.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What a drop did to its target: whether the drag was taken on entering and
// on the drop itself, and with which action.
struct DropResult {
    // These start as a refusal, so a field that is not filled in can't pass for a taken drop.
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Enters `target` with `data` at `pos` and drops it there, as the toolkit
// delivers a drag from another program.
DropResult dropOn(QWidget *target, QMimeData *data, QPoint pos)
{
    DropResult result;
    // Copy, move and link are all offered, so the action read back afterwards is the target's
    // choice and not the only one possible.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    // Sent even when the enter was refused; the two outcomes are kept apart so a test can check
    // each.
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// The caller owns the result: drop events only point at their data and do not free it.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

class DropTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    // Holds the files to be dropped, apart from the program's own folder; the window is opened on
    // it.
    QTemporaryDir tree_;
    ProgramState state_;
    Settings settings_;
    // Made anew for each test by init() and destroyed by cleanup(), so it goes before the state,
    // settings and host it was given.
    std::unique_ptr<MainWindow> w_;
    NoPlayer host_;
    QList<MessageBoxRequest> messages_;

    // Symbolic links are resolved, so the expected paths keep one spelling even where the
    // temporary folder is reached through a link.
    QString root() const { return QDir(tree_.path()).canonicalPath(); }
    QString at(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(at(relative)); }

    // The four buttons whose enabled state shows whether a drop was taken: off in a new window, on
    // after any accepted drop, even one that added nothing.
    QList<QWidget *> listButtons() const { return {w_->SSCommand5, w_->SSCommand6, w_->SSCommand12, w_->SSCommand13}; }

    // Takes ownership of `data` and frees it after the drop. The viewport is the target because
    // the rows' rectangles are in its coordinates.
    DropResult dropOnList(QMimeData *data)
    {
        // Over the first row: a drop is appended all the same.
        const QPoint pos = w_->List2->count() ? w_->List2->visualItemRect(w_->List2->item(0)).center() : QPoint(5, 5);
        const DropResult result = dropOn(w_->List2->viewport(), data, pos);
        delete data;
        return result;
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        setProgramFolderOverride(programDir_.path());
        // Message boxes are recorded and answered with Ok at once, so no test waits for a user and
        // each can check what was said.
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return MsgAnswer::Ok;
        });
        // The files are empty, as only names matter here. F mixes matching names in both cases,
        // made with y before x, with a text file, a hidden file and a subfolder; E has nothing
        // that matches.
        for (const char *name : {"a.mpg", "b.MPG", "note.txt", "F/y.mpg", "F/x.MPG", "F/z.txt", "F/.h.mpg",
                                 "F/sub/deep.mpg", "E/none.txt"})
            QVERIFY(writeFile(at(QString::fromLatin1(name)), {}));
    }

    void init()
    {
        // Undoes what an earlier test left, such as the run mode and path set for the player
        // window. The settings are not reset.
        state_ = ProgramState{};
        messages_.clear();
        w_ = std::make_unique<MainWindow>(state_, settings_, root());
        w_->handOver()->setPlayerHost(&host_);
        w_->browser()->selectFilterEntry(2); // "動画": *.mpg and the other movie types
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cleanup() { w_.reset(); }

    void filesAndAFolderAreAppendedInOrder()
    {
        // An entry already in the list lies under the drop point, so inserting at that row instead
        // of appending would change the order.
        w_->registeredList()->append({QStringLiteral("/first.mpg")});
        const DropResult r = dropOnList(urlData({url("note.txt"), url("F"), url("a.mpg")}));
        QVERIFY(r.enterAccepted);
        QVERIFY(r.dropAccepted);
        QCOMPARE(r.action, Qt::CopyAction);
        // The folder gives its files that match the pattern, in the file
        // list's order, without its subfolder; a file is taken as given.
        QCOMPARE(texts(w_->List2), QStringList({QStringLiteral("/first.mpg"), at("note.txt"), at("F/x.MPG"),
                                                at("F/y.mpg"), at("a.mpg")}));
        // One entry before, then note.txt, two files from F and a.mpg make 5. The leading space is
        // part of the text.
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 5"));
        for (QWidget *b : listButtons())
            QVERIFY(b->isEnabled());
        QVERIFY(messages_.isEmpty());
    }

    void aDropThatAddsNothingStillEnablesTheButtons()
    {
        for (QWidget *b : listButtons())
            QVERIFY(!b->isEnabled());
        // E holds only none.txt, and missing.mpg was never made, so the drop is accepted but
        // yields no entry.
        const DropResult r = dropOnList(urlData({url("E"), url("missing.mpg")}));
        QVERIFY(r.dropAccepted);
        QVERIFY(texts(w_->List2).isEmpty());
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 0"));
        for (QWidget *b : listButtons())
            QVERIFY(b->isEnabled());
    }

    void theLimitHoldsWithItsMessage()
    {
        // The list holds 2000. From 1997, a.mpg, x.MPG and y.mpg fill it and b.MPG is left over,
        // which brings the message; from 1996 all four fit and nothing is said.
        const struct {
            int present;
            int appended;
            bool message;
        } cases[] = {
            {1996, 4, false}, // exactly full, nothing left over
            {1997, 3, true},
            {1999, 1, true},
            {2000, 0, true},
        };
        for (const auto &c : cases) {
            // All cases share one window, so the list and the recorded messages are emptied first.
            w_->registeredList()->deleteAll();
            messages_.clear();
            QStringList present;
            for (int i = 0; i < c.present; ++i)
                present << QStringLiteral("/r/%1.mpg").arg(i);
            w_->registeredList()->append(present);
            dropOnList(urlData({url("a.mpg"), url("F"), url("b.MPG")})); // a.mpg, x.MPG, y.mpg, b.MPG
            // Polls with events running until the count is 0, so the list and the messages are
            // read only after that.
            QTRY_COMPARE(standInsUp(), 0);
            const QStringList now = texts(w_->List2);
            QCOMPARE(now.size(), c.present + c.appended);
            // What fits is the start of the dropped sequence: from 1999 only a.mpg goes in.
            QCOMPARE(now.mid(c.present), QStringList({at("a.mpg"), at("F/x.MPG"), at("F/y.mpg"), at("b.MPG")}).mid(0, c.appended));
            QCOMPARE(w_->Label7->text(), QStringLiteral(" %1").arg(c.present + c.appended));
            // One message per drop, not one per file left over: from 2000 four files are turned
            // away with a single message.
            QCOMPARE(messages_.size(), c.message ? 1 : 0);
            if (c.message) {
                QCOMPARE(messages_.first().text, listtexts::CapacityMessage);
                QCOMPARE(messages_.first().icon, MsgIcon::Exclamation);
                QCOMPARE(messages_.first().buttons, MsgButtons::Ok);
                QCOMPARE(messages_.first().title, QStringLiteral("Quorvid"));
            }
            for (QWidget *b : listButtons())
                QVERIFY(b->isEnabled());
        }
    }

    // Both rows end in a.mpg, a name the pattern accepts, so the refusal must come from the form
    // of the data.
    void otherDropsAreRefused_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::addColumn<QString>("offered");
        QTest::newRow("a path as text") << false << at("a.mpg");
        QTest::newRow("a web address") << true << QStringLiteral("http://localhost/a.mpg");
    }

    void otherDropsAreRefused()
    {
        QFETCH(bool, asUrl);
        QFETCH(QString, offered);
        auto *data = new QMimeData;
        if (asUrl)
            data->setUrls({QUrl(offered)});
        else
            data->setText(offered);
        const DropResult r = dropOnList(data);
        QVERIFY(!r.enterAccepted);
        QVERIFY(!r.dropAccepted);
        QVERIFY(texts(w_->List2).isEmpty());
        // No leading space: the count still has its initial text, whereas an accepted drop that
        // adds nothing writes " 0".
        QCOMPARE(w_->Label7->text(), QStringLiteral("0"));
        for (QWidget *b : listButtons())
            QVERIFY(!b->isEnabled());
    }

    void theListStartsNoDragOfItsOwn()
    {
        // So its rows are never reordered by dragging them.
        QVERIFY(!w_->List2->dragEnabled());
    }

    void thePlayerWindowTakesNoDrop()
    {
        // A real picture gives the single-file run something to show.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(at("shown.bmp"), "BMP"));
        state_.runMode = RunMode::SingleFile;
        state_.CurrentPath = at("shown.bmp");
        NoSaver saver;
        PlayerContext context;
        context.state = &state_;
        context.settings = &settings_;
        context.screenSaver = &saver;
        context.registeredCount = [] { return 0; };
        // The guarded pointer turns null when the window is deleted, which the last check relies
        // on.
        QPointer<PlayerWindow> player = new PlayerWindow(context);
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player));
        // The toolkit hands a drag only to a widget that accepts drops.
        QList<QWidget *> widgets = player->findChildren<QWidget *>();
        // findChildren() leaves out the window itself, so it is added by hand.
        widgets << player;
        for (QWidget *widget : widgets)
            QVERIFY2(!widget->acceptDrops(), qPrintable(widget->objectName()));
        // dropOn() doesn't free the data; the scoped pointer does, even when a failed check
        // returns early.
        const QScopedPointer<QMimeData> data(urlData({url("a.mpg")}));
        const DropResult r = dropOn(player, data.get(), QPoint(10, 10));
        QVERIFY(!r.dropAccepted);
        QVERIFY(texts(w_->List2).isEmpty());
        player->close();
        // Closing must also delete the window. Waiting for that here keeps `saver`, which the
        // context points to, alive until the window has gone.
        QTRY_VERIFY(player.isNull());
    }
};

QTEST_MAIN(DropTest)
#include "drop_qtest.moc"
