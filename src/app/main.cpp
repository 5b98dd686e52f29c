// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/AppLog.h"

#include "core/NativePath.h"
#include "app/StartupTiming.h"
#include "core/PixelBudget.h"
#include "core/Version.h"
#include "imaging/PictureLoader.h"
#include "playback/Preloader.h"
#include "platform/DisplayPlatform.h"
#include "platform/Fonts.h"
#include "platform/ProgramIcon.h"
#include "platform/TerminationRequests.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// What `quorvid --help` and `quorvid --version` print.
namespace texts {
constexpr char Usage[] =
    "使い方: quorvid [ファイル ...]\n"
    "ファイルを指定せずに起動すると、メインウィンドウを開きます。\n"
    "ファイルを指定すると、メインウィンドウを開かずにそれらを順に再生し、\n"
    "プレーヤーウィンドウを閉じると終了します。\n"
    "\n"
    "  --help     この説明を表示して終了します。\n"
    "  --version  バージョンを表示して終了します。\n"
    "\n"
    "この二つは唯一の引数のときだけ働き、それ以外の引数はすべてファイルです\n"
    "（\"--help\" という名前のファイルは ./--help と指定します）。\n";
constexpr char Version[] = "Quorvid " QUORVID_VERSION "\n";
} // namespace texts

// `--help` or `--version` as the only argument: the text to print instead
// of starting, else nullptr (every other argument is a file to play).
const char *commandLineAnswer(int argc, char **argv)
{
    if (argc != 2)
        return nullptr;
    if (std::strcmp(argv[1], "--help") == 0)
        return texts::Usage;
    if (std::strcmp(argv[1], "--version") == 0)
        return texts::Version;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before the toolkit starts, so no display is needed and no
    // window opens.
    if (const char *answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    const quorvid::DisplayEnvironment display = quorvid::displayEnvironment();
    const quorvid::DisplayDecision decision = quorvid::decideDisplay(display);
    if (decision.none) {
        std::fputs(quorvid::noDisplayLine(display).c_str(), stderr);
        return quorvid::ExitNoDisplay;
    }
    if (!decision.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", decision.platform);
    // The metafile converters run in a process of their own, forked while
    // this process has no other thread.
    quorvid::startMetafileConverter();
    // Freed picture memory goes back to the system, not to the allocator.
    quorvid::returnLargeBlocksToTheSystem();
    quorvid::startup::mark("main");
    // Every argument is a file to play, also one that looks like one of the
    // toolkit's own options (-style, -title, -reverse ...): the toolkit gets
    // the program's name alone.
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << quorvid::pathFromNative(QByteArray(argv[i]));
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};
    // The folder the user started the program in, before start-up moves to
    // the program's own folder.
    const QString startFolder = quorvid::currentFolder();
    quorvid::FontConfigurationReader fontConfiguration;
    quorvid::ToolkitStart toolkitStart(display);
    QApplication app(toolkitArgc, toolkitArgv);
    toolkitStart.finished();
    quorvid::startup::mark("application");
    fontConfiguration.wait();
    if (!fontConfiguration.japaneseFontFound())
        std::fputs(quorvid::NoJapaneseFontLine, stderr);
    QApplication::setApplicationName(QStringLiteral("Quorvid"));
    // The desktop entry's name: docks match the windows to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvid.Quorvid"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVID_VERSION));
    QApplication::setWindowIcon(quorvid::programIcon());
    quorvid::installFontSubstitutions();
    quorvid::startup::mark("fonts");
    // The program speaks Japanese; so do the toolkit's own dialogs and buttons.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    else
        qCDebug(quorvid::appLog) << "no Japanese texts for the toolkit's own dialogs in"
                                 << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    quorvid::startup::mark("translations");

    int status = 0;
    {
        quorvid::Application quorvid(files, startFolder);
        quorvid::TerminationRequests termination;
        QObject::connect(&termination, &quorvid::TerminationRequests::requested, &quorvid,
                         &quorvid::Application::requestClose);
        quorvid.start();
        status = app.exec();
    }
    // A picture decode still at work (one given up as too slow) is left
    // behind: the program ends now instead of waiting for it, and before
    // the toolkit's own objects go from under it.
    if (quorvid::decodesRunning()) {
        qCDebug(quorvid::appLog) << "a picture decode still at work is left behind";
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
