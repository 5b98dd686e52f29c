// SPDX-License-Identifier: GPL-3.0-or-later
// The player window on real files: pictures, JPEG images, a movie, a sound
// and broken files, played one after another as the program does.

#include "core/ProgramState.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "imaging/ImgKitDisp.h"
#include "platform/MessageBox.h"
#include "movie/MoviePlayer.h"
#include "imaging/PictureBox.h"
#include "playback/PlayerTexts.h"
#include "playback/PlayerWindow.h"
#include "playback/Preloader.h"
#include "playback/ScreenSaverControl.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/Controls.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QFrame>
#include <QImageWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace quorvid;
using testsupport::runFfmpeg;
namespace pt = playertexts;

namespace {

// Drives the real player window with clicks, keys and scroll bars and checks what it shows, asks
// and hands back. The fixture writes small image, movie and sound files once into a temporary
// directory; a test then adjusts the settings, lets open() build a window on a queue, and waits in
// shown() for the sequencer's itemShown signal, because items appear from the event loop. Message
// boxes are answered by a recording function unless a test removes it to meet the real box. The
// recorder declared here takes the place of the screen saver control and counts the switches.
// After a test the window is closed and its deletion awaited before the shared state is reset.
struct SaverRecorder : ScreenSaverControl {
    bool active = true;
    int offs = 0;
    int ons = 0;
    bool isActive() override { return active; }
    void switchOff() override { ++offs; }
    void switchOn() override { ++ons; }
};

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Fills the list with empty entries up to PlayQueueSlots; a list already that long comes back
// unchanged. The padding hides how many entries are real, so open() passes that number separately.
QStringList queueOf(QStringList entries)
{
    while (entries.size() < PlayQueueSlots)
        entries << QString();
    return entries;
}

} // namespace

// The window gets pointers to the state, settings, memory and screen saver members, so these must
// outlive it. init() resets them for the next test, while dir_ and the files in it stay for the
// whole run: a file written by one test is still there for those after it.
class PlayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState state_;
    Settings settings_;
    SaverRecorder saver_;
    // Does not own the window. It becomes null when the window is deleted, which is how the tests
    // see that the player has closed.
    QPointer<PlayerWindow> w_;
    // Replaced at each open(), as it listens to the sequencer of one window. shown() removes what
    // it has matched, so later waits look at what is left.
    std::unique_ptr<QSignalSpy> shownSpy_;
    QList<MessageBoxRequest> messages_;
    // Read when a message comes up, not when the answerer is installed, so a test may change it
    // while the player runs.
    MsgAnswer answer_ = MsgAnswer::Yes;
    PlayerMemory memory_;
    // Filled in step with refusals_. Comparing the whole list with one entry also proves that the
    // hand-back was signalled once.
    QList<RunMode> handBacks_;
    QList<bool> refusals_; // the play-size refusal each hand-back told

    QString path(const QString &name) const { return dir_.filePath(name); }

    // The format is given apart from the name, so blue.DIB and mixed.Bmp hold ordinary BMP data
    // whatever their endings. By default a failed QVERIFY here leaves just this helper: the test
    // is marked as failed, but its caller carries on.
    void writeImage(const QString &name, const QImage &image, const char *format)
    {
        QImageWriter writer(path(name), format);
        QVERIFY(writer.write(image));
    }

    // Opens the player on `paths` (list play for more than one).
    PlayerWindow *open(const QStringList &paths, RunMode mode = RunMode::ListPlay)
    {
        // The first path is made current before the window is built. For an empty list value(0)
        // gives an empty path.
        state_.runMode = mode;
        state_.PlayQueue = queueOf(paths);
        state_.CurrentIndex = 0;
        state_.CurrentPath = paths.value(0);
        PlayerContext context;
        context.state = &state_;
        context.settings = &settings_;
        context.memory = &memory_;
        context.screenSaver = &saver_;
        // Counts the paths as given, since the padded queue would give its slots instead. The
        // number is captured by value and stays the same when a test replaces an entry later.
        context.registeredCount = [n = paths.size()] { return int(n); };
        w_ = new PlayerWindow(context);
        // Attached before show() and before the test runs the event loop again, so that a first
        // item shown from there is not missed.
        shownSpy_ = std::make_unique<QSignalSpy>(&w_->sequencer(), &Sequencer::itemShown);
        connect(w_, &PlayerWindow::handBack, this, [this](RunMode m, bool refused) {
            handBacks_ << m;
            refusals_ << refused;
        });
        w_->show();
        return w_;
    }

    // Waits until the item at `path` is shown.
    // Items are shown once decoded, from the event loop: this takes every
    // showing up to the first of `name` not waited for yet.
    bool shown(const QString &name, int timeout = 10000)
    {
        if (!shownSpy_)
            return false;
        const QString wanted = path(name);
        return QTest::qWaitFor(
            [&] {
                // With red, green and blue waiting in the spy, a wait for green drops red and
                // green and leaves blue. A later wait for red then needs a new showing, which lets
                // a test prove that an item was shown again.
                for (qsizetype i = 0; i < shownSpy_->size(); ++i) {
                    if (shownSpy_->at(i).at(0).toString() == wanted) {
                        shownSpy_->remove(0, i + 1);
                        return true;
                    }
                }
                return false;
            },
            timeout);
    }

    // Null while no modal window is up, or when it is not a message box, so it can be polled until
    // a box appears.
    static QMessageBox *realBox()
    {
        return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    }

    // Installs a function that records the request and answers at once, so no box opens and no
    // test has to click. Tests that set an empty answerer to get the real box call this again at
    // their end.
    void restoreAnswerer()
    {
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            return answer_;
        });
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests; if a check fails here, Qt Test runs none of them.
        installFontSubstitutions();
        QVERIFY(dir_.isValid());
        writeImage("red.bmp", filled(200, 100, Qt::red), "bmp");
        writeImage("green.BMP", filled(120, 80, Qt::green), "bmp");
        writeImage("blue.DIB", filled(100, 100, Qt::blue), "bmp");
        writeImage("wide.bmp", filled(1024, 300, Qt::yellow), "bmp");
        writeImage("square.bmp", filled(300, 300, Qt::cyan), "bmp");
        writeImage("mixed.Bmp", filled(64, 64, Qt::magenta), "bmp");
        writeImage("photo.jpg", filled(640, 480, QColor(200, 100, 50)), "jpg");
        writeImage("icon.ico", filled(32, 32, Qt::darkGreen), "ico");
        // The first two letters are a bitmap's signature, but no valid header follows. Neither the
        // ending nor the signature gives the file away, so the failure has to come from reading
        // it.
        QFile broken(path("broken.bmp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("BM this is no picture at all");
        broken.close();
        QFile empty(path("empty.jpg"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // One second long, so that tests waiting for the end of the movie or the sound finish
        // soon.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=0x28C83C:size=160x120:rate=25", "-f", "lavfi", "-i",
                           "sine=frequency=440", "-t", "1", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg",
                           path("movie.mpg")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", path("tone.wav")}));
        restoreAnswerer();
    }


    void init()
    {
        // A test that fails at a check returns before its own restoreAnswerer(), so the recording
        // answerer is put back here for the next one.
        restoreAnswerer();
        state_ = ProgramState{};
        settings_ = Settings{};
        saver_ = SaverRecorder{};
        messages_.clear();
        handBacks_.clear();
        refusals_.clear();
        memory_ = PlayerMemory{};
        answer_ = MsgAnswer::Yes;
    }

    // Runs after failed tests as well. The wait for the deletion matters: the window holds
    // pointers to members that init() assigns over next.
    void cleanup()
    {
        if (w_)
            w_->close();
        QTRY_VERIFY(!w_);
    }

    void picturesAdvanceAndWrapWithTheCaption()
    {
        settings_.ImageSeconds = 1;
        open({path("red.bmp"), path("green.BMP"), path("blue.DIB")});
        QVERIFY(shown("red.bmp"));
        QCOMPARE(w_->sequencer().itemKind(), MediaKind::PictureItem);
        // Position and count, with a space before the single digit, then two spaces and the path.
        QCOMPARE(w_->windowTitle(), QStringLiteral(" 1/ 3  ") + path("red.bmp"));
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->picture().pixel(5, 5), QColor(Qt::red).rgb());
        QVERIFY(controlOf<CommandButton>(w_, "SSCommand8")->isEnabled());
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Stop);
        // One second is set; the four allowed leave room for decoding on a slow machine.
        QVERIFY(shown("green.BMP", 4000)); // after ImageSeconds
        QVERIFY(shown("blue.DIB", 4000));
        QCOMPARE(w_->sequencer().itemKind(), MediaKind::PictureItem);
        // The index moves within the key event, so it is compared without waiting; the picture
        // itself comes later from the event loop. Here it goes from 2 to 0, and with Page Up back
        // to 2.
        QTest::keyClick(w_, Qt::Key_PageDown); // past the last: the first
        QCOMPARE(state_.CurrentIndex, 0);
        QTest::keyClick(w_, Qt::Key_PageUp); // before the first: the last
        QCOMPARE(state_.CurrentIndex, 2);
        QCOMPARE(w_->windowTitle(), QStringLiteral(" 3/ 3  ") + path("blue.DIB"));
    }

    void oneEntryQueueShowsTheSameEntryAgain()
    {
        open({path("red.bmp")});
        QVERIFY(shown("red.bmp"));
        // Each step shows the one entry again.
        const std::function<void()> steps[] = {
            [this] { QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand2"), Qt::LeftButton); },
            [this] { QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand3"), Qt::LeftButton); },
            [this] { QTest::keyClick(w_, Qt::Key_PageDown); },
        };
        // shown() uses up the showing it finds, so each pass needs a new one. The index alone
        // could not tell, as it stays 0 throughout.
        for (const auto &step : steps) {
            step();
            QVERIFY(shown("red.bmp"));
            QCOMPARE(state_.CurrentIndex, 0);
        }
    }

    // The ending decides by its exact spelling: .bmp, .BMP and .DIB are pictures in the test
    // above, while .Bmp goes to the movie component although the file holds a valid bitmap.
    void mixedCaseEndingsGoToTheMovieComponent()
    {
        open({path("mixed.Bmp")}, RunMode::SingleFile);
        QTRY_COMPARE(w_->sequencer().itemKind(), MediaKind::MovieItem);
        QCOMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->SourcePath(), path("mixed.Bmp"));
        QVERIFY(!controlOf<CommandButton>(w_, "SSCommand2")->isEnabled()); // no stepping for one file
        QVERIFY(!controlOf<CommandButton>(w_, "SSCommand3")->isEnabled());
    }

    void autoStartOffLeavesPicturesAndDisablesTheToggle()
    {
        settings_.AutoStart = 0;
        settings_.ImageSeconds = 1;
        open({path("red.bmp"), path("green.BMP")});
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Play);
        QVERIFY(shown("red.bmp"));
        // A picture that is stopped has nothing to resume, so the toggle is off although its text
        // offers to play.
        QVERIFY(!controlOf<CommandButton>(w_, "SSCommand8")->isEnabled());
        // Nothing is armed to step on.
        QVERIFY(!controlOf<QTimer>(w_, "Timer1")->isActive());
        QCOMPARE(state_.CurrentIndex, 0);
        // Going back while stopped resumes: the item reached then advances.
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand3"), Qt::LeftButton);
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Stop);
        // Back from the first of two entries wraps to the last, index 1. From there the timed step
        // passes the end and comes round to red.bmp.
        QCOMPARE(state_.CurrentIndex, 1);
        QVERIFY(shown("green.BMP"));
        QVERIFY(shown("red.bmp", 4000));
    }

    void jpegShownThroughTheKitAtItsSize()
    {
        open({path("photo.jpg")}, RunMode::SingleFile);
        QVERIFY(shown("photo.jpg"));
        QCOMPARE(w_->sequencer().itemKind(), MediaKind::JpegItem);
        QCOMPARE(controlOf<ImgKitDisp>(w_, "ImgKitDisp1")->size(), QSize(640, 480));
        // 700 / 15 = 46.67, rounded to 47.
        QCOMPARE(controlOf<ImgKitDisp>(w_, "ImgKitDisp1")->pos(), QPoint(0, 47)); // 700 twips
        const QImage grab = w_->grab().toImage();
        // The image starts 47 pixels down and is 480 high, so its middle lies at 47 + 240; 320 is
        // half its width.
        const QColor centre = grab.pixelColor(320, 47 + 240);
        // JPEG compression is lossy, so the colour is compared with a margin instead of exactly.
        QVERIFY(std::abs(centre.red() - 200) < 12 && std::abs(centre.green() - 100) < 12);
    }

    void movieEndsTheSingleFileView()
    {
        open({path("movie.mpg")}, RunMode::SingleFile);
        QVERIFY(shown("movie.mpg"));
        QCOMPARE(w_->sequencer().itemKind(), MediaKind::MovieItem);
        QVERIFY(controlOf<MoviePlayer>(w_, "ActiveMovie1")->isVisible());
        QCOMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->pos(), QPoint(0, 48)); // 720 twips
        QTRY_COMPARE_WITH_TIMEOUT(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Stop, 5000);
        // Played to its end, the one-file view closes and hands back.
        QTRY_VERIFY_WITH_TIMEOUT(!w_, 10000);
        // One hand-back with the mode the window was opened in, although the state itself is
        // already back to Idle below.
        QCOMPARE(handBacks_, QList<RunMode>({RunMode::SingleFile}));
        QCOMPARE(refusals_, QList<bool>({false}));
        QCOMPARE(int(state_.runMode), int(RunMode::Idle));
        QCOMPARE(state_.PlayerOpen, 0);
    }

    void moviesAndSoundsAdvanceTheList()
    {
        open({path("tone.wav"), path("red.bmp")});
        QVERIFY(shown("tone.wav"));
        QCOMPARE(w_->sequencer().itemKind(), MediaKind::MovieItem);
        // After the sound's end.
        QTRY_COMPARE_WITH_TIMEOUT(state_.CurrentPath, path("red.bmp"), 15000);
        QTRY_COMPARE(w_->sequencer().itemKind(), MediaKind::PictureItem);
    }

    void loopingMovieKeepsTheQueueOnIt()
    {
        // With a count of 0 the movie repeats without end; the component's RepeatCount is checked
        // for the same 0 below.
        settings_.PlayCount = 0;
        open({path("movie.mpg"), path("red.bmp")});
        QVERIFY(shown("movie.mpg"));
        // The movie reaches its end and starts over: the queue stays on it.
        double furthest = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const double position = controlOf<MoviePlayer>(w_, "ActiveMovie1")->PositionSeconds();
                // A jump back counts as a new start: with 0.9 seconds as the furthest position
                // seen, 0.1 + 0.3 is below 0.9. The first condition asks for real progress, and
                // the margin of 0.3 keeps a small wobble in the reported position from counting.
                const bool startedOver = furthest > 0.5 && position + 0.3 < furthest;
                furthest = std::max(furthest, position);
                return startedOver;
            }(),
            15000);
        QCOMPARE(state_.CurrentIndex, 0);
        QCOMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->RepeatCount(), 0);
    }

    void pausingAndResumingTheMovie()
    {
        open({path("movie.mpg")}, RunMode::SingleFile);
        settings_.PlayCount = 0;
        // A one-file view closes when its movie ends, and this one lasts a second. Repeating keeps
        // the window open for the clicks below.
        controlOf<MoviePlayer>(w_, "ActiveMovie1")->setRepeatCount(0);
        QVERIFY(shown("movie.mpg"));
        QTRY_COMPARE_WITH_TIMEOUT(controlOf<MoviePlayer>(w_, "ActiveMovie1")->playState(), MovieRunning, 5000);
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand8"), Qt::LeftButton);
        // The caption and playing() change within the click, but the component reaches its paused
        // state later, so only that check waits.
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Play);
        QVERIFY(!w_->playing());
        QTRY_COMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->playState(), MoviePaused);
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand8"), Qt::LeftButton);
        QTRY_COMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->playState(), MovieRunning);
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Stop);
        QVERIFY(w_->playing());
        // The component's own panel pauses it: state and caption follow.
        controlOf<MoviePlayer>(w_, "ActiveMovie1")->PausePlayback();
        QVERIFY(!w_->playing());
        QCOMPARE(controlOf<CommandButton>(w_, "SSCommand8")->text(), pt::Play);
    }

    void failedFileInOneFileViewInformsAndCloses()
    {
        open({path("broken.bmp")}, RunMode::SingleFile);
        // Nothing is left to go on to in a one-file view, so the message informs instead of asking
        // and the window closes after it.
        QTRY_VERIFY(!w_);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, QStringLiteral("[ ") + path("broken.bmp") + QStringLiteral(" ] は、処理できませんでした。"));
        QCOMPARE(int(messages_[0].icon), int(MsgIcon::Information));
        QCOMPARE(messages_[0].title, QStringLiteral("Ｑｕｏｒｖｉｄ"));
        QCOMPARE(handBacks_, QList<RunMode>({RunMode::SingleFile}));
    }

    // The test runs once for each row, with init() and cleanup() around each run.
    void failedFilesInListPlay_data()
    {
        QTest::addColumn<int>("quiet");
        QTest::newRow("asked") << 0;
        QTest::newRow("quiet") << 1;
    }
    void failedFilesInListPlay()
    {
        QFETCH(int, quiet);
        // Set before open(), as the first file already fails. When asked, the answerer's Yes lets
        // the list go on, so two messages come before red.bmp; when quiet, the same path is taken
        // without a message.
        settings_.QuietErrors = quiet;
        open({path("broken.bmp"), path("empty.jpg"), path("red.bmp")});
        QVERIFY(shown("red.bmp"));
        QCOMPARE(state_.CurrentIndex, 2);
        if (quiet) {
            QVERIFY(messages_.isEmpty());
        } else {
            QCOMPARE(messages_.size(), 2);
            QCOMPARE(messages_[0].text, QStringLiteral("[ ") + path("broken.bmp") +
                                            QStringLiteral(" ] は、処理できません。\n再生を続けますか？"));
            QCOMPARE(int(messages_[0].buttons), int(MsgButtons::YesNo));
            QCOMPARE(int(messages_[0].icon), int(MsgIcon::Question));
        }
        // Going back skips backwards over the bad files to the last good one.
        messages_.clear();
        // Backwards from index 2 lie empty.jpg at 1 and broken.bmp at 0, and before 0 comes the
        // last entry again. The one readable item is therefore reached at index 2, where the key
        // was pressed.
        QTest::keyClick(w_, Qt::Key_PageUp);
        QTRY_COMPARE(state_.CurrentIndex, 2);
        QVERIFY(w_->sequencer().stepBackward() == 1);
    }

    void devicesAndFifosAreUnreadableItems()
    {
        // A FIFO and a link to an endless device, named as a picture and a
        // JPEG, first in the list: each fails at once (no read waits for a
        // writer or runs without end) and the list goes on to the picture.
        QVERIFY(::mkfifo(QFile::encodeName(path("fifo.bmp")).constData(), 0600) == 0 || QFile::exists(path("fifo.bmp")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path("zero.jpg")) || QFile::exists(path("zero.jpg")));
        settings_.QuietErrors = 1;
        open({path("fifo.bmp"), path("zero.jpg"), path("red.bmp")});
        QVERIFY(shown("red.bmp"));
        QCOMPARE(state_.CurrentIndex, 2);
        QVERIFY(messages_.isEmpty());
        // And read ahead as the next items: no worker hangs on them either.
        QTest::keyClick(w_, Qt::Key_PageDown);
        QVERIFY(shown("red.bmp"));
    }

    void answeringNoClosesTheList()
    {
        // The first message is answered No, so red.bmp is never reached: one message, then the
        // hand-back in list mode.
        answer_ = MsgAnswer::No;
        open({path("broken.bmp"), path("red.bmp")});
        QTRY_VERIFY(!w_);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(handBacks_, QList<RunMode>({RunMode::ListPlay}));
    }

    // With quiet errors no answer can end the list, and stepping past the end wraps to the start.
    // Without a stop after one fruitless pass the player would go round these files forever.
    void aQueueOfOnlyBadFilesEndsAfterOnePass()
    {
        settings_.QuietErrors = 1;
        open({path("broken.bmp"), path("empty.jpg"), path("broken.bmp")});
        QTRY_VERIFY_WITH_TIMEOUT(!w_, 5000);
        QVERIFY(messages_.isEmpty());
    }

    void aMessageHaltsTheItemUntilItIsAnswered()
    {
        // With no answerer the real box opens. It does not block the caller, so the test can go on
        // and look at the player underneath.
        setMessageBoxAnswerer({});
        settings_.ImageSeconds = 1;
        open({path("red.bmp"), path("broken.bmp"), path("green.BMP")});
        QVERIFY(shown("red.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(realBox(), 5000);
        QCOMPARE(state_.CurrentIndex, 1);
        QVERIFY(w_->sequencer().messageUp());
        QCOMPARE(openMessageBoxCount(), 1);
        // Nothing goes on underneath: no timer runs, and a step asked for
        // meanwhile (a key, a queued step) is not taken.
        QVERIFY(!controlOf<QTimer>(w_, "Timer1")->isActive());
        QVERIFY(!controlOf<QTimer>(w_, "Timer2")->isActive());
        // Called directly, past the buttons and keys, to show that the sequencer itself refuses
        // the step while the message is up.
        w_->sequencer().NextItem();
        QCOMPARE(state_.CurrentIndex, 1);
        QVERIFY(!controlOf<QTimer>(w_, "Timer1")->isActive());
        QCOMPARE(openMessageBoxCount(), 1);
        QTest::mouseClick(realBox()->button(QMessageBox::Yes), Qt::LeftButton);
        QVERIFY(shown("green.BMP"));
        QVERIFY(!w_->sequencer().messageUp());
        // The box may go a little after the click, so the count is waited for.
        QTRY_COMPARE(openMessageBoxCount(), 0);
        restoreAnswerer();
    }

    void closingWhileAMessageIsUpTakesTheBoxAlong()
    {
        setMessageBoxAnswerer({});
        open({path("broken.bmp"), path("red.bmp")});
        QTRY_VERIFY_WITH_TIMEOUT(realBox(), 5000);
        // Becomes null when the box is deleted. The box has to go with the window, or it would
        // stay on the screen with no player left to take the answer.
        QPointer<QMessageBox> box = realBox();
        w_->close();
        QTRY_VERIFY(!w_);
        QTRY_VERIFY(!box);
        QCOMPARE(openMessageBoxCount(), 0);
        // The hand-back is still signalled, and once, though the question was never answered.
        QCOMPARE(handBacks_, QList<RunMode>({RunMode::ListPlay}));
        restoreAnswerer();
    }

    void refusedPlaySizeKeepsTheMovieStopped()
    {
        // Twice 16400 pixels is wider than an X11 window can be.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=16400x2:rate=25", "-t", "1", "-c:v", "ffv1",
                           "-f", "matroska", path("toowide.mkv")}));
        setMessageBoxAnswerer({});
        // Play size 1 doubles the movie: 2 * 16400 = 32800 pixels, past the limit of 32767.
        settings_.PlaySize = 1;
        open({path("toowide.mkv")}, RunMode::SingleFile);
        QTRY_VERIFY_WITH_TIMEOUT(realBox(), 10000);
        QCOMPARE(realBox()->text(), pt::PlaySizeRefused);
        // The start delay (AutoStart) must not start it under the message.
        QVERIFY(w_);
        QCOMPARE(controlOf<MoviePlayer>(w_, "ActiveMovie1")->playState(), MovieStopped);
        QVERIFY(!controlOf<QTimer>(w_, "Timer2")->isActive());
        QCOMPARE(openMessageBoxCount(), 1);
        QTest::mouseClick(realBox()->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!w_);
        QCOMPARE(handBacks_, QList<RunMode>({RunMode::SingleFile}));
        // The hand-back carries the refusal, which tells this ending from that of a movie played
        // to its end, where the flag is false.
        QCOMPARE(refusals_, QList<bool>({true}));
        restoreAnswerer();
    }

    void toolbarSpansTheWindow()
    {
        settings_.PlaySize = 1;
        open({path("wide.bmp")}, RunMode::SingleFile);
        QVERIFY(shown("wide.bmp"));
        // Twice 1024 pixels: the window as wide as the screen allows.
        QTRY_VERIFY(w_->width() > 400);
        // Compared with the window's own width, as that depends on the screen; the height is fixed
        // at 45 pixels.
        QTRY_COMPARE(controlOf<QFrame>(w_, "SSPanel1")->geometry(), QRect(0, 0, w_->width(), 45));
    }

    void partlyPlayableMovieIsNoFailure()
    {
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=0x28C83C:size=160x120:rate=25", "-f", "lavfi", "-i",
                           "sine=sample_rate=22050", "-t", "1", "-c:v", "mpeg1video", "-c:a", "pcm_s16le",
                           path("partial.avi")}));
        QFile file(path("partial.avi"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray avi = file.readAll();
        // An AVI file has a strf chunk for each stream. The video is the first stream here, so the
        // second chunk belongs to the sound. Its tag and its length take 4 bytes each, which puts
        // the two bytes of the format code at offsets 8 and 9.
        const qsizetype audioFormat = avi.indexOf("strf", avi.indexOf("strf") + 4);
        avi[audioFormat + 8] = '\x77'; // an audio format no decoder knows
        avi[audioFormat + 9] = '\x77';
        // Reading left the position at the end. The changed data is as long as the old, so it
        // replaces the file exactly.
        file.seek(0);
        file.write(avi);
        file.close();
        open({path("partial.avi")}, RunMode::SingleFile);
        QVERIFY(shown("partial.avi"));
        QTRY_COMPARE_WITH_TIMEOUT(controlOf<MoviePlayer>(w_, "ActiveMovie1")->playState(), MovieRunning, 5000);
        // The picture still plays, so no message may call the file unplayable; other messages are
        // not ruled out.
        for (const MessageBoxRequest &m : messages_)
            QVERIFY(!m.text.contains(QStringLiteral("処理できません")));
    }

    void screenSaverIsSwitchedOffAndOnOnlyWhenItWasOn_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("switched");
        QTest::newRow("on, asked to stop") << true << 1 << 1;
        QTest::newRow("off, asked to stop") << false << 1 << 0;
        QTest::newRow("on, not asked") << true << 0 << 0;
    }
    void screenSaverIsSwitchedOffAndOnOnlyWhenItWasOn()
    {
        QFETCH(bool, active);
        QFETCH(int, stop);
        QFETCH(int, switched);
        // Saver and settings are set before open(), because the switching off is checked as soon
        // as the window is there.
        saver_.active = active;
        settings_.StopScreenSaver = stop;
        open({path("red.bmp")}, RunMode::SingleFile);
        QCOMPARE(saver_.offs, switched);
        w_->close();
        QTRY_VERIFY(!w_);
        // Switched on as often as it was switched off: a saver found inactive is not turned on at
        // closing, and one left running is not touched.
        QCOMPARE(saver_.ons, switched);
    }

    void widePictureScrollsOnTheScreen()
    {
        open({path("wide.bmp")}, RunMode::SingleFile);
        QVERIFY(shown("wide.bmp"));
        QTRY_VERIFY(controlOf<QScrollBar>(w_, "HScroll1")->isVisible());
        QVERIFY(!controlOf<QScrollBar>(w_, "VScroll1")->isVisible());
        QCOMPARE(w_->outerSize().width, 12000.0);
        // The bar counts twips: the picture is 1024 * 15 = 15360 wide, and the view is the 12000
        // of the window less the frame allowance.
        QCOMPARE(controlOf<QScrollBar>(w_, "HScroll1")->maximum(), 15360 - (12000 - int(FrameAllowanceWidth)));
        controlOf<QScrollBar>(w_, "HScroll1")->setValue(controlOf<QScrollBar>(w_, "HScroll1")->maximum());
        // The picture is placed in pixels, so the scrolled distance in twips is divided by 15 and
        // moves it to the left.
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->x(), -controlOf<QScrollBar>(w_, "HScroll1")->maximum() / 15);
    }

    void quarterScreenStretchesASquareToTheScreensShape()
    {
        settings_.PlaySize = 3;
        open({path("square.bmp")}, RunMode::SingleFile);
        QVERIFY(shown("square.bmp"));
        // A quarter of the 800 by 600 screen is 400 by 300 pixels, so the square of 300 grows in
        // width alone.
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->size(), QSize(400, 300));
    }

    void smallPictureGetsTheMinimumWidth()
    {
        open({path("blue.DIB")}, RunMode::SingleFile);
        QVERIFY(shown("blue.DIB"));
        // 5140 twips, to the nearest pixel, centred on the screen.
        QTRY_VERIFY(std::abs(w_->outerSize().width - 5140) <= 15);
        QCOMPARE(w_->frameGeometry().x(), qRound((12000 - w_->outerSize().width) / 2 / 15));
    }

    void fullScreenAndBackToThePlaySize()
    {
        settings_.FullScreenPlay = 1;
        open({path("red.bmp")}, RunMode::SingleFile);
        QVERIFY(shown("red.bmp"));
        QVERIFY(memory_.fullScreenView);
        // In this view the picture takes the whole client area and is stretched to it; its own
        // size is 200 by 100.
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->size(), w_->size());
        // The whole screen, less the frame the window system draws (none on
        // the test's bare X server): no strips at the edges.
        QCOMPARE(w_->size(), QGuiApplication::primaryScreen()->geometry().size());
        // This point is inside the picture only while it fills the screen: at its own size it is
        // 100 pixels high.
        QTest::mouseClick(controlOf<PictureBox>(w_, "Picture2"), Qt::LeftButton, {}, QPoint(100, 300));
        QVERIFY(!memory_.fullScreenView);
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->size(), QSize(200, 100));
        // 720 twips down, below the toolbar, which is visible again.
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->pos(), QPoint(0, 48));
        QVERIFY(controlOf<QFrame>(w_, "SSPanel1")->isVisible());
        // The full-screen button and a click bring the same back.
        QTest::mouseClick(controlOf<CommandButton>(w_, "SSCommand11"), Qt::LeftButton);
        QVERIFY(memory_.fullScreenView);
        QVERIFY(!controlOf<QFrame>(w_, "SSPanel1")->isVisible());
        QTest::mouseClick(controlOf<PictureBox>(w_, "Picture2"), Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->size(), QSize(200, 100));
    }

    void preloadFollowsTheFileOnDisk()
    {
        settings_.AutoStart = 0;
        writeImage("next.bmp", filled(200, 100, Qt::white), "bmp");
        open({path("red.bmp"), path("next.bmp"), path("photo.jpg")});
        QVERIFY(shown("red.bmp"));
        // The preload has to be finished before the file changes; otherwise the new picture could
        // show without the old one ever having been read ahead.
        QTRY_VERIFY(!w_->preloader().busy());
        // The next picture changes after it was preloaded: the new one shows.
        writeImage("next.bmp", filled(200, 100, Qt::black), "bmp");
        {
            QFile changed(path("next.bmp"));
            QVERIFY(changed.open(QIODevice::ReadWrite));
            // Both versions have the same dimensions and length and are written within moments of
            // each other. The time is moved 5 seconds ahead so that the change can be seen from
            // it.
            QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        QVERIFY(w_);
        QTest::keyClick(w_, Qt::Key_PageDown);
        QVERIFY(shown("next.bmp"));
        QCOMPARE(controlOf<PictureBox>(w_, "Picture2")->picture().pixel(10, 10), QColor(Qt::black).rgb());
        // The one after it is deleted while preloaded: its failure path runs.
        QTRY_VERIFY(!w_->preloader().busy());
        // A copy is deleted later, so photo.jpg stays for other tests.
        QFile::copy(path("photo.jpg"), path("gone.jpg"));
        // The player reads the same state through its pointer, so the entry changes under the open
        // window.
        state_.PlayQueue[2] = path("gone.jpg");
        QVERIFY2(w_, qPrintable(QStringLiteral("closed; messages: %1").arg(messages_.size())));
        // One step back and one forward return to index 1, so that the replaced entry is the next
        // item again and can be read ahead.
        QTest::keyClick(w_, Qt::Key_PageUp);
        QVERIFY(w_);
        QTest::keyClick(w_, Qt::Key_PageDown);
        // The window is checked first, since asking a closed player for its preloader would go
        // through a null pointer.
        QTRY_VERIFY(w_ && !w_->preloader().busy());
        QFile::remove(path("gone.jpg"));
        // Answering No makes the failure end in a closed window, which can be waited for. The
        // single message then proves that nothing failed before.
        answer_ = MsgAnswer::No;
        QVERIFY(w_);
        QTest::keyClick(w_, Qt::Key_PageDown);
        QTRY_VERIFY(!w_);
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_[0].text.contains(path("gone.jpg")));
    }

    void steppingFasterThanThePreloadShowsTheRightPictures()
    {
        // Without timed steps the key presses alone decide which item is current.
        settings_.AutoStart = 0;
        QStringList files;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, Qt::gray};
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("step%1.jpg").arg(i);
            writeImage(name, filled(800, 600, colours[i]), "jpg");
            files << path(name);
        }
        open(files);
        QVERIFY(shown("step0.jpg"));
        // Whatever shows is the item current at that moment, never one
        // stepped past; the last shown is the one stepped to.
        QStringList stale;
        // Compares at the moment of the signal, while the state still tells which item was
        // current; looking at the spy afterwards could not show that.
        connect(&w_->sequencer(), &Sequencer::itemShown, this, [&](const QString &shownPath) {
            if (shownPath != state_.CurrentPath)
                stale << shownPath;
        });
        for (int i = 1; i < 12; ++i)
            QTest::keyClick(w_, Qt::Key_PageDown);
        // Eleven steps from index 0 in a list of six: 11 - 6 = 5, so the list wraps once and ends
        // on the last file.
        QCOMPARE(state_.CurrentIndex, 5);
        QVERIFY(shown("step5.jpg"));
        QVERIFY(!w_->sequencer().decoding());
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(' ')));
        const QColor shownColour = controlOf<ImgKitDisp>(w_, "ImgKitDisp1")->shownImage().pixelColor(20, 20);
        const QColor expected = colours[5];
        // A margin of 16 for each channel allows for JPEG loss. The black before this item and the
        // red after it lie far outside, so a wrong picture is still noticed.
        QVERIFY(std::abs(shownColour.red() - expected.red()) < 16 && std::abs(shownColour.green() - expected.green()) < 16 &&
                std::abs(shownColour.blue() - expected.blue()) < 16);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as tests
// in the order they are declared.
QTEST_MAIN(PlayerTest)
#include "player_qtest.moc"
