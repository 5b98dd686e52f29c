// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's hold on the middle pane: the right click on the search list,
// registering from the search list, and tearing the window down with the browser outliving its lists, as the
// main window does at every shutdown (the sanitizer build catches any call
// the browser makes into a list that is half destroyed).

#include "core/NativePath.h"
#include "core/ProgramState.h"
#include "media/Browser.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/RegisteredListEditor.h"
#include "media/SearchListModel.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quorvid;

namespace {

// A window holding the browser's controls, made before the browser as in
// the main window, so its children are destroyed lists first. With
// `inPanel` the lists sit in a panel of the window.
struct BrowserWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    BrowserControls c;
    Browser *browser = nullptr;

    BrowserWindow(const Settings &settings, const ProgramState &state, bool inPanel = false)
    {
        window->resize(600, 400);
        QWidget *listParent = inPanel ? new QFrame(window.get()) : window.get();
        if (inPanel)
            listParent->setGeometry(0, 0, 600, 400);
        c.Drive1 = new DriveList(window.get());
        c.Dir1 = new FolderList(window.get());
        c.File1 = new FileList(listParent);
        c.List1 = new QListView(listParent);
        c.File1->setGeometry(200, 0, 200, 300);
        c.List1->setGeometry(200, 0, 200, 300);
        c.Combo1 = new QComboBox(window.get());
        c.Text1 = new QLineEdit(window.get());
        c.Label6 = new QLabel(window.get());
        c.SSCommand2 = new QPushButton(window.get());
        c.SSCommand8 = new QPushButton(window.get());
        c.SSCommand10 = new QPushButton(window.get());
        c.SSCommand11 = new QPushButton(window.get());
        browser = new Browser(c, settings, state, window.get());
    }
};

} // namespace

class BrowserTest : public QObject {
    Q_OBJECT

    ProgramState state_;
    Settings settings_;

private slots:
    void rightClickOnTheSearchListViewsTheRowUnderThePointer()
    {
        BrowserWindow w(settings_, state_);
        w.browser->searchList()->appendPaths({QStringLiteral("/m/a.mpg"), QStringLiteral("/m/b.mpg"),
                                              QStringLiteral("/m/c.mpg")});
        w.browser->showSearchList();
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QListView *list = w.c.List1;
        list->setCurrentIndex(list->model()->index(0, 0));
        QSignalSpy viewed(w.browser, &Browser::viewRequested);

        // A left click selects as usual and views nothing.
        const QRect third = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(viewed.count(), 0);
        QCOMPARE(w.browser->shownCurrentEntry(), QStringLiteral("/m/c.mpg"));

        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, second.center());
        QCOMPARE(viewed.count(), 1);
        QCOMPARE(w.browser->shownCurrentEntry(), QStringLiteral("/m/b.mpg"));
        QCOMPARE(w.browser->shownSelectedRows(), QList<qsizetype>{1});

        // Below the last row nothing is viewed and the selection stays.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, list->viewport()->height() - 3));
        QCOMPARE(viewed.count(), 1);
        QCOMPARE(w.browser->shownCurrentEntry(), QStringLiteral("/m/b.mpg"));
    }

    void registerTakesTheSearchListsEntriesByTheirHeldPaths()
    {
        BrowserWindow w(settings_, state_);
        const QString foreign = pathFromNative("/m/\x93\xae\x89\xe6.mpg");
        const QStringList found = {QStringLiteral("/m/a.mpg"), foreign, QStringLiteral("/m/c.mpg")};
        w.browser->searchList()->appendPaths(found);
        w.browser->showSearchList();
        RegisteredListControls r;
        r.List2 = new QListWidget(w.window.get());
        r.Label7 = new QLabel(w.window.get());
        for (QAbstractButton **button : {&r.SSCommand3, &r.SSCommand5, &r.SSCommand6, &r.SSCommand10, &r.SSCommand11,
                                         &r.SSCommand12, &r.SSCommand13})
            *button = new QPushButton(w.window.get());
        r.dialogParent = w.window.get();
        RegisteredListEditor editor(r, *w.browser);

        QItemSelectionModel *selection = w.c.List1->selectionModel();
        for (int row : {2, 1})
            selection->select(w.c.List1->model()->index(row, 0), QItemSelectionModel::Select);
        editor.registerSelected();
        QCOMPARE(editor.entries(), QStringList({foreign, QStringLiteral("/m/c.mpg")}));
        editor.registerAll();
        QCOMPARE(editor.entries(), QStringList({foreign, QStringLiteral("/m/c.mpg")}) + found);
    }

    void windowTornDownWhileTheBrowserLives_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("inPanel");
        QTest::addColumn<bool>("searchListShown");
        QTest::newRow("shown, file list") << true << false << false;
        QTest::newRow("shown, search list") << true << false << true;
        QTest::newRow("shown, lists in a panel") << true << true << false;
        QTest::newRow("never shown") << false << false << false;
    }

    void windowTornDownWhileTheBrowserLives()
    {
        QFETCH(bool, shown);
        QFETCH(bool, inPanel);
        QFETCH(bool, searchListShown);
        BrowserWindow w(settings_, state_, inPanel);
        if (searchListShown)
            w.browser->showSearchList();
        else
            w.browser->showFileList();
        if (shown) {
            w.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        }
        // The lists go first, the browser after them; the viewports of
        // shown lists get hide events on the way.
        w.window.reset();
    }
};

QTEST_MAIN(BrowserTest)
#include "browser_qtest.moc"
