// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the real windows: settings files in a folder of
// the test's own, the main window's place, state and file-type entry, the
// two pattern boxes, the about panel and command-line mode.

#include "app/AboutPanel.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/Version.h"
#include "media/Browser.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include <QListView>
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quorvid;

// Starts the program afresh for each test on two temporary folders, one for its settings files and
// one with sample media. A test first writes the layout or settings file it needs, since these
// must be in place before startProgram(), which returns the main window once the started signal
// has come. cleanup() then closes the program and deletes both files, so the next test begins as a
// first start. Places and sizes are stored in twips, 15 to a pixel, and the expected pixel values
// are those figures divided by 15 and rounded.
class StartupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir_;
    QTemporaryDir mediaDir_;
    std::unique_ptr<Application> app_;

    QString programFile(const QString &name) const { return QDir(programDir_.path()).filePath(name); }
    // QVERIFY leaves only the function it stands in: if the write fails, the test is marked as
    // failed but the calling test function runs on.
    void writeProgramFile(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(testsupport::writeFile(programFile(name), bytes));
    }
    QByteArray readProgramFile(const QString &name) const { return testsupport::readFile(programFile(name)); }
    // Gives null when started does not come within five seconds, so callers check the pointer
    // before using it. The Application stays in app_, and the window returned must not be used
    // after app_ is reset.
    MainWindow *startProgram(const QStringList &arguments = {})
    {
        app_ = std::make_unique<Application>(arguments, mediaDir_.path());
        QSignalSpy started(app_.get(), &Application::started);
        app_->start();
        if (!QTest::qWaitFor([&] { return started.count() > 0; }, 5000))
            return nullptr;
        return app_->mainWindow();
    }
    // A visible window is closed first, so that the normal shutdown runs. A window the test has
    // already closed, or one never shown, is left alone, and a null app_ does no harm.
    void closeProgram()
    {
        if (app_ && app_->mainWindow() && app_->mainWindow()->isVisible())
            app_->mainWindow()->close();
        app_.reset();
    }
    static QRect frame(const MainWindow *w) { return w->frameGeometry(); }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        setProgramFolderOverride(programDir_.path());
        // The names try the filter from several sides: upper and lower case, a hidden file, and
        // types that the first file-type entry leaves out.
        for (const char *name : {"b.mpg", "A.MPG", "c.jpg", "notes.txt", "readme.TXT", ".hidden.mpg", "song.mid"}) {
            QVERIFY(testsupport::writeFile(QDir(mediaDir_.path()).filePath(QString::fromLatin1(name)), {}));
        }
        // A folder with a movie's extension, which must not turn up among the files.
        QDir(mediaDir_.path()).mkdir(QStringLiteral("sub.mpg"));
    }

    void cleanup()
    {
        // Has to come before the removals: closing writes the layout file, which would otherwise
        // be left for the next test.
        closeProgram();
        QFile::remove(programFile(LayoutFileName));
        QFile::remove(programFile(SettingsFileName));
    }

    void firstStartIsCentredAndShutdownWritesTheLayout()
    {
        MainWindow *w = startProgram();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("Form2"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION));
        // Centred at 8670 x 5220 on the 800 x 600 screen, then enlarged.
        QTRY_COMPARE(frame(w).size(), QSize(582, 373));
        // The place comes from the size before enlarging: (12000 - 8670) / 2 = 1665 twips is 111
        // pixels, (9000 - 5220) / 2 = 1890 is 126. The window then grows to 8730 x 5595 without
        // moving.
        QCOMPARE(frame(w).topLeft(), QPoint(111, 126));
        // ... and the controls are laid out for that size.
        QTRY_COMPARE(w->SSCommand12->pos(), QPoint(372, 311)); // 5580, 4665 twips
        QCOMPARE(w->SSCommand1->pos(), QPoint(539, 312));      // 8730 - 650, 5595 - 920
        QCOMPARE(w->Dir1->height(), 231);                      // 4170 - 700
        QCOMPARE(w->Combo1->currentIndex(), 0);
        QCOMPARE(w->Text1->text(), filterPattern(0, 0, {}));
        QCOMPARE(app_->settings(), DefaultSettings);
        // The lists show the folder the program was started in.
        QCOMPARE(w->File1->path(), QDir(mediaDir_.path()).canonicalPath());
        QStringList names;
        for (int i = 0; i < w->File1->count(); ++i)
            names << w->File1->item(i)->text();
        QCOMPARE(names, QStringList({"A.MPG", "b.mpg", "c.jpg"}));
        QCOMPARE(w->File1->currentRow(), 0);
        QVERIFY(w->File1->item(0)->isSelected());
        // Numbers carry a leading space where a minus sign would stand, here as in the layout
        // file.
        QCOMPARE(w->Label6->text(), QStringLiteral(" 3"));
        for (QWidget *b : std::initializer_list<QWidget *>{w->SSCommand8, w->SSCommand9, w->SSCommand10,
                                                            w->SSCommand11, w->SSCommand2})
            QVERIFY(b->isEnabled());
        for (QWidget *b : std::initializer_list<QWidget *>{w->SSCommand5, w->SSCommand6, w->SSCommand12,
                                                            w->SSCommand13})
            QVERIFY(!b->isEnabled());

        QTest::mouseClick(w->SSCommand4, Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        // The lines are left, top, width, height, file-type entry, window state and user pattern.
        // The last is empty here but still has its line.
        QCOMPARE(readProgramFile(LayoutFileName), QByteArray(" 1665 \r\n 1890 \r\n 8730 \r\n 5595 \r\n 0 \r\n 0 \r\n\r\n"));
    }

    void storedPlaceFilterAndPatternAreRestored()
    {
        // In pixels -150, 900, 9000 and 6000 twips are -10, 60, 600 and 400. The negative left
        // edge must be kept, not moved back onto the screen.
        writeProgramFile(LayoutFileName, "-150 \r\n 900 \r\n 9000 \r\n 6000 \r\n 6 \r\n 0 \r\n*.txt\r\n");
        MainWindow *w = startProgram();
        QVERIFY(w);
        QTRY_COMPARE(frame(w), QRect(-10, 60, 600, 400));
        QCOMPARE(w->Combo1->currentIndex(), 6);
        QCOMPARE(w->Text1->text(), QStringLiteral("*.txt"));
        // notes.txt and readme.TXT: the pattern matches whatever the case.
        QCOMPARE(w->File1->count(), 2);
        w->close();
        // Untouched values come back byte for byte, so loading and saving lose nothing to
        // rounding.
        QCOMPARE(readProgramFile(LayoutFileName), QByteArray("-150 \r\n 900 \r\n 9000 \r\n 6000 \r\n 6 \r\n 0 \r\n*.txt\r\n"));
    }

    void windowStatesAreRestored_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("expected");
        QTest::newRow("minimized") << 1 << int(Qt::WindowMinimized);
        QTest::newRow("maximized") << 2 << int(Qt::WindowMaximized);
    }
    void windowStatesAreRestored()
    {
        QFETCH(int, state);
        QFETCH(int, expected);
        writeProgramFile(LayoutFileName,
                         QByteArray("-150 \r\n 900 \r\n 9000 \r\n 6000 \r\n 1 \r\n ") + QByteArray::number(state) +
                             " \r\n\r\n");
        MainWindow *w = startProgram();
        QVERIFY(w);
        // windowState() is a set of flags and may hold others, such as the active one, so the
        // expected flag is masked out instead of compared.
        QTRY_VERIFY(w->windowState() & Qt::WindowStates(expected));
        QCOMPARE(w->currentLayout().WindowState, state);
        // Entry 1 is not the default 0, which shows that the rest of the file was read as well.
        QCOMPARE(w->Combo1->currentIndex(), 1);
    }

    void unreadableFilesGiveTheInitialPlaceAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("short") << QByteArray(" 1 \r\n 2 \r\n") << QByteArray(" 5 \r\n");
        // The explicit lengths are needed because the data holds zero bytes, at which a plain C
        // string would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\r\n\x80", 6).repeated(500)
                                << QByteArray("\xff\x00", 2).repeated(100000);
        QTest::newRow("words") << QByteArray("left\r\ntop\r\nw\r\nh\r\n0\r\n0\r\n*.x\r\n") << QByteArray("x\r\n").repeated(24);
    }
    void unreadableFilesGiveTheInitialPlaceAndDefaults()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArray, settings);
        writeProgramFile(LayoutFileName, layout);
        writeProgramFile(SettingsFileName, settings);
        MainWindow *w = startProgram();
        QVERIFY(w);
        // The size is that of a first start, but the place is not: 91, 139 here against 111, 126
        // when there is no layout file at all.
        QTRY_COMPARE(frame(w), QRect(91, 139, 582, 373));
        QCOMPARE(w->Combo1->currentIndex(), 0);
        QCOMPARE(app_->settings(), DefaultSettings);
        // A bad layout is dropped as a whole: even the *.x in the last line of the "words" case is
        // not taken. The user pattern becomes *.*, whereas a first start leaves it empty.
        QCOMPARE(w->browser()->userPattern(), QStringLiteral("*.*"));
        w->Combo1->setCurrentIndex(6);
        // Qt emits activated only when a user picks an entry, not for setCurrentIndex(), so the
        // test sends it itself.
        emit w->Combo1->activated(6);
        QCOMPARE(w->Text1->text(), QStringLiteral("*.*"));
    }

    void settingsFileIsApplied()
    {
        // Begins with the lines of a valid file and replaces two by index, so the other settings
        // keep their defaults.
        QStringList lines = settingsFileLines(DefaultSettings);
        lines[8] = QStringLiteral(" 16 ");  // ListFontSize
        lines[21] = QStringLiteral(" 1 "); // IncludeDat
        writeProgramFile(SettingsFileName, lines.join("\r\n").toUtf8() + "\r\n");
        writeProgramFile(LayoutFileName, " 0 \r\n 0 \r\n 8730 \r\n 5595 \r\n 4 \r\n 0 \r\n\r\n");
        MainWindow *w = startProgram();
        QVERIFY(w);
        QCOMPARE(app_->settings().ListFontSize, 16);
        for (QWidget *list : std::initializer_list<QWidget *>{w->File1, w->Dir1, w->List1, w->List2, w->Combo1, w->Text1})
            QCOMPARE(list->font().pointSize(), 16);
        // The 4 is the entry from the layout file and the 1 is IncludeDat from the settings file,
        // so both files have a part in this pattern.
        QCOMPARE(w->Text1->text(), filterPattern(4, 1, {}));
        QCOMPARE(w->File1->count(), 1); // song.mid
    }

    void largeListFontGivesTheBoxesTheHeightTheyNeed()
    {
        QStringList lines = settingsFileLines(DefaultSettings);
        lines[8] = QStringLiteral(" 20 "); // ListFontSize
        writeProgramFile(SettingsFileName, lines.join("\r\n").toUtf8() + "\r\n");
        MainWindow *w = startProgram();
        QVERIFY(w);
        QTRY_COMPARE(frame(w).size(), QSize(582, 373));
        // The button's y follows the height: 5595 - 930 = 4665 twips, or 311 pixels. Waiting for
        // it makes sure the layout has run before the boxes are measured.
        QTRY_COMPARE(w->SSCommand10->y(), 311); // laid out for that size
        QVERIFY(w->Dir1->geometry().bottom() < w->Combo1->y());
        QVERIFY(w->Combo1->height() >= w->Combo1->sizeHint().height());
        QVERIFY(w->Text1->height() >= w->Text1->sizeHint().height());
        QVERIFY(w->Combo1->geometry().bottom() < w->Text1->y());
        QCOMPARE(w->Text1->y(), w->SSCommand10->y());
        QVERIFY(w->Text1->geometry().bottom() < w->height());
        // QRect's bottom() is the last row inside the box, hence the + 1 to reach the first row
        // below it; 105 twips are 7 pixels.
        QCOMPARE(w->Combo1->geometry().bottom() + 1 + 7, w->Text1->y()); // one gap of 105 twips
        // 3290 twips are 219 pixels, 12 fewer than the 231 of a first start with the default font.
        QCOMPARE(w->Dir1->height(), 219); // (3990 - 700) twips: the folder list follows the box
    }

    void typedPatternsAndTheUserEntry()
    {
        MainWindow *w = startProgram();
        QVERIFY(w);
        // An empty user pattern on a first start: entry 6 shows nothing.
        w->browser()->selectFilterEntry(6);
        QCOMPARE(w->Text1->text(), QString());
        QCOMPARE(w->File1->count(), 0);
        QVERIFY(!w->SSCommand8->isEnabled());
        QCOMPARE(w->Label6->text(), QStringLiteral(" 0"));

        // Typed with "動画" selected: in force, but not remembered.
        w->browser()->selectFilterEntry(2);
        w->Text1->setFocus();
        // With everything selected, the first key typed replaces the old pattern instead of adding
        // to it.
        w->Text1->selectAll();
        QTest::keyClicks(w->Text1, QStringLiteral("*.txt"));
        QTest::keyClick(w->Text1, Qt::Key_Return);
        QCOMPARE(w->File1->count(), 2);
        QCOMPARE(w->Label6->text(), QStringLiteral(" 2"));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("動画"));
        QCOMPARE(w->browser()->userPattern(), QString());
        // Enter in the file-type box brings the entry's pattern back.
        QTest::keyClick(w->Combo1, Qt::Key_Return);
        QCOMPARE(w->Text1->text(), filterPattern(2, 0, {}));
        QCOMPARE(w->File1->count(), 2); // A.MPG, b.mpg

        // Typed with the user entry selected: remembered and written.
        w->browser()->selectFilterEntry(6);
        w->Text1->selectAll();
        QTest::keyClicks(w->Text1, QStringLiteral("*.jpg,x"));
        // Key_Enter is the one on the keypad and Key_Return above the main one; the box must
        // accept both.
        QTest::keyClick(w->Text1, Qt::Key_Enter);
        QCOMPARE(w->browser()->userPattern(), QStringLiteral("*.jpg,x"));
        w->close();
        // Only the end is compared: entry 6, state 0 and the pattern. Place and size are the first
        // test's concern.
        QVERIFY(readProgramFile(LayoutFileName).endsWith(" 6 \r\n 0 \r\n*.jpg,x\r\n"));
    }

    void tooSmallSnapsBackAndTheListsFollowTheSize()
    {
        MainWindow *w = startProgram();
        QVERIFY(w);
        QTRY_COMPARE(frame(w).size(), QSize(582, 373));
        w->resize(400, 500);
        // Width and height are limited separately: 400 is below the smallest width and goes back
        // to 582, while 500 is above the smallest height and stays.
        QTRY_COMPARE(w->size(), QSize(582, 500));
        QCOMPARE(w->List2->x(), 352);        // 5280 twips
        QCOMPARE(w->SSCommand10->y(), 438);  // 7500 - 930
        QCOMPARE(w->List2->height(), 362);   // 6570 - 1140
        QCOMPARE(w->File1->height(), 362);
        w->resize(800, 520);
        // 9300 * 0.54 = 5022 twips gives 334.8, so 335 pixels; 9300 * 0.4602 gives 285.3, so 285
        // below.
        QTRY_COMPARE(w->List2->width(), 335); // (12000 - 2700) * 0.54
        QCOMPARE(w->File1->width(), 285);     // (12000 - 2700) * 0.4602
        // The button keeps its 650 twips from the right edge: (12000 - 650) / 15 = 756.7, rounded
        // to 757.
        QCOMPARE(w->SSCommand1->x(), 800 - 43);
    }

    void aboutPanelShowsHidesAndKeepsItsAngle()
    {
        MainWindow *w = startProgram();
        QVERIFY(w);
        AboutPanel *panel = w->aboutPanel();
        QVERIFY(panel->isHidden());
        QTest::mouseClick(w->SSCommand1, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->Timer1->isActive());
        QCOMPARE(panel->Timer1->interval(), 300);
        // In pixels these are 166.5 and 77.5, and halves round up.
        QCOMPARE(panel->pos(), QPoint(167, 78)); // (8730 - 3735) / 2, (5595 - 3270) / 2
        QTRY_VERIFY(panel->angle() >= 10);
        QTest::mouseClick(w->SSCommand1, Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(!panel->Timer1->isActive());
        // Taken after the timer has stopped, so a later change could only come from a tick while
        // the panel is hidden.
        const int stoppedAt = panel->angle();
        // A timer of one and a half of the panel's intervals, started now,
        // fires after any tick the panel's own would have had.
        bool interval = false;
        QTimer::singleShot(panel->Timer1->interval() * 3 / 2, Qt::PreciseTimer, this, [&interval] { interval = true; });
        QTRY_VERIFY(interval);
        QCOMPARE(panel->angle(), stoppedAt);
        QTest::mouseClick(w->SSCommand1, Qt::LeftButton);
        // The turning goes on from the angle kept while hidden.
        QTRY_VERIFY(panel->angle() > stoppedAt);
        // The panel's own button is the second way to close it and must stop the timer just as
        // SSCommand1 does.
        QTest::mouseClick(panel->SSCommand17, Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(!panel->Timer1->isActive());
    }

    void commandLinePathsAreRegisteredWithoutShowingTheWindow()
    {
        writeProgramFile(LayoutFileName, " 0 \r\n 0 \r\n 8730 \r\n 5595 \r\n 3 \r\n 0 \r\n\r\n");
        // The empty argument is there on purpose: it keeps its place in the list as an empty
        // entry, so four arguments give four items.
        MainWindow *w = startProgram({"/m/a.mpg", "", "/m/b c.jpg", "d.mpg"});
        QVERIFY(w);
        QCOMPARE(app_->state().CommandLineMode, 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->List2->count(), 4);
        QCOMPARE(w->List2->item(0)->text(), QStringLiteral("/m/a.mpg"));
        QCOMPARE(w->List2->item(1)->text(), QString());
        QCOMPARE(w->List2->item(2)->text(), QStringLiteral("/m/b c.jpg"));
        // A relative name is the file in the folder the program started in.
        QCOMPARE(w->List2->item(3)->text(), mediaDir_.path() + QStringLiteral("/d.mpg"));
        // Destroys the program without closing its window, as cleanup() would also do for a window
        // that is not visible. It is done here so that the file is read after the program has
        // gone.
        app_.reset();
        // No shutdown ran: the layout file is as it was.
        QCOMPARE(readProgramFile(LayoutFileName), QByteArray(" 0 \r\n 0 \r\n 8730 \r\n 5595 \r\n 3 \r\n 0 \r\n\r\n"));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_qtest.moc"
