// SPDX-License-Identifier: GPL-3.0-or-later
// The sequencer alone, on a fake window and a fake movie component: stepping,
// the item timers, the end of a movie, both failure paths and the messages.
// Pictures and JPEGs are real (tiny) files decoded by the real preloader.

#include "core/ProgramState.h"
#include "media/HandOver.h"
#include "platform/BusyPointer.h"
#include "playback/PlayerTexts.h"
#include "playback/PlayerView.h"
#include "playback/Preloader.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

using namespace quorvid;
namespace pt = playertexts;

namespace {

// A player window without a window: surface changes go into `log` as text, simple states into
// plain fields, and messages into `messages`. The two timers are real QTimer objects, but the
// tests call itemTimerFired() and startTimerFired() themselves, so no test has to wait out a
// delay.
class FakeView final : public PlayerView {
public:
    QStringList log;
    QString caption;
    bool playCaption = false;
    // Starts as true, so that a false found later proves the sequencer switched the toggle off.
    bool toggleEnabled = true;
    bool closed = false;
    QTimer timer1;
    QTimer timer2;
    QList<MessageBoxRequest> messages;
    // The answer to the message up now; empty until answered.
    std::function<void(MsgAnswer)> pendingAnswer;
    QSize shownPicture;

    void setCaption(const QString &text) override { caption = text; }
    void showPlayState(bool playing) override { playCaption = playing; }
    void enablePlayToggle(bool enabled) override { toggleEnabled = enabled; }
    void hideScrollBars() override {}
    // The kind left is logged as its number. The tests find 0 both for the first item of a new
    // sequencer and after a picture.
    void clearForPicture(MediaKind previous) override { log << QStringLiteral("clear picture after %1").arg(int(previous)); }
    void clearForJpeg(MediaKind previous) override { log << QStringLiteral("clear jpeg after %1").arg(int(previous)); }
    void clearForMovie(MediaKind previous) override { log << QStringLiteral("clear movie after %1").arg(int(previous)); }
    // Reports success whatever it gets, so a picture that fails in these tests fails in the
    // preloader's decode and not here.
    bool showPicture(const PreloadResult &loaded) override
    {
        log << QStringLiteral("picture ") + loaded.request.path;
        shownPicture = loaded.shownPicture.size();
        return true;
    }
    bool showJpeg(PreparedJpeg &&jpeg) override
    {
        log << QStringLiteral("jpeg %1x%2").arg(jpeg.image.width()).arg(jpeg.image.height());
        return true;
    }
    void fitToMovie() override { log << QStringLiteral("fit movie"); }
    QSize fullScreenClientSize() const override { return {800, 600}; }
    QTimer &itemTimer() override { return timer1; }
    QTimer &startTimer() override { return timer2; }
    // Returns at once, unlike a modal box: the callback is kept until a test calls answer(). The
    // context object is ignored, so an answer can still be delivered after stopAll(). A second
    // request before the answer would replace the first callback, though both stay in `messages`.
    void ask(const MessageBoxRequest &request, QObject *, std::function<void(MsgAnswer)> then) override
    {
        messages << request;
        pendingAnswer = std::move(then);
    }
    void closeWindow() override { closed = true; }

    void answer(MsgAnswer a)
    {
        // The slot is emptied before the call, so the callback may itself ask a new question
        // without its stored callback being wiped afterwards. A message must be up: calling an
        // empty std::function throws.
        auto then = std::exchange(pendingAnswer, nullptr);
        then(a);
    }
};

// A movie component that plays nothing. The sequencer's commands are noted in `calls` and change
// `state`; the tests play the file's part through opened(), failed() and ended(). Reports reach
// the sequencer inside the call that caused them, so the tests can check their effect on the next
// line.
class FakeMovie final : public MovieControl {
public:
    Sequencer *sequencer = nullptr;
    QString path;
    bool open_ = false;
    MoviePlayState state = MovieStopped;
    quint64 load = 0; // the load of the file set last
    bool refusePlaySize = false;
    double position = 0;
    // Seconds. The positions in the end table below are measured against this length.
    double length = 2;
    QStringList calls;

    QString sourcePath() const override { return path; }
    quint64 open(const QString &p) override
    {
        // Leaving a playing file is told first, still as that file's.
        changeState(MovieStopped);
        path = p;
        open_ = false;
        calls << QStringLiteral("open ") + p;
        // The number grows even when the same path is opened again, 1 and then 2, which is what
        // lets a report be matched to its load when the paths are equal.
        return ++load;
    }
    bool isOpen() const override { return open_; }
    void start() override
    {
        calls << QStringLiteral("start");
        changeState(MovieRunning);
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        changeState(MoviePaused);
    }
    void stop() override
    {
        // Noted before the state is looked at, so a stop of an already stopped movie still appears
        // in `calls`, although changeState() then reports nothing.
        calls << QStringLiteral("stop");
        changeState(MovieStopped);
    }
    bool applyPlaySize(int, bool) override { return !refusePlaySize; }
    bool hasNotice() const override { return false; }
    double positionSeconds() const override { return position; }
    double lengthSeconds() const override { return length; }
    void setPositionSeconds(double seconds) override { position = seconds; }
    void setRangeEndSeconds(double) override {}

    // The component's state changes are told at once, as the real one does.
    void changeState(MoviePlayState next)
    {
        // Only real changes are told. Stopping twice gives one report, and ended() on a stopped
        // movie gives none.
        if (next == state)
            return;
        // Set before the report, so that a sequencer that calls back into start() or stop() meets
        // the new state, and a repeated command ends at the check above.
        state = next;
        // The pointer is set only after the sequencer has been built on this object; until then
        // changes are told to nobody.
        if (sequencer)
            sequencer->moviePlayStateChanged(load, next);
    }
    // The file has failed (or plays only in part).
    void failed(bool partial) { sequencer->movieFailed(load, partial); }
    // The file has opened.
    void opened()
    {
        // Set first, so isOpen() already answers true while the sequencer handles the report.
        open_ = true;
        sequencer->movieOpened();
    }
    // Played to its end.
    void ended()
    {
        // The position must be at the end before the stop is told, because the report is handled
        // inside changeState() and the position decides whether the stop was the item's end.
        position = length;
        changeState(MovieStopped);
    }
};

} // namespace

// Each test runs through the same stages: init() resets the shared settings and state, open()
// builds a fresh view, movie, preloader and sequencer, seq_->start() begins the current item, and
// the test then fires timers, steps or movie reports by hand. Stills decode in the background, so
// their showing is awaited with shownNext(); steps and movie reports take effect at once.
class SequencerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The sequencer writes its steps into this object, which is why the tests read the current
    // index and path here.
    ProgramState state_;
    Settings settings_;
    std::unique_ptr<FakeView> view_;
    std::unique_ptr<FakeMovie> movie_;
    std::unique_ptr<Preloader> preloader_;
    std::unique_ptr<Sequencer> seq_;
    std::unique_ptr<QSignalSpy> shown_;

    QString path(const QString &name) const { return dir_.filePath(name); }

    // The QVERIFY inside leaves only this helper: the failure is recorded, but the caller runs on.
    void writeImage(const QString &name, QSize size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path(name), format));
    }

    // A sequencer on `names` (list play for more than one name).
    void open(const QStringList &names, RunMode mode = RunMode::ListPlay)
    {
        QStringList paths;
        // An empty name stays an empty path instead of turning into one inside the folder.
        for (const QString &name : names)
            paths << (name.isEmpty() ? QString() : path(name));
        state_.runMode = mode;
        state_.PlayQueue = playQueueFrom(paths);
        state_.CurrentIndex = 0;
        // value() gives an empty string for an empty list, where an index access would be out of
        // range.
        state_.CurrentPath = paths.value(0);
        view_ = std::make_unique<FakeView>();
        movie_ = std::make_unique<FakeMovie>();
        preloader_ = std::make_unique<Preloader>();
        // The count is captured by value, because `names` is only a reference to the caller's list
        // and the function outlives this call. It supplies the total in captions such as " 1/ 2".
        seq_ = std::make_unique<Sequencer>(*view_, *movie_, *preloader_, state_, settings_,
                                           [n = names.size()] { return int(n); });
        movie_->sequencer = seq_.get();
        // Attached before any test calls start(), so the first showing cannot be missed. A new spy
        // begins empty, hence `seen_` goes back to 0 with it.
        shown_ = std::make_unique<QSignalSpy>(seq_.get(), &Sequencer::itemShown);
        seen_ = 0;
        // With AutoStart 0 the sequencer begins paused; a test must choose the setting before it
        // calls open().
        seq_->setPlaying(settings_.AutoStart == 1);
    }

    // Waits for the next showing not looked at yet; true when it was `name`.
    bool shownNext(const QString &name)
    {
        // Runs the event loop, which decode reports need to arrive, for up to five seconds. A
        // showing that is already recorded is taken without waiting.
        if (!QTest::qWaitFor([&] { return shown_->size() > seen_; }, 5000))
            return false;
        // The showing is used up even when its name is wrong, so each call looks at the one after
        // the last.
        return shown_->at(seen_++).at(0).toString() == path(name);
    }
    qsizetype seen_ = 0;

private slots:
    // The files are written once for all tests, in different sizes so that a logged size tells
    // which one was shown. No .mpg is written: only the fake movie gets those paths. The gone.*
    // names are left out on purpose, as the missing files of the failure tests.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        writeImage("a.bmp", {40, 30}, "bmp");
        writeImage("b.jpg", {64, 48}, "jpg");
        writeImage("c.bmp", {20, 10}, "bmp");
        QFile broken(path("broken.bmp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The file starts with the bitmap signature "BM" but holds no valid header after it, so it
        // exists and still fails to decode.
        broken.write("BM this is no picture");
    }

    void init()
    {
        // The fixture object is shared by all tests, so a setting changed by one would otherwise
        // carry over into the next.
        settings_ = Settings();
        settings_.AutoStart = 1;
        // Three seconds, which the first test finds again as a timer interval of 3000 ms.
        settings_.ImageSeconds = 3;
        settings_.PlaySize = 0;
        state_ = ProgramState();
        showNormalPointer();
    }

    void cleanup()
    {
        // The sequencer goes first, since it was built on the other three objects.
        seq_.reset();
        preloader_.reset();
        movie_.reset();
        view_.reset();
        showNormalPointer();
    }

    void aStillIsShownWhenItsDecodeReports()
    {
        open({"a.bmp", "b.jpg"});
        // Put up beforehand, so that its absence after the showing proves the sequencer took it
        // down.
        showBusyPointer();
        seq_->start();
        // At once: the caption, a cleared surface, no toggle, no timer.
        QCOMPARE(view_->caption, QStringLiteral(" 1/ 2  ") + path("a.bmp"));
        // These checks run before control returns to the event loop, so the decode cannot have
        // reported yet.
        QCOMPARE(view_->log, QStringList{"clear picture after 0"});
        QVERIFY(seq_->decoding());
        QVERIFY(!view_->toggleEnabled);
        QVERIFY(!view_->timer1.isActive());
        QVERIFY(shown_->isEmpty());
        // On the decode: shown at its play size, the toggle and the timer.
        QVERIFY(shownNext("a.bmp"));
        QCOMPARE(view_->log.last(), QStringLiteral("picture ") + path("a.bmp"));
        QCOMPARE(view_->shownPicture, QSize(40, 30));
        QVERIFY(view_->toggleEnabled);
        QVERIFY(view_->timer1.isActive());
        QCOMPARE(view_->timer1.interval(), 3000);
        QVERIFY(!busyPointerShown());
        // The item's timer steps on to the JPEG.
        seq_->itemTimerFired();
        // The step itself is immediate: the index has moved and the surface is cleared while the
        // JPEG is still to be decoded.
        QCOMPARE(state_.CurrentIndex, 1);
        QCOMPARE(view_->log.last(), QStringLiteral("clear jpeg after 0"));
        QVERIFY(shownNext("b.jpg"));
        QCOMPARE(view_->log.last(), QStringLiteral("jpeg 64x48"));
        QCOMPARE(seq_->itemKind(), MediaKind::JpegItem);
    }

    // Each row lists keys pressed from index 0 and the index expected after each. "back and forth"
    // goes 0 to 1, back to 0, and then wraps to 2, the last of three.
    void stepsWrapAtBothEnds_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("next wraps") << QStringList{"n", "n", "n"} << QList<int>{1, 2, 0};
        QTest::newRow("previous wraps") << QStringList{"p", "p"} << QList<int>{2, 1};
        QTest::newRow("back and forth") << QStringList{"n", "p", "p"} << QList<int>{1, 0, 2};
    }

    void stepsWrapAtBothEnds()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, indexes);
        open({"a.bmp", "b.jpg", "c.bmp"});
        seq_->start();
        QVERIFY(shownNext("a.bmp"));
        for (int i = 0; i < keys.size(); ++i) {
            keys[i] == "n" ? seq_->NextItem() : seq_->PreviousItem();
            QCOMPARE(state_.CurrentIndex, indexes[i]);
            // The last part of the current path is the file name, which shownNext() turns into the
            // full path again. Waiting here also lets each item appear before the next step.
            QVERIFY(shownNext(state_.CurrentPath.section('/', -1)));
        }
    }

    void aNewerStepDropsTheOlderDecode()
    {
        open({"a.bmp", "b.jpg", "c.bmp"});
        seq_->start();
        // No event loop runs between start() and the two steps, so the first two items are left
        // before their decodes can be delivered.
        seq_->NextItem();
        seq_->NextItem();
        QVERIFY(shownNext("c.bmp"));
        // Neither a.bmp nor b.jpg was shown after all.
        QCOMPARE(shown_->size(), 1);
        // The anchor keeps out the "clear picture" entries, which are logged for items that never
        // get shown.
        QCOMPARE(view_->log.filter(QRegularExpression(QStringLiteral("^picture "))), QStringList{QStringLiteral("picture ") + path("c.bmp")});
        QVERIFY(!view_->log.contains("jpeg 64x48"));
    }

    void theTimerWaitsForThePicture()
    {
        // Paused, going back resumes: the timer starts only once shown.
        settings_.AutoStart = 0;
        open({"a.bmp", "c.bmp"});
        seq_->start();
        QVERIFY(shownNext("a.bmp"));
        QVERIFY(!view_->timer1.isActive());
        // Showing the picture does not enable the toggle when the sequencer is paused from the
        // start.
        QVERIFY(!view_->toggleEnabled);
        // From index 0 this wraps to the last entry, c.bmp. Stepping back also resumes play, so
        // the caption changes at once while the timer still waits for the decode.
        seq_->PreviousItem();
        QVERIFY(seq_->playing());
        QVERIFY(view_->playCaption);
        QVERIFY(!view_->timer1.isActive());
        QVERIFY(shownNext("c.bmp"));
        QVERIFY(view_->timer1.isActive());

        // Pausing while the decode runs keeps the timer off when it shows.
        settings_.AutoStart = 1;
        open({"a.bmp", "c.bmp"});
        seq_->start();
        // Called directly, as the view's toggle is disabled during a decode. The pause must be
        // remembered until the picture arrives.
        seq_->TogglePlay();
        QVERIFY(!seq_->playing());
        QVERIFY(shownNext("a.bmp"));
        QVERIFY(!view_->timer1.isActive());
        seq_->TogglePlay();
        // The picture is already up this time, so resuming starts the timer without any wait.
        QVERIFY(view_->timer1.isActive());
    }

    // What the end of a still's time leads to outside list play. The modes travel as int and are
    // cast back with RunMode(mode).
    void theItemTimerEndsByRunMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("asksForCatalog");
        QTest::newRow("one file") << int(RunMode::SingleFile) << true << false;
        QTest::newRow("catalog view") << int(RunMode::CatalogItem) << true << false;
        QTest::newRow("catalog build") << int(RunMode::CatalogBuild) << false << true;
    }

    void theItemTimerEndsByRunMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, closes);
        QFETCH(bool, asksForCatalog);
        open({"a.bmp"}, RunMode(mode));
        // Created after open(), which replaces the sequencer that the spy must listen to.
        QSignalSpy catalog(seq_.get(), &Sequencer::catalogBuildRequested);
        seq_->start();
        QVERIFY(shownNext("a.bmp"));
        seq_->itemTimerFired();
        QCOMPARE(view_->closed, closes);
        QCOMPARE(catalog.size(), asksForCatalog ? 1 : 0);
        QVERIFY(!view_->timer1.isActive());
    }

    // The movie is 2 seconds long. At one decimal place 1.96 equals 2.0 and the list moves on,
    // while 1.5 does not and the item stays. With a play count of 0 even a stop at the very end
    // takes no step.
    void aMovieEndsByTheEndTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("playCount");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("closes");
        QTest::newRow("list: on") << int(RunMode::ListPlay) << 1 << 2.0 << 1 << false;
        QTest::newRow("list: stopped short") << int(RunMode::ListPlay) << 1 << 1.5 << 0 << false;
        QTest::newRow("list: same to a tenth") << int(RunMode::ListPlay) << 1 << 1.96 << 1 << false;
        QTest::newRow("list: looping") << int(RunMode::ListPlay) << 0 << 2.0 << 0 << false;
        QTest::newRow("one file: closes") << int(RunMode::SingleFile) << 1 << 2.0 << 0 << true;
    }

    void aMovieEndsByTheEndTable()
    {
        QFETCH(int, mode);
        QFETCH(int, playCount);
        QFETCH(double, position);
        QFETCH(int, index);
        QFETCH(bool, closes);
        settings_.PlayCount = playCount;
        open({"m.mpg", "a.bmp"}, RunMode(mode));
        seq_->start();
        // Only the open call so far: the movie may not be started before it has reported that it
        // is open.
        QCOMPARE(movie_->calls, QStringList{QStringLiteral("open ") + path("m.mpg")});
        QCOMPARE(view_->log, QStringList{"clear movie after 0"});
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        QCOMPARE(view_->log.last(), QStringLiteral("fit movie"));
        // AutoStart: the start delay, then the movie plays.
        QVERIFY(view_->timer2.isActive());
        seq_->startTimerFired();
        QCOMPARE(movie_->state, MovieRunning);
        QVERIFY(seq_->playing());
        movie_->position = position;
        // Not done through ended(), which would move the position to the full length and spoil the
        // rows that stop short. The step, if there is one, happens inside this call.
        movie_->changeState(MovieStopped);
        QCOMPARE(state_.CurrentIndex, index);
        QCOMPARE(view_->closed, closes);
    }

    void goingBackFromAMovieLeavesItStopped_data()
    {
        QTest::addColumn<int>("autoStart");
        QTest::addColumn<bool>("started");
        QTest::newRow("never started, AutoStart 0") << 0 << false;
        QTest::newRow("paused, AutoStart 1") << 1 << true;
    }
    void goingBackFromAMovieLeavesItStopped()
    {
        // Back from a movie that is not playing: the toggle says "停止" as
        // after any step back, but the movie left is not started again
        // under the picture, and its changes step nothing.
        QFETCH(int, autoStart);
        QFETCH(bool, started);
        settings_.AutoStart = autoStart;
        settings_.PlayCount = 1;
        writeImage("a.bmp", {40, 30}, "bmp");
        open({"a.bmp", "m.mpg", "c.bmp"});
        // Moves the start to the middle item. This has to come after open(), which sets index 0,
        // and before start(), which takes up the current item.
        state_.CurrentIndex = 1;
        state_.CurrentPath = path("m.mpg");
        seq_->start();
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        if (started) {
            seq_->startTimerFired();
            seq_->TogglePlay();
            QCOMPARE(movie_->state, MoviePaused);
        }
        QVERIFY(!seq_->playing());
        // Cleared so that the comparison below sees only the commands of the step back. In the row
        // that was never started the movie is already stopped, and the "stop" is still expected.
        movie_->calls.clear();
        seq_->PreviousItem();
        QVERIFY(shownNext("a.bmp"));
        QVERIFY(seq_->playing());
        QCOMPARE(movie_->calls, QStringList{QStringLiteral("stop")});
        QCOMPARE(movie_->state, MovieStopped);
        // The old movie's end, were it to come, steps nothing.
        movie_->state = MovieRunning;
        // The state was set directly, without a report, because ended() tells something only when
        // it changes a state other than stopped.
        movie_->ended();
        QCOMPARE(state_.CurrentIndex, 0);
        QCOMPARE(state_.CurrentPath, path("a.bmp"));
    }

    void stoppingForAStepIsNoEnd()
    {
        // The stop a step makes must not count as the movie's end (which
        // would step once more).
        settings_.PlayCount = 1;
        open({"m.mpg", "a.bmp", "c.bmp"});
        seq_->start();
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        seq_->startTimerFired();
        // With the position at the full length, the stop made by the step looks exactly like a
        // natural end. Were it counted, the index would be 2 instead of 1.
        movie_->position = movie_->length;
        seq_->NextItem();
        QCOMPARE(state_.CurrentIndex, 1);
        QVERIFY(shownNext("a.bmp"));
    }

    // A failure is sent while the second load is still opening, the end and the pause while it
    // plays, so each meets the sequencer at a moment when a report of that sort from the current
    // load would count.
    void aStaleMovieReportIsDropped_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("whileOpening"); // the second load has not opened yet
        QTest::newRow("its end") << "end" << false;
        QTest::newRow("its pause") << "pause" << false;
        QTest::newRow("its failure") << "failure" << true;
    }
    void aStaleMovieReportIsDropped()
    {
        // The same movie twice in a row: a late report of the first load
        // (its path is the one shown now) belongs to no item shown.
        QFETCH(QString, report);
        QFETCH(bool, whileOpening);
        settings_.PlayCount = 1;
        open({"m.mpg", "m.mpg", "a.bmp"});
        seq_->start();
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        seq_->startTimerFired();
        const quint64 first = movie_->load;
        seq_->NextItem();
        // Same path, new number: the load is the only thing that separates the two items.
        QCOMPARE(movie_->load, first + 1);
        const auto sendReport = [&] {
            // Placed at the end so that a stop taken for the current load would count as the
            // item's end and step on.
            movie_->position = movie_->length;
            if (report == "end")
                seq_->moviePlayStateChanged(first, MovieStopped);
            else if (report == "pause")
                seq_->moviePlayStateChanged(first, MoviePaused);
            else
                seq_->movieFailed(first, false);
            QCoreApplication::processEvents(); // a failure path starts from the event loop
        };
        if (whileOpening)
            sendReport();
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        seq_->startTimerFired();
        if (!whileOpening)
            sendReport();
        // Each kind of report would leave its own trace if it were accepted: an end moves the
        // index to 2, a pause clears playing(), and a failure brings up a message or a close.
        QCOMPARE(state_.CurrentIndex, 1);
        QVERIFY(seq_->playing());
        QVERIFY(view_->messages.isEmpty());
        QVERIFY(!view_->closed);

        // The movie shown still ends its item.
        movie_->ended();
        // This stop carries the current load number, so it counts. It shows that the stale report
        // did not leave the sequencer deaf to real ones.
        QCOMPARE(state_.CurrentIndex, 2);
        QVERIFY(shownNext("a.bmp"));
    }

    void failedItems_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("quiet");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("then"); // "close", the next path, or "" (nothing)
        // Marks the rows in which no message may be needed; their answer column is then not used.
        const int none = -1;
        QTest::newRow("picture, one file") << int(RunMode::SingleFile) << 0 << "broken.bmp" << int(MsgIcon::Information)
                                           << int(MsgAnswer::Ok) << "close";
        QTest::newRow("picture, list, go on") << int(RunMode::ListPlay) << 0 << "broken.bmp"
                                              << int(MsgIcon::Question) << int(MsgAnswer::Yes) << "a.bmp";
        QTest::newRow("picture, list, stop") << int(RunMode::ListPlay) << 0 << "broken.bmp" << int(MsgIcon::Question)
                                             << int(MsgAnswer::No) << "close";
        QTest::newRow("picture, list, quiet") << int(RunMode::ListPlay) << 1 << "broken.bmp" << none << none
                                              << "a.bmp";
        QTest::newRow("missing jpeg, list") << int(RunMode::ListPlay) << 0 << "gone.jpg" << int(MsgIcon::Question)
                                            << int(MsgAnswer::Yes) << "a.bmp";
        QTest::newRow("movie, list, go on") << int(RunMode::ListPlay) << 0 << "bad.mpg" << int(MsgIcon::Question)
                                            << int(MsgAnswer::Yes) << "a.bmp";
        QTest::newRow("movie, one file") << int(RunMode::SingleFile) << 0 << "bad.mpg" << int(MsgIcon::Information)
                                         << int(MsgAnswer::Ok) << "close";
    }

    void failedItems()
    {
        QFETCH(int, mode);
        QFETCH(int, quiet);
        QFETCH(QString, bad);
        QFETCH(int, icon);
        QFETCH(int, answer);
        QFETCH(QString, then);
        settings_.QuietErrors = quiet;
        open({bad, "a.bmp"}, RunMode(mode));
        showBusyPointer();
        seq_->start();
        // A picture fails by itself in the preloader, but the fake movie needs to be told to fail.
        if (bad.endsWith(".mpg"))
            movie_->failed(false);
        if (icon >= 0) {
            // Waits, because the failure is handled from the event loop and not inside start().
            QTRY_COMPARE(view_->messages.size(), 1);
            const MessageBoxRequest &m = view_->messages[0];
            QCOMPARE(int(m.icon), icon);
            QCOMPARE(m.title, pt::Title);
            QCOMPARE(m.text, mode == int(RunMode::SingleFile) ? pt::cannotHandle(path(bad))
                                                              : pt::cannotHandleGoOn(path(bad)));
            QVERIFY(!busyPointerShown());
            // The item is halted under the message, and no step is taken.
            QVERIFY(seq_->messageUp());
            QVERIFY(!view_->timer1.isActive() && !view_->timer2.isActive());
            // A step asked for while the message is up must be ignored; otherwise the answer would
            // apply to another item.
            seq_->NextItem();
            QCOMPARE(state_.CurrentIndex, 0);
            view_->answer(MsgAnswer(answer));
        }
        if (then == "close") {
            QVERIFY(view_->closed);
            QVERIFY(shown_->isEmpty());
        } else {
            QVERIFY(shownNext(then));
            QCOMPARE(state_.CurrentIndex, 1);
            // A successful showing sets the count back, so only failures without a good item
            // between them add up.
            QCOMPARE(seq_->failuresInARow(), 0);
        }
    }

    void aPartlyPlayableMovieIsNoFailure()
    {
        open({"m.mpg", "a.bmp"});
        seq_->start();
        // A partial failure is only a notice: the same load still opens and is shown as usual.
        movie_->failed(true);
        movie_->opened();
        QVERIFY(shownNext("m.mpg"));
        QVERIFY(view_->messages.isEmpty());
    }

    void aQueueOfBadFilesEndsAfterOnePass()
    {
        settings_.QuietErrors = 1;
        open({"broken.bmp", "gone.jpg", "gone.bmp"});
        seq_->start();
        QTRY_VERIFY(view_->closed);
        // The count has reached the queue's length of three, so every entry has failed once. With
        // quiet errors no message would interrupt the skipping, and the wrap to index 0 would go
        // on for ever without this limit.
        QCOMPARE(seq_->failuresInARow(), 3);
        QVERIFY(shown_->isEmpty());
    }

    void aRefusedPlaySizeStopsTheMovieAndCloses()
    {
        open({"m.mpg"}, RunMode::SingleFile);
        // Set after open(), which makes a new FakeMovie, and before opened(), where the size is
        // applied.
        movie_->refusePlaySize = true;
        QSignalSpy refused(seq_.get(), &Sequencer::playSizeRefused);
        seq_->start();
        movie_->opened();
        // No waiting here: this message comes up inside the movie's opened report.
        QCOMPARE(view_->messages.size(), 1);
        QCOMPARE(view_->messages[0].text, pt::PlaySizeRefused);
        QCOMPARE(int(view_->messages[0].icon), int(MsgIcon::Exclamation));
        QCOMPARE(refused.size(), 1);
        QVERIFY(!view_->timer2.isActive());
        QCOMPARE(movie_->calls.last(), QStringLiteral("stop"));
        view_->answer(MsgAnswer::Ok);
        QVERIFY(view_->closed);
    }

    void anAnswerAfterTheWindowWentIsDropped()
    {
        open({"broken.bmp", "a.bmp"});
        seq_->start();
        QTRY_COMPARE(view_->messages.size(), 1);
        seq_->stopAll();
        // The fake view still holds the callback after stopAll(). Were the answer accepted, Yes
        // would move on to index 1 and show a.bmp.
        view_->answer(MsgAnswer::Yes);
        QCOMPARE(state_.CurrentIndex, 0);
        QVERIFY(shown_->isEmpty());
    }
};

// Supplies main() with the application object that the pointer, images and timers need. The moc
// include below is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(SequencerTest)
#include "sequencer_qtest.moc"
