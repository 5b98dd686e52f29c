// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog opened from the main window and from the player
// window: who is disabled while it is open, and what its OK changes there.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "media/FolderList.h"
#include "media/FileList.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "imaging/PictureBox.h"
#include "platform/ProgramFolder.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/SettingsDialog.h"
#include "support/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;

// Drives one Application, built in initTestCase() on two temporary folders, through both ways into
// the settings dialog. The two tests share it and run in the order they are declared, so the list
// font of 16 set by the first is still in force in the second. Both follow the same path: click a
// button, wait for openDialog() to find the dialog, check that the calling window is disabled,
// change one control, click OK, then wait for the dialog to go and check the result.
class SettingsWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    QTemporaryDir mediaDir_;
    std::unique_ptr<Application> app_;

    // Gives null while no settings dialog is visible, so callers can poll it both ways:
    // openDialog() waits for one to appear, !openDialog() for it to go. One that still exists but
    // is hidden counts as gone.
    static SettingsDialog *openDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<SettingsDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        // Set before the Application is built, so that it works in the temporary folder from the
        // start.
        setProgramFolderOverride(programDir_.path());
        QImage picture(100, 60, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(QDir(mediaDir_.path()).filePath("a.bmp"), "BMP"));
        app_ = std::make_unique<Application>(QStringList{}, mediaDir_.path());
        // The spy is attached before start(), so a signal emitted inside that call is counted as
        // well.
        QSignalSpy started(app_.get(), &Application::started);
        app_->start();
        QVERIFY(QTest::qWaitFor([&] { return started.count() > 0; }, 5000));
    }

    void cleanupTestCase() { app_.reset(); }

    void fromTheMainWindow()
    {
        MainWindow *w = app_->mainWindow();
        const QSize patternBox = w->Text1->size();
        QTest::mouseClick(w->SSCommand7, Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QVERIFY(!w->isEnabled());
        QCOMPARE(app_->state().SettingsFromPlayer, 0);
        SettingsDialog *dialog = openDialog();
        // The scroll bar's value is the point size itself: 16 here is ListFontSize 16 after OK.
        dialog->VScroll1->setValue(16);
        QTest::mouseClick(dialog->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QVERIFY(w->isEnabled());
        QCOMPARE(app_->settings().ListFontSize, 16);
        QCOMPARE(w->List2->font().pointSize(), 16);
        QCOMPARE(w->File1->font().pointSize(), 16);
        // The file-type box takes the height its new font needs, the folder
        // list makes room; the pattern box keeps its font and size.
        QCOMPARE(w->Combo1->font().pointSize(), 16);
        // The height depends on the font's metrics, so it is held against the size hint and the
        // neighbouring controls and not against a fixed number.
        QVERIFY(w->Combo1->height() >= w->Combo1->sizeHint().height());
        QVERIFY(w->Combo1->geometry().bottom() < w->Text1->y());
        QVERIFY(w->Dir1->geometry().bottom() < w->Combo1->y());
        QCOMPARE(w->Text1->size(), patternBox);
        QCOMPARE(w->Text1->font().pointSize(), 12);
    }

    void fromThePlayerWindowTheShownPictureIsLaidOutAgain()
    {
        MainWindow *w = app_->mainWindow();
        // Row 0 is a.bmp, the one file in the media folder.
        w->File1->setCurrentRow(0);
        QTest::mouseClick(w->SSCommand8, Qt::LeftButton); // view
        QTRY_VERIFY(app_->playerWindow());
        PlayerWindow *player = app_->playerWindow();
        // The picture first shows at its own 100 x 60; the doubling below is measured against
        // this.
        QTRY_COMPARE(controlOf<PictureBox>(player, "Picture2")->size(), QSize(100, 60));
        QTest::mouseClick(controlOf<CommandButton>(player, "SSCommand7"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QVERIFY(!player->isEnabled());
        QCOMPARE(app_->state().SettingsFromPlayer, 1);
        QCOMPARE(app_->state().PausedForTool, 1);
        QCOMPARE(controlOf<CommandButton>(player, "SSCommand8")->text(), QStringLiteral("再生"));
        openDialog()->Option2->setChecked(true); // double size
        QTest::mouseClick(openDialog()->SSCommand14, Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QVERIFY(player->isEnabled());
        QCOMPARE(app_->state().PausedForTool, 0);
        QCOMPARE(controlOf<CommandButton>(player, "SSCommand8")->text(), QStringLiteral("再生")); // not resumed
        // 100 x 60 doubled on both sides, on the picture already shown: nothing reopens it between
        // OK and this check.
        QTRY_COMPARE(controlOf<PictureBox>(player, "Picture2")->size(), QSize(200, 120));
        QCOMPARE(app_->state().SettingsFromPlayer, 0);
        player->close();
        QTRY_VERIFY(w->isEnabled());
    }
};

QTEST_MAIN(SettingsWiringTest)
#include "settings_wiring_qtest.moc"
