// SPDX-License-Identifier: GPL-3.0-or-later
// The program as installed: the install rules put their files into a
// scratch DESTDIR, the desktop entry, the metainfo and the manual page pass
// their checkers, the metainfo lists the releases of NEWS, the installed
// binary answers --help and --version without a display, plays a file
// named "--help", shows its windows under the entry's window class, keeps
// its settings files in $XDG_CONFIG_HOME/quorvid, and `make uninstall`
// takes the files away.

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
#include <QXmlStreamReader>

#include <cmath>

using namespace programtest;

namespace {

constexpr char Prefix[] = "/usr/local";
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The desktop entry's name, the metainfo's component and the icon's name.
constexpr char Id[] = "org.quorvid.Quorvid";

QString iconPng(int size)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(Id));
}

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

struct Release {
    QString version;
    QString date;
    QStringList changes;
};

// One line a release, to compare lists of them.
QStringList lines(const QList<Release> &releases)
{
    QStringList out;
    for (const Release &r : releases)
        out << r.version + QLatin1Char(' ') + r.date + QStringLiteral(": ") + r.changes.join(QStringLiteral(" | "));
    return out;
}

// NEWS, newest first: "Quorvid 1.3 (2026-12-25)", then its changes as
// "  - text" lines, continued on lines indented further.
QList<Release> newsReleases(const QByteArray &news)
{
    static const QRegularExpression header(QStringLiteral("^Quorvid (\\S+) \\((\\d{4}-\\d\\d-\\d\\d)\\)$"));
    QList<Release> releases;
    for (const QString &line : QString::fromUtf8(news).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch())
            releases.append({m.captured(1), m.captured(2), {}});
        else if (line.startsWith(QLatin1String("  - ")) && !releases.isEmpty())
            releases.last().changes << line.mid(4).trimmed();
        else if (line.startsWith(QLatin1String("    ")) && !releases.isEmpty() && !releases.last().changes.isEmpty())
            releases.last().changes.last() += QLatin1Char(' ') + line.trimmed();
    }
    return releases;
}

// The <releases> of a metainfo file, in their order.
QList<Release> metainfoReleases(const QByteArray &metainfo)
{
    QList<Release> releases;
    QXmlStreamReader xml(metainfo);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("release"))
            releases.append({xml.attributes().value(QLatin1String("version")).toString(),
                             xml.attributes().value(QLatin1String("date")).toString(),
                             {}});
        else if (xml.name() == QLatin1String("li") && !releases.isEmpty())
            releases.last().changes << xml.readElementText();
    }
    return xml.hasError() ? QList<Release>() : releases;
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
            QStringLiteral("share/icons/hicolor/scalable/apps/org.quorvid.Quorvid.svg"),
            QStringLiteral("share/man/man1/quorvid.1.gz"),
            QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml"),
            QStringLiteral("share/quorvid/installed"),
        };
        for (int size : IconSizes)
            expected << iconPng(size);
        for (QString &file : expected)
            file = QLatin1String(Prefix).mid(1) + QLatin1Char('/') + file;
        expected.sort();
        QCOMPARE(filesBelow(destDir_.path()), expected);
        QVERIFY(QFileInfo(binary()).isExecutable());
        for (int size : IconSizes) {
            const QImage png(installed(iconPng(size)));
            QCOMPARE(png.size(), QSize(size, size));
        }
        // The entry and the metainfo name the icon as it is installed.
        const QByteArray entry =
            testsupport::readFile(installed(QStringLiteral("share/applications/org.quorvid.Quorvid.desktop")));
        QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), QLatin1String(Id));
        const QByteArray metainfo =
            testsupport::readFile(installed(QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml")));
        QVERIFY(metainfo.contains("<icon type=\"stock\">" + QByteArray(Id) + "</icon>"));
    }

    void theProgramDrawsTheInstalledIcon()
    {
        // One source for both: the program's own drawing and the rendered
        // PNG differ only by the two renderers' edge smoothing.
        for (int size : {16, 48, 256}) {
            const QImage png = QImage(installed(iconPng(size))).convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
        // Not even a hint (such as a second main category, with which the
        // program would show in two places of a menu).
        const Run entry = run(QStringLiteral("desktop-file-validate"),
                              {installed(QStringLiteral("share/applications/org.quorvid.Quorvid.desktop"))}, env);
        QVERIFY2(entry.finished && entry.exitCode == 0, entry.out.constData());
        QVERIFY2(entry.out.isEmpty() && entry.err.isEmpty(), (entry.out + entry.err).constData());
        // The metainfo alone, and over the installed tree (the launchable
        // names the installed entry, the icon is there). Of the notes the
        // pedantic check makes, only the one on the capital letter in the
        // component's id may stand: the id is the desktop entry's name,
        // which the program gives its windows.
        const QList<QStringList> validations = {
            {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
             installed(QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml"))},
            {QStringLiteral("validate-tree"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
             installed(QString())},
        };
        static const QRegularExpression note(QStringLiteral("^\\s*[EWIP]: \\S+ (\\S+)"),
                                             QRegularExpression::MultilineOption);
        for (const QStringList &arguments : validations) {
            const Run meta = run(QStringLiteral("appstreamcli"), arguments, env);
            const QByteArray said = meta.out + meta.err;
            QVERIFY2(meta.finished && meta.exitCode == 0, said.constData());
            QStringList notes;
            for (auto it = note.globalMatch(QString::fromUtf8(said)); it.hasNext();)
                notes << it.next().captured(1);
            notes.removeAll(QStringLiteral("cid-contains-uppercase-letter"));
            QVERIFY2(notes.isEmpty(), said.constData());
        }
    }

    void theMetainfoListsTheReleasesOfNews()
    {
        const QList<Release> news = newsReleases(testsupport::readFile(sourceFolder() + QStringLiteral("/NEWS")));
        QVERIFY(!news.isEmpty());
        QCOMPARE(news.first().version, QStringLiteral(QUORVID_VERSION));
        for (const Release &r : news)
            QVERIFY2(!r.changes.isEmpty(), qPrintable(r.version));
        const QList<Release> listed = metainfoReleases(
            testsupport::readFile(installed(QStringLiteral("share/metainfo/org.quorvid.Quorvid.metainfo.xml"))));
        QCOMPARE(lines(listed), lines(news));
    }

    void theManualPagePassesTheFormattersChecks()
    {
        const QString page = installed(QStringLiteral("share/man/man1/quorvid.1.gz"));
        // gzip -n: neither the file's name nor a time in the header, so
        // every build gives the same bytes.
        const QByteArray gz = testsupport::readFile(page);
        QVERIFY(gz.size() > 10);
        QCOMPARE(gz.mid(0, 3), QByteArray("\x1f\x8b\x08"));
        QCOMPARE(gz.mid(3, 5), QByteArray(5, '\0')); // flags, time
        // As the Debian package checks read a page: every groff warning on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MANROFFSEQ"), QString());
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const Run man = run(QStringLiteral("man"),
                            {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                             QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), page},
                            env);
        QVERIFY2(man.finished && man.exitCode == 0, man.err.constData());
        QVERIFY2(man.err.isEmpty(), man.err.constData());
        QVERIFY(!man.out.isEmpty());
        // The page's header carries the version and the newest release's
        // date.
        const Run text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), page}, env);
        QVERIFY(text.finished && text.exitCode == 0);
        const QList<Release> news = newsReleases(testsupport::readFile(sourceFolder() + QStringLiteral("/NEWS")));
        QVERIFY(!news.isEmpty());
        const QByteArray th = ".TH QUORVID 1 " + news.first().date.toLatin1() + " \"Quorvid " QUORVID_VERSION "\"";
        QVERIFY2(text.out.contains("\n" + th), text.out.left(400).constData());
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

    void theMainWindowHasTheEntrysClassAndWritesItsLayoutIntoTheConfigFolder()
    {
        QProcess program;
        program.setProcessEnvironment(userEnvironment());
        program.setWorkingDirectory(home_.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(binary());
        QVERIFY(program.waitForStarted());
        const QString id = waitForWindowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION));
        QVERIFY2(!id.isEmpty(), "the main window did not show");
        // A desktop that starts the program from its entry finds the window
        // by the class part of WM_CLASS (WM_CLASS(STRING) = "quorvid", "Quorvid").
        const QString wmClass =
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
        const QRegularExpressionMatch names =
            QRegularExpression(QStringLiteral("= \"[^\"]*\", \"([^\"]*)\"")).match(wmClass);
        QVERIFY2(names.hasMatch(), qPrintable(wmClass));
        const QByteArray entry =
            testsupport::readFile(installed(QStringLiteral("share/applications/org.quorvid.Quorvid.desktop")));
        QCOMPARE(names.captured(1), desktopValue(entry, QStringLiteral("StartupWMClass")));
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
