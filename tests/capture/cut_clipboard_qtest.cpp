// SPDX-License-Identifier: GPL-3.0-or-later
// The cut clipboard through the real player window and the real gallery
// window: cuts added and laid out, the limit, a failed cut taken back, the
// selection, the enlarged view, copy and saving (files read back).

#include "capture/CutClipboardWindow.h"
#include "capture/CutRules.h"
#include "capture/CutTexts.h"
#include "capture/CutTool.h"
#include "capture/StillCapture.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "imaging/PictureBox.h"
#include "media/HandOver.h"
#include "platform/Clipboard.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/FileDialog.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Controls.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorvid;
namespace ut = cuttexts;

namespace {

// Left half red, right half blue, a green stripe along the top.
QImage halves(int w, int h)
{
    return testsupport::halvesPicture(w, h, 6);
}

bool near(QRgb a, QRgb b)
{
    return testsupport::nearColour(a, b, 40);
}

QString identify(const QString &format, const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("identify"), {QStringLiteral("-format"), format, path});
    tool.waitForFinished(30000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class CutClipboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState state_;
    Settings settings_;
    QPointer<PlayerWindow> w_;
    StillCapture *capture_ = nullptr;
    std::unique_ptr<CutTool> cuts_;
    QList<MessageBoxRequest> messages_;
    MsgAnswer answer_ = MsgAnswer::Ok;
    std::optional<QString> chosen_;
    QStringList dialogFolders_; // where each save dialog opened
    bool cutSavedBefore_ = false;

    QString path(const QString &name) const { return dir_.filePath(name); }

    void open(const QString &name)
    {
        state_.runMode = RunMode::ListPlay;
        state_.PlayQueue = playQueueFrom({path(name), path(name)});
        state_.CurrentIndex = 0;
        state_.CurrentPath = path(name);
        PlayerContext context;
        context.state = &state_;
        context.settings = &settings_;
        context.registeredCount = [] { return 2; };
        w_ = new PlayerWindow(context);
        capture_ = new StillCapture(w_->captureView(), state_, settings_);
        cuts_ = std::make_unique<CutTool>(state_, settings_);
        connect(w_, &PlayerWindow::cutRequested, capture_, &StillCapture::cut);
        connect(capture_, &StillCapture::stillForCut, cuts_.get(),
                [this](const QImage &still, const QString &sizeText) { cuts_->addCut(*w_, still, sizeText); });
        QSignalSpy shown(&w_->sequencer(), &Sequencer::itemShown);
        w_->show();
        QVERIFY(shown.wait(15000));
    }

    // A cut, and the answer to the message it may give.
    void cut()
    {
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand5"), Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
    }
    CutClipboardWindow *gallery() const { return cuts_->window(); }
    double twipsX(int pixels) const { return state_.scale().toTwipsX(pixels); }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        QVERIFY(dir_.isValid());
        QVERIFY(halves(320, 240).save(path("small.bmp"), "bmp"));
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return answer_;
        });
        setFileDialogAnswerer([this](const FileDialogRequest &request) {
            dialogFolders_ << request.folder;
            return chosen_;
        });
    }

    void init()
    {
        settings_ = Settings();
        settings_.AutoStart = 0;
        settings_.CutZoom = 100;
        state_ = ProgramState();
        messages_.clear();
        answer_ = MsgAnswer::Ok;
    }

    void cleanup()
    {
        cuts_.reset();
        delete w_;
        showNormalPointer();
    }

    void cutsFillTwoColumnsAndTheFifthScrollsTheGallery()
    {
        open(QStringLiteral("small.bmp"));
        cut();
        QVERIFY(gallery());
        QTRY_VERIFY(gallery()->isVisible());
        QCOMPARE(gallery()->windowTitle(), ut::Caption);
        QCOMPARE(gallery()->cutCount(), 1);
        // Beside the player window.
        QVERIFY(gallery()->frameGeometry().left() > w_->frameGeometry().left());
        // Cut 0's size label keeps its place of the design, 465, 240, and
        // is as wide as its text.
        const QLabel *size0 = gallery()->Label3[0];
        QCOMPARE(size0->pos(), QPoint(31, 16));
        QCOMPARE(size0->width(), size0->sizeHint().width());
        // Narrow up to the 4th cut; the 5th widens the window.
        for (int n = 2; n <= 4; ++n)
            cut();
        QCoreApplication::processEvents();
        QCOMPARE(twipsX(gallery()->width()) + 105, 3300.0);
        cut();
        QCOMPARE(gallery()->cutCount(), 5);
        QCOMPARE(gallery()->lastRow(), 2);
        // Cut 1 shares the row of cut 0, cut 2 starts the next.
        QCOMPARE(gallery()->Picture4[1]->y(), gallery()->Picture4[0]->y());
        QVERIFY(gallery()->Picture4[2]->y() > gallery()->Picture4[1]->y());
        QCOMPARE(gallery()->Picture4[3]->y(), gallery()->Picture4[2]->y());
        // The 5th cut: the wide window, the gallery scrolled to the new row.
        QCOMPARE(gallery()->VScroll1->value(), 204);
        QCOMPARE(gallery()->VScroll1->maximum(), 204);
        // 680 - 2040 twips, to the pixel.
        QVERIFY(std::abs(twipsGeometry(gallery()->Picture1, state_.scale()).top -
                         (680.0 - 2040)) <= state_.TwipsPerPixelY);
        QTRY_COMPARE(twipsX(gallery()->width()) + 105, 3630.0); // 3625, to the pixel
        // The size label: the full-size cut's pixels.
        QCOMPARE(gallery()->Label3[4]->text(), QStringLiteral(" 320 ×  240"));
        QCOMPARE(gallery()->Label1[4]->text(), path("small.bmp"));
        // A whole cut leaves playback paused.
        QVERIFY(!busyPointerShown());
    }

    void theCutIsMagnifiedAndMirroredAtFullSizeAndInItsThumbnail()
    {
        settings_.CutZoom = 200;
        settings_.EditFlip = 3;
        open(QStringLiteral("small.bmp"));
        cut();
        const QImage full = gallery()->Picture3[0]->picture();
        QCOMPARE(full.size(), QSize(640, 480));
        QCOMPARE(gallery()->Label3[0]->text(), QStringLiteral(" 640 ×  480"));
        // Turned both ways: blue left, the stripe at the bottom.
        QVERIFY(near(full.pixel(10, 240), qRgb(0, 0, 255)));
        QVERIFY(near(full.pixel(320, full.height() - 3), qRgb(0, 255, 0)));
        const QImage thumbnail = gallery()->Picture4[0]->picture();
        QVERIFY(near(thumbnail.pixel(2, thumbnail.height() / 2), qRgb(0, 0, 255)));
        QVERIFY(near(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() - 1), qRgb(0, 255, 0)));
    }

    void aCutPastTheGallerysMemoryBudgetIsRefused()
    {
        // Room for two cuts of 320 x 240 magnified twice, not for a third:
        // the message, and the two stay.
        settings_.CutZoom = 200;
        open(QStringLiteral("small.bmp"));
        cut();
        QVERIFY(gallery());
        gallery()->setCutBudgetBytes(qint64(640) * 480 * 4 * 2 + 100);
        cut();
        QCOMPARE(gallery()->cutCount(), 2);
        QVERIFY(messages_.isEmpty());
        cut();
        QCOMPARE(gallery()->cutCount(), 2);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, ut::CutFailed);
        QCOMPARE(gallery()->Picture4.size(), 2);
    }

    void theLimitAndAFailedCutLeaveTheGalleryAsItWas()
    {
        open(QStringLiteral("small.bmp"));
        cut();
        cut();
        // A cut too large to magnify: no cell, no row, the counters kept.
        settings_.CutZoom = 9990;
        const int rows = gallery()->lastRow();
        cut();
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, ut::CutFailed);
        QCOMPARE(messages_[0].title, ut::CutFailedTitle);
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Exclamation));
        QCOMPARE(gallery()->Picture4.size(), 2);
        QCOMPARE(gallery()->cutCount(), 2);
        QCOMPARE(gallery()->lastRow(), rows);
        // Filled to the limit: the message, nothing added.
        settings_.CutZoom = 100;
        while (gallery()->cutCount() < MaxCuts && messages_.size() == 1)
            cut();
        QCOMPARE(gallery()->Picture4.size(), MaxCuts);
        cut();
        QCOMPARE(messages_.size(), 2);
        QCOMPARE(messages_[1].text, ut::LimitReached);
        QCOMPARE(messages_[1].title, ut::LimitReachedTitle);
        QCOMPARE(gallery()->Picture4.size(), MaxCuts);
        QCOMPARE(gallery()->cutCount(), MaxCuts);
        // The first cut failing closes the window it opened.
        gallery()->close();
        QTRY_VERIFY(!gallery());
        settings_.CutZoom = 9990;
        cut();
        QTRY_VERIFY(!gallery());
        QCOMPARE(messages_.size(), 3);
        // Cutting again after closing starts at cut 0.
        settings_.CutZoom = 100;
        cut();
        QVERIFY(gallery());
        QCOMPARE(gallery()->cutCount(), 1);
        QCOMPARE(gallery()->selectedIndex(), 0);
    }

    void theEnlargedViewFitsTheCut_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("across");
        QTest::newRow("narrow") << 50 << false;
        QTest::newRow("wider than the screen") << 400 << true;
    }

    void theEnlargedViewFitsTheCut()
    {
        QFETCH(int, zoom);
        QFETCH(bool, across);
        settings_.CutZoom = zoom;
        open(QStringLiteral("small.bmp"));
        cut();
        CutClipboardWindow *g = gallery();
        const QRect before = g->geometry();
        QTest::mouseClick(g->SSCommand3, Qt::LeftButton);
        QVERIFY(g->enlarged());
        QCOMPARE(g->SSCommand3->text(), ut::Reduce);
        QVERIFY(g->Picture3[0]->isVisible());
        QVERIFY(!g->Picture1->isVisible());
        QCOMPARE(!g->HScroll1->isHidden(), across);
        if (across) {
            // The window as the layout counts it (its inside and a frame
            // allowance) is the screen's width.
            QCOMPARE(twipsX(g->width()) + 105, twipsX(QApplication::primaryScreen()->size().width()));
            QVERIFY(g->HScroll1->maximum() > 0);
        } else {
            QCOMPARE(twipsX(g->width()) + 105, 3510.0);
        }
        // Reduced: back where it was.
        QTest::mouseClick(g->SSCommand3, Qt::LeftButton);
        QVERIFY(!g->enlarged());
        QCOMPARE(g->SSCommand3->text(), ut::Enlarge);
        QTRY_COMPARE(g->geometry(), before);
        QVERIFY(g->Picture1->isVisible());
    }

    void aClickSelectsAndCopyTakesTheFullSizeCut()
    {
        settings_.CutZoom = 50;
        open(QStringLiteral("small.bmp"));
        cut();
        cut();
        CutClipboardWindow *g = gallery();
        QTest::mouseClick(g->Picture4[1], Qt::LeftButton);
        QCOMPARE(gallery()->selectedIndex(), 1);
        const TwipsRect frame = twipsGeometry(g->Shape1, state_.scale());
        const TwipsRect thumb = twipsGeometry(g->Picture4[1], state_.scale());
        QCOMPARE(frame.left, thumb.left - 45); // 40 twips, to the pixel
        QCOMPARE(frame.top, thumb.top - 45);   // 50 twips, to the pixel
        QTest::mouseClick(g->SSCommand4, Qt::LeftButton);
        const QImage pasted =
            QImage::fromData(testsupport::readClipboard(QStringLiteral("image/png")), "PNG");
        QCOMPARE(pasted.size(), QSize(160, 120));
    }

    void theKeyboardReachesTheGalleryOnceAndChoosesWithTheArrows()
    {
        // Seven cuts (four rows): Tab comes to the selected thumbnail only,
        // the arrows move the selection and scroll its row into view, and
        // Return opens the enlarged view as a double click does.
        settings_.CutZoom = 50;
        open(QStringLiteral("small.bmp"));
        for (int i = 0; i < 7; ++i)
            cut();
        CutClipboardWindow *g = gallery();
        QCOMPARE(g->Picture4.size(), 7);
        g->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(g));
        int focusable = 0;
        for (PictureBox *thumb : g->Picture4)
            focusable += thumb->focusPolicy() != Qt::NoFocus;
        QCOMPARE(focusable, 1);
        g->Picture4[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(g->Picture4[0]->hasFocus());
        QCOMPARE(g->Picture4[0]->accessibleDescription(), path(QStringLiteral("small.bmp")));
        struct Step {
            int key;
            int selected;
        } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 5}, {Qt::Key_Down, 6},
                     {Qt::Key_Left, 5},  {Qt::Key_Home, 0}, {Qt::Key_Up, 0},   {Qt::Key_End, 6}};
        for (const Step &step : steps) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(step.key));
            QCOMPARE(gallery()->selectedIndex(), step.selected);
            QVERIFY(g->Picture4[step.selected]->hasFocus());
            // The selected row's thumbnail lies inside the gallery's view.
            const QRect thumb(g->Picture4[step.selected]->mapTo(g, QPoint(0, 0)),
                              g->Picture4[step.selected]->size());
            QVERIFY2(thumb.top() >= g->SSPanel1->height() && thumb.top() < g->height(),
                     qPrintable(QStringLiteral("cut %1 out of view").arg(step.selected)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(g->enlarged());
        QVERIFY(g->Picture3[6]->isVisible());
        // Ctrl+C copies the selected cut as コピー does, and Escape leaves
        // the enlarged view; a second Escape leaves the window and its
        // cuts as they are.
        QImage other(7, 5, QImage::Format_RGB32);
        other.fill(Qt::black);
        putImageOnClipboard(other);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QImage::fromData(testsupport::readClipboard(QStringLiteral("image/png")), "PNG").size(),
                 QSize(160, 120));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Escape);
        QVERIFY(!g->enlarged());
        QVERIFY(g->Picture1->isVisible());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Escape);
        QVERIFY(g->isVisible());
        QCOMPARE(g->Picture4.size(), 7);
        QCOMPARE(gallery()->cutCount(), 7);
    }

    void savingGoesByTheSettingsFormatAndAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("kind");
        QTest::newRow("bmp") << 0 << "cut.01.jpg" << "cut.bmp" << "BMP 320 240";
        QTest::newRow("colour jpeg") << 1 << "colour.bmp" << "colour.jpg" << "JPEG sRGB";
        QTest::newRow("grey jpeg") << 2 << "grey" << "grey.jpg" << "JPEG Gray";
    }

    void savingGoesByTheSettingsFormatAndAsksBeforeOverwriting()
    {
        QFETCH(int, format);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QFETCH(QString, kind);
        settings_.ImageSaveFormat = format;
        settings_.JpegQuality = 90;
        open(QStringLiteral("small.bmp"));
        cut();
        QFile::remove(path(saved));
        chosen_ = path(chosen);
        // The first save of the run opens beside the cut's file; every
        // later one where the last cut went (also from an earlier window).
        dialogFolders_.clear();
        QTest::mouseClick(gallery()->SSCommand5, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(path(saved)));
        QCOMPARE(dialogFolders_, QStringList{cutSavedBefore_ ? path(QStringLiteral("other")) : dir_.path()});
        const QString described = identify(QStringLiteral("%m %[colorspace] %w %h"), path(saved));
        for (const QString &word : kind.split(' '))
            QVERIFY2(described.contains(word, Qt::CaseInsensitive), qPrintable(described));
        // Saving again asks; No leaves the file as it is.
        const QByteArray before = testsupport::readFile(path(saved));
        answer_ = MsgAnswer::No;
        QTest::mouseClick(gallery()->SSCommand5, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, ut::OverwriteQuestion);
        QCOMPARE(messages_[0].title, ut::OverwriteTitle);
        QCOMPARE(testsupport::readFile(path(saved)), before);
        QCOMPARE(dialogFolders_.last(), dir_.path());
        // Saved in another folder: the next dialog opens there.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("other")));
        chosen_ = path(QStringLiteral("other/") + chosen);
        QTest::mouseClick(gallery()->SSCommand5, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("other/") + saved)));
        QFile::remove(path(QStringLiteral("other/") + saved));
        cutSavedBefore_ = true;
        // A folder that is not there: the write error, nothing written.
        messages_.clear();
        chosen_ = path(QStringLiteral("missing/folder/x.bmp"));
        QTest::mouseClick(gallery()->SSCommand5, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(dialogFolders_.last(), path(QStringLiteral("other")));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].title, ut::WriteErrorTitle);
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Critical));
        QVERIFY(messages_[0].text.endsWith(QLatin1Char('\n') + ut::WriteError));
        QVERIFY(!QFile::exists(path(QStringLiteral("missing"))));
        QVERIFY(!busyPointerShown());
    }
};

QTEST_MAIN(CutClipboardTest)
#include "cut_clipboard_qtest.moc"
