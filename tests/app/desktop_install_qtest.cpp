// The program as installed: the install rules put their files into a
// scratch DESTDIR, the desktop entry and the metainfo pass their
// validators, the installed binary answers --help and --version without a
// display, plays a file named "--help", keeps its settings files in
// $XDG_CONFIG_HOME/quorvid, and `make uninstall` takes the files away.

#include "core/Version.h"
#include "media/MediaKind.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "settings/Settings.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace programtest;

namespace {

constexpr char Prefix[] = "/usr/local";
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The build folder this test was built in: the nearest folder above it
// that holds a CMakeCache.txt.
QString buildFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return dir.path();
    } while (dir.cdUp());
    return {};
}

QString sourceFolder()
{
    return QDir::cleanPath(QStringLiteral(QUORVID_FIXTURES "/../.."));
}

struct Run {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
        const QString &folder = {}, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Run r;
    r.finished = process.waitForFinished(timeoutMs);
    r.exitCode = process.exitCode();
    r.status = process.exitStatus();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// Files (not folders) below `root`, as sorted paths relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
QString desktopValue(const QByteArray &file, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral("=(.*)$"),
                                QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(file)).captured(1);
}

} // namespace

class DesktopInstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir destDir_;
    QTemporaryDir home_;
    QString build_;

    QString installed(const QString &relative) const
    {
        return destDir_.path() + QLatin1String(Prefix) + QLatin1Char('/') + relative;
    }
    QString binary() const { return installed(QStringLiteral("bin/quorvid")); }
    QString configHome() const { return home_.filePath(QStringLiteral("config")); }

    // The environment a user's session gives the program: its own home and
    // configuration folder.
    QProcessEnvironment userEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(destDir_.isValid());
        QVERIFY(home_.isValid());
        build_ = buildFolder();
        QVERIFY2(!build_.isEmpty(), "no CMakeCache.txt above the test");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), destDir_.path());
        const Run install = run(QStringLiteral("cmake"),
                                {QStringLiteral("--install"), build_, QStringLiteral("--prefix"), QLatin1String(Prefix)},
                                env);
        QVERIFY2(install.finished && install.exitCode == 0, install.err.constData());
        // Pictures stay long enough to be found by their caption.
        quorvid::Settings settings;
        settings.ImageSeconds = 300;
        QVERIFY(QDir().mkpath(configHome() + QStringLiteral("/quorvid")));
        QVERIFY(quorvid::WriteSettingsFile(configHome() + QStringLiteral("/quorvid"), settings));
    }

    void installsItsFilesAndNothingElse()
    {
        QStringList expected = {
            QStringLiteral("bin/quorvid"),
            QStringLiteral("share/applications/org.quorvid.Quorvid.desktop"),
            QStringLiteral("share/icons/hicolor/scalable/apps/quorvid.svg"),
            QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml"),
            QStringLiteral("share/quorvid/installed"),
        };
        for (int size : IconSizes)
            expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/quorvid.png").arg(size);
        for (QString &file : expected)
            file = QLatin1String(Prefix).mid(1) + QLatin1Char('/') + file;
        expected.sort();
        QCOMPARE(filesBelow(destDir_.path()), expected);
        QVERIFY(QFileInfo(binary()).isExecutable());
        for (int size : IconSizes) {
            const QImage png(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/quorvid.png").arg(size)));
            QCOMPARE(png.size(), QSize(size, size));
        }
    }

    void theProgramDrawsTheInstalledIcon()
    {
        // One source for both: the program's own drawing and the rendered
        // PNG differ only by the two renderers' edge smoothing.
        for (int size : {16, 48, 256}) {
            const QImage png = QImage(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/quorvid.png").arg(size)))
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage drawn = quorvid::programIconPixmap(size).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(drawn.size(), png.size());
            double difference = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QRgb a = png.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
                }
            }
            const double perChannel = difference / (4.0 * size * size);
            QVERIFY2(perChannel < 3.0, qPrintable(QStringLiteral("%1 px: %2").arg(size).arg(perChannel)));
        }
    }

    void desktopEntryAndMetainfoValidate()
    {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const Run entry = run(QStringLiteral("desktop-file-validate"),
                              {installed(QStringLiteral("share/applications/org.quorvid.Quorvid.desktop"))}, env);
        QVERIFY2(entry.finished && entry.exitCode == 0, entry.out.constData());
        // Hints (such as the two main categories the entry is asked to
        // name) are allowed; errors and warnings are not.
        QVERIFY2(!entry.out.contains("error:") && !entry.out.contains("warning:"), entry.out.constData());
        const Run meta = run(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate"), QStringLiteral("--no-net"),
                              installed(QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml"))},
                             env);
        QVERIFY2(meta.finished && meta.exitCode == 0, (meta.out + meta.err).constData());
        // Over the installed tree: the launchable names the installed entry.
        const Run tree = run(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), installed(QString())}, env);
        QVERIFY2(tree.finished && tree.exitCode == 0, (tree.out + tree.err).constData());
    }

    void theEntryOpensTheTypesTheProgramPlays()
    {
        // Every type the shared MIME database gives a suffix of the file-type
        // table, sound, picture or movie, is in the entry, but MIDI (the
        // movie component plays none); and the entry names nothing else.
        const QByteArray entry =
            testsupport::readFile(installed(QStringLiteral("share/applications/org.quorvid.Quorvid.desktop")));
        QStringList listed = desktopValue(entry, QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QMimeDatabase db;
        for (QString &type : listed) {
            const QMimeType mime = db.mimeTypeForName(type);
            QVERIFY2(mime.isValid(), qPrintable(type));
            type = mime.name();
        }
        QStringList fromTable;
        for (int i = 0; i < quorvid::FilterCount; ++i) {
            if (i == quorvid::UserFilterIndex)
                continue;
            const quorvid::FilterEntry &f = quorvid::FilterTable()[static_cast<size_t>(i)];
            for (const QString &glob : (f.pattern + QLatin1Char(';') + f.patternWithDat).split(QLatin1Char(';'))) {
                for (const QMimeType &mime : db.mimeTypesForFileName(QStringLiteral("x") + glob.mid(1))) {
                    const QString name = mime.name();
                    const bool media = name.startsWith(QLatin1String("video/")) ||
                                       name.startsWith(QLatin1String("image/")) ||
                                       name.startsWith(QLatin1String("audio/"));
                    if (media && name != QLatin1String("audio/midi") && !fromTable.contains(name))
                        fromTable << name;
                }
            }
        }
        listed.sort();
        fromTable.sort();
        QCOMPARE(listed, fromTable);
        QCOMPARE(desktopValue(entry, QStringLiteral("Exec")), QStringLiteral("quorvid %F"));
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QByteArray("Quorvid " QUORVID_VERSION "\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QByteArray("使い方: quorvid [ファイル ...]\n");
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, begins);
        // Without a display the toolkit could not start: an answer proves
        // that none was opened.
        QProcessEnvironment env = userEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        const Run r = run(binary(), arguments, env);
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(begins), r.out.constData());
        QVERIFY(r.err.isEmpty());
        if (arguments.first() == QLatin1String("--version"))
            QCOMPARE(r.out, begins);
        else
            QVERIFY(r.out.contains("--help") && r.out.contains("--version") && r.out.contains("./--help"));
    }

    void otherArgumentsAreFilesToPlay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("shown"); // the first file, after the start folder
        QTest::newRow("./--help") << QStringList{QStringLiteral("./--help")} << QStringLiteral(" 1/ 1  %1/./--help");
        QTest::newRow("--help beside another") << QStringList{QStringLiteral("--help"), QStringLiteral("--version")}
                                               << QStringLiteral(" 1/ 2  %1/--help");
    }

    void otherArgumentsAreFilesToPlay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (const char *name : {"--help", "--version"})
            QVERIFY(picture.save(folder.filePath(QLatin1String(name)), "BMP"));
        const QString start = QDir(folder.path()).canonicalPath();

        QProcess program;
        program.setProcessEnvironment(userEnvironment());
        program.setWorkingDirectory(start);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(binary(), arguments);
        QVERIFY(program.waitForStarted());
        const QString id = waitForWindowId(program, shown.arg(start));
        QVERIFY2(!id.isEmpty(), "the player window did not show the file");
        QVERIFY(requestClose(id));
        QVERIFY(endedCleanly(program));
    }

    void theMainWindowWritesItsLayoutIntoTheConfigFolder()
    {
        QProcess program;
        program.setProcessEnvironment(userEnvironment());
        program.setWorkingDirectory(home_.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(binary());
        QVERIFY(program.waitForStarted());
        const QString id = waitForWindowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION));
        QVERIFY2(!id.isEmpty(), "the main window did not show");
        QVERIFY(requestClose(id));
        QVERIFY(endedCleanly(program));
        QVERIFY(QFileInfo(configHome() + QStringLiteral("/quorvid/QUORVID.INI")).isFile());
        QCOMPARE(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files), QStringList{QStringLiteral("quorvid")});
    }

    void theFolderRuleTellsAnInstalledCopy_data()
    {
        QTest::addColumn<bool>("marker");     // share/quorvid/installed beside bin/
        QTest::addColumn<QString>("xdg");     // XDG_CONFIG_HOME, "-" unset
        QTest::addColumn<QString>("expected"); // relative to the scratch folder
        QTest::newRow("installed") << true << "cfg" << "cfg/quorvid";
        QTest::newRow("installed, no XDG_CONFIG_HOME") << true << "-" << "home/.config/quorvid";
        QTest::newRow("installed, relative XDG_CONFIG_HOME") << true << "relative" << "home/.config/quorvid";
        QTest::newRow("a copy of its own") << false << "cfg" << "prefix/bin";
    }

    void theFolderRuleTellsAnInstalledCopy()
    {
        QFETCH(bool, marker);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        const QString root = QDir(scratch.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/prefix/bin")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/prefix/share/quorvid")));
        if (marker)
            QVERIFY(testsupport::writeFile(root + QStringLiteral("/prefix/") + QLatin1String(quorvid::InstalledMarker),
                                           "x"));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
        if (xdg == QLatin1String("-"))
            qunsetenv("XDG_CONFIG_HOME");
        else if (xdg == QLatin1String("relative"))
            qputenv("XDG_CONFIG_HOME", "cfg");
        else
            qputenv("XDG_CONFIG_HOME", (root + QLatin1Char('/') + xdg).toLocal8Bit());
        const QString folder = quorvid::programFolderFor(root + QStringLiteral("/prefix/bin"));
        qputenv("HOME", oldHome);
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(folder, root + QLatin1Char('/') + expected);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void uninstallRemovesWhatWasInstalled()
    {
        const Run r = run(QStringLiteral("make"),
                          {QStringLiteral("-s"), QStringLiteral("-C"), sourceFolder(), QStringLiteral("uninstall"),
                           QStringLiteral("INSTALL_BUILD=") + build_, QStringLiteral("DESTDIR=") + destDir_.path(),
                           QStringLiteral("PREFIX=") + QLatin1String(Prefix)},
                          QProcessEnvironment::systemEnvironment());
        QVERIFY2(r.finished && r.exitCode == 0, (r.out + r.err).constData());
        QCOMPARE(filesBelow(destDir_.path()), QStringList());
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/quorvid"))));
    }
};

QTEST_MAIN(DesktopInstallTest)
#include "desktop_install_qtest.moc"
