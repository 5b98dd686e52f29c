// SPDX-License-Identifier: GPL-3.0-or-later
// The movie player component on real libmpv with small media files made by
// ffmpeg at the start of the run.

#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "core/NumberText.h"
#include "platform/MessageBox.h"
#include "movie/MoviePanels.h"
#include "movie/MoviePlayer.h"
#include "movie/MovieTexts.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorvid;
using testsupport::readFile;
using testsupport::runFfmpeg;
using testsupport::writeFile;

namespace {

// The movie's colour (a plain colour survives MPEG coding closely enough to
// be recognised in a grab).
constexpr QRgb MovieColour = qRgb(40, 200, 60);

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return testsupport::nearColour(a, b, tolerance);
}

struct ErrorRecord {
    int code = 0;
    QString description;
    QString source;
};

} // namespace

class MoviePlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensMovieAndPaintsItsPicture();
    void opensSoundWithoutPicture();
    void sizeFollowsModeAndPanels_data();
    void sizeFollowsModeAndPanels();
    void refusesModesItCannotShow();
    void seeksToTheExactPosition();
    void seeksWhilePlaying();
    void panelsFollowThePositionTenTimesASecond();
    void playsToTheEndWithEqualPosition_data();
    void playsToTheEndWithEqualPosition();
    void repeats_data();
    void repeats();
    void soundsShorterThanTheStartDelayEndThePlay_data();
    void soundsShorterThanTheStartDelayEndThePlay();
    void pausesResumesAndStops();
    void reportsBrokenFiles_data();
    void reportsBrokenFiles();
    void theOwnerMayKeepTheReportHidden();
    void partialFileReports578AndOpens();
    void damagedMoviePlaysWhatItCan_data();
    void damagedMoviePlaysWhatItCan();
    void newPathWinsOverOneStillOpening();
    void clicksAndAccessibleControls();
    void fullScreenAndBack();
    void audioOutputComesFromTheEnvironment();
    void handlersMayDestroyThePlayer_data();
    void handlersMayDestroyThePlayer();

private:
    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
    bool openAndWait(const QString &file);

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    MoviePlayer *player_ = nullptr;
    QList<MessageBoxRequest> reports_;
    QList<ErrorRecord> errors_;
    QList<QPair<int, int>> states_;
};

namespace {

bool libmpvMapped()
{
    return readFile(QStringLiteral("/proc/self/maps")).contains("/libmpv.so");
}

} // namespace

void MoviePlayerTest::initTestCase()
{
    // libmpv is loaded when it is first needed, or ahead of that on a
    // worker thread when asked; never at program start.
    QCOMPARE(MpvCore::libraryState(), MpvLibraryState::NotLoaded);
    QVERIFY(!libmpvMapped());
    MpvCore::preloadLibrary();
    QTRY_COMPARE_WITH_TIMEOUT(MpvCore::libraryState(), MpvLibraryState::Loaded, 10000);
    QVERIFY(libmpvMapped());

    QVERIFY(dir_.isValid());
    const QString colour = QStringLiteral("color=c=0x28C83C:size=160x120:rate=25");
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", colour, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                       "-t", "2", "-c:v", "mpeg1video", "-b:v", "400k", "-c:a", "mp2", "-f", "mpeg",
                       path("movie.mpg")}));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", "2", "-c:a",
                       "pcm_s16le", path("sound.wav")}));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", colour, "-f", "lavfi", "-i", "sine=sample_rate=22050", "-t", "2",
                       "-c:v", "mpeg1video", "-c:a", "pcm_s16le", path("partial.avi")}));

    // A sound stream no decoder knows: the AVI's audio format tag becomes
    // 0x7777 (the second stream format chunk is the audio one).
    QByteArray avi = readFile(path("partial.avi"));
    const qsizetype videoFormat = avi.indexOf("strf");
    const qsizetype audioFormat = avi.indexOf("strf", videoFormat + 4);
    QVERIFY(videoFormat > 0 && audioFormat > videoFormat);
    QCOMPARE(avi.mid(audioFormat + 8, 2), QByteArray("\x01\x00", 2));
    avi[audioFormat + 8] = '\x77';
    avi[audioFormat + 9] = '\x77';
    QVERIFY(writeFile(path("partial.avi"), avi));

    // Damaged MPEGs. Cut short after its first pictures; spliced: a busy
    // picture with sound, its middle half left out, once with bytes of
    // garbage where it was (the decoders report errors at the seam while
    // the file opens); and the start of a pack header followed by garbage
    // only, which holds nothing to show.
    QVERIFY(writeFile(path("truncated.mpg"), readFile(path("movie.mpg")).left(3000)));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i",
                       "sine=frequency=440", "-t", "1", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg",
                       path("busy.mpg")}));
    const QByteArray busy = readFile(path("busy.mpg"));
    QVERIFY(busy.size() > 20000);
    QByteArray garbage(4096, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    const qsizetype quarter = busy.size() / 4;
    QVERIFY(writeFile(path("splice-gap.mpg"), busy.left(quarter) + busy.mid(3 * quarter)));
    QVERIFY(writeFile(path("splice-garbage.mpg"), busy.left(quarter) + garbage + busy.mid(3 * quarter)));
    QVERIFY(writeFile(path("garbage.mpg"), busy.left(64) + garbage.repeated(5)));
    // Sounds that end within the start delay: whole short ones, and the
    // start of the two-second one cut off after a few hundred bytes (its
    // header still promises two seconds).
    for (const char *seconds : {"0.05", "0.1", "0.15"})
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", seconds, "-c:a",
                           "pcm_s16le", path("short-") + QString::fromLatin1(seconds) + QStringLiteral(".wav")}));
    for (int bytes : {512, 2048})
        QVERIFY(writeFile(path("cut-") + QString::number(bytes) + QStringLiteral(".wav"),
                          readFile(path("sound.wav")).left(bytes)));
    QVERIFY(writeFile(path("empty.mpg"), {}));
    QVERIFY(writeFile(path("text.mpg"), "This is a text file, not a movie.\r\n"));
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.mpg")));
}

void MoviePlayerTest::init()
{
    reports_.clear();
    errors_.clear();
    states_.clear();
    setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        reports_.append(request);
        return MsgAnswer::Ok;
    });
    window_ = std::make_unique<QWidget>();
    window_->resize(700, 560);
    player_ = new MoviePlayer(window_.get());
    player_->move(0, 48);
    connect(player_, &MoviePlayer::PlaybackError, this,
            [this](MoviePlayer::ErrorCode code, const QString &description, const QString &source) {
                errors_.append({code, description, source});
            });
    connect(player_, &MoviePlayer::PlayStateChanged, this,
            [this](int oldState, int newState) { states_.append({oldState, newState}); });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MoviePlayerTest::cleanup()
{
    window_.reset();
    player_ = nullptr;
    setMessageBoxAnswerer({});
}

bool MoviePlayerTest::openAndWait(const QString &file)
{
    QSignalSpy opened(player_, &MoviePlayer::OpenCompleted);
    player_->setSourcePath(file);
    return opened.wait(10000) || opened.count() > 0;
}

void MoviePlayerTest::opensMovieAndPaintsItsPicture()
{
    QSignalSpy opened(player_, &MoviePlayer::OpenCompleted);
    player_->setSourcePath(path("movie.mpg"));
    QCOMPARE(opened.count(), 0); // the outcome comes later, never inside the setter
    QCOMPARE(player_->SourcePath(), path("movie.mpg"));
    QVERIFY(opened.wait(10000));
    QVERIFY(errors_.isEmpty());
    QVERIFY(std::abs(player_->LengthSeconds() - 2.0) < 0.1);
    QCOMPARE(player_->PictureWidth(), 160);
    QCOMPARE(player_->PictureHeight(), 120);
    QCOMPARE(player_->PositionSeconds(), 0.0);
    QCOMPARE(player_->playState(), MovieStopped);

    // What the window shows, grabbed as the capture tools do, holds the picture.
    const QRect picture = player_->pictureRect().translated(player_->pos());
    QCOMPARE(picture.size(), QSize(160, 120));
    QTRY_VERIFY_WITH_TIMEOUT(near(window_->grab().toImage().pixel(picture.center()), MovieColour), 5000);
    const QImage shot = window_->grab().toImage();
    QVERIFY(near(shot.pixel(picture.topLeft() + QPoint(2, 2)), MovieColour));
    QVERIFY(near(shot.pixel(picture.bottomRight() - QPoint(2, 2)), MovieColour));

    player_->setSourcePath(QString());
    QCOMPARE(player_->SourcePath(), QString());
    QCOMPARE(player_->LengthSeconds(), 0.0);
    QCOMPARE(player_->PictureWidth(), 0);
}

void MoviePlayerTest::opensSoundWithoutPicture()
{
    QVERIFY(openAndWait(path("sound.wav")));
    QVERIFY(errors_.isEmpty());
    QVERIFY(std::abs(player_->LengthSeconds() - 2.0) < 0.05);
    QCOMPARE(player_->PictureWidth(), 0);
    QCOMPARE(player_->PictureHeight(), 0);
    QVERIFY(player_->setWindowSizeMode(MovieQuarterScreen));
    QCOMPARE(player_->pictureRect().size(), QSize(0, 0));
    QCOMPARE(player_->height(), player_->findChild<MoviePanels *>()->panelsHeight());
}

void MoviePlayerTest::sizeFollowsModeAndPanels_data()
{
    // Screen 800 x 600 pixels at 15 twips per pixel: 12000 x 9000 twips.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("own size") << 0 << QSize(160, 120);
    QTest::newRow("double") << 1 << QSize(320, 240);
    QTest::newRow("1/16 of the screen") << 2 << QSize(200, 150);
    QTest::newRow("1/4 of the screen") << 3 << QSize(400, 300);
    QTest::newRow("1/2 of the screen") << 4 << QSize(566, 424);
    QTest::newRow("maximum") << 5 << QSize(793, 527);
}

void MoviePlayerTest::sizeFollowsModeAndPanels()
{
    QFETCH(int, mode);
    QFETCH(QSize, picture);
    QVERIFY(openAndWait(path("movie.mpg")));
    auto *panels = player_->findChild<MoviePanels *>();
    QVERIFY(panels);

    QVERIFY(player_->setWindowSizeMode(mode));
    QCOMPARE(player_->WindowSizeMode(), mode);
    // Read straight after setting, as the player window does.
    QCOMPARE(player_->pictureRect().size(), picture);
    QCOMPARE(player_->width(), std::max(picture.width(), panels->panelsWidth()));
    QCOMPARE(player_->height(), picture.height() + 2 + panels->panelsHeight());
    QCOMPARE(player_->widthTwips(15), player_->width() * 15.0);
    QCOMPARE(player_->heightTwips(15), player_->height() * 15.0);
    QCOMPARE(player_->pictureRect().left(), (player_->width() - picture.width()) / 2);

    // Each part of the panels adds its rows; without panels the component
    // is the picture and its two margin rows.
    player_->setSelectionControlsVisible(false);
    player_->setPositionControlsVisible(false);
    const int full = player_->height();
    player_->setTrackerVisible(false);
    QCOMPARE(player_->height(), full - MoviePanels::TrackerHeight);
    player_->setDisplayPanelVisible(false);
    QCOMPARE(player_->height(), full - MoviePanels::TrackerHeight - MoviePanels::DisplayHeight);
    player_->setControlPanelVisible(false);
    QCOMPARE(player_->height(), picture.height() + 2);
    QCOMPARE(player_->width(), picture.width());
    player_->setSelectionControlsVisible(true);
    QCOMPARE(player_->height(), picture.height() + 2 + MoviePanels::ButtonRowHeight);
}

void MoviePlayerTest::refusesModesItCannotShow()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    QVERIFY(player_->setWindowSizeMode(MovieDoubleSize));
    const QSize before = player_->size();
    for (int mode : {-1, 6, 100}) {
        QVERIFY2(!player_->setWindowSizeMode(mode), qPrintable(QString::number(mode)));
        QCOMPARE(player_->WindowSizeMode(), int(MovieDoubleSize));
        QCOMPARE(player_->size(), before);
    }
}

void MoviePlayerTest::seeksToTheExactPosition()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    QSignalSpy updated(player_, &MoviePlayer::pictureUpdated);
    player_->setPositionSeconds(1.24);
    QCOMPARE(player_->PositionSeconds(), 1.24);
    QVERIFY(updated.wait(5000)); // the frame there is drawn while paused
    // The cached position is not overwritten by libmpv's older notices.
    QTRY_COMPARE_WITH_TIMEOUT(player_->PositionSeconds(), 1.24, 300);
    player_->setPositionSeconds(50);
    QCOMPARE(player_->PositionSeconds(), player_->LengthSeconds());
    player_->setPositionSeconds(-3);
    QCOMPARE(player_->PositionSeconds(), 0.0);
    QVERIFY(states_.isEmpty());
}

void MoviePlayerTest::seeksWhilePlaying()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    const double length = player_->LengthSeconds();
    player_->setRangeEndSeconds(length);
    player_->StartPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > 0.6, 5000);
    // Back: playback goes on from there.
    player_->setPositionSeconds(0.2);
    QCOMPARE(player_->PositionSeconds(), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > 0.3, 5000);
    QVERIFY(player_->PositionSeconds() < 0.6 + 0.2);
    // Onto the end: the core restarts nothing there, and the play still
    // ends, at the end.
    player_->setPositionSeconds(length);
    QTRY_COMPARE_WITH_TIMEOUT(player_->playState(), MovieStopped, 5000);
    QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}, {2, 0}}));
    QCOMPARE(player_->PositionSeconds(), length);
}

void MoviePlayerTest::panelsFollowThePositionTenTimesASecond()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    const double length = player_->LengthSeconds();
    player_->setRangeEndSeconds(length);
    auto *tracker = player_->findChild<QSlider *>(QStringLiteral("Tracker"));
    auto *position = player_->findChild<QLabel *>(QStringLiteral("PositionLabel"));
    QVERIFY(tracker && position);
    QSignalSpy moved(tracker, &QSlider::valueChanged);
    player_->StartPlayback();
    QTRY_COMPARE_WITH_TIMEOUT(player_->playState(), MovieStopped, 8000);
    // The core reports each of the 25 frames a second; the panels show
    // tenths, so they need no more than ten updates a second (and one at
    // the end).
    QVERIFY2(moved.count() <= qCeil(length * 10) + 2, qPrintable(QString::number(moved.count())));
    QVERIFY(moved.count() >= 5);
    QCOMPARE(tracker->value(), static_cast<int>(length * 1000));
    QCOMPARE(position->text(), movietexts::PositionPrefix + MoviePanels::timeText(length));
}

void MoviePlayerTest::playsToTheEndWithEqualPosition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("rangeEnd");
    QTest::addColumn<double>("startAt");
    QTest::newRow("movie to its length") << "movie.mpg" << -1.0 << 1.0;
    QTest::newRow("sound to its length") << "sound.wav" << -1.0 << 1.2;
    QTest::newRow("movie to an earlier range end") << "movie.mpg" << 1.3 << 0.6;
}

void MoviePlayerTest::playsToTheEndWithEqualPosition()
{
    QFETCH(QString, file);
    QFETCH(double, rangeEnd);
    QFETCH(double, startAt);
    QVERIFY(openAndWait(dir_.filePath(file)));
    // As the player does on open: the range ends at the length.
    player_->setRangeEndSeconds(rangeEnd < 0 ? player_->LengthSeconds() : rangeEnd);
    const double end = rangeEnd < 0 ? player_->LengthSeconds() : rangeEnd;
    player_->setPositionSeconds(startAt);

    QString positionAtEnd, endText;
    connect(player_, &MoviePlayer::PlayStateChanged, this, [&](int, int newState) {
        if (newState == MovieStopped) {
            positionAtEnd = Format(player_->PositionSeconds(), QStringLiteral("#####.0"));
            endText = Format(end, QStringLiteral("#####.0"));
        }
    });
    player_->StartPlayback();
    QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}}));
    QTRY_COMPARE_WITH_TIMEOUT(states_.size(), 2, 8000);
    QCOMPARE(states_.last(), qMakePair(2, 0));
    QCOMPARE(positionAtEnd, endText);
    if (rangeEnd < 0)
        QCOMPARE(positionAtEnd, Format(player_->LengthSeconds(), QStringLiteral("#####.0")));
    QCOMPARE(player_->PositionSeconds(), end);

    // Playing again starts over from the beginning.
    player_->StartPlayback();
    QCOMPARE(states_.last(), qMakePair(0, 2));
    QVERIFY(player_->PositionSeconds() < 0.05);
    player_->StopPlayback();
}

void MoviePlayerTest::repeats_data()
{
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<double>("rangeEnd");
    QTest::newRow("without end, at the file's end") << 0 << 0.0;
    QTest::newRow("without end, at a range end") << 0 << 0.8;
    QTest::newRow("twice, at a range end") << 2 << 0.8;
}

void MoviePlayerTest::repeats()
{
    QFETCH(int, repeatCount);
    QFETCH(double, rangeEnd);
    QVERIFY(openAndWait(path("movie.mpg")));
    player_->setRepeatCount(repeatCount);
    player_->setRangeEndSeconds(rangeEnd > 0 ? rangeEnd : player_->LengthSeconds());
    const double end = rangeEnd > 0 ? rangeEnd : player_->LengthSeconds();
    player_->setPositionSeconds(end - 0.5);

    // Count the times the position goes back to the start while playing.
    int wraps = 0;
    double last = player_->PositionSeconds();
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        const double now = player_->PositionSeconds();
        if (now < last - 0.2)
            ++wraps;
        last = now;
    });
    sampler.start(20);
    player_->StartPlayback();
    if (repeatCount == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(wraps >= 2, 8000);
        QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}}));
        QCOMPARE(player_->playState(), MovieRunning);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(states_.size(), 2, 8000);
        QCOMPARE(states_.last(), qMakePair(2, 0));
        QCOMPARE(wraps, 1);
        QCOMPARE(player_->PositionSeconds(), end);
    }
}

void MoviePlayerTest::soundsShorterThanTheStartDelayEndThePlay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("repeatCount");
    QTest::newRow("0.05 s") << "short-0.05.wav" << 1;
    QTest::newRow("0.1 s") << "short-0.1.wav" << 1;
    QTest::newRow("0.15 s") << "short-0.15.wav" << 1;
    QTest::newRow("WAV cut to 512 bytes") << "cut-512.wav" << 1;
    QTest::newRow("WAV cut to 2048 bytes") << "cut-2048.wav" << 1;
    QTest::newRow("0.1 s, twice") << "short-0.1.wav" << 2;
}

void MoviePlayerTest::soundsShorterThanTheStartDelayEndThePlay()
{
    // As the list plays a sound: opened paused, the range set to the
    // length, started after a delay of 500 ms in which the core may already
    // have decoded the whole sound. Each play must still end, stopped at
    // the length.
    QFETCH(QString, file);
    QFETCH(int, repeatCount);
    QVERIFY(openAndWait(dir_.filePath(file)));
    const double length = player_->LengthSeconds();
    QVERIFY(length > 0);
    player_->setRangeEndSeconds(length);
    player_->setRepeatCount(repeatCount);

    // Every pass shows the end on the tracker before the next one starts.
    auto *tracker = player_->findChild<QSlider *>(QStringLiteral("Tracker"));
    QVERIFY(tracker);
    int endsShown = 0;
    connect(tracker, &QSlider::valueChanged, this, [&](int value) {
        if (value == tracker->maximum())
            ++endsShown;
    });
    QString positionAtStop;
    connect(player_, &MoviePlayer::PlayStateChanged, this, [&](int, int newState) {
        if (newState == MovieStopped)
            positionAtStop = Format(player_->PositionSeconds(), QStringLiteral("#####.0"));
    });
    QTimer::singleShot(500, player_, &MoviePlayer::StartPlayback);
    QTRY_COMPARE_WITH_TIMEOUT(states_.size(), 2, 10000);
    QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}, {2, 0}}));
    QCOMPARE(positionAtStop, Format(length, QStringLiteral("#####.0")));
    QCOMPARE(player_->PositionSeconds(), length);
    QCOMPARE(endsShown, repeatCount);
}

void MoviePlayerTest::pausesResumesAndStops()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    player_->StartPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > 0.3, 5000);
    player_->PausePlayback();
    const double paused = player_->PositionSeconds();
    player_->StartPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > paused + 0.2, 5000);
    player_->PausePlayback();
    player_->PausePlayback(); // no change, no event
    player_->StopPlayback();
    QCOMPARE(player_->PositionSeconds(), 0.0);
    QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}, {2, 1}, {1, 2}, {2, 1}, {1, 0}}));
}

void MoviePlayerTest::reportsBrokenFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::newRow("missing path") << "no such file.mpg" << int(MoviePlayer::FileMissing);
    QTest::newRow("directory") << "folder.mpg" << int(MoviePlayer::NotAFile);
    QTest::newRow("zero bytes") << "empty.mpg" << int(MoviePlayer::UnknownFormat);
    QTest::newRow("text named .mpg") << "text.mpg" << int(MoviePlayer::UnknownFormat);
    QTest::newRow("MPEG header, then garbage") << "garbage.mpg" << int(MoviePlayer::CorruptFile);
}

void MoviePlayerTest::reportsBrokenFiles()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    const QString full = dir_.filePath(file);
    // The failure goes to the movie log with the path and its code.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot play %1: code %2, ")
                                                              .arg(QRegularExpression::escape(full),
                                                                   QString::number(code))));
    // A file the core reads and cannot make out: the core's own message
    // of it goes to the movie log too.
    if (code == MoviePlayer::UnknownFormat)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^libmpv \\[[^]]+\\] \\S")));
    QSignalSpy opened(player_, &MoviePlayer::OpenCompleted);
    player_->setSourcePath(full);
    QVERIFY(errors_.isEmpty()); // never inside the setter
    // On a loaded machine (a sanitizer build beside other tests) the core
    // may take long to give up on a file: the wait lasts as long as the
    // open's own time limit allows it.
    QTRY_COMPARE_WITH_TIMEOUT(errors_.size(), 1, MoviePlayer::OpenTimeLimitMs + 5000);
    QCOMPARE(errors_[0].code, code);
    QVERIFY(errors_[0].code != MoviePlayer::PartialPlayback);
    QCOMPARE(errors_[0].source, full);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!player_->isOpen());
    // The component's own report, since its owner did not keep it hidden:
    // a notice in its display with the text and the path, never a
    // box; the component is large enough to show it, also with every panel
    // hidden.
    QVERIFY(reports_.isEmpty());
    QCOMPARE(player_->noticeText(), errors_[0].description + QLatin1Char('\n') + full);
    auto *notice = player_->findChild<QLabel *>(QStringLiteral("MovieNotice"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().startsWith(errors_[0].description));
    QVERIFY(player_->rect().contains(notice->geometry()));
    QVERIFY(notice->height() >= notice->sizeHint().height());
    player_->setDisplayPanelVisible(false);
    player_->setControlPanelVisible(false);
    player_->setTrackerVisible(false);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->height() >= notice->sizeHint().height() && player_->height() >= notice->height());

    // Playing a failed file does nothing; the next file opens normally and
    // takes the notice down.
    player_->StartPlayback();
    QVERIFY(states_.isEmpty());
    QVERIFY(openAndWait(path("movie.mpg")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(player_->noticeText().isEmpty());
    QVERIFY(!notice->isVisible());
}

void MoviePlayerTest::theOwnerMayKeepTheReportHidden()
{
    // Asked after the event, with the event's code.
    QList<int> asked;
    player_->setReportWanted([&](MoviePlayer::ErrorCode code) {
        asked << errors_.size() << code;
        return false;
    });
    player_->setSourcePath(path("text.mpg"));
    QTRY_COMPARE_WITH_TIMEOUT(errors_.size(), 1, 10000);
    QCOMPARE(asked, (QList<int>{1, MoviePlayer::UnknownFormat}));
    QVERIFY(reports_.isEmpty());
    QVERIFY(player_->noticeText().isEmpty());
    QVERIFY(!player_->findChild<QLabel *>(QStringLiteral("MovieNotice"))->isVisible());
}

void MoviePlayerTest::partialFileReports578AndOpens()
{
    QList<QString> order;
    connect(player_, &MoviePlayer::PlaybackError, this,
            [&](MoviePlayer::ErrorCode code) { order << QString::number(code); });
    connect(player_, &MoviePlayer::OpenCompleted, this, [&] { order << QStringLiteral("open"); });
    QVERIFY(openAndWait(path("partial.avi")));
    QCOMPARE(order, (QList<QString>{"578", "open"}));
    QVERIFY(reports_.isEmpty());
    QVERIFY(player_->noticeText().startsWith(errors_.value(0).description));
    QCOMPARE(player_->PictureWidth(), 160);
    QVERIFY(std::abs(player_->LengthSeconds() - 2.0) < 0.1);
    player_->StartPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > 0.2, 5000);
}

void MoviePlayerTest::damagedMoviePlaysWhatItCan_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("cut short") << "truncated.mpg";
    QTest::newRow("a stretch left out") << "splice-gap.mpg";
    QTest::newRow("garbage in the gap") << "splice-garbage.mpg";
}

void MoviePlayerTest::damagedMoviePlaysWhatItCan()
{
    // A file that has a picture to show opens and plays to its end,
    // however early the decoders' complaints about its damage arrive; the
    // same every time.
    QFETCH(QString, file);
    for (int round = 0; round < 3; ++round) {
        QVERIFY2(openAndWait(dir_.filePath(file)), qPrintable(QString::number(round)));
        QVERIFY(errors_.isEmpty());
        QCOMPARE(player_->PictureWidth(), 160);
        QVERIFY(player_->LengthSeconds() > 0);
    }
    player_->setRangeEndSeconds(player_->LengthSeconds());
    player_->StartPlayback();
    QTRY_COMPARE_WITH_TIMEOUT(player_->playState(), MovieStopped, 8000);
    QCOMPARE(states_, (QList<QPair<int, int>>{{0, 2}, {2, 0}}));
    QCOMPARE(player_->PositionSeconds(), player_->LengthSeconds());
    QVERIFY(errors_.isEmpty());
}

void MoviePlayerTest::newPathWinsOverOneStillOpening()
{
    QSignalSpy opened(player_, &MoviePlayer::OpenCompleted);
    // Quick changes: only the last file set may report.
    player_->setSourcePath(path("movie.mpg"));
    player_->setSourcePath(path("text.mpg"));
    player_->setSourcePath(path("movie.mpg"));
    player_->setSourcePath(path("sound.wav"));
    QVERIFY(opened.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(player_->LengthSeconds() > 0, true, 100);
    QCOMPARE(opened.count(), 1);
    QVERIFY(errors_.isEmpty());
    QCOMPARE(player_->PictureWidth(), 0);

    // Leaving a playing file stops it, told with that file's position,
    // length and load number, so no end of item is seen.
    QVERIFY(openAndWait(path("movie.mpg")));
    const quint64 load = player_->loadNumber();
    player_->StartPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(player_->PositionSeconds() > 0.2, 5000);
    double lengthAtStop = -1;
    quint64 loadAtStop = 0;
    connect(player_, &MoviePlayer::PlayStateChanged, this, [&](MoviePlayState, MoviePlayState state) {
        if (state == MovieStopped) {
            lengthAtStop = player_->LengthSeconds();
            loadAtStop = player_->loadNumber();
        }
    });
    player_->setSourcePath(path("sound.wav"));
    QCOMPARE(states_.last(), qMakePair(2, 0));
    QVERIFY(std::abs(lengthAtStop - 2.0) < 0.1);
    QCOMPARE(loadAtStop, load);
    QCOMPARE(player_->loadNumber(), load + 1);
    QCOMPARE(player_->LengthSeconds(), 0.0);
    QVERIFY(opened.wait(10000));

    // Opened and closed again and again, every open completes.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(openAndWait(path(i % 2 ? "movie.mpg" : "sound.wav")));
        QCOMPARE(player_->PictureWidth(), i % 2 ? 160 : 0);
        player_->setSourcePath(QString());
    }
    QVERIFY(errors_.isEmpty());
}

void MoviePlayerTest::clicksAndAccessibleControls()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    player_->setPositionControlsVisible(true);
    player_->setSelectionControlsVisible(true);
    QSignalSpy clicked(player_, &MoviePlayer::Clicked);
    auto *picture = player_->findChild<QWidget *>(QStringLiteral("MoviePicture"));
    QVERIFY(picture);
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    QCOMPARE(clicked.count(), 1);

    QAccessibleInterface *pictureAccess = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(pictureAccess);
    QVERIFY(!pictureAccess->text(QAccessible::Name).isEmpty());
    QVERIFY(pictureAccess->actionInterface());
    pictureAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 2);

    // Every panel button has a name and can be pressed through its
    // accessible interface.
    const char *buttons[] = {"PlayButton", "PauseButton", "StopButton", "ToStartButton",
                             "ToEndButton", "SelectionStartButton", "SelectionEndButton"};
    for (const char *name : buttons) {
        auto *button = player_->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button && button->isVisibleTo(window_.get()), name);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(button);
        QVERIFY2(access && !access->text(QAccessible::Name).isEmpty(), name);
        QVERIFY2(access->actionInterface(), name);
    }
    // A press through the accessible interface clicks the button a moment later.
    auto press = [&](const char *name) {
        auto *button = player_->findChild<QPushButton *>(QString::fromLatin1(name));
        QSignalSpy clickedButton(button, &QPushButton::clicked);
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        return QTest::qWaitFor([&] { return clickedButton.count() == 1; }, 2000);
    };
    QVERIFY(press("PlayButton"));
    QCOMPARE(player_->playState(), MovieRunning);
    QVERIFY(press("PauseButton"));
    QCOMPARE(player_->playState(), MoviePaused);

    // Selection: marking an end before the file's end makes playback stop there.
    player_->setPositionSeconds(0.4);
    QVERIFY(press("SelectionStartButton"));
    player_->setPositionSeconds(0.9);
    QVERIFY(press("SelectionEndButton"));
    QCOMPARE(player_->selectionStartSeconds(), 0.4);
    QCOMPARE(player_->RangeEndSeconds(), 0.9);
    states_.clear();
    QVERIFY(press("PlayButton"));
    QTRY_COMPARE_WITH_TIMEOUT(player_->playState(), MovieStopped, 5000);
    QCOMPARE(player_->PositionSeconds(), 0.9);
    QVERIFY(press("PlayButton")); // at the end of the selection: from its start again
    QCOMPARE(player_->PositionSeconds(), 0.4);
    QVERIFY(press("StopButton"));
    QVERIFY(press("ToEndButton"));
    QCOMPARE(player_->PositionSeconds(), 0.9);
    QVERIFY(press("ToStartButton"));
    QCOMPARE(player_->PositionSeconds(), 0.0);
}

void MoviePlayerTest::fullScreenAndBack()
{
    QVERIFY(openAndWait(path("movie.mpg")));
    QVERIFY(player_->setFullScreen(true));
    QVERIFY(player_->FullScreen());
    auto fullScreenView = [&] { return player_->findChild<QWidget *>(QStringLiteral("MovieFullScreen")); };
    QVERIFY(!fullScreenView() || !fullScreenView()->isVisible()); // shown once playing
    player_->StartPlayback();
    QWidget *view = fullScreenView();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->geometry(), QRect(0, 0, 800, 600));
    // The picture keeps its proportions: 160 x 120 fills 800 x 600 exactly.
    QTRY_VERIFY_WITH_TIMEOUT(near(view->grab().toImage().pixel(400, 300), MovieColour), 5000);
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->isVisible());
    QVERIFY(!player_->FullScreen());
    QCOMPARE(player_->playState(), MovieRunning);

    // Switched on while playing it shows at once; hiding the component
    // (the player shows a picture item instead) takes it down.
    QVERIFY(player_->setFullScreen(true));
    QVERIFY(view->isVisible());
    player_->hide();
    QVERIFY(!view->isVisible());
}

void MoviePlayerTest::audioOutputComesFromTheEnvironment()
{
    // The "pcm" output writes audiodump.wav into the working folder.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    const QByteArray ao = qgetenv("QUORVID_MPV_AO");
    QVERIFY(QDir::setCurrent(work.path()));
    qputenv("QUORVID_MPV_AO", "pcm");
    auto *player = new MoviePlayer(window_.get());
    qputenv("QUORVID_MPV_AO", ao);
    QSignalSpy opened(player, &MoviePlayer::OpenCompleted);
    player->setSourcePath(path("sound.wav"));
    const bool ok = opened.wait(10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(work.filePath(QStringLiteral("audiodump.wav"))), 5000);
    delete player;
    QDir::setCurrent(before);
    QVERIFY(ok);
}

void MoviePlayerTest::handlersMayDestroyThePlayer_data()
{
    // The player window closes, and destroys the component, from inside
    // these events.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("file");
    QTest::newRow("open completed") << "open" << "movie.mpg";
    QTest::newRow("end of playback") << "end" << "sound.wav";
    QTest::newRow("playback error") << "error" << "garbage.mpg";
}

void MoviePlayerTest::handlersMayDestroyThePlayer()
{
    QFETCH(QString, event);
    QFETCH(QString, file);
    QPointer<MoviePlayer> player(player_);
    auto destroy = [&] { delete player.data(); };
    if (event == QLatin1String("open")) {
        connect(player_, &MoviePlayer::OpenCompleted, this, destroy);
    } else if (event == QLatin1String("end")) {
        connect(player_, &MoviePlayer::OpenCompleted, this, [&] {
            player->setPositionSeconds(player->LengthSeconds() - 0.3);
            player->StartPlayback();
        });
        connect(player_, &MoviePlayer::PlayStateChanged, this, [&](int, int state) {
            if (state == MovieStopped)
                destroy();
        });
    } else {
        connect(player_, &MoviePlayer::PlaybackError, this, destroy);
    }
    player_->setSourcePath(dir_.filePath(file));
    QTRY_VERIFY_WITH_TIMEOUT(player.isNull(), 10000);
    player_ = nullptr;
    QVERIFY(reports_.isEmpty()); // the component never opens a box
    // Events still queued for it must come to nothing.
    QCoreApplication::processEvents();
}

QTEST_MAIN(MoviePlayerTest)
#include "movie_player_qtest.moc"
