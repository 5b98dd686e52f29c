// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows tell each other through the application: a click on
// the player window during a catalog build reaches the builder, even one
// made before the build starts; a print asked for by the cut clipboard
// window while the print window shows the player's still lets the cut
// window go when the print window closes.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "capture/CutClipboardWindow.h"
#include "catalog/CatalogTexts.h"
#include "catalog/CatalogWindow.h"
#include "media/FileList.h"
#include "media/HandOver.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "playback/PlayerWindow.h"
#include "print/PrintWindow.h"
#include "support/Controls.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;

namespace {

template <typename T>
T *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

class RoomsWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    QTemporaryDir mediaDir_;
    std::unique_ptr<Application> app_;
    QList<MessageBoxRequest> messages_;

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        setProgramFolderOverride(programDir_.path());
        for (const char *name : {"a.bmp", "b.bmp", "c.bmp"}) {
            QImage picture(120, 80, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(QDir(mediaDir_.path()).filePath(QLatin1String(name)), "BMP"));
        }
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return MsgAnswer::Yes;
        });
        app_ = std::make_unique<Application>(QStringList{}, mediaDir_.path());
        QSignalSpy started(app_.get(), &Application::started);
        app_->start();
        QVERIFY(QTest::qWaitFor([&] { return started.count() > 0; }, 5000));
    }

    void cleanupTestCase()
    {
        app_.reset();
        setMessageBoxAnswerer({});
    }

    void init() { messages_.clear(); }

    void aClickBeforeTheBuildStartsAsksWhetherToStop()
    {
        MainWindow *w = app_->mainWindow();
        w->handOver()->catalog();
        QVERIFY(app_->playerWindow());
        // The builder starts after the player's start delay; the click
        // comes before it.
        QTest::mouseClick(app_->playerWindow(), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), 1, 10000);
        QCOMPARE(messages_[0].text, catalogtexts::StopQuestion);
        // Yes before the first file: no catalog, the main window back.
        QTRY_VERIFY(!app_->playerWindow());
        QTRY_VERIFY(w->isVisible());
        QVERIFY(!shownWindow<CatalogWindow>());
        QCOMPARE(messages_.size(), 1);
    }

    void theCutWindowWaitingForAnOpenPrintWindowIsLetGo()
    {
        MainWindow *w = app_->mainWindow();
        w->File1->setCurrentRow(0);
        QTest::mouseClick(w->SSCommand8, Qt::LeftButton); // view
        QTRY_VERIFY(app_->playerWindow());
        PlayerWindow *player = app_->playerWindow();
        QTRY_VERIFY(controlOf<QWidget>(player, "Picture2")->isVisible());
        QTest::mouseClick(controlOf<CommandButton>(player, "SSCommand5"), Qt::LeftButton); // cut
        QTRY_VERIFY(shownWindow<CutClipboardWindow>());
        CutClipboardWindow *cuts = shownWindow<CutClipboardWindow>();
        QTest::mouseClick(controlOf<CommandButton>(player, "SSCommand6"), Qt::LeftButton); // print
        QTRY_VERIFY(shownWindow<PrintWindow>());
        PrintWindow *print = shownWindow<PrintWindow>();
        QCOMPARE(print->openedFrom(), 1);
        QTest::mouseClick(controlOf<CommandButton>(cuts, "SSCommand6"), Qt::LeftButton); // the cut's print
        QVERIFY(!cuts->isEnabled());
        QCOMPARE(shownWindow<PrintWindow>(), print); // the one print window
        print->close();
        QTRY_VERIFY(cuts->isEnabled());
        QVERIFY(messages_.isEmpty());
        cuts->close();
        player->close();
        QTRY_VERIFY(!app_->playerWindow());
    }
};

QTEST_MAIN(RoomsWiringTest)
#include "rooms_wiring_qtest.moc"
