// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user drives it: browsing, searching, registering,
// saving and loading list files, and the commands that hand over to the
// player window. Message boxes and file dialogs are answered by script.

#include "app/MainWindow.h"
#include "core/ProgramState.h"
#include "media/Browser.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/HandOver.h"
#include "media/RegisteredListEditor.h"
#include "media/SearchCommand.h"
#include "media/SearchListModel.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"
#include "app/MainLayout.h"
#include "core/Twips.h"
#include "platform/ProgramFolder.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvid;
using testsupport::writeFile;

namespace {

// Records what the player would have been asked to do.
struct RecordingHost : PlayerHost {
    // Tests compare these counts with exact numbers, so a command that wrongly opens or closes the
    // player shows up as well as one that fails to.
    int opened = 0;
    int closed = 0;
    void openPlayer() override { ++opened; }
    void closePlayer() override { ++closed; }
};

// Takes the entries from top to bottom with duplicates kept, so a comparison covers order and
// repeats too.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared: initTestCase() once, then init()
// and cleanup() around each test and each data row. The window, the state and the recorded
// messages start fresh each time, but the two folders, settings_, answer_ and dialogAnswer_ carry
// over. A test that changes an answer therefore has to put it back.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    // Shared by all tests and never emptied. Later tests add folders D and N, so tests that count
    // on A, B and C being the only subfolders must stay above them.
    QTemporaryDir tree_;
    ProgramState state_;
    Settings settings_;
    // Declared after the state and settings it is built with, so it is destroyed before them.
    // host_ comes later in the class, but cleanup() has already dropped the window by then.
    std::unique_ptr<MainWindow> w_;
    RecordingHost host_;
    QList<MessageBoxRequest> messages_;
    // What the next message box returns; init() does not reset it.
    MsgAnswer answer_ = MsgAnswer::Ok;
    QList<FileDialogRequest> dialogs_;
    // An empty value stands for a cancelled dialog; a string is the chosen path. init() does not
    // reset it.
    std::optional<QString> dialogAnswer_;

    // The temporary folder may be reached through a symbolic link. Paths are compared as plain
    // strings, so the tests use the resolved form throughout.
    QString root() const { return QDir(tree_.path()).canonicalPath(); }
    QString at(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        setProgramFolderOverride(programDir_.path());
        // Each request is recorded and answered at once, so a test can check the text, title and
        // icon and no box waits for a user.
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return answer_;
        });
        setFileDialogAnswerer([this](const FileDialogRequest &request) {
            dialogs_ << request;
            return dialogAnswer_;
        });
        // The names cover the cases the tests need: an ending in capitals, a file of another kind,
        // a hidden file, and a folder C without any match. The files are empty, as only their
        // names count here.
        for (const char *name : {"a.mpg", "z.MPG", "note.txt", "A/x.mpg", "B/y.mpg", "B/.hidden.mpg", "C/none.txt"})
            QVERIFY(writeFile(at(QString::fromLatin1(name)), {}));
    }

    void init()
    {
        // No window exists at this point, since cleanup() dropped the last one, so replacing the
        // state cannot disturb a live window.
        state_ = ProgramState{};
        messages_.clear();
        dialogs_.clear();
        host_ = RecordingHost{};
        w_ = std::make_unique<MainWindow>(state_, settings_, root());
        // The recorder stands in for the player, so a command that hands over only raises a count.
        w_->handOver()->setPlayerHost(&host_);
        w_->browser()->selectFilterEntry(2); // "動画"
        w_->show();
        // Mouse clicks and visibility checks need a window that is really on the screen, and
        // show() alone does not wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    // Drops the window while the state and the recorder it was given are still untouched.
    void cleanup() { w_.reset(); }

    void fileListShowsMatchingFilesOfTheOpenFolder()
    {
        QCOMPARE(w_->File1->path(), root());
        // note.txt does not match the pattern, and the files in A, B and C do not count. z.MPG
        // shows that case is ignored.
        QCOMPARE(w_->File1->count(), 2);
        QCOMPARE(w_->File1->item(0)->text(), QStringLiteral("a.mpg"));
        QCOMPARE(w_->File1->fullPath(1), at("z.MPG"));
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 2"));
    }

    void singleClickHighlightsDoubleClickOpens()
    {
        FolderList *dir = w_->Dir1;
        // folderAt() and listIndex() number the subfolders from 0, while rows also count the
        // parent folders above them. A is therefore row count - 3 but index 0.
        const int rowA = dir->count() - 3; // subfolders A, B, C are the last rows
        QCOMPARE(dir->folderAt(0), at("A"));
        QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, dir->visualItemRect(dir->item(rowA)).center());
        QCOMPARE(dir->listIndex(), 0);
        QCOMPARE(dir->path(), root()); // only highlighted

        // Search with another folder highlighted only opens that folder.
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        QCOMPARE(dir->path(), at("A"));
        // The hidden progress panel shows that no search was started by this click.
        QVERIFY(w_->SSPanel3->isHidden());
        QCOMPARE(w_->File1->count(), 1);

        // A has no subfolders, so its own row is now the last one and the root stands just above
        // it.
        const QRect parentRow = dir->visualItemRect(dir->item(dir->count() - 2)); // the root of the tree
        // A real double click arrives as a click followed by a double-click event, so both are
        // sent.
        QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, parentRow.center());
        QTest::mouseDClick(dir->viewport(), Qt::LeftButton, {}, parentRow.center());
        QCOMPARE(dir->path(), root());
        QCOMPARE(w_->File1->count(), 2);
    }

    void emptyFolderDisablesTheMiddleButtons()
    {
        // C holds only none.txt, which the pattern leaves out, so the file list is empty although
        // the folder is not.
        w_->Dir1->setPath(at("C"));
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 0"));
        for (QWidget *b : std::initializer_list<QWidget *>{w_->SSCommand2, w_->SSCommand8, w_->SSCommand10, w_->SSCommand11})
            QVERIFY(!b->isEnabled());
    }

    void searchOrdersSubfoldersLastToFirstAndOwnFilesLast()
    {
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        // The search goes on after the click returns; the macro keeps events running until it has
        // ended.
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        // C is visited first but adds nothing, then come B, A and the root's own files. Inside a
        // folder the order is ascending, and .hidden.mpg is left out.
        QCOMPARE(w_->browser()->searchList()->paths(),
                 QStringList({at("B/y.mpg"), at("A/x.mpg"), at("a.mpg"), at("z.MPG")}));
        QVERIFY(w_->List1->isVisible());
        QVERIFY(!w_->File1->isVisible());
        QCOMPARE(w_->browser()->searchListShown(), 1);
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 4"));
        QCOMPARE(w_->Label21->text(), QStringLiteral("動画"));
        QVERIFY(w_->SSPanel3->isHidden());
        QVERIFY(w_->List1->selectionModel()->selectedIndexes().isEmpty());
        for (QWidget *b : std::initializer_list<QWidget *>{w_->Drive1, w_->Dir1, w_->List1, w_->List2, w_->SSCommand9,
                                                            w_->SSCommand8, w_->SSCommand10})
            QVERIFY(b->isEnabled());

        // A new pattern updates the counter from the file list, which stays hidden.
        w_->browser()->selectFilterEntry(5);
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 3"));
        QVERIFY(w_->List1->isVisible());
        // Opening a folder brings the file list back.
        w_->Dir1->setPath(at("A"));
        QVERIFY(w_->File1->isVisible());
        QVERIFY(!w_->List1->isVisible());
        QCOMPARE(w_->browser()->searchListShown(), 0);
    }

    void searchThatFindsNothing()
    {
        // Searching an empty folder still brings up the result list. Its counter reads "0" without
        // the leading space that the file list's " 0" has.
        w_->Dir1->setPath(at("C"));
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        QVERIFY(w_->List1->isVisible());
        QCOMPARE(w_->Label6->text(), QStringLiteral("0"));
        for (QWidget *b : std::initializer_list<QWidget *>{w_->SSCommand2, w_->SSCommand8, w_->SSCommand10, w_->SSCommand11})
            QVERIFY(!b->isEnabled());
    }

    void cancelBringsBackTheStartFolder()
    {
        w_->searchCommand()->folderSearch().setPaused(true); // holds the search at its first step
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        // The pause keeps the search alive long enough to check the busy state: the panel is up
        // and the folder list and Search button are locked, while Cancel stays usable.
        QVERIFY(w_->searchCommand()->isRunning());
        QVERIFY(w_->SSPanel3->isVisible());
        QVERIFY(!w_->Dir1->isEnabled());
        QVERIFY(!w_->SSCommand9->isEnabled());
        QVERIFY(w_->SSCommand18->isEnabled());
        // 2737.5 twips are 182.5 pixels, rounded up to 183; 1890 twips are exactly 126.
        QCOMPARE(w_->SSPanel3->pos(), QPoint(183, 126)); // (8730 - 3255) / 2, (5595 - 1815) / 2
        QTest::mouseClick(w_->SSCommand18, Qt::LeftButton);
        // Released only after the cancel click. The other way round, the small tree could be
        // searched to its end first.
        w_->searchCommand()->folderSearch().setPaused(false);
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        QVERIFY(w_->File1->isVisible());
        QVERIFY(!w_->List1->isVisible());
        QCOMPARE(w_->browser()->searchListShown(), 0);
        QCOMPARE(w_->Dir1->path(), root());
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 2"));
        QVERIFY(w_->SSPanel3->isHidden());
        QVERIFY(w_->Dir1->isEnabled());
        QVERIFY(w_->SSCommand8->isEnabled());
    }

    void fullSearchListStopsTheSearchWithItsMessage()
    {
        // Room for two entries: B and A fill it, and the root's a.mpg is the one that no longer
        // fits.
        w_->searchCommand()->folderSearch().setCapacity(2);
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        w_->searchCommand()->folderSearch().setCapacity(FolderSearch::DefaultCapacity);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("ﾘｽﾄ ﾎﾞｯｸｽがいっぱいになりました。検索を中止します。"));
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::None));
        QCOMPARE(messages_[0].title, QStringLiteral("Quorvid"));
        // What was found before the stop is kept and shown; the list is not emptied.
        QCOMPARE(w_->browser()->searchList()->paths(), QStringList({at("B/y.mpg"), at("A/x.mpg")}));
        QVERIFY(w_->List1->isVisible());
        QCOMPARE(w_->Label6->text(), QStringLiteral(" 2"));
    }

    void unreadableFolderIsReportedOnceAndTheSearchGoesOn()
    {
        // The test changes access rights, so it works in a folder of its own and leaves the shared
        // tree alone.
        QTemporaryDir locked;
        const QString top = QDir(locked.path()).canonicalPath();
        QVERIFY(writeFile(top + "/open/o.mpg", {}));
        QVERIFY(writeFile(top + "/shut/s.mpg", {}));
        QVERIFY(writeFile(top + "/t.mpg", {}));
        // A temporary folder is open to its owner only. When the search reads as another user,
        // this folder and "open" have to be readable, or more than the one intended error would
        // occur.
        QVERIFY(::chmod(QFile::encodeName(top).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(top + "/open").constData(), 0755) == 0);
        // "shut" comes before "open" in the last-to-first order, so the error is met first and the
        // later entries prove that the search went on.
        QVERIFY(::chmod(QFile::encodeName(top + "/shut").constData(), 0) == 0);
        w_->Dir1->setPath(top);
        // As root every folder can be read: the search thread then reads as
        // an ordinary user (it takes the file-system identity it starts with).
        const bool asRoot = ::geteuid() == 0;
        // On Linux this identity belongs to the calling thread and is passed on to threads it
        // starts.
        if (asRoot)
            ::setfsuid(65534);
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        // Set back right after the click, so that the test's own thread works as root again while
        // the search thread keeps the identity it started with.
        if (asRoot)
            ::setfsuid(0);
        // The rights are put back only once the search has ended. Earlier, the folder might become
        // readable in time; without it, an ordinary user could not clear the folder away.
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        ::chmod(QFile::encodeName(top + "/shut").constData(), 0755);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("検索中にエラーが発生しました。\n正しく検索されない場合があります。検索を続けます。"));
        QCOMPARE(w_->browser()->searchList()->paths(), QStringList({top + "/open/o.mpg", top + "/t.mpg"}));
    }

    void registerAndDelete()
    {
        w_->File1->selectAll();
        QTest::mouseClick(w_->SSCommand10, Qt::LeftButton);
        QCOMPARE(texts(w_->List2), QStringList({at("a.mpg"), at("z.MPG")}));
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 2"));
        // These four commands act on the registered list and become usable once it has entries.
        for (QWidget *b : std::initializer_list<QWidget *>{w_->SSCommand5, w_->SSCommand6, w_->SSCommand12, w_->SSCommand13})
            QVERIFY(b->isEnabled());
        QVERIFY(!busyPointerShown());

        // Double click adds the file under the pointer.
        QListWidget *files = w_->File1;
        const QPoint second = files->visualItemRect(files->item(1)).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(w_->List2->count(), 3);
        QCOMPARE(w_->List2->item(2)->text(), at("z.MPG"));

        QTest::mouseClick(w_->SSCommand11, Qt::LeftButton); // register all
        QCOMPARE(w_->List2->count(), 5);
        // Delete entries 2 and 5 (1-based).
        w_->List2->clearSelection();
        // The list is a, z, z, a, z at this point. Removing indexes 1 and 4 must leave a, z, a, so
        // taking out the first entry may not shift the second one to be removed.
        w_->List2->item(1)->setSelected(true);
        w_->List2->item(4)->setSelected(true);
        QTest::mouseClick(w_->SSCommand12, Qt::LeftButton);
        QCOMPARE(texts(w_->List2), QStringList({at("a.mpg"), at("z.MPG"), at("a.mpg")}));
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 3"));
        // Delete on the list does the same; Return does nothing new.
        w_->List2->setFocus();
        w_->List2->clearSelection();
        w_->List2->item(1)->setSelected(true);
        QTest::keyClick(w_->List2, Qt::Key_Return);
        QCOMPARE(w_->List2->count(), 3);
        QTest::keyClick(w_->List2, Qt::Key_Delete);
        QCOMPARE(texts(w_->List2), QStringList({at("a.mpg"), at("a.mpg")}));
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 2"));
        QTest::mouseClick(w_->SSCommand13, Qt::LeftButton);
        QCOMPARE(w_->List2->count(), 0);
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 0"));
        // With the list empty again, Run is no longer offered.
        QVERIFY(!w_->SSCommand6->isEnabled());
        QVERIFY(messages_.isEmpty());
    }

    void registeringStopsAtTwoThousand()
    {
        QStringList present;
        // One entry short of the limit. The paths do not exist, which append() accepts.
        for (int i = 0; i < 1999; ++i)
            present << QStringLiteral("/x/%1.mpg").arg(i);
        w_->registeredList()->append(present);
        QVERIFY(writeFile(at("D/1.mpg"), {}));
        QVERIFY(writeFile(at("D/2.mpg"), {}));
        QVERIFY(writeFile(at("D/3.mpg"), {}));
        w_->Dir1->setPath(at("D"));
        w_->File1->selectAll();
        QTest::mouseClick(w_->SSCommand10, Qt::LeftButton);
        // The click may return before the scripted answer has been worked through, so the results
        // are read only when standInsUp() is back at 0.
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(w_->List2->count(), 2000);
        QCOMPARE(w_->List2->item(1999)->text(), at("D/1.mpg"));
        // Two of the three files do not fit, yet a single message appears: registering ends at the
        // first one refused.
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("これ以上登録リストに登録できません。"));
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Exclamation));
        QCOMPARE(messages_[0].title, QStringLiteral("Quorvid"));
        QVERIFY(!busyPointerShown());
    }

    // Each row runs the test below once, with a new window but the same program folder.
    void saveNamesAndTheOverwriteQuestion_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no dot") << "list" << "list.mxd";
        QTest::newRow("ends in a dot") << "list." << "list.mxd";
        // A name without a dot gets ".mxd". A name that has a dot but not this ending gets "mxd"
        // alone, so "list.txt" turns into "list.txtmxd".
        QTest::newRow("other ending") << "list.txt" << "list.txtmxd";
        QTest::newRow("mxd") << "list.mxd" << "list.mxd";
    }
    void saveNamesAndTheOverwriteQuestion()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        w_->registeredList()->append({"/m/a.mpg", "/m/b.jpg"});
        // The entries were appended directly and not through a register button, so the test
        // enables Save itself; a disabled button ignores clicks.
        w_->SSCommand5->setEnabled(true);
        dialogAnswer_ = QDir(programDir_.path()).filePath(chosen);
        const QString target = QDir(programDir_.path()).filePath(written);
        // Three of the rows write list.mxd into the same folder. A file left by an earlier row
        // would bring up the overwrite question too soon.
        QFile::remove(target);
        QTest::mouseClick(w_->SSCommand5, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(dialogs_.size(), 1);
        QCOMPARE(dialogs_[0].kind, FileDialogRequest::Save);
        QCOMPARE(dialogs_[0].filter, QStringLiteral("Quorvid ﾃﾞｰﾀ (*.mxd)|*.mxd"));
        QCOMPARE(dialogs_[0].folder, programDir_.path());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each entry ends in CR LF, the last one included.
        QCOMPARE(file.readAll(), QByteArray("/m/a.mpg\r\n/m/b.jpg\r\n"));
        // The same QFile is opened again further down, and opening it while it is still open would
        // fail.
        file.close();
        QVERIFY(messages_.isEmpty());

        // Again: the question comes; No leaves the file as it was.
        w_->registeredList()->append({"/m/c.mpg"});
        answer_ = MsgAnswer::No;
        QTest::mouseClick(w_->SSCommand5, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        // Put back by hand, since init() leaves the answer as it finds it.
        answer_ = MsgAnswer::Ok;
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("ファイルを上書きしますか？"));
        QCOMPARE(messages_[0].title, QStringLiteral("上書き確認"));
        QCOMPARE(int(messages_[0].buttons), int(MsgButtons::YesNo));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("/m/a.mpg\r\n/m/b.jpg\r\n"));
        QVERIFY(!busyPointerShown());
        dialogAnswer_.reset();
    }

    void namesWithALineBreakAreRegisteredButLeftOutOfTheSave()
    {
        // Four files, three of whose names hold a line break.
        const QStringList names = {"a.mpg", "new\nline.mpg", "cr\rname.mpg", "crlf\r\nname.mpg"};
        for (const QString &name : names)
            QVERIFY(writeFile(at("N/") + name, {}));
        w_->Dir1->setPath(at("N"));
        QCOMPARE(w_->File1->count(), 4);
        QTest::mouseClick(w_->SSCommand11, Qt::LeftButton); // register all
        // Only the presence of the names is checked, so the test does not depend on how names with
        // control characters are sorted.
        const QStringList registered = texts(w_->List2);
        QCOMPARE(registered.size(), 4);
        for (const QString &name : names)
            QVERIFY2(registered.contains(at("N/") + name), qPrintable(name));
        QVERIFY(messages_.isEmpty());

        const QString target = QDir(programDir_.path()).filePath("breaks.mxd");
        QFile::remove(target);
        dialogAnswer_ = target;
        QTest::mouseClick(w_->SSCommand5, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        dialogAnswer_.reset();
        // The others are written; one message names those left out.
        QCOMPARE(testsupport::readFile(target), (at("N/a.mpg") + "\r\n").toUtf8());
        QCOMPARE(messages_.size(), 1);
        QString expected = QStringLiteral("改行を含む名前は保存できません。");
        // The message names the entries in list order, with each CR and each LF shown as a mark of
        // its own: "crlf\r\nname.mpg" appears as "crlf⏎⏎name.mpg".
        for (const QString &entry : registered) {
            if (entry != at("N/a.mpg"))
                expected += "\n" + QString(entry).replace('\r', QStringLiteral("⏎")).replace('\n', QStringLiteral("⏎"));
        }
        QCOMPARE(messages_[0].text, expected);
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Exclamation));
        QCOMPARE(int(messages_[0].buttons), int(MsgButtons::Ok));
        // This title is in full-width letters, unlike the "Quorvid" of the messages about full
        // lists.
        QCOMPARE(messages_[0].title, QStringLiteral("Ｑｕｏｒｖｉｄ"));
        // They stay registered, and the file loads back as the others.
        QCOMPARE(texts(w_->List2), registered);
        w_->registeredList()->deleteAll();
        dialogAnswer_ = target;
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        dialogAnswer_.reset();
        QCOMPARE(texts(w_->List2), QStringList({at("N/a.mpg")}));
        // Still the one message from saving, so loading raised none.
        QCOMPARE(messages_.size(), 1);
        QVERIFY(!busyPointerShown());
    }

    void loadAppendsUpToTheFirstEmptyLine()
    {
        const QString path = QDir(programDir_.path()).filePath("three.mxd");
        // The empty third line ends the reading, so /m/4.mpg is not taken even though it follows
        // in the file.
        QVERIFY(writeFile(path, "/m/1.mpg\r\n/m/2.mpg\r\n\r\n/m/4.mpg\r\n"));
        w_->registeredList()->append({"/m/1.mpg"});
        dialogAnswer_ = path;
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        dialogAnswer_.reset();
        // Loading appends to what is there and does not look for duplicates, so /m/1.mpg stands
        // twice.
        QCOMPARE(texts(w_->List2), QStringList({"/m/1.mpg", "/m/1.mpg", "/m/2.mpg"}));
        QCOMPARE(w_->Label7->text(), QStringLiteral(" 3"));
        QVERIFY(messages_.isEmpty());

        // A file that cannot be read: the capacity message, nothing added.
        QVERIFY(writeFile(path, QByteArray("\x00\x01\x02", 3)));
        dialogAnswer_ = path;
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        dialogAnswer_.reset();
        QCOMPARE(w_->List2->count(), 3);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("これ以上登録リストに登録できません。"));
    }

    void anInstalledCopyOpensItsListDialogsWhereTheListsAre()
    {
        // An installed copy's program folder is a configuration folder:
        // its dialogs open in the user's home folder, or where lists of
        // earlier versions lie, and then where this run last loaded or
        // saved one. A copy of its own keeps its program folder (the test
        // above).
        QTemporaryDir home;
        QTemporaryDir lists;
        const QByteArray oldHome = qgetenv("HOME");
        // QDir::homePath() follows HOME on Unix, so the test can expect a home folder that holds
        // no lists.
        qputenv("HOME", QFile::encodeName(home.path()));
        setProgramFolderOverride(programDir_.path(), true);
        // A failed check returns from the test at once. The guard still restores the folder, the
        // environment and the answer, which would otherwise reach the tests after this one.
        const auto restore = qScopeGuard([&] {
            setProgramFolderOverride(programDir_.path());
            qputenv("HOME", oldHome);
            dialogAnswer_.reset();
        });
        // Clicks a command and returns the folder its dialog was asked to open in. Failures come
        // back as text in parentheses, which the comparison then reports, because the waiting
        // QTest macros cannot return a value from here.
        const auto opensIn = [&](QAbstractButton *command) {
            dialogs_.clear();
            QTest::mouseClick(command, Qt::LeftButton);
            if (!QTest::qWaitFor([] { return standInsUp() == 0; }))
                return QStringLiteral("(no answer)");
            return dialogs_.size() == 1 ? dialogs_[0].folder : QStringLiteral("(no dialog)");
        };
        // Earlier tests saved lists into the shared program folder, and any one of them would
        // already change the first expected place.
        for (const QString &name : QDir(programDir_.path()).entryList({QStringLiteral("*.mxd")}, QDir::Files))
            QVERIFY(QFile::remove(QDir(programDir_.path()).filePath(name)));
        QCOMPARE(opensIn(w_->SSCommand3), QDir::homePath());
        // The ending in capitals checks that older lists are found whatever their case.
        QVERIFY(writeFile(QDir(programDir_.path()).filePath(QStringLiteral("old.MXD")), "/m/1.mpg\r\n"));
        QCOMPARE(opensIn(w_->SSCommand3), programDir_.path());

        w_->registeredList()->append({"/m/a.mpg"});
        w_->SSCommand5->setEnabled(true);
        dialogAnswer_ = QDir(lists.path()).filePath(QStringLiteral("saved"));
        // The folder is recorded as the dialog opens, before the new choice counts, so the program
        // folder is still expected here.
        QCOMPARE(opensIn(w_->SSCommand5), programDir_.path());
        QVERIFY(QFileInfo::exists(QDir(lists.path()).filePath(QStringLiteral("saved.mxd"))));
        dialogAnswer_.reset();
        // The save above moved the place for both commands; loading and saving share it.
        QCOMPARE(opensIn(w_->SSCommand3), lists.path());
        QCOMPARE(opensIn(w_->SSCommand5), lists.path());
    }

    void loadCancelledStillEnablesTheListButtonsAndRunDoesNothing()
    {
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton); // the dialog answers cancel
        QTRY_COMPARE(standInsUp(), 0);
        // All four become usable after a load even though it was cancelled and the list is empty.
        // That is why Run can be clicked next, and it must then leave the player and the run mode
        // alone.
        for (QWidget *b : std::initializer_list<QWidget *>{w_->SSCommand5, w_->SSCommand6, w_->SSCommand12, w_->SSCommand13})
            QVERIFY(b->isEnabled());
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QCOMPARE(host_.opened, 0);
        QCOMPARE(int(state_.runMode), int(RunMode::Idle));
        QVERIFY(w_->isVisible());
    }

    void viewDisablesRunHidesCatalogHides()
    {
        w_->File1->setCurrentRow(1);
        QTest::mouseClick(w_->SSCommand8, Qt::LeftButton);
        QCOMPARE(host_.opened, 1);
        QCOMPARE(int(state_.runMode), int(RunMode::SingleFile));
        QCOMPARE(state_.CurrentPath, at("z.MPG"));
        QVERIFY(w_->isVisible());
        // Viewing one file leaves the window on the screen but locks it, whereas playing the list
        // and building the catalog hide it.
        QVERIFY(!w_->isEnabled());
        // The player sets the normal pointer back once its item shows.
        QVERIFY(busyPointerShown());
        // The recorder does nothing but count, so the test does the player's part: the pointer and
        // the window are set back for the next command.
        showNormalPointer();
        w_->setEnabled(true);

        w_->registeredList()->append({"/m/1.mpg", "/m/2.jpg"});
        w_->SSCommand6->setEnabled(true);
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QCOMPARE(host_.opened, 2);
        QCOMPARE(int(state_.runMode), int(RunMode::ListPlay));
        QCOMPARE(state_.CurrentIndex, 0);
        QCOMPARE(state_.CurrentPath, QStringLiteral("/m/1.mpg"));
        // The queue has a fixed number of slots; those after the last entry hold empty strings.
        QCOMPARE(state_.PlayQueue.size(), PlayQueueSlots);
        QCOMPARE(state_.PlayQueue.mid(0, 3), QStringList({"/m/1.mpg", "/m/2.jpg", ""}));
        QVERIFY(!w_->isVisible());
        QVERIFY(busyPointerShown());
        showNormalPointer();

        // Running the list hid the window, and the next button has to be on the screen to be
        // clicked.
        w_->show();
        QTest::mouseClick(w_->SSCommand2, Qt::LeftButton);
        // Still 1 after three commands, so only the catalog closes the player before opening it.
        QCOMPARE(host_.closed, 1);
        QCOMPARE(host_.opened, 3);
        QCOMPARE(int(state_.runMode), int(RunMode::CatalogBuild));
        QCOMPARE(state_.CurrentPath, QString());
        QVERIFY(!w_->isVisible());
    }

    void viewWithoutACurrentEntryDoesNothing()
    {
        QTest::mouseClick(w_->SSCommand9, Qt::LeftButton);
        QTRY_VERIFY(!w_->searchCommand()->isRunning());
        QVERIFY(w_->List1->isVisible());
        // A finished search selects nothing and makes no entry current, yet View is enabled. The
        // click must then do nothing, and must not leave the window locked or the busy pointer up.
        QVERIFY(!w_->List1->currentIndex().isValid());
        QVERIFY(w_->SSCommand8->isEnabled());
        QTest::mouseClick(w_->SSCommand8, Qt::LeftButton);
        QCOMPARE(host_.opened, 0);
        QCOMPARE(int(state_.runMode), int(RunMode::Idle));
        QVERIFY(w_->isEnabled());
        QVERIFY(!busyPointerShown());
        // Once an entry is current, View shows it.
        w_->List1->setCurrentIndex(w_->List1->model()->index(1, 0));
        QTest::mouseClick(w_->SSCommand8, Qt::LeftButton);
        QCOMPARE(host_.opened, 1);
        QCOMPARE(state_.CurrentPath, w_->browser()->searchList()->paths().at(1));
        QVERIFY(!w_->isEnabled());
    }

    void rightClickViewsTheRowUnderThePointer()
    {
        QListWidget *files = w_->File1;
        // Another row is current first, so the test can tell that the row under the pointer is
        // taken and the old selection dropped.
        files->setCurrentRow(0);
        const QRect second = files->visualItemRect(files->item(1));
        QTest::mouseClick(files->viewport(), Qt::RightButton, {}, second.center());
        QCOMPARE(host_.opened, 1);
        QCOMPARE(state_.CurrentPath, at("z.MPG"));
        QVERIFY(!files->item(0)->isSelected());
        QVERIFY(files->item(1)->isSelected());
        // The first view locked the window. Unless it is unlocked, the click below would be
        // ignored anyway and prove nothing.
        w_->setEnabled(true);
        // Below the last row nothing happens.
        QTest::mouseClick(files->viewport(), Qt::RightButton, {}, QPoint(5, files->viewport()->height() - 3));
        QCOMPARE(host_.opened, 1);
    }

    void headerTextsStayReadableWhileTheWindowIsDisabled()
    {
        // The darkest grey the window shows where a label is.
        const auto darkest = [this](const QLabel *label) {
            const QImage shot =
                w_->grab(QRect(label->mapTo(w_.get(), QPoint(0, 0)), label->size())).toImage();
            // Starts at white, the lightest grey, so any darker pixel lowers it.
            int dark = 255;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    dark = std::min(dark, qGray(shot.pixel(x, y)));
            return dark;
        };
        const QList<QLabel *> labels{w_->Label2, w_->Label8, w_->Label3, w_->Label9};
        QList<int> enabled;
        for (const QLabel *label : labels)
            enabled << darkest(label);
        w_->setEnabled(false);
        for (int i = 0; i < labels.size(); ++i) {
            // Makes sure dark text was there to begin with; two blank pictures would also compare
            // equal.
            QVERIFY(enabled[i] < 100);
            QCOMPARE(darkest(labels[i]), enabled[i]);
        }
    }

    void aWindowSystemThatRefusesTheMinimumGetsALaidOutWindow()
    {
        // Taller than the minimum first: the register buttons stand at
        // H - 930.
        const TwipsScale scale = state_.scale();
        // Takes the expected place from the layout rule itself and turns it into pixels. At the
        // minimum height and 15 twips a pixel that is 4665 / 15 = 311.
        const auto registerTopAt = [scale](double height) {
            return scale.toPixelsY(mainWindowLayout(MainMinWidth, height, MainMinWidth, false, scale).registerTop);
        };
        // Starting from another height makes the buttons move, so the second check cannot pass on
        // a position left from before.
        setOuterTwipsSize(w_.get(), 9000, 7000, scale);
        QTRY_COMPARE(w_->SSCommand10->y(), registerTopAt(7000));
        // A window system that keeps the window at 400 x 300 pixels (as a
        // tiling one or a small screen does): the rule stops asking and
        // lays the controls out as at the minimum size.
        w_->setMaximumSize(400, 300);
        w_->resize(400, 300);
        QTRY_COMPARE(w_->SSCommand10->y(), registerTopAt(MainMinHeight));
        // The window itself kept its small size; only the controls inside are placed as for the
        // minimum.
        QCOMPARE(w_->size(), QSize(400, 300));
        w_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void countersTakeTheRoomTheyNeedBesideTheTitle()
    {
        struct Strip {
            QFrame *strip;
            QLabel *title, *counter, *unit;
        };
        const Strip strips[] = {{w_->Picture2, w_->Label2, w_->Label6, w_->Label8},
                                {w_->Picture1, w_->Label3, w_->Label7, w_->Label9}};
        // The places in pixels at 96 dpi: 80 and 96 are 1200 and 1440 twips, 136 and 168 are 2040
        // and 2520.
        const QPoint builtCounter[] = {QPoint(80, 3), QPoint(96, 2)};
        const int builtUnit[] = {136, 168};
        for (const char *count : {" 0", " 1234", " 12345", " 1000000"}) {
            for (const Strip &s : strips)
                s.counter->setText(QString::fromLatin1(count));
            // Lets the events caused by the new texts run, so the strips are laid out before they
            // are measured.
            QCoreApplication::processEvents();
            for (int i = 0; i < 2; ++i) {
                const Strip &s = strips[i];
                const QFontMetrics metrics(s.counter->font());
                // right() is the last column inside the label, hence the + 1. The text is
                // right-aligned, so its start is that edge less its own width.
                const int textLeft = s.counter->geometry().right() + 1 - metrics.horizontalAdvance(s.counter->text());
                const int titleRight = s.title->x() + QFontMetrics(s.title->font()).horizontalAdvance(s.title->text());
                QVERIFY2(textLeft >= titleRight, count);
                // The built counter box begins before the title ends, which is allowed while the
                // text itself stays clear. Once it moves, the whole box must lie after the title.
                QVERIFY2(s.counter->x() >= titleRight || s.counter->geometry() == QRect(builtCounter[i], s.counter->size()), count);
                QVERIFY2(s.unit->x() > s.counter->geometry().right(), count);
                QVERIFY2(s.unit->x() + QFontMetrics(s.unit->font()).horizontalAdvance(s.unit->text()) < s.strip->width(), count);
                // Five characters cover " 0" and " 1234", the two texts that must leave both
                // strips as built.
                if (qstrlen(count) <= 5) {
                    QCOMPARE(s.counter->pos(), builtCounter[i]);
                    QCOMPARE(s.unit->x(), builtUnit[i]);
                }
            }
            // The strips never overlap, and the registered one stays in the window.
            QVERIFY2(w_->Picture2->geometry().right() < w_->Picture1->x(), count);
            QVERIFY2(w_->Picture1->geometry().right() < w_->width(), count);
        }
        // The registered list's strip returns over its list.
        w_->Label6->setText(QStringLiteral(" 2"));
        QCoreApplication::processEvents();
        // 217 and 185 pixels are the built widths of 3255 and 2775 twips.
        QCOMPARE(w_->Picture1->geometry(), QRect(w_->List2->x(), 43, 217, 25));
        QCOMPARE(w_->Picture2->width(), 185);
    }

    void driveThatCannotBeOpenedReturnsToTheLastGoodOne()
    {
        const QString folderBefore = w_->Dir1->path();
        const int before = w_->Drive1->currentIndex();
        w_->Drive1->addItem(QStringLiteral("/no/such/mount"));
        w_->Drive1->setCurrentIndex(w_->Drive1->count() - 1);
        // QComboBox sends activated only for a choice made by the user, so after setCurrentIndex()
        // the test sends it itself.
        emit w_->Drive1->activated(w_->Drive1->count() - 1);
        QCOMPARE(w_->Drive1->currentIndex(), before);
        // The failed choice must leave the folder and its files as they were, not just put the
        // drive box back.
        QCOMPARE(w_->Dir1->path(), folderBefore);
        QCOMPARE(w_->File1->count(), 2);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_qtest.moc"
