// SPDX-License-Identifier: GPL-3.0-or-later
// 240 cuts of a 1920 x 1080 picture at CutZoom 100 (run it on an X screen of
// 1920 x 1080: Xvfb -screen 0 1920x1080x24): the resident memory each cut
// adds and the median time per cut, from the click to the cut in the
// gallery (target: at most 30 ms). A cut is the player's picture area, not
// the whole picture: on a 1920 x 1080 screen the player's frame leaves
// 1896 x 988 pixels of it, 7.1 MiB at 4 bytes a pixel. The goal is that
// still's size, as the run finds it, plus at most 10 %.

#include "capture/CutClipboardWindow.h"
#include "capture/CutTool.h"
#include "capture/StillCapture.h"
#include "core/ProgramState.h"
#include "media/HandOver.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"

#include "ResidentMemory.h"
#include "support/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvid;
using benchsupport::residentMiB;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    const QSize screen = app.primaryScreen()->size();
    std::printf("X screen %d x %d%s\n", screen.width(), screen.height(),
                screen.width() >= 1920 && screen.height() >= 1080 ? "" : " (smaller than 1920 x 1080: stills are cut)");
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("full.bmp"));
    {
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QLinearGradient(0, 0, 1920, 1080));
        painter.fillRect(100, 100, 600, 300, Qt::darkRed);
        painter.end();
        image.save(picture, "bmp");
    }

    ProgramState state;
    Settings settings;
    settings.AutoStart = 0;
    settings.CutZoom = 100;
    state.runMode = RunMode::SingleFile;
    state.PlayQueue = playQueueFrom({picture});
    state.CurrentPath = picture;
    PlayerContext context;
    context.state = &state;
    context.settings = &settings;
    context.registeredCount = [] { return 1; };
    auto *window = new PlayerWindow(context);
    auto *capture = new StillCapture(window->captureView(), state, settings);
    CutTool cuts(state, settings);
    QObject::connect(window, &PlayerWindow::cutRequested, capture, &StillCapture::cut);
    QObject::connect(capture, &StillCapture::stillForCut, &cuts,
                     [&](const QImage &still, const QString &sizeText) { cuts.addCut(*window, still, sizeText); });
    QSignalSpy shown(&window->sequencer(), &Sequencer::itemShown);
    window->show();
    if (!shown.wait(30000)) {
        std::fprintf(stderr, "the picture was not shown\n");
        return 1;
    }

    CommandButton *cutButton = controlOf<CommandButton>(window, "SSCommand5");
    QTest::mouseClick(cutButton, Qt::LeftButton); // the first cut makes the window
    QSize still = capture->still().size();
    const double before = residentMiB();
    std::vector<double> times;
    for (int i = 1; i < 240; ++i) {
        const int count = cuts.window()->cutCount();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(cutButton, Qt::LeftButton);
        if (cuts.window()->cutCount() != count + 1) {
            std::fprintf(stderr, "cut %d was not added\n", i + 1);
            return 1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double after = residentMiB();
    std::sort(times.begin(), times.end());
    const double perCut = (after - before) / 239.0;
    const double image = double(still.width()) * still.height() * 4 / (1024.0 * 1024.0);
    std::printf("240 cuts of a 1920 x 1080 picture, each a %d x %d still (the player's picture area): %.2f MiB "
                "resident per cut (the still is %.2f MiB; goal at most %.2f MiB), median %.1f ms per cut (target "
                "<= 30 ms), slowest %.1f ms\n",
                still.width(), still.height(), perCut, image, image * 1.1, times[times.size() / 2], times.back());
    const bool met = perCut <= image * 1.1 && times[times.size() / 2] <= 30 && cuts.window()->cutCount() == 240;
    std::printf("%s\n", met ? "targets met" : "targets NOT met");
    cuts.closeWindow();
    delete window;
    return met ? 0 : 2;
}
