#include "app/Application.h"
#include "app/StartupTiming.h"
#include "app/Warmup.h"
#include "core/Version.h"
#include "platform/Fonts.h"
#include "platform/ProgramIcon.h"
#include "platform/TerminationRequests.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    quorvid::startup::mark("main");
    // The folder the user started the program in, before start-up moves to
    // the program's own folder.
    const QString startFolder = QDir::currentPath();
    QApplication app(argc, argv);
    quorvid::startup::mark("application");
    quorvid::warmUpImageReaders();
    QApplication::setApplicationName(QStringLiteral("Quorvid"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVID_VERSION));
    QApplication::setWindowIcon(quorvid::programIcon());
    quorvid::installFontSubstitutions();
    quorvid::startup::mark("fonts");
    // The program speaks Japanese; so do the toolkit's own dialogs and buttons.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    quorvid::startup::mark("translations");

    quorvid::Application quorvid(QApplication::arguments().mid(1), startFolder);
    quorvid::TerminationRequests termination;
    QObject::connect(&termination, &quorvid::TerminationRequests::requested, &quorvid,
                     &quorvid::Application::requestClose);
    quorvid.start();
    return app.exec();
}
