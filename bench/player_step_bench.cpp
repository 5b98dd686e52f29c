// Stepping through 50 JPEG photos of 12 megapixels at a quarter of the
// screen: the time from NextItem to the picture painted, with the next
// photo preloaded (the item was shown for a while first) and without (the
// user steps at once), beside djpeg decoding the same files whole.

#include "core/ProgramState.h"
#include "platform/Fonts.h"
#include "imaging/ImagingKit.h"
#include "imaging/ImgKitDisp.h"
#include "playback/PlayerWindow.h"
#include "playback/Preloader.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace quorvid;

namespace {

constexpr int Photos = 50;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A photo-like picture: gradients, shapes and noise, so the JPEG is of
// realistic size (a few megabytes).
QImage photo(int index)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(index + 1);
    for (int i = 0; i < 300; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)), random.bounded(20, 300),
                            random.bounded(20, 300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] ^= random.generate() & 0x000f0f0f;
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    QTemporaryDir dir;
    QStringList files;
    std::printf("writing %d photos of 4000 x 3000 pixels...\n", Photos);
    std::fflush(stdout);
    for (int i = 0; i < Photos; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!writeJpeg(photo(i), path, 90, JpegColour::Colour)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        files << path;
    }

    std::vector<double> djpeg;
    for (const QString &file : files) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
        process.waitForFinished(-1);
        djpeg.push_back(timer.nsecsElapsed() / 1e6);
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
    if (!QTest::qWaitFor([&] { return window->ImgKitDisp1->handle() != 0; }, 20000)) {
        std::fprintf(stderr, "the first photo was not shown within 20 s\n");
        return 1;
    }

    const auto step = [&] {
        QElapsedTimer timer;
        timer.start();
        window->sequencer().NextItem();
        window->ImgKitDisp1->repaint();
        return timer.nsecsElapsed() / 1e6;
    };

    std::vector<double> preloaded;
    for (int i = 0; i < Photos; ++i) {
        // The item stays on the screen for a while: the preload finishes.
        if (!QTest::qWaitFor([&] { return !window->preloader().busy(); }, 20000))
            std::fprintf(stderr, "photo %d: the preload did not finish within 20 s\n", i + 1);
        preloaded.push_back(step());
    }
    std::vector<double> atOnce;
    for (int i = 0; i < Photos; ++i)
        atOnce.push_back(step());
    window->close();

    const double withPreload = median(preloaded);
    const double withoutPreload = median(atOnce);
    const double djpegMedian = median(djpeg);
    std::printf("median from NextItem to the picture painted, PlaySize 3 on %dx%d:\n", window->screen()->size().width(),
                window->screen()->size().height());
    std::printf("  preloaded: %.1f ms (target <= 20 ms)\n", withPreload);
    std::printf("  stepping at once: %.1f ms (target <= 60 ms and <= half of djpeg)\n", withoutPreload);
    std::printf("  djpeg decoding the same files whole: %.1f ms; ratio %.2f\n", djpegMedian,
                withoutPreload / djpegMedian);
    const bool met = withPreload <= 20 && withoutPreload <= 60 && withoutPreload <= djpegMedian / 2;
    std::printf("%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
