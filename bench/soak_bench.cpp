// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: the player window plays one list of 200 damaged media files, a few
// intact ones and three large pictures (a 6000 x 4000 JPEG, a 4000 x 4000
// BMP and an 8000 x 8000 WMF, each also damaged a few ways) over and over,
// as the main window's Run does, with QuietErrors 1 and ImageSeconds 1. For
// each pass over the list (counted by the sequencer stepping from the last
// entry to the first) it reports the wall time, the items shown and failed,
// the longest stall of the event loop and the peak and lowest resident
// memory. It passes when pass 3's peak is at most pass 2's plus 10 %, the
// last pass's lowest at most pass 2's lowest plus 20 % (memory given back
// after each pass, not kept by the allocator), and no message box was asked
// for.
//
// Run (it needs an X display):
//   xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" build/bin/soak_bench [--passes N] [--pass-limit SECONDS]
//            [--keep FOLDER]   (the files and the list's order, list.txt, are written there and left)
// QUORVID_MPV_AO defaults to null here, so no sound device is needed. A pass
// takes about 135 s, so the default run lasts about 7 minutes. The
// program's start-up allocator setting is made here too, as in main().
//
// The damaged files are made from small intact ones (an MPEG-1 movie and a
// WAV sound from ffmpeg, a BMP and an ICO from QImage, a JPEG from the
// program's encoder): truncated at several points, with bits flipped at
// random offsets (fixed seed), spliced (the head of one with the tail of
// another) and empty. The large pictures are made the same way, the WMF by
// hand (80 bytes).

#include "core/PixelBudget.h"
#include "core/ProgramState.h"
#include "imaging/ImagingKit.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"

#include "ResidentMemory.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace quorvid;

namespace {

constexpr int MinPasses = 3;
constexpr int DefaultPassLimitSeconds = 900;
constexpr int TickMs = 10; // the event-loop stall probe
constexpr int RssSampleMs = 50; // the resident-memory sampler
constexpr quint32 Seed = 20240611; // bit flips and list order

// ---- resident memory -------------------------------------------------------

// VmRSS of this process in KiB; 0 when it cannot be read.
long residentKiB()
{
    return static_cast<long>(benchsupport::residentKiB());
}

// Samples VmRSS on its own thread, so a stalled event loop cannot hide a
// peak; the UI thread takes the peak and the lowest at each pass boundary.
class RssSampler {
public:
    RssSampler()
        : thread_([this] {
            while (!stop_.load()) {
                raise(residentKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(RssSampleMs));
            }
        })
    {
    }
    ~RssSampler()
    {
        stop_ = true;
        thread_.join();
    }
    struct Period {
        long peak = 0;
        long lowest = 0;
    };
    // The peak and the lowest since the last call; the next period starts
    // at `now`.
    Period takePeriod(long now)
    {
        const long peak = peak_.exchange(now);
        const long lowest = lowest_.exchange(now);
        return {std::max(peak, now), std::min(lowest, now)};
    }

private:
    void raise(long kib)
    {
        long seen = peak_.load();
        while (kib > seen && !peak_.compare_exchange_weak(seen, kib)) { }
        seen = lowest_.load();
        while (kib > 0 && kib < seen && !lowest_.compare_exchange_weak(seen, kib)) { }
    }
    std::atomic<bool> stop_ {false};
    std::atomic<long> peak_ {0};
    std::atomic<long> lowest_ {0};
    std::thread thread_;
};

// ---- fixtures ----------------------------------------------------------------

bool runFfmpeg(const QStringList &args)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList {"-hide_banner", "-loglevel", "error", "-y"} + args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small picture with gradients and shapes, so damage to any part of it
// lands in data that matters.
QImage picture(int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((hue + 140) % 360, 220, 80));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromHsv((hue + 50 * i) % 360, 255, 255, 200));
        painter.drawEllipse(QPoint(width * (i + 1) / 8, height / 2), width / 10, height / 4);
    }
    return image;
}

QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

struct Fixture {
    QString ext;
    QByteArray bytes;
};

// One intact file of each kind; empty on failure (with a message).
std::vector<Fixture> makeFixtures(const QDir &dir)
{
    const QString movie = dir.filePath(QStringLiteral("source-movie.mpg"));
    const QString sound = dir.filePath(QStringLiteral("source-sound.wav"));
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
                    "-t", "1", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", movie})
        || !runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660", "-t", "1", "-c:a", "pcm_s16le", sound})) {
        std::fprintf(stderr, "ffmpeg could not make the movie and sound fixtures\n");
        return {};
    }
    std::vector<Fixture> fixtures {
        {QStringLiteral("mpg"), readAll(movie)},
        {QStringLiteral("wav"), readAll(sound)},
        {QStringLiteral("jpg"),
         encodeJpeg(picture(320, 240, 20).convertToFormat(QImage::Format_RGB32), 85, JpegColour::Colour)},
        {QStringLiteral("bmp"), imageBytes(picture(160, 120, 200).convertToFormat(QImage::Format_RGB32), "bmp")},
        {QStringLiteral("ico"), imageBytes(picture(32, 32, 300), "ico")},
    };
    QFile::remove(movie);
    QFile::remove(sound);
    return fixtures;
}

// The large pictures: each takes tens to hundreds of megabytes of pixels.
std::vector<Fixture> makeLargeFixtures()
{
    return {
        {QStringLiteral("jpg"),
         encodeJpeg(picture(6000, 4000, 80).convertToFormat(QImage::Format_RGB32), 85, JpegColour::Colour)},
        {QStringLiteral("bmp"), imageBytes(picture(4000, 4000, 240).convertToFormat(QImage::Format_RGB32), "bmp")},
        {QStringLiteral("wmf"), testsupport::wmfOfSize(8000, 8000)},
    };
}

// Every fixture made, and at least `minBytes` long.
bool fixturesMade(const std::vector<Fixture> &fixtures, qsizetype minBytes)
{
    for (const Fixture &fixture : fixtures) {
        if (fixture.bytes.size() < minBytes) {
            std::fprintf(stderr, "could not make the %s fixture\n", qPrintable(fixture.ext));
            return false;
        }
    }
    return true;
}

struct Damaged {
    QString name; // without extension
    QByteArray bytes;
};

QByteArray flipped(QByteArray bytes, int flips, qsizetype region, QRandomGenerator &random)
{
    for (int i = 0; i < flips; ++i) {
        const qsizetype at = random.bounded(static_cast<quint32>(region));
        bytes[at] = static_cast<char>(bytes.at(at) ^ (1 << random.bounded(8)));
    }
    return bytes;
}

// 40 damaged copies of `fixtures[self]`: empty, truncated, bit-flipped,
// spliced.
std::vector<Damaged> damage(const std::vector<Fixture> &fixtures, size_t self, QRandomGenerator &random)
{
    const QByteArray &bytes = fixtures[self].bytes;
    const qsizetype size = bytes.size();
    std::vector<Damaged> out;
    out.push_back({QStringLiteral("empty"), QByteArray()});

    // Inside the header, then through the body, then one byte short.
    for (qsizetype at : {qsizetype(1), qsizetype(2), qsizetype(8), qsizetype(16), qsizetype(40)})
        out.push_back({QStringLiteral("cut-at-%1").arg(at), bytes.left(at)});
    for (int percent : {10, 25, 50, 75, 90})
        out.push_back({QStringLiteral("cut-at-%1pct").arg(percent), bytes.left(size * percent / 100)});
    out.push_back({QStringLiteral("cut-last-byte"), bytes.left(size - 1)});

    // In the first 128 bytes (headers) and anywhere, 1 to 64 bits.
    for (int round = 0; round < 3; ++round) {
        for (int flips : {1, 8, 64}) {
            out.push_back({QStringLiteral("flip-head-%1bits-%2").arg(flips).arg(round),
                           flipped(bytes, flips, std::min<qsizetype>(128, size), random)});
            out.push_back(
                {QStringLiteral("flip-any-%1bits-%2").arg(flips).arg(round), flipped(bytes, flips, size, random)});
        }
    }

    // The head of this file with the second half of each other kind, at a
    // third and two thirds.
    for (size_t other = 0; other < fixtures.size(); ++other) {
        if (other == self)
            continue;
        const QByteArray &tail = fixtures[other].bytes;
        for (int third : {1, 2}) {
            out.push_back(
                {QStringLiteral("splice-%1-%2thirds-%3").arg(fixtures[self].ext).arg(third).arg(fixtures[other].ext),
                 bytes.left(size * third / 3) + tail.mid(tail.size() / 2)});
        }
    }
    // With itself: a stretch repeated, and a stretch left out.
    out.push_back({QStringLiteral("splice-repeat"), bytes.left(size / 2) + bytes.mid(size / 4)});
    out.push_back({QStringLiteral("splice-gap"), bytes.left(size / 4) + bytes.mid(size * 3 / 4)});
    return out;
}

// A few damaged copies of a large picture: its pixels are taken before the
// damage is met, or the file fails at its header.
std::vector<Damaged> damageLarge(const QByteArray &bytes, QRandomGenerator &random)
{
    const qsizetype size = bytes.size();
    return {
        {QStringLiteral("cut-at-50pct"), bytes.left(size / 2)},
        {QStringLiteral("cut-last-byte"), bytes.left(size - 1)},
        {QStringLiteral("flip-head-8bits"), flipped(bytes, 8, std::min<qsizetype>(128, size), random)},
        {QStringLiteral("flip-any-64bits"), flipped(bytes, 64, size, random)},
    };
}

// ---- one pass over the list ------------------------------------------------

enum Outcome : char { NotReached = 0, Failed = 1, Shown = 2 };

struct Pass {
    double wallSeconds = 0;
    int attempted = 0;
    int shown = 0;
    qint64 longestGapMs = 0; // between two ticks of the stall probe
    long peakKiB = 0;
    long lowestKiB = 0;
    long endKiB = 0;
    double slowestItemSeconds = 0;
    QString slowestItem;
    bool finished = false;
    bool limitHit = false;
    std::vector<char> outcome;
};

struct Options {
    int passes = MinPasses;
    int passLimitSeconds = DefaultPassLimitSeconds;
    QString keepFolder; // the files go here and stay; a temporary folder otherwise
};

bool parseOptions(const QStringList &args, Options *options)
{
    for (int i = 1; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QLatin1String("--passes") && i + 1 < args.size())
            options->passes = std::max(MinPasses, args[++i].toInt(&ok));
        else if (args[i] == QLatin1String("--pass-limit") && i + 1 < args.size())
            options->passLimitSeconds = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            ok = !(options->keepFolder = args[++i]).isEmpty();
        if (!ok || options->passLimitSeconds <= 0) {
            std::fprintf(stderr,
                         "usage: soak_bench [--passes N (at least 3)] [--pass-limit SECONDS] [--keep FOLDER]\n");
            return false;
        }
    }
    return true;
}

double mib(long kib)
{
    return kib / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    returnLargeBlocksToTheSystem();
    if (qEnvironmentVariableIsEmpty("QUORVID_MPV_AO"))
        qputenv("QUORVID_MPV_AO", "null");
    QApplication app(argc, argv);
    Options options;
    if (!parseOptions(app.arguments(), &options))
        return 2;
    installFontSubstitutions();

    QTemporaryDir temporary;
    const QDir dir(options.keepFolder.isEmpty() ? temporary.path() : options.keepFolder);
    if ((options.keepFolder.isEmpty() && !temporary.isValid()) || !dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "no folder for the files\n");
        return 2;
    }
    std::vector<Fixture> fixtures = makeFixtures(dir);
    std::vector<Fixture> large = makeLargeFixtures();
    if (fixtures.empty() || !fixturesMade(fixtures, 256) || !fixturesMade(large, 80))
        return 2;

    QRandomGenerator random(Seed);
    QStringList files;
    int damagedCount = 0;
    for (size_t kind = 0; kind < fixtures.size(); ++kind) {
        const QString &ext = fixtures[kind].ext;
        const QString intact = dir.filePath(QStringLiteral("intact.%1").arg(ext));
        bool written = writeAll(intact, fixtures[kind].bytes);
        files << intact;
        for (const Damaged &item : damage(fixtures, kind, random)) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.%1").arg(ext, item.name));
            written = written && writeAll(path, item.bytes);
            files << path;
            ++damagedCount;
        }
        if (!written) {
            std::fprintf(stderr, "could not write the %s files\n", qPrintable(ext));
            return 2;
        }
    }
    int largeCount = 0;
    for (Fixture &fixture : large) {
        const QString intact = dir.filePath(QStringLiteral("large.%1").arg(fixture.ext));
        bool written = writeAll(intact, fixture.bytes);
        files << intact;
        ++largeCount;
        for (const Damaged &item : damageLarge(fixture.bytes, random)) {
            const QString path = dir.filePath(QStringLiteral("large-%1-%2.%1").arg(fixture.ext, item.name));
            written = written && writeAll(path, item.bytes);
            files << path;
            ++largeCount;
        }
        if (!written) {
            std::fprintf(stderr, "could not write the large %s files\n", qPrintable(fixture.ext));
            return 2;
        }
        // Only the files keep the bytes.
        fixture.bytes.clear();
    }
    for (Fixture &fixture : fixtures)
        fixture.bytes.clear();
    // Kinds mixed, the same order every run.
    std::mt19937 order(Seed);
    std::shuffle(files.begin(), files.end(), order);
    const int queueLength = int(files.size());
    if (!options.keepFolder.isEmpty())
        writeAll(dir.filePath(QStringLiteral("list.txt")), files.join(QLatin1Char('\n')).toUtf8() + '\n');
    std::printf("soak: %d damaged and %d intact files (mpg, wav, jpg, bmp, ico) and %d large pictures (jpg, bmp, "
                "wmf, intact and damaged) in one list; %d passes, at most %d s each\n",
                damagedCount, queueLength - damagedCount - largeCount, largeCount, options.passes,
                options.passLimitSeconds);
    std::fflush(stdout);

    int messageBoxes = 0;
    setMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        ++messageBoxes;
        std::printf("  message box: %s\n", qPrintable(request.text));
        return MsgAnswer::Ok;
    });

    ProgramState state;
    state.runMode = RunMode::ListPlay;
    state.PlayQueue = files;
    while (state.PlayQueue.size() < PlayQueueSlots)
        state.PlayQueue << QString();
    state.CurrentIndex = 0;
    state.CurrentPath = files.first();
    Settings settings;
    settings.QuietErrors = 1;
    settings.ImageSeconds = 1;
    PlayerContext context;
    context.state = &state;
    context.settings = &settings;
    context.registeredCount = [queueLength] { return queueLength; };

    RssSampler sampler;
    std::vector<Pass> passes(1);
    passes.back().outcome.assign(size_t(queueLength), NotReached);
    QElapsedTimer passClock;
    QElapsedTimer itemClock;
    QElapsedTimer tickClock;
    int previousIndex = -1;
    bool done = false; // the last pass has ended; what follows is not counted
    QString closedEarly;

    QPointer<PlayerWindow> window = new PlayerWindow(context);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QTimer passLimit;
    passLimit.setSingleShot(true);

    const auto endItem = [&] {
        if (previousIndex < 0)
            return;
        const double seconds = itemClock.nsecsElapsed() / 1e9;
        Pass &pass = passes.back();
        if (seconds > pass.slowestItemSeconds) {
            pass.slowestItemSeconds = seconds;
            pass.slowestItem = files.value(previousIndex);
        }
    };
    const auto endPass = [&] {
        Pass &pass = passes.back();
        pass.wallSeconds = passClock.nsecsElapsed() / 1e9;
        pass.endKiB = residentKiB();
        const RssSampler::Period period = sampler.takePeriod(pass.endKiB);
        pass.peakKiB = period.peak;
        pass.lowestKiB = period.lowest;
        std::printf("  pass %d: %.1f s, %d shown of %d, peak RSS %.1f MiB, lowest %.1f MiB%s\n", int(passes.size()),
                    pass.wallSeconds, pass.shown, pass.attempted, mib(pass.peakKiB), mib(pass.lowestKiB),
                    pass.limitHit ? " (time limit hit)" : "");
        std::fflush(stdout);
    };
    const auto startPass = [&] {
        passClock.start();
        passLimit.start(options.passLimitSeconds * 1000);
    };

    // Each item the sequencer takes up sets the caption (its place in the
    // list and its path) before it is shown or fails.
    QObject::connect(window, &QWidget::windowTitleChanged, &app, [&] {
        if (done)
            return;
        const int index = state.CurrentIndex;
        endItem();
        if (previousIndex == queueLength - 1 && index == 0) {
            passes.back().finished = true;
            endPass();
            if (int(passes.size()) == options.passes) {
                done = true;
                passLimit.stop();
                // From the event loop, as the player closes itself: the
                // sequencer is in the middle of taking up an item.
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
                return;
            }
            passes.emplace_back();
            passes.back().outcome.assign(size_t(queueLength), NotReached);
            startPass();
        }
        previousIndex = index;
        itemClock.start();
        Pass &pass = passes.back();
        ++pass.attempted;
        if (index >= 0 && index < queueLength)
            pass.outcome[size_t(index)] = Failed;
    });
    QObject::connect(&window->sequencer(), &Sequencer::itemShown, &app, [&] {
        if (done)
            return;
        Pass &pass = passes.back();
        ++pass.shown;
        if (state.CurrentIndex >= 0 && state.CurrentIndex < queueLength)
            pass.outcome[size_t(state.CurrentIndex)] = Shown;
    });
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (done)
            return;
        Pass &pass = passes.back();
        pass.longestGapMs = std::max(pass.longestGapMs, tickClock.restart());
    });
    QObject::connect(&passLimit, &QTimer::timeout, &app, [&] {
        Pass &pass = passes.back();
        pass.limitHit = true;
        std::printf("  pass %d hit its time limit on item %d: %s\n", int(passes.size()), state.CurrentIndex + 1,
                    qPrintable(state.CurrentPath));
        endItem();
        endPass();
        done = true;
        if (window)
            window->close();
    });
    QObject::connect(window, &QObject::destroyed, &app, [&] {
        tick.stop();
        passLimit.stop();
        if (!done) {
            done = true;
            closedEarly = QStringLiteral("the player window closed itself during pass %1 (at item %2: %3)")
                              .arg(passes.size())
                              .arg(state.CurrentIndex + 1)
                              .arg(state.CurrentPath);
            endItem();
            endPass();
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });

    sampler.takePeriod(residentKiB());
    tickClock.start();
    tick.start(TickMs);
    startPass();
    window->show();
    app.exec();

    // ---- report ----
    std::printf("\n%4s %8s %6s %6s %6s %14s %13s %15s %12s %13s\n", "pass", "wall s", "items", "shown", "failed",
                "max stall ms", "peak RSS MiB", "lowest RSS MiB", "end RSS MiB", "slowest s");
    for (size_t i = 0; i < passes.size(); ++i) {
        const Pass &pass = passes[i];
        std::printf("%4zu %8.1f %6d %6d %6d %14lld %13.1f %15.1f %12.1f %13.1f%s\n", i + 1, pass.wallSeconds,
                    pass.attempted, pass.shown, pass.attempted - pass.shown,
                    static_cast<long long>(std::max<qint64>(0, pass.longestGapMs - TickMs)), mib(pass.peakKiB),
                    mib(pass.lowestKiB), mib(pass.endKiB), pass.slowestItemSeconds,
                    pass.limitHit ? "  time limit hit" : (pass.finished ? "" : "  not finished"));
    }
    std::printf("(items: entries taken up in the pass; failed: taken up but not shown; max stall: the longest "
                "lateness of a %d ms timer)\n",
                TickMs);
    for (size_t i = 0; i < passes.size(); ++i) {
        if (!passes[i].slowestItem.isEmpty())
            std::printf("slowest item of pass %zu: %s\n", i + 1,
                        qPrintable(QFileInfo(passes[i].slowestItem).fileName()));
    }
    // What each kind of damage led to in the first pass.
    const QStringList ways {QStringLiteral("intact"),    QStringLiteral("empty"),    QStringLiteral("cut"),
                            QStringLiteral("flip-head"), QStringLiteral("flip-any"), QStringLiteral("splice")};
    const QString largePrefix = QStringLiteral("large");
    const auto wayOf = [&](QString fileName) {
        if (fileName.startsWith(largePrefix))
            fileName = fileName.mid(largePrefix.size() + 1);
        if (!fileName.contains(QLatin1Char('-')))
            return 0; // intact
        for (const QString &way : ways) {
            if (fileName.section(QLatin1Char('-'), 1).startsWith(way))
                return int(ways.indexOf(way));
        }
        return -1;
    };
    std::printf("\nshown / taken up in pass 1, by kind and damage:\n%9s", "");
    for (const QString &way : ways)
        std::printf(" %10s", qPrintable(way));
    std::printf("\n");
    const auto printRow = [&](const QString &ext, bool isLarge) {
        std::printf("%9s", qPrintable(isLarge ? QStringLiteral("large ") + ext : ext));
        for (int way = 0; way < int(ways.size()); ++way) {
            int shown = 0;
            int total = 0;
            for (int index = 0; index < queueLength; ++index) {
                const QString fileName = QFileInfo(files[index]).fileName();
                if (!fileName.endsWith(ext) || fileName.startsWith(largePrefix) != isLarge || wayOf(fileName) != way)
                    continue;
                ++total;
                shown += passes[0].outcome[size_t(index)] == Shown;
            }
            std::printf(" %10s", qPrintable(QStringLiteral("%1/%2").arg(shown).arg(total)));
        }
        std::printf("\n");
    };
    for (const Fixture &fixture : fixtures)
        printRow(fixture.ext, false);
    for (const Fixture &fixture : large)
        printRow(fixture.ext, true);

    // An item shown in one pass and not in another.
    int changed = 0;
    for (int index = 0; index < queueLength; ++index) {
        bool differs = false;
        for (size_t i = 1; i < passes.size(); ++i) {
            if (passes[i].finished && passes[0].finished
                && passes[i].outcome[size_t(index)] != passes[0].outcome[size_t(index)])
                differs = true;
        }
        if (differs) {
            if (changed++ == 0)
                std::printf("items whose outcome differs between passes (S shown, F failed):\n");
            QString outcomes;
            for (const Pass &pass : passes)
                outcomes += pass.outcome[size_t(index)] == Shown ? QLatin1Char('S')
                    : pass.outcome[size_t(index)] == Failed      ? QLatin1Char('F')
                                                                 : QLatin1Char('-');
            std::printf("  %s  %s\n", qPrintable(outcomes), qPrintable(QFileInfo(files[index]).fileName()));
        }
    }
    if (changed == 0)
        std::printf("every item had the same outcome in every finished pass\n");
    std::printf("message boxes asked for: %d (expected 0 with QuietErrors 1)\n", messageBoxes);
    if (!closedEarly.isEmpty())
        std::printf("%s\n", qPrintable(closedEarly));

    const int finished = int(std::count_if(passes.begin(), passes.end(), [](const Pass &p) { return p.finished; }));
    QString verdict;
    bool met = false;
    if (finished < MinPasses) {
        verdict = QStringLiteral("FAIL: only %1 of %2 passes finished").arg(finished).arg(options.passes);
    } else {
        const double limit = mib(passes[1].peakKiB) * 1.10;
        const bool peakMet = mib(passes[2].peakKiB) <= limit;
        // The last pass that finished, against pass 2: memory the allocator
        // keeps after each pass shows here.
        const Pass &last = *std::find_if(passes.rbegin(), passes.rend(), [](const Pass &p) { return p.finished; });
        const int lastNumber = int(&last - passes.data()) + 1;
        const double lowestLimit = mib(passes[1].lowestKiB) * 1.20;
        const bool lowestMet = mib(last.lowestKiB) <= lowestLimit;
        met = peakMet && lowestMet && messageBoxes == 0;
        verdict = QStringLiteral("%1: pass 3 peak RSS %2 MiB %3 %4 MiB (pass 2 + 10 %); pass %5 lowest RSS %6 MiB %7 "
                                 "%8 MiB (pass 2 + 20 %); %9 message boxes")
                      .arg(met ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                      .arg(mib(passes[2].peakKiB), 0, 'f', 1)
                      .arg(peakMet ? QStringLiteral("<=") : QStringLiteral(">"))
                      .arg(limit, 0, 'f', 1)
                      .arg(lastNumber)
                      .arg(mib(last.lowestKiB), 0, 'f', 1)
                      .arg(lowestMet ? QStringLiteral("<=") : QStringLiteral(">"))
                      .arg(lowestLimit, 0, 'f', 1)
                      .arg(messageBoxes);
    }
    std::printf("verdict: %s\n", qPrintable(verdict));
    setMessageBoxAnswerer({});
    return met ? 0 : 1;
}
