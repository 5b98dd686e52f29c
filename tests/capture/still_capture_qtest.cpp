// SPDX-License-Identifier: GPL-3.0-or-later
// Still capture through the real player window: the capture frame of each
// kind of item, the whole-picture grab, range mode with the band and its
// readout, and the copy read back from the X clipboard by another client.

#include "capture/CaptureRules.h"
#include "capture/CaptureTexts.h"
#include "capture/StillCapture.h"
#include "core/ProgramState.h"
#include "imaging/ImgKitDisp.h"
#include "imaging/PictureBox.h"
#include "imaging/SelectionBand.h"
#include "media/HandOver.h"
#include "movie/MoviePlayer.h"
#include "platform/BusyPointer.h"
#include "platform/Clipboard.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "playback/PlayerTexts.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QTest>

#include <cmath>
#include <memory>

using namespace quorvid;
using testsupport::readClipboard;
using testsupport::runFfmpeg;
namespace pt = playertexts;

namespace {

// Drives a real player window with simulated clicks, moves and keys, and checks the still that
// comes out of it. A case sets its settings first, then calls open(), which builds the window and
// its StillCapture on the shared state and waits for the first item. A click on a tool button then
// grabs at once, or enters range mode, where one press anchors the band, a move draws it and a
// second press takes it. Results are read from still(), the clipboard, the signals and the
// playback state. Settings and state are reset before a case, and the window is deleted after it.
constexpr int Inverting = RasterOpNotSrcCopy;

// Left half red, right half blue, a green stripe along the top: a squeeze,
// a mirror or a cut-off side shows.
QImage halves(int w, int h)
{
    return testsupport::halvesPicture(w, h, 8);
}

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    // The tolerance absorbs what JPEG and MPEG coding and scaling do to a flat colour; exact
    // comparison is kept for images that went through nothing lossy.
    return testsupport::nearColour(a, b, tolerance);
}

// Red becomes 0, 255, 255 and the movie's 40, 200, 60 becomes 215, 55, 195. Applied twice it gives
// the first colour back, which is what the range case of a picture depends on.
QRgb inverted(QRgb c)
{
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

} // namespace

// The test files are made once and shared; the window, its capture object and the signal spy
// belong to one case. Settings and state are members because the window gets pointers to them and
// has to find them alive until cleanup() deletes it.
class StillCaptureTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState state_;
    Settings settings_;
    QPointer<PlayerWindow> w_;
    // Set anew by open(), so it may be used in a case only after that call.
    StillCapture *capture_ = nullptr;
    std::unique_ptr<QSignalSpy> shown_;
    // What the message box answerer was asked during the case, in order; an empty list proves that
    // nothing was reported.
    QList<MessageBoxRequest> messages_;

    QString path(const QString &name) const { return dir_.filePath(name); }

    // Settings have to be in place before this call, as the window starts playing or not by them.
    // One name plays as a single file, several as a list. A check that fails in here returns from
    // this helper and not from the calling case, though the case is marked as failed.
    void open(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << path(name);
        state_.runMode = names.size() > 1 ? RunMode::ListPlay : RunMode::SingleFile;
        state_.PlayQueue = playQueueFrom(paths);
        state_.CurrentIndex = 0;
        state_.CurrentPath = paths.value(0);
        PlayerContext context;
        context.state = &state_;
        context.settings = &settings_;
        // The count is copied into the lambda: the window keeps the function for longer than the
        // local list of paths lives.
        context.registeredCount = [n = paths.size()] { return int(n); };
        w_ = new PlayerWindow(context);
        capture_ = new StillCapture(w_->captureView(), state_, settings_);
        connect(w_, &PlayerWindow::copyRequested, capture_, &StillCapture::copy);
        connect(w_, &PlayerWindow::cutRequested, capture_, &StillCapture::cut);
        // The spy has to listen before show(), or an item shown early would be missed and the wait
        // below would run into its 15 seconds. Printing is not connected here; the case that
        // prints does it itself.
        shown_ = std::make_unique<QSignalSpy>(&w_->sequencer(), &Sequencer::itemShown);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_));
        QTRY_VERIFY_WITH_TIMEOUT(!shown_->isEmpty(), 15000);
    }

    QImage clipboardImage()
    {
        // One fixed pixel format makes images comparable whatever the PNG reader chose. With no
        // PNG on the clipboard the result is a null image, whose size matches none of the expected
        // ones.
        return QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // A press, pointer moves and a release on the snapshot, in its pixels.
    void pressOnSnapshot(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(controlOf<PictureBox>(w_, "Picture4"), button, {}, at);
        QTest::mouseRelease(controlOf<PictureBox>(w_, "Picture4"), button, {}, at);
    }
    void moveOnSnapshot(QPoint to)
    {
        // Sent to the snapshot itself: the pointer may already be at that
        // place of the screen from an earlier case.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(controlOf<PictureBox>(w_, "Picture4")->mapToGlobal(to)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Delivered straight to the widget and handled before the call returns, so the band and
        // the readout can be checked on the next line.
        QApplication::sendEvent(controlOf<PictureBox>(w_, "Picture4"), &move);
    }

private slots:
    // The bitmaps keep their colours exactly, while the photo and the movie are coded with loss.
    // The movie is one flat colour, 0x28C83C or 40, 200, 60, so any frame of its three seconds
    // gives the same answer and no case has to hit a certain moment.
    void initTestCase()
    {
        installFontSubstitutions();
        QVERIFY(dir_.isValid());
        QVERIFY(halves(200, 100).save(path("small.bmp"), "bmp"));
        QVERIFY(halves(1400, 300).save(path("wide.bmp"), "bmp"));
        QVERIFY(halves(640, 480).save(path("photo.jpg"), "jpg", 95));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=0x28C83C:size=160x120:rate=25", "-t", "3", "-c:v",
                           "mpeg1video", "-q:v", "2", path("movie.mpg")}));
        // Answers in place of a user: a message box would otherwise wait for a click that does not
        // come.
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return MsgAnswer::Ok;
        });
    }

    // Runs before each data row too, so nothing set by one row reaches the next. Playback is off
    // unless a case turns it on, and 30 seconds a picture keep the list from moving on while a
    // case is still looking at its first item.
    void init()
    {
        settings_ = Settings();
        settings_.AutoStart = 0;
        settings_.ImageSeconds = 30;
        settings_.CutZoom = 100;
        state_ = ProgramState();
        messages_.clear();
    }

    // The guarded pointer is null if open() was not reached or the window is gone already, and
    // deleting null does nothing. The pointer shape is application-wide and outlives the window,
    // so a case that failed while busy must not leave it to the next.
    void cleanup()
    {
        delete w_;
        showNormalPointer();
    }

    void aPictureWithScrollBarsIsGrabbedWholeAtTheVisibleSize()
    {
        open({"wide.bmp"});
        QTRY_VERIFY(!controlOf<QScrollBar>(w_, "HScroll1")->isHidden());
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        const QImage still = capture_->still();
        // The visible area (inner width, 700 twips below the top, clear of
        // the horizontal bar), not the visible part of the picture.
        const QRect frame = capture_->framePixels();
        // 700 twips at 15 to the pixel are 46.67, rounded to 47.
        QCOMPARE(frame.topLeft(), QPoint(0, 47));
        QCOMPARE(frame.width(), w_->width());
        QCOMPARE(still.size(), frame.size());
        // The whole picture squeezed into it: both halves and the stripe.
        QVERIFY(near(still.pixel(2, still.height() / 2), qRgb(255, 0, 0)));
        QVERIFY(near(still.pixel(still.width() - 3, still.height() / 2), qRgb(0, 0, 255)));
        const QImage pasted = clipboardImage();
        QCOMPARE(pasted.size(), still.size());
        // Compared exactly and not with near(): at zoom 100 without a flip the copy is the still
        // itself, and PNG loses nothing on the way.
        QCOMPARE(pasted.pixel(still.width() - 3, still.height() / 2), still.pixel(still.width() - 3, still.height() / 2));
        QVERIFY(!busyPointerShown());
    }

    // Flip 2 mirrors left and right, so blue comes to the left; flip 1 turns the picture upside
    // down, which leaves red on the left and moves the stripe to the bottom.
    void theCopyIsMagnifiedAndMirrored_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("flip");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("left");
        QTest::newRow("as is") << 100 << 0 << QSize(200, 100) << qRgb(255, 0, 0);
        QTest::newRow("half") << 50 << 0 << QSize(100, 50) << qRgb(255, 0, 0);
        QTest::newRow("mirrored") << 100 << 2 << QSize(200, 100) << qRgb(0, 0, 255);
        QTest::newRow("double, upside down") << 200 << 1 << QSize(400, 200) << qRgb(255, 0, 0);
    }

    void theCopyIsMagnifiedAndMirrored()
    {
        QFETCH(int, zoom);
        QFETCH(int, flip);
        QFETCH(QSize, size);
        QFETCH(QRgb, left);
        settings_.CutZoom = zoom;
        settings_.EditFlip = flip;
        open({"small.bmp"});
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        // Zoom and flip belong to the copy, not to the grab: the still has the picture's own 200 x
        // 100 in all four rows, while the clipboard holds 100 x 50 at zoom 50 and 400 x 200 at
        // zoom 200.
        QCOMPARE(capture_->still().size(), QSize(200, 100));
        const QImage pasted = clipboardImage();
        QCOMPARE(pasted.size(), size);
        // Sampled two pixels in at half the height, clear of the stripe. For the last row that is
        // 2, 100 for red, and 200, 198 for the green stripe below.
        QVERIFY(near(pasted.pixel(2, size.height() / 2), left));
        // The green stripe is at the top unless turned upside down.
        const bool upsideDown = flip == 1 || flip == 3;
        QVERIFY(near(pasted.pixel(size.width() / 2, upsideDown ? size.height() - 2 : 1), qRgb(0, 255, 0)));
    }

    void aMovieAtDoubleSizeGivesAFrameTwiceItsPictureCentred()
    {
        settings_.PlaySize = 1;
        open({"movie.mpg"});
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        const QRect frame = capture_->framePixels();
        const QRect movie = controlOf<MoviePlayer>(w_, "ActiveMovie1")->geometry();
        QCOMPARE(frame.width(), 320);
        // Twice the movie's 120 lines and two more; the width is exactly 2 x 160.
        QCOMPARE(frame.height(), 242);
        QCOMPARE(frame.top(), movie.top() + 1);
        // QRect's centre is a whole pixel, so rectangles of odd and even width with the same
        // middle can differ by one.
        QVERIFY(std::abs(frame.center().x() - movie.center().x()) <= 1);
        // What the window shows there: the movie's colour.
        const QImage still = capture_->still();
        QVERIFY(near(still.pixel(160, 120), qRgb(40, 200, 60)));
    }

    // A movie is shown without the operation, so it is inverted once, on the grab. The picture's
    // range is inverted a second time, which brings red back.
    void theRasterOperationInvertsWhatIsGrabbed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("range");
        QTest::addColumn<QRgb>("expected");
        // A picture is shown through the raster operation already: whole
        // it comes out as shown (inverted), from a range inverted again.
        QTest::newRow("picture, whole") << "small.bmp" << 0 << inverted(qRgb(255, 0, 0));
        QTest::newRow("picture, range") << "small.bmp" << 1 << qRgb(255, 0, 0);
        QTest::newRow("movie, whole") << "movie.mpg" << 0 << inverted(qRgb(40, 200, 60));
    }

    void theRasterOperationInvertsWhatIsGrabbed()
    {
        QFETCH(QString, file);
        QFETCH(int, range);
        QFETCH(QRgb, expected);
        settings_.CaptureRasterOp = Inverting;
        settings_.CutRange = range;
        open({file});
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        if (range) {
            // From 20, 20 to 60, 60 the band stays inside the red half, which ends at column 100,
            // and below the stripe, so the sampled pixel has one possible colour.
            pressOnSnapshot({20, 20});
            moveOnSnapshot({60, 60});
            pressOnSnapshot({60, 60});
        }
        const QImage still = capture_->still();
        QVERIFY(!still.isNull());
        QVERIFY2(near(still.pixel(10, still.height() / 2), expected),
                 qPrintable(QString::number(still.pixel(10, still.height() / 2), 16)));
    }

    // The band is 100 x 50 pixels, or 1500 x 750 twips: 26.46 x 13.23 mm, 1.04 x 0.52 inches, 2.65
    // x 1.32 cm. Rounded to whole numbers, half an inch reads as 1 and 2.65 cm as 3. The unit is
    // the index in the combo box.
    void aRangeIsMarkedAndReadOut_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("readout");
        QTest::newRow("mm") << 0 << QStringLiteral("26 × 13");
        QTest::newRow("dots") << 1 << QStringLiteral("100 × 50");
        QTest::newRow("inches") << 2 << QStringLiteral("1 × 1");
        QTest::newRow("cm") << 3 << QStringLiteral("3 × 1");
    }

    void aRangeIsMarkedAndReadOut()
    {
        QFETCH(int, unit);
        QFETCH(QString, readout);
        settings_.CutRange = 1;
        open({"small.bmp"});
        controlOf<QComboBox>(w_, "Combo1")->setCurrentIndex(unit);
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        QVERIFY(capture_->inRangeMode());
        QVERIFY(controlOf<PictureBox>(w_, "Picture4")->isVisible());
        QCOMPARE(controlOf<PictureBox>(w_, "Picture4")->cursor().shape(), Qt::CrossCursor);
        // "範囲指定中...." whole, inside its 1095 x 225 box.
        QCOMPARE(controlOf<QLabel>(w_, "Label3")->size(), QSize(73, 15));
        QVERIFY(std::ceil(QFontMetricsF(controlOf<QLabel>(w_, "Label3")->font()).horizontalAdvance(controlOf<QLabel>(w_, "Label3")->text()))
                <= controlOf<QLabel>(w_, "Label3")->contentsRect().width());
        QVERIFY(!busyPointerShown());
        pressOnSnapshot({10, 10});
        // The first press anchors and shows the band before it has any extent; the move after it
        // gives the band its size and the readout its text.
        QCOMPARE(capture_->rangeState(), StillCapture::RangeState::BandFollows);
        QVERIFY(controlOf<SelectionBand>(w_, "Shape1")->isVisible());
        moveOnSnapshot({110, 60});
        QCOMPARE(controlOf<QLabel>(w_, "Label4")->text(), readout);
        pressOnSnapshot({150, 90}); // where the last press is does not count
        QVERIFY(!capture_->inRangeMode());
        QVERIFY(!controlOf<PictureBox>(w_, "Picture4")->isVisible());
        // The still is the band's inside: the band's dots are not in it.
        const QImage still = capture_->still();
        QCOMPARE(still.size(), QSize(100, 50));
        QCOMPARE(clipboardImage().size(), QSize(100, 50));
        // The inside begins one pixel past the anchor at 10, so column x of the still is column x
        // + 11 of the picture. Red ends at x = 88 (column 99) and blue starts at x = 89 (column
        // 100). Walking the whole bottom row would show a shift of one pixel or a dot of the band
        // left in.
        for (int x = 0; x < still.width(); ++x)
            QVERIFY(near(still.pixel(x, still.height() - 1), x + 11 < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)));
    }

    void theBandOnlyGrowsFromItsAnchorAndTheButtonsDoAsTheyShould()
    {
        settings_.CutRange = 1;
        open({"small.bmp"});
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        // A right press without an anchor does nothing.
        pressOnSnapshot({30, 30}, Qt::RightButton);
        QCOMPARE(capture_->rangeState(), StillCapture::RangeState::NoAnchor);
        QVERIFY(capture_->inRangeMode());
        pressOnSnapshot({30, 30});
        moveOnSnapshot({80, 70});
        // Kept to compare with after the moves that must change nothing: one goes left of the
        // anchor at 30, the other above it, and either alone is enough for the band to stay.
        const QRect band = controlOf<SelectionBand>(w_, "Shape1")->geometry();
        const QString readout = controlOf<QLabel>(w_, "Label4")->text();
        // Left of or above the anchor: the band stays as it was.
        moveOnSnapshot({10, 60});
        moveOnSnapshot({60, 5});
        QCOMPARE(controlOf<SelectionBand>(w_, "Shape1")->geometry(), band);
        QCOMPARE(controlOf<QLabel>(w_, "Label4")->text(), readout);
        // A change of unit shows at the next move only.
        controlOf<QComboBox>(w_, "Combo1")->setCurrentIndex(1);
        QCOMPARE(controlOf<QLabel>(w_, "Label4")->text(), readout);
        // One pixel further is enough to write the readout again, now in dots: 81 - 30 = 51 by 70
        // - 30 = 40.
        moveOnSnapshot({81, 70});
        QCOMPARE(controlOf<QLabel>(w_, "Label4")->text(), QStringLiteral("51 × 40"));
        // A right press takes the band away; range mode goes on.
        pressOnSnapshot({81, 70}, Qt::RightButton);
        QCOMPARE(capture_->rangeState(), StillCapture::RangeState::NoAnchor);
        QVERIFY(!controlOf<SelectionBand>(w_, "Shape1")->isVisible());
        QVERIFY(capture_->inRangeMode());
        // A double click leaves range mode.
        QTest::mouseDClick(controlOf<PictureBox>(w_, "Picture4"), Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(!capture_->inRangeMode());
        QVERIFY(!controlOf<PictureBox>(w_, "Picture4")->isVisible());
        // "解除" as well.
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        QVERIFY(capture_->inRangeMode());
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand10"), Qt::LeftButton);
        QVERIFY(!capture_->inRangeMode());
    }

    // The point -1, -1 stands for no move at all. The other row moves 60 pixels across but stays
    // at the anchor's height of 30, so the band has width and no height, which counts as not
    // drawn.
    void aPressBeforeTheBandIsDrawnTakesNothing_data()
    {
        QTest::addColumn<QPoint>("moveTo");
        QTest::newRow("no move since the anchor") << QPoint(-1, -1);
        QTest::newRow("a band of no height") << QPoint(90, 30);
    }
    void aPressBeforeTheBandIsDrawnTakesNothing()
    {
        // Slower than a double click: two presses with nothing drawn between
        // them copy nothing and leave the anchor as it is.
        QFETCH(QPoint, moveTo);
        settings_.CutRange = 1;
        open({"small.bmp"});
        // A known picture is put there first, so that a copy made by mistake shows as a
        // difference; an empty clipboard would not tell an empty copy from none.
        putImageOnClipboardForTest();
        const QImage before = clipboardImage();
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        pressOnSnapshot({30, 30});
        if (moveTo.x() >= 0)
            moveOnSnapshot(moveTo);
        pressOnSnapshot({30, 30});
        QVERIFY(capture_->inRangeMode());
        QCOMPARE(capture_->rangeState(), StillCapture::RangeState::BandFollows);
        QVERIFY(controlOf<SelectionBand>(w_, "Shape1")->isVisible());
        QCOMPARE(clipboardImage(), before);
        QVERIFY(messages_.isEmpty());
        // Drawn now, the next press takes it.
        moveOnSnapshot({70, 50});
        pressOnSnapshot({70, 50});
        QVERIFY(!capture_->inRangeMode());
        // From the anchor at 30, 30 to 70, 50. The size proves that the refused press did not move
        // the anchor.
        QCOMPARE(capture_->still().size(), QSize(40, 20));
    }

    // The window sees keys before its controls: the step keys step the
    // list and Ctrl+C copies whatever control has the focus. In range mode
    // the step keys wait and Escape does what "解除" does. Only the panel on
    // top is in the Tab order.
    void theWindowsKeysReachItWhateverHasTheFocus()
    {
        open({"small.bmp", "wide.bmp"});
        QApplication::setActiveWindow(w_);
        QVERIFY(QApplication::activeWindow() == w_);
        // The focus policy decides what Tab reaches, so the panels that lie over each other have
        // to trade it whenever range mode begins or ends.
        const auto inTabOrder = [](QWidget *control) { return bool(control->focusPolicy() & Qt::TabFocus); };
        // Keys go to the control that has the focus and not to the window, as from a keyboard;
        // sent to the window directly they would prove nothing about who sees them first.
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key(key), modifiers);
        };
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first && first->isVisible() && first->parentWidget() == controlOf<QFrame>(w_, "SSPanel1"));
        QVERIFY(!inTabOrder(controlOf<CommandButton>(w_, "SSCommand10")) && !inTabOrder(controlOf<QComboBox>(w_, "Combo1")));
        QVERIFY(inTabOrder(controlOf<CommandButton>(w_, "SSCommand4")) && inTabOrder(controlOf<QToolButton>(w_, "SSRibbon1")));

        // A control that would take the key itself (as the unit box would
        // choose another unit) does not get it.
        controlOf<QComboBox>(w_, "Combo1")->setFocus();
        press(Qt::Key_PageDown);
        QCOMPARE(state_.CurrentIndex, 1);
        press(Qt::Key_PageUp);
        QCOMPARE(state_.CurrentIndex, 0);
        QCOMPARE(controlOf<QComboBox>(w_, "Combo1")->currentIndex(), 0);
        controlOf<CommandButton>(w_, "SSCommand8")->setFocus();
        // Stepping back loads the picture again, so the copy has to wait until it is shown;
        // otherwise Ctrl+C could catch the wide one. The 200 x 100 checked below tells the two
        // apart.
        QTRY_COMPARE(state_.CurrentPath, path("small.bmp"));
        QTRY_VERIFY(controlOf<PictureBox>(w_, "Picture2")->isVisible());
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboardImage().size(), QSize(200, 100));
        QVERIFY(!capture_->inRangeMode());

        QTest::mouseClick(controlOf<QToolButton>(w_, "SSRibbon1"), Qt::LeftButton);
        QCOMPARE(settings_.CutRange, 1);
        press(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(capture_->inRangeMode());
        // The focused button has just left the Tab order, so the focus has to move to the range
        // panel, or keys would go to a control that is covered.
        QVERIFY(controlOf<CommandButton>(w_, "SSCommand10")->hasFocus());
        QVERIFY(inTabOrder(controlOf<CommandButton>(w_, "SSCommand10")) && inTabOrder(controlOf<QComboBox>(w_, "Combo1")));
        QVERIFY(!inTabOrder(controlOf<CommandButton>(w_, "SSCommand4")) && !inTabOrder(controlOf<QToolButton>(w_, "SSRibbon1")) && !inTabOrder(controlOf<CommandButton>(w_, "SSCommand2")));
        QVERIFY(inTabOrder(controlOf<CommandButton>(w_, "SSCommand1"))); // beside the range panel
        controlOf<QComboBox>(w_, "Combo1")->setFocus();
        // The unit box has the focus here, and the index staying at 0 shows that the step keys are
        // held back in range mode.
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            press(key);
            QCOMPARE(state_.CurrentIndex, 0);
            QCOMPARE(state_.CurrentPath, path("small.bmp"));
        }
        press(Qt::Key_Escape);
        QVERIFY(!capture_->inRangeMode());
        QVERIFY(!inTabOrder(controlOf<CommandButton>(w_, "SSCommand10")) && !inTabOrder(controlOf<QComboBox>(w_, "Combo1")));
        QVERIFY(inTabOrder(controlOf<CommandButton>(w_, "SSCommand4")) && inTabOrder(controlOf<QToolButton>(w_, "SSRibbon1")));
        // The unit box had the focus when Escape came. It must not keep it once its panel is
        // covered, or the next key could change a unit nobody sees.
        QVERIFY(QApplication::focusWidget() != controlOf<QComboBox>(w_, "Combo1"));
        press(Qt::Key_PageDown);
        QCOMPARE(state_.CurrentIndex, 1);
    }

    // Crosses both starting states with both ways of grabbing. The stopped rows matter as much as
    // the playing ones: resuming without asking who paused would start a list the user had
    // stopped.
    void playbackResumesOnlyWhenTheToolPausedIt_data()
    {
        QTest::addColumn<int>("autoStart");
        QTest::addColumn<int>("range");
        QTest::newRow("playing, whole") << 1 << 0;
        QTest::newRow("stopped, whole") << 0 << 0;
        QTest::newRow("playing, range") << 1 << 1;
        QTest::newRow("stopped, range") << 0 << 1;
    }

    void playbackResumesOnlyWhenTheToolPausedIt()
    {
        QFETCH(int, autoStart);
        QFETCH(int, range);
        settings_.AutoStart = autoStart;
        settings_.CutRange = range;
        open({"small.bmp", "wide.bmp"});
        QCOMPARE(w_->playing(), autoStart == 1);
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        if (range) {
            QVERIFY(!w_->playing());
            // The timer is checked beside playing() because it alone could still carry the list to
            // the next picture under the open snapshot.
            QVERIFY(!controlOf<QTimer>(w_, "Timer1")->isActive());
            QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand10"), Qt::LeftButton);
        }
        QCOMPARE(w_->playing(), autoStart == 1);
        QCOMPARE(controlOf<QTimer>(w_, "Timer1")->isActive(), autoStart == 1);
        QCOMPARE(state_.PausedForTool, 0);
    }

    // The settings are chosen so that applying any of them would show: zoom 50 would give 320 x
    // 240, the flip would bring blue to the left, and the inversion would turn red into cyan. The
    // JPEG goes out as 640 x 480 with red on the left, so none was applied.
    void aJpegCopiedWholeGoesAtItsOwnSizeAndStaysPaused()
    {
        settings_.AutoStart = 1;
        settings_.PlaySize = 3; // shown reduced
        settings_.CutZoom = 50;
        settings_.EditFlip = 2;
        settings_.CaptureRasterOp = Inverting;
        open({"photo.jpg", "small.bmp"});
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand4"), Qt::LeftButton);
        const QImage pasted = clipboardImage();
        QCOMPARE(pasted.size(), QSize(640, 480));
        QVERIFY(near(pasted.pixel(5, 240), qRgb(255, 0, 0)));
        QVERIFY(!w_->playing());
        QCOMPARE(state_.PausedForTool, 1);
        QVERIFY(!busyPointerShown());
    }

    void cutAndPrintTakeTheirStillTheSameWay_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<int>("range");
        QTest::newRow("cut, whole") << false << 0;
        QTest::newRow("cut, range") << false << 1;
        QTest::newRow("print, whole") << true << 0;
        QTest::newRow("print, range") << true << 1;
    }

    void cutAndPrintTakeTheirStillTheSameWay()
    {
        QFETCH(bool, print);
        QFETCH(int, range);
        settings_.AutoStart = 1;
        // The range setting of the other action stays 0. If printing looked at CutRange, the range
        // row would grab at once and the check for range mode would fail.
        settings_.CutRange = print ? 0 : range;
        settings_.PrintRange = print ? range : 0;
        open({"small.bmp", "wide.bmp"});
        connect(w_, &PlayerWindow::printRequested, capture_, &StillCapture::print);
        QSignalSpy cut(capture_, &StillCapture::stillForCut);
        QSignalSpy printed(capture_, &StillCapture::stillForPrint);
        QTest::mouseClick(print ? controlOf<CommandButton>(w_, "SSCommand6") : controlOf<CommandButton>(w_, "SSCommand5"), Qt::LeftButton);
        QCOMPARE(capture_->action(), print ? CaptureAction::Print : CaptureAction::Cut);
        if (range) {
            QVERIFY(capture_->inRangeMode());
            // Entering range mode must not announce a still yet; the signal comes with the press
            // that takes the band.
            QVERIFY(cut.isEmpty() && printed.isEmpty());
            pressOnSnapshot({10, 10});
            moveOnSnapshot({50, 40});
            pressOnSnapshot({50, 40});
            QCOMPARE(capture_->still().size(), QSize(40, 30));
        } else {
            QCOMPARE(capture_->still().size(), QSize(200, 100));
        }
        QCOMPARE(cut.size(), print ? 0 : 1);
        QCOMPARE(printed.size(), print ? 1 : 0);
        // A whole cut leaves playback paused, a print plays on; leaving
        // range mode resumes it.
        QCOMPARE(w_->playing(), range == 1 || print);
    }

    // Skips the grab and puts the picture into Picture5 by hand, then calls finishCopy() directly.
    // At 999 % it would be 39960 x 29970 pixels, nearly 4.8 billion bytes at four a pixel.
    void aStillTooLargeToMagnifyIsReported()
    {
        settings_.AutoStart = 1;
        settings_.CutZoom = 999;
        open({"small.bmp", "wide.bmp"});
        putImageOnClipboardForTest();
        // A still no test screen yields: 4000 x 3000 at 999 % is far over
        // the limit.
        QImage huge(4000, 3000, QImage::Format_RGB32);
        huge.fill(Qt::white);
        controlOf<PictureBox>(w_, "Picture5")->setPicture(huge);
        QVERIFY(!capture_->finishCopy());
        // The report has to be over before the messages are counted and the clipboard is read.
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, capturetexts::CopyFailed);
        QCOMPARE(messages_[0].title, QStringLiteral("Quorvid"));
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Exclamation));
        QCOMPARE(int(messages_[0].buttons), int(MsgButtons::Ok));
        // The clipboard keeps what it held.
        QCOMPARE(clipboardImage().size(), QSize(3, 3));
        QVERIFY(!busyPointerShown());
    }

private:
    // Three by three pixels is a size no still in these cases has, so finding it again proves that
    // the clipboard was left alone.
    void putImageOnClipboardForTest()
    {
        QImage marker(3, 3, QImage::Format_RGB32);
        marker.fill(Qt::black);
        putImageOnClipboard(marker);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(StillCaptureTest)
#include "still_capture_qtest.moc"
