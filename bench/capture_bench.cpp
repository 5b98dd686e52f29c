// SPDX-License-Identifier: GPL-3.0-or-later
// Still capture in the player window, on a screen where the frames fit
// (run it on an X screen of 1920 x 1080: Xvfb -screen 0 1920x1080x24):
//   - range mode following the pointer: 1,000 pointer moves over the
//     snapshot of a 1920 x 1080 movie frame, each with the repaint it
//     causes (band, frame, still size, readout); the median per move
//     (target: at most 4 ms), and how much of the snapshot was repainted;
//   - a whole-picture copy of a playing 1280 x 720 movie, from the click to
//     the clipboard owning the image (target: median at most 50 ms).
// Makes its movies with ffmpeg.

#include "BenchFigure.h"
#include "capture/StillCapture.h"
#include "core/ProgramState.h"
#include "imaging/PictureBox.h"
#include "media/HandOver.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using benchsupport::median;

using namespace quorvid;

namespace {

bool makeMovie(const QString &path, const char *size, int seconds)
{
    return testsupport::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1:rate=25").arg(QLatin1String(size)),
                                   "-t", QString::number(seconds), "-c:v", "mpeg2video", "-q:v", "4", path});
}

// Counts the pixels the snapshot repaints.
class PaintCounter : public QObject {
public:
    long long pixels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &part : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(part.width()) * part.height();
        }
        return false;
    }
};

struct Player {
    ProgramState state;
    Settings settings;
    PlayerWindow *window = nullptr;
    StillCapture *capture = nullptr;

    bool open(const QString &path)
    {
        state.runMode = RunMode::SingleFile;
        state.PlayQueue = playQueueFrom({path});
        state.CurrentPath = path;
        PlayerContext context;
        context.state = &state;
        context.settings = &settings;
        context.registeredCount = [] { return 1; };
        window = new PlayerWindow(context);
        capture = new StillCapture(window->captureView(), state, settings);
        QObject::connect(window, &PlayerWindow::copyRequested, capture, &StillCapture::copy);
        QSignalSpy shown(&window->sequencer(), &Sequencer::itemShown);
        window->show();
        return shown.wait(30000);
    }
};

void moveTo(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    const QSize screen = app.primaryScreen()->size();
    std::printf("X screen %d x %d%s\n", screen.width(), screen.height(),
                screen.width() >= 1920 && screen.height() >= 1080 ? "" : " (smaller than 1920 x 1080: frames are cut)");
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.mpg"));
    const QString hd = dir.filePath(QStringLiteral("hd.mpg"));
    if (!makeMovie(full, "1920x1080", 4) || !makeMovie(hd, "1280x720", 30)) {
        std::fprintf(stderr, "ffmpeg could not make the movies\n");
        return 1;
    }

    // Range mode over a 1920 x 1080 frame.
    Player range;
    range.settings.AutoStart = 0;
    range.settings.CutRange = 1;
    if (!range.open(full)) {
        std::fprintf(stderr, "the 1920 x 1080 movie was not shown\n");
        return 1;
    }
    QTest::mouseClick(controlOf<CommandButton>(range.window, "SSCommand4"), Qt::LeftButton);
    if (!range.capture->inRangeMode()) {
        std::fprintf(stderr, "range mode did not start\n");
        return 1;
    }
    QWidget *snapshot = controlOf<PictureBox>(range.window, "Picture4");
    const QSize area = snapshot->size();
    QTest::mousePress(snapshot, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(snapshot, Qt::LeftButton, {}, QPoint(5, 5));
    PaintCounter painted;
    snapshot->installEventFilter(&painted);
    std::vector<double> moves;
    QWidget *top = range.window->window();
    for (int i = 0; i < 1000; ++i) {
        // Out and back along the diagonal, growing and shrinking the band.
        const int step = i % 500 < 250 ? i % 250 : 250 - i % 250;
        const QPoint at(10 + step * (area.width() - 20) / 250, 10 + step * (area.height() - 20) / 250);
        QElapsedTimer timer;
        timer.start();
        moveTo(snapshot, at);
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
        moves.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double perMove = median(moves);
    const double paintedShare = double(painted.pixels) / 1000.0 / (double(area.width()) * area.height());
    std::printf("range mode over a %d x %d snapshot: median %.3f ms per pointer move with its repaint (target <= 4 ms); "
                "%.1f %% of the snapshot repainted per move on average\n",
                area.width(), area.height(), perMove, 100.0 * paintedShare);
    range.window->close();
    delete range.window;

    // Whole copies of a playing 1280 x 720 movie.
    Player copy;
    copy.settings.AutoStart = 1;
    copy.settings.CutRange = 0;
    if (!copy.open(hd)) {
        std::fprintf(stderr, "the 1280 x 720 movie was not shown\n");
        return 1;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::vector<double> copies;
    QSize copied;
    for (int i = 0; i < 15; ++i) {
        // Let it play a little between copies.
        QTest::qWait(300);
        clipboard->clear();
        // Waits in a sleeping event loop for the clipboard's change, not in
        // 10-ms naps that would count into the figure.
        QSignalSpy changed(clipboard, &QClipboard::dataChanged);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(controlOf<CommandButton>(copy.window, "SSCommand4"), Qt::LeftButton);
        const auto taken = [&] { return clipboard->ownsClipboard() && clipboard->mimeData()->hasImage(); };
        while (!taken() && changed.wait(5000)) {
        }
        if (!taken()) {
            std::fprintf(stderr, "copy %d: the clipboard did not take the image\n", i + 1);
            continue;
        }
        copies.push_back(timer.nsecsElapsed() / 1e6);
        copied = copy.capture->still().size();
    }
    const double perCopy = median(copies);
    std::printf("whole copy of a playing 1280 x 720 movie (still %d x %d): median %.1f ms from the click to the "
                "clipboard owning the image (target <= 50 ms)\n",
                copied.width(), copied.height(), perCopy);
    copy.window->close();
    delete copy.window;

    const bool met = perMove <= 4 && perCopy <= 50 && !copies.empty();
    std::printf("%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
