// SPDX-License-Identifier: GPL-3.0-or-later
// Files and arguments made to trip the program, tried in the built program
// as a user meets them: a tiny WMF whose bitmap claims 2^31 colours, a
// metafile that takes a moment to draw, and file names that look like the
// toolkit's own options. The list must go on to the next item, and SIGTERM
// must end the program at once whatever a worker is doing.

#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace programtest;
using testsupport::writeFile;

class HostileRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;

    QString media(const QString &name) const { return QDir(media_.path()).filePath(name); }

    // Quietly skipping what cannot be shown, each picture for a second.
    static bool writeQuietSettings(const ProgramCopy &program)
    {
        quorvid::Settings settings;
        settings.QuietErrors = 1;
        settings.ImageSeconds = 1;
        return quorvid::WriteSettingsFile(program.folder(), settings);
    }

    // SIGTERM, and the time until the process has gone.
    static qint64 msToEndAfterTerm(QProcess &process)
    {
        QElapsedTimer clock;
        clock.start();
        process.terminate();
        if (!process.waitForFinished(20000))
            return -1;
        return clock.elapsed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(media_.isValid());
        QVERIFY(writeFile(media("colours.wmf"), testsupport::wmfWithBitmap(8, 0x7FFFFFFF)));
        QVERIFY(writeFile(media("large.wmf"), testsupport::wmfOfSize(8000, 8000)));
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(media("picture.bmp"), "BMP"));
    }

    void hostilePictureIsSkippedAndTheProgramEndsAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("termWhileDecoding");
        QTest::newRow("2^31 colours, then the next item") << QStringLiteral("colours.wmf") << false;
        QTest::newRow("64 megapixels, SIGTERM while it is drawn") << QStringLiteral("large.wmf") << true;
    }
    void hostilePictureIsSkippedAndTheProgramEndsAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(bool, termWhileDecoding);
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeQuietSettings(program));
        QProcess process;
        program.start(process, {media(file), media("picture.bmp")});
        if (termWhileDecoding) {
            QVERIFY(!waitForWindowId(process, QStringLiteral(" 1/ 2  ") + media(file)).isEmpty());
        } else {
            const QString next = QStringLiteral(" 2/ 2  ") + media("picture.bmp");
            QVERIFY2(!waitForWindowId(process, next, 30000).isEmpty(), "the list did not reach the next item");
        }
        QVERIFY(process.state() == QProcess::Running);
        // Well under 2 s on an idle machine; the bound leaves room for a
        // loaded one. The fault this guards against waited for minutes.
        const qint64 ms = msToEndAfterTerm(process);
        QVERIFY2(ms >= 0 && ms < 5000, qPrintable(QStringLiteral("ended %1 ms after SIGTERM").arg(ms)));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    }

    void toolkitOptionsAreFileNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstShown");
        const QString picture = QStringLiteral("picture.bmp");
        QTest::newRow("-style") << QStringList{"-style", picture, picture} << QStringLiteral(" 2/ 3  ");
        QTest::newRow("-title X") << QStringList{"-title", "X", picture} << QStringLiteral(" 3/ 3  ");
        QTest::newRow("-reverse") << QStringList{"-reverse", picture, picture} << QStringLiteral(" 2/ 3  ");
    }
    void toolkitOptionsAreFileNames()
    {
        // Every argument is one entry of the list: the options are files
        // that do not exist, skipped quietly, and the count says 3.
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstShown);
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeQuietSettings(program));
        QProcess process;
        program.start(process, arguments, media_.path());
        QVERIFY2(!waitForWindowId(process, firstShown + media("picture.bmp"), 30000).isEmpty(),
                 qPrintable(QStringLiteral("no window titled \"%1\"").arg(firstShown + media("picture.bmp"))));
        process.terminate();
        QVERIFY(endedCleanly(process));
    }
};

QTEST_GUILESS_MAIN(HostileRunTest)
#include "hostile_run_qtest.moc"
