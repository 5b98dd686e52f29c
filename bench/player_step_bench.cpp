// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through 50 JPEG photos of 12 megapixels at a quarter of the
// screen: the time from NextItem to the picture painted (the player
// reports the item shown once it is), with the next photo preloaded (the
// item was shown for a while first), and for a jump to a photo that was
// not read ahead (the player had finished reading ahead; the jump goes
// three items on, past the two it reads ahead at most). Each jump takes
// turns with its peer, djpeg decoding the same file to /dev/null at the
// same size: whole at PlaySize 0; at PlaySize 3 at the DCT scale the
// player decodes at there (1/8 for the photos 4000 x 3000, 1/4 for those
// shown 3000 x 4000 on a screen of 4:3). The photos are stepped through
// three ways: tagged with EXIF orientation 1 (as stored), the same bytes
// tagged 6 (a quarter turn clockwise: shown 3000 x 4000, so a box of the
// screen's shape may take a larger DCT scale), and the same pictures
// stored 3000 x 4000 upright, tagged 1: the peer that shows the same
// picture at the same scale, which the photos tagged 6 may step at most
// 1.2 times as slowly as at PlaySize 3. All three again at PlaySize 0,
// where the whole photo is decoded (and turned), and the photos tagged 6
// may step at most 1.2 times as slowly as the same bytes tagged 1. The
// three sets take turns, in rotating order. Of the jumps, the one at
// PlaySize 0 of the photos tagged 1 carries a target against djpeg (at
// most 1.0 times, which counts on two cores); the other jumps are printed
// beside their peers for reading.
// Then Page Down held (30 steps a second) through all 50 at PlaySize 0 and
// 3: the event loop's stalls (the 99th percentile at most 16 ms), and the
// last picture shown must be the one stepped to. The benchmark waits in
// an event loop of its own meanwhile, which sleeps until the next event,
// so that its waiting is no stall.

#include "core/PixelBudget.h"
#include "core/ProgramState.h"
#include "platform/Fonts.h"
#include "imaging/ImagingKit.h"
#include "imaging/ImgKitDisp.h"
#include "playback/PlayerWindow.h"
#include "playback/Preloader.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestImages.h"
#include "BenchFigure.h"
#include "BenchPhotos.h"
#include "support/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace quorvid;

using benchsupport::median;

namespace {

constexpr int Photos = 50;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[at];
}

// How long the event loop could not run: a probe timer that should fire
// every ProbeMs records each lateness.
class StallProbe {
public:
    static constexpr int ProbeMs = 2;
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(ProbeMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            stalls_.push_back(std::max(0.0, now - last_ - ProbeMs));
            last_ = now;
        });
    }
    void start()
    {
        stalls_.clear();
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    std::vector<double> stop()
    {
        timer_.stop();
        return stalls_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    std::vector<double> stalls_;
};

// Runs an event loop until `done` holds, checked whenever `signal` of
// `sender` is emitted, or `ms` have passed. The loop sleeps in the
// system's wait for events, so timers fire on time meanwhile.
template <typename Sender, typename Signal>
bool runEventsUntil(const Sender *sender, Signal signal, const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.start(ms);
    loop.exec();
    return done();
}

// djpeg decoding `file` to /dev/null, whole or at `scale` ("1/8"): the
// milliseconds from its start to its end.
double djpegMs(const QString &file, const QString &scale = {})
{
    QStringList arguments;
    if (!scale.isEmpty())
        arguments << QStringLiteral("-scale") << scale;
    arguments << QStringLiteral("-outfile") << QStringLiteral("/dev/null") << file;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("djpeg"), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(file));
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Memory as the program has it: large blocks go back to the system.
    returnLargeBlocksToTheSystem();
    QApplication app(argc, argv);
    installFontSubstitutions();
    QTemporaryDir dir;
    QStringList files;
    QStringList turnedFiles;  // the same bytes, orientation 6
    QStringList uprightFiles; // the pictures orientation 6 shows, stored so
    std::printf("writing %d photos of 4000 x 3000 pixels tagged with orientation 1 and 6, "
                "and stored 3000 x 4000...\n",
                Photos);
    std::fflush(stdout);
    const auto writeTagged = [&dir](const QString &name, const QByteArray &jpeg, int orientation) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly)
            || !file.write(testsupport::withSegmentAfterSoi(jpeg, testsupport::exifOrientationSegment(orientation)))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            std::exit(1);
        }
        return path;
    };
    for (int i = 0; i < Photos; ++i) {
        const QImage picture = bench::photo(i);
        const QByteArray jpeg = encodeJpeg(picture, 90, JpegColour::Colour);
        const QString name = QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        files << writeTagged(name, jpeg, 1);
        turnedFiles << writeTagged(QStringLiteral("turned-") + name, jpeg, 6);
        uprightFiles << writeTagged(QStringLiteral("upright-") + name,
                                    encodeJpeg(picture.transformed(QTransform().rotate(90)), 90, JpegColour::Colour), 1);
    }

    ProgramState state;
    state.runMode = RunMode::ListPlay;
    state.PlayQueue = files;
    while (state.PlayQueue.size() < PlayQueueSlots)
        state.PlayQueue << QString();
    state.CurrentPath = files.first();
    Settings settings;
    settings.PlaySize = 3;
    settings.AutoStart = 0;
    PlayerContext context;
    context.state = &state;
    context.settings = &settings;
    context.registeredCount = [] { return Photos; };
    auto *window = new PlayerWindow(context);
    window->show();
    if (!QTest::qWaitFor([&] { return controlOf<ImgKitDisp>(window, "ImgKitDisp1")->handle() != 0; }, 20000)) {
        std::fprintf(stderr, "the first photo was not shown within 20 s\n");
        return 1;
    }

    // From the step to its picture painted: the player paints the picture
    // before it reports the item shown. What it starts after that (the
    // read-ahead of the next items) is not the step's.
    const auto step = [&] {
        QSignalSpy shown(&window->sequencer(), &Sequencer::itemShown);
        QElapsedTimer timer;
        double shownMs = -1;
        const QMetaObject::Connection timing =
            QObject::connect(&window->sequencer(), &Sequencer::itemShown, [&] {
                if (shownMs < 0)
                    shownMs = timer.nsecsElapsed() / 1e6;
            });
        timer.start();
        window->sequencer().NextItem();
        if (shown.isEmpty() && !shown.wait(20000))
            std::fprintf(stderr, "a photo was not shown within 20 s\n");
        QObject::disconnect(timing);
        return shownMs;
    };

    // Until the read-ahead has finished: the item was shown for a while.
    const auto settle = [&](int item) {
        if (!QTest::qWaitFor([&] { return !window->preloader().busy(); }, 20000))
            std::fprintf(stderr, "photo %d: the preload did not finish within 20 s\n", item + 1);
    };
    // Both ways of stepping through one set of photos, from its first.
    struct Steps {
        std::vector<double> preloaded;
        std::vector<double> jumps;
        std::vector<double> peer; // djpeg on the file of each jump
    };
    // The player reads at most two items ahead: three on is one it has not
    // read.
    constexpr int JumpBy = 3;
    static_assert(Photos % JumpBy != 0, "the jumps go through every photo");
    // The DCT scale of a photo of `own` pixels (upright) at PlaySize 3: of
    // the size shown, a quarter of the screen.
    const QSize screen = window->screen()->size();
    const auto quarterScale = [&screen](const QSize &own) {
        const QSize decoded = jpegDecodeSizeFor(own, screen / 2);
        return QStringLiteral("%1/8").arg(decoded.width() * 8 / own.width());
    };
    const auto stepThrough = [&](const QStringList &set, const QSize &own, int playSize, Steps *into) {
        settings.PlaySize = playSize;
        const QString peerScale = playSize == 3 ? quarterScale(own) : QString();
        for (int i = 0; i < Photos; ++i)
            state.PlayQueue[i] = set[i];
        state.CurrentIndex = Photos - 1;
        step(); // wraps to photo 0 of the set
        for (int i = 0; i < Photos; ++i) {
            settle(i);
            into->preloaded.push_back(step());
        }
        // A jump, then djpeg on the same file, with nothing else at work.
        for (int i = 0; i < Photos; ++i) {
            settle(state.CurrentIndex);
            state.CurrentIndex = (state.CurrentIndex + JumpBy - 1) % Photos;
            into->jumps.push_back(step());
            const QString jumpedTo = state.CurrentPath;
            settle(state.CurrentIndex);
            into->peer.push_back(djpegMs(jumpedTo, peerScale));
        }
    };
    // The three sets take turns, three rounds in a rotating order, so that
    // each sees the machine as the others do.
    constexpr int Rounds = 3;
    struct Medians {
        double preloaded = 0;
        double jump = 0;
        double peer = 0;
    };
    const auto alternate = [&](int playSize) {
        const QStringList *sets[] = {&files, &turnedFiles, &uprightFiles};
        const QSize own[] = {QSize(4000, 3000), QSize(3000, 4000), QSize(3000, 4000)};
        Steps steps[3];
        for (int round = 0; round < Rounds; ++round)
            for (int k = 0; k < 3; ++k) {
                const int set = (k + round) % 3;
                stepThrough(*sets[set], own[set], playSize, &steps[set]);
            }
        std::array<Medians, 3> medians;
        for (int set = 0; set < 3; ++set)
            medians[set] = {median(steps[set].preloaded), median(steps[set].jumps), median(steps[set].peer)};
        return medians;
    };
    const auto quarter = alternate(3);
    const auto whole = alternate(0);
    const Medians asStored = quarter[0], turned = quarter[1], upright = quarter[2];
    const Medians wholeAsStored = whole[0], wholeTurned = whole[1], wholeUpright = whole[2];
    for (int i = 0; i < Photos; ++i)
        state.PlayQueue[i] = files[i];

    // Page Down held: a key every 33 ms from photo 0 to the last.
    struct Held {
        int playSize;
        double p99 = 0;
        double max = 0;
        double settle = 0; // last key to the last photo shown
        bool lastShown = false;
    };
    std::vector<Held> held{{0}, {3}};
    for (Held &run : held) {
        settings.PlaySize = run.playSize;
        state.CurrentIndex = Photos - 1;
        QSignalSpy shown(&window->sequencer(), &Sequencer::itemShown);
        window->sequencer().NextItem(); // wraps to photo 0
        if (!shown.wait(20000) && shown.isEmpty())
            std::fprintf(stderr, "photo 0 was not shown within 20 s\n");
        (void)QTest::qWaitFor([&] { return !window->preloader().busy(); }, 20000);
        shown.clear();
        StallProbe probe;
        probe.start();
        int keys = 0;
        QTimer repeat;
        repeat.setTimerType(Qt::PreciseTimer);
        repeat.setInterval(33);
        QObject::connect(&repeat, &QTimer::timeout, [&] {
            QTest::keyClick(window, Qt::Key_PageDown);
            if (++keys == Photos - 1)
                repeat.stop();
        });
        repeat.start();
        (void)runEventsUntil(&repeat, &QTimer::timeout, [&] { return keys == Photos - 1; }, 60000);
        QElapsedTimer settled;
        settled.start();
        const QString last = files.last();
        (void)runEventsUntil(&window->sequencer(), &Sequencer::itemShown,
                             [&] { return !shown.isEmpty() && shown.last().at(0).toString() == last; }, 20000);
        run.settle = settled.nsecsElapsed() / 1e6;
        const std::vector<double> stalls = probe.stop();
        run.p99 = percentile(stalls, 0.99);
        run.max = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
        QTest::qWait(300); // anything still queued would show now
        run.lastShown = state.CurrentPath == last && !shown.isEmpty() && shown.last().at(0).toString() == last &&
                        !window->sequencer().decoding();
    }
    window->close();

    std::printf("median from NextItem to the picture painted, PlaySize 3 on %dx%d:\n", window->screen()->size().width(),
                window->screen()->size().height());
    std::printf("  preloaded: %.1f ms (target <= 20 ms)\n", asStored.preloaded);
    std::printf("  a jump to a photo not read ahead: %.1f ms (target <= 60 ms)\n", asStored.jump);
    bool met = asStored.preloaded <= 20 && asStored.jump <= 60;
    // Each jump against djpeg on the same file at the same size, run by
    // turns with it.
    std::printf("median jump to a photo not read ahead against djpeg decoding the same file to /dev/null, run by "
                "turns, %d jumps a set:\n",
                Rounds * Photos);
    const QString wide = QStringLiteral("djpeg -scale ") + quarterScale(QSize(4000, 3000));
    const QString tall = QStringLiteral("djpeg -scale ") + quarterScale(QSize(3000, 4000));
    const QString wholePeer = QStringLiteral("djpeg");
    const struct {
        const char *what;
        const QString &peer;
        const Medians &set;
        bool target;
    } jumps[] = {
        {"PlaySize 3, tagged 1", wide, asStored, false},
        {"PlaySize 3, tagged 6", tall, turned, false},
        {"PlaySize 3, stored 3000 x 4000", tall, upright, false},
        {"PlaySize 0, tagged 1", wholePeer, wholeAsStored, true},
        {"PlaySize 0, tagged 6", wholePeer, wholeTurned, false},
        {"PlaySize 0, stored 3000 x 4000", wholePeer, wholeUpright, false},
    };
    for (const auto &jump : jumps) {
        const double ratio = jump.set.jump / jump.set.peer;
        std::printf("  %s: %.1f ms, %s %.1f ms; ratio %.2f%s\n", jump.what, jump.set.jump, qPrintable(jump.peer),
                    jump.set.peer, ratio, jump.target ? " (target <= 1.0)" : "");
        met = met && (!jump.target || ratio <= 1.0);
    }
    for (const auto &jump : jumps) {
        const QByteArray job = QByteArray("a jump to a photo not read ahead, ") + jump.what;
        benchsupport::printFigure(job.constData(), jump.set.jump, "ms", jump.peer.toUtf8().constData(),
                                  jump.set.peer, jump.target ? 1.0 : 0);
    }
    std::printf("median step in ms over %d alternating rounds: tagged 1 (4000 x 3000) / tagged 6 (shown 3000 x 4000) / "
                "stored 3000 x 4000; tagged 6 against the other two\n",
                Rounds);
    // At PlaySize 3 the photos tagged 6 may take a larger DCT scale than the
    // same bytes tagged 1 (they stand in the box the other way), so their
    // peer there is the stored upright picture; at PlaySize 0 every photo
    // is decoded whole, and the peer is the same bytes tagged 1.
    enum class Peer { Upright, AsStored };
    const struct {
        const char *what;
        double asStored, turned, upright;
        Peer peer;
    } rows[] = {
        {"PlaySize 3, preloaded", asStored.preloaded, turned.preloaded, upright.preloaded, Peer::Upright},
        {"PlaySize 3, a jump", asStored.jump, turned.jump, upright.jump, Peer::Upright},
        {"PlaySize 0, preloaded", wholeAsStored.preloaded, wholeTurned.preloaded, wholeUpright.preloaded,
         Peer::AsStored},
        {"PlaySize 0, a jump", wholeAsStored.jump, wholeTurned.jump, wholeUpright.jump, Peer::AsStored},
    };
    for (const auto &row : rows) {
        const double againstAsStored = row.turned / row.asStored;
        const double againstUpright = row.turned / row.upright;
        std::printf("  %s: %.1f / %.1f / %.1f; %.2f times tagged 1's%s, %.2f times the stored upright's%s\n", row.what,
                    row.asStored, row.turned, row.upright, againstAsStored,
                    row.peer == Peer::AsStored ? " (target <= 1.2)" : "", againstUpright,
                    row.peer == Peer::Upright ? " (target <= 1.2)" : "");
        met = met && (row.peer == Peer::AsStored ? againstAsStored : againstUpright) <= 1.2;
    }
    for (const Held &run : held) {
        std::printf("Page Down held, 30 steps a second, PlaySize %d: event-loop stalls p99 %.1f ms (target <= 16 ms), "
                    "max %.1f ms; last photo shown %.0f ms after the last key; %s\n",
                    run.playSize, run.p99, run.max, run.settle,
                    run.lastShown ? "the last photo is the one stepped to" : "the last photo is NOT the one stepped to");
        met = met && run.p99 <= 16 && run.lastShown;
    }
    std::printf("%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
