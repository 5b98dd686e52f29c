// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvid;

namespace {

// Checks how the settings file and the layout file are written, read back, brought into range and
// logged, and which leftover temporaries beside them are removed. Each fixture test has a folder
// of its own and either saves values and compares the bytes, or plants bytes with write() and
// compares what the reader makes of them. defaultsWithLine() changes one line of an otherwise good
// file, so a wrong result points at that line. Tests of the logging hold a SettingsWarnings guard
// around the calls, because messages are collected only while one lives.
class SettingsFiles : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from the function it stands in, which must be void. A failed write marks
    // the test as failed but ends only this helper, and the test itself goes on.
    void write(const QString &name, const QByteArray &bytes) const
    {
        ASSERT_TRUE(testsupport::writeFile(QDir(dir.path()).filePath(name), bytes));
    }
    QByteArray read(const QString &name) const { return testsupport::readFile(QDir(dir.path()).filePath(name)); }
    // The default file with line `index` (0-based) replaced.
    QByteArray defaultsWithLine(int index, const QByteArray &line) const
    {
        QStringList lines = settingsFileLines(DefaultSettings);
        lines[index] = QString::fromUtf8(line);
        return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    }
    // googletest builds a new fixture for each test, so no test sees another's files. The folder
    // goes with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// The exact bytes of a default file: 24 lines, each a number with a space on either side and CR LF
// at the end. The order of the lines is the format, as nothing in the file names a field.
const QByteArray DefaultCsf = " 0 \r\n 13369376 \r\n 0 \r\n 1 \r\n 100 \r\n 0 \r\n 0 \r\n 100 \r\n 12 \r\n 5 \r\n"
                              " 3000 \r\n 0 \r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
                              " 0 \r\n 100 \r\n";

// The warnings of quorvid.settings while it lives.
class SettingsWarnings {
public:
    // Qt has one message handler for the whole process. While the guard lives, messages that
    // take() does not keep are dropped, not passed on to the previous handler.
    SettingsWarnings() { previous_ = qInstallMessageHandler(&SettingsWarnings::take); }
    ~SettingsWarnings()
    {
        // The handler goes back before the list is cleared, so the next guard starts empty. Guards
        // must not overlap: the inner one would clear what the outer one has collected.
        qInstallMessageHandler(previous_);
        taken().clear();
    }
    // Static because a Qt message handler is a plain function with no object to hand the messages
    // to. References into the list do not outlast the guard, whose destructor empties it.
    static QStringList &taken()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The category can be null, so that is tested first. Wrapping it in a QByteArray compares
        // the text; two char pointers would compare addresses.
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "quorvid.settings")
            taken() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// Compares with literal bytes, not with settingsFileLines(). A format changed in the writer and
// the reader alike would still pass a round trip, but not this.
TEST_F(SettingsFiles, DefaultsAreWrittenByteForByte)
{
    ASSERT_TRUE(WriteSettingsFile(dir.path(), DefaultSettings));
    EXPECT_EQ(read(SettingsFileName), DefaultCsf);
}

TEST_F(SettingsFiles, EveryFieldRoundTrips)
{
    // The values differ from those in DefaultCsf, so a field left out on saving or reading comes
    // back as its default and the comparison fails.
    Settings s;
    s.PlaySize = 3;
    s.CaptureRasterOp = RasterOpNotSrcCopy;
    s.CutRange = 1;
    s.AutoStart = 0;
    s.CutZoom = 150.5;
    s.EditFlip = 2;
    s.PrintRange = 1;
    s.PrintZoom = 33.25;
    s.ListFontSize = 20;
    s.ImageSeconds = 60;
    s.CatalogDrawWait = 10000;
    s.StopScreenSaver = 1;
    s.ShowDisplayPanel = 0;
    s.ShowControlPanel = 0;
    s.ShowPositionControls = 0;
    s.ShowSelectionControls = 1;
    s.ShowTracker = 0;
    s.PlayCount = 0;
    s.CatalogGrabSecond = 60;
    s.QuietErrors = 1;
    s.FullScreenPlay = 1;
    s.IncludeDat = 1;
    s.ImageSaveFormat = 2;
    s.JpegQuality = 999;
    ASSERT_TRUE(WriteSettingsFile(dir.path(), s));
    // A fraction is written with a point and no padding zeros, in the same frame of spaces as a
    // whole number.
    EXPECT_TRUE(read(SettingsFileName).contains("\r\n 150.5 \r\n"));
    EXPECT_EQ(ReadSettingsFile(dir.path()), s);
}

TEST_F(SettingsFiles, UnreadableFilesGiveAllDefaults)
{
    Settings changed;
    // The first line must differ from its default. A reader that kept the lines it managed to read
    // before giving up would return PlaySize 4, and the comparison with DefaultSettings would show
    // it.
    changed.PlaySize = 4;
    const QStringList changedLines = settingsFileLines(changed);
    const QByteArray twentyThree = changedLines.mid(0, 23).join("\r\n").toUtf8() + "\r\n";
    // Each fallback is logged with the file and why; a missing file (the
    // first start) is not.
    struct Case {
        const char *what;
        // The word case also turns each " 0 " line into " 4 ", so good lines around the bad one
        // would show if they were used. The binary case takes 6 bytes of its literal, up to the CR
        // and without the LF: thirty copies hold no LF and count as one line.
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"23 lines", twentyThree, "too short: 23 of 24 lines"},
        {"empty", QByteArray(), "too short: 0 of 24 lines"},
        {"a word", defaultsWithLine(4, "hundred").replace(" 0 \r\n", " 4 \r\n"), "line 5 is not a number"},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe\r\n", 6).repeated(30), "too short: 1 of 24 lines"},
        {"an empty line", defaultsWithLine(10, ""), "line 11 is not a number"},
    };
    const QString file = QDir(dir.path()).filePath(SettingsFileName);
    for (const Case &c : cases) {
        write(SettingsFileName, c.bytes);
        // Made anew in each round, after the file is planted. Its destructor empties the list, so
        // the size of 1 below counts this round's messages alone.
        const SettingsWarnings warnings;
        EXPECT_EQ(ReadSettingsFile(dir.path()), DefaultSettings) << c.what;
        ASSERT_EQ(SettingsWarnings::taken().size(), 1) << c.what;
        EXPECT_TRUE(SettingsWarnings::taken().first().contains(file)) << c.what;
        EXPECT_TRUE(SettingsWarnings::taken().first().contains(QLatin1String(c.why)))
            << c.what << ": " << SettingsWarnings::taken().first().toStdString();
    }
    // The guard of the last round is already gone here, so the one below starts with an empty list
    // and proves that a missing file adds nothing to it.
    QFile::remove(file);
    const SettingsWarnings warnings;
    EXPECT_EQ(ReadSettingsFile(dir.path()), DefaultSettings) << "missing";
    EXPECT_TRUE(SettingsWarnings::taken().isEmpty());
}

TEST_F(SettingsFiles, HugeFileIsReadNoFurtherThanNeeded)
{
    QFile file(QDir(dir.path()).filePath(SettingsFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 2 \r\n");
    // Growing the file fills it with zero bytes and no line end. The good first line holds 2, so
    // getting the defaults back shows that one usable line is not enough.
    file.resize(100LL * 1024 * 1024); // the second line never ends
    file.close();
    EXPECT_EQ(ReadSettingsFile(dir.path()), DefaultSettings);

    // 24 good lines followed by 100 MB of anything: the 24 lines count.
    write(SettingsFileName, defaultsWithLine(0, " 2 "));
    // Append keeps the 24 lines just written, where WriteOnly alone would empty the file on
    // opening.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.resize(100LL * 1024 * 1024);
    file.close();
    EXPECT_EQ(ReadSettingsFile(dir.path()).PlaySize, 2);
}

TEST_F(SettingsFiles, NumbersOutsideTheirRangeAreBroughtIntoIt)
{
    struct Case {
        int line;
        const char *text;
        // Set for the two magnifications, which are compared as doubles in the struct. Where it is
        // null, the value is taken from the line that settingsFileLines() would write, so one
        // check serves fields of different types.
        double Settings::*realField;
        // Not always the nearest bound: a CutZoom of 5000 comes down to 999, but 0.5 becomes 100,
        // the default. A raster operation that is not known becomes RasterOpSrcCopy.
        int expected;
    } cases[] = {
        {0, " 9 ", nullptr, 5},         // PlaySize
        {0, "-3 ", nullptr, 0},
        {0, " 2.5 ", nullptr, 2},       // halves to even
        {0, " 3.5 ", nullptr, 4},
        {1, " 12345 ", nullptr, RasterOpSrcCopy},
        {1, " 3342344 ", nullptr, RasterOpNotSrcCopy},
        {4, " 0.5 ", &Settings::CutZoom, 100},
        {4, " 5000 ", &Settings::CutZoom, 999},
        {7, "-1 ", &Settings::PrintZoom, 100},
        {8, " 200 ", nullptr, 20},      // ListFontSize
        {8, " 1 ", nullptr, 8},
        {9, " 0 ", nullptr, 1},         // ImageSeconds
        {10, " 99999999 ", nullptr, 10000}, // CatalogDrawWait
        {11, " 7 ", nullptr, 1},        // StopScreenSaver
        {23, " 5000 ", nullptr, 999},   // JpegQuality
    };
    for (const Case &c : cases) {
        write(SettingsFileName, defaultsWithLine(c.line, c.text));
        const Settings s = ReadSettingsFile(dir.path());
        // Turned back into lines so that the same index picks the changed value out again, without
        // naming its field.
        const QStringList lines = settingsFileLines(s);
        if (c.realField)
            EXPECT_EQ(s.*c.realField, c.expected) << c.line << c.text;
        else
            EXPECT_EQ(lines[c.line].trimmed().toDouble(), c.expected) << c.line << c.text;
    }
}

TEST_F(SettingsFiles, SettingsReadAreSavedAsRead)
{
    // A magnification with more digits than the file keeps is read as the
    // file will hold it, so saving and reading again changes nothing.
    struct Case {
        int line;
        const char *text;
        double Settings::*field;
        // The value expected straight after reading, before anything is saved. 998.9999999999999
        // is within the range, yet is read as 999, because rounding to the digits the file keeps
        // is done on reading too.
        double read;
    } cases[] = {
        {4, " 1.00000000000000022 ", &Settings::CutZoom, 1},
        {4, " 998.9999999999999 ", &Settings::CutZoom, 999},
        {7, " 33.3333333333333333 ", &Settings::PrintZoom, 33.3333333333333},
    };
    for (const Case &c : cases) {
        write(SettingsFileName, defaultsWithLine(c.line, c.text));
        const Settings read = ReadSettingsFile(dir.path());
        EXPECT_EQ(read.*c.field, c.read) << c.text;
        ASSERT_TRUE(WriteSettingsFile(dir.path(), read));
        EXPECT_EQ(ReadSettingsFile(dir.path()), read) << c.text;
    }
}

TEST_F(SettingsFiles, LayoutsReadAreSavedAsRead)
{
    struct Case {
        const char *what;
        // Only the CR that belongs to the line end is removed; others turn into spaces.
        // "*.a\r*.b\r\r\n" gives "*.a *.b " with its last space, while a CR at the front becomes a
        // leading space and is dropped. 8388607.5 would fit a 32-bit float exactly, but is read as
        // 8388608, the form that is saved.
        QByteArray bytes;
        WindowLayout read;
    } cases[] = {
        {"CR inside the pattern", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n*.a\r*.b\r\r\n",
         {1, 2, 3, 4, 0, 0, "*.a *.b "}},
        {"CR before the pattern", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n\r*.a\r\n", {1, 2, 3, 4, 0, 0, "*.a"}},
        {"more digits than a window value keeps",
         " 8388607.5 \r\n 1365.00004 \r\n-0.000976562512 \r\n 4 \r\n 0 \r\n 0 \r\n*.*\r\n",
         {8388608, 1365, -0.0009765625f, 4, 0, 0, "*.*"}},
    };
    for (const Case &c : cases) {
        write(LayoutFileName, c.bytes);
        const LayoutReadResult read = ReadLayoutFile(dir.path());
        // The outcome is asserted before the layout is looked at, as the layout means something
        // only when the file was used.
        ASSERT_EQ(read.outcome, LayoutReadResult::Complete) << c.what;
        EXPECT_EQ(read.layout, c.read) << c.what;
        ASSERT_TRUE(WriteLayoutFile(dir.path(), read.layout));
        const LayoutReadResult again = ReadLayoutFile(dir.path());
        ASSERT_EQ(again.outcome, LayoutReadResult::Complete) << c.what;
        EXPECT_EQ(again.layout, read.layout) << c.what;
    }
}

TEST_F(SettingsFiles, LayoutRoundTripsAndKeepsItsNumberForm)
{
    struct Case {
        WindowLayout layout;
        // A minus sign takes the place of the leading space, so -60 starts its line. The pattern,
        // the seventh line, has no spaces added and is saved as UTF-8. An empty pattern still has
        // its line end.
        QByteArray file;
    } cases[] = {
        {{1365, 2085, 8730, 5595, 3, 0, "*.txt,*.doc"},
         " 1365 \r\n 2085 \r\n 8730 \r\n 5595 \r\n 3 \r\n 0 \r\n*.txt,*.doc\r\n"},
        {{-60, 150.5f, 9000, 6000, 6, 2, ""}, "-60 \r\n 150.5 \r\n 9000 \r\n 6000 \r\n 6 \r\n 2 \r\n\r\n"},
        {{0, 0, 8730, 5595, 0, 1, "設定*.mpg"}, " 0 \r\n 0 \r\n 8730 \r\n 5595 \r\n 0 \r\n 1 \r\n設定*.mpg\r\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteLayoutFile(dir.path(), c.layout));
        EXPECT_EQ(read(LayoutFileName), c.file);
        const LayoutReadResult back = ReadLayoutFile(dir.path());
        ASSERT_EQ(back.outcome, LayoutReadResult::Complete);
        EXPECT_EQ(back.layout, c.layout);
    }
}

// Saving does not create the folder. Both calls return false and log one warning each, in the
// order of the calls, which is what at(0) and at(1) rely on.
TEST_F(SettingsFiles, FailedWritesAreLoggedWithTheirCause)
{
    // A folder that is not there: both writes fail, each logged with its
    // file and the system's reason.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("gone"));
    const SettingsWarnings warnings;
    EXPECT_FALSE(WriteSettingsFile(folder, DefaultSettings));
    EXPECT_FALSE(WriteLayoutFile(folder, WindowLayout{}));
    // An assertion, not an expectation: with fewer than two messages, at(1) below would be out of
    // range.
    ASSERT_EQ(SettingsWarnings::taken().size(), 2);
    const QString settingsLine = SettingsWarnings::taken().at(0);
    const QString layoutLine = SettingsWarnings::taken().at(1);
    const QString settingsFile = QDir(folder).filePath(SettingsFileName);
    const QString layoutFile = QDir(folder).filePath(LayoutFileName);
    EXPECT_TRUE(settingsLine.startsWith(QStringLiteral("cannot save ") + settingsFile + QStringLiteral(" - ")))
        << settingsLine.toStdString();
    // Startswith alone would also accept a message that ends after the dash. Being longer than the
    // prefix shows that a reason follows.
    EXPECT_GT(settingsLine.size(), (QStringLiteral("cannot save ") + settingsFile + QStringLiteral(" - ")).size());
    EXPECT_TRUE(layoutLine.startsWith(QStringLiteral("cannot save ") + layoutFile + QStringLiteral(" - ")))
        << layoutLine.toStdString();
}

TEST_F(SettingsFiles, LayoutOutcomes)
{
    {
        // The block ends this guard before the loop makes its own. A missing file has an outcome
        // of its own and, unlike a failed read, is not logged.
        const SettingsWarnings warnings;
        EXPECT_EQ(ReadLayoutFile(dir.path()).outcome, LayoutReadResult::Missing);
        EXPECT_TRUE(SettingsWarnings::taken().isEmpty());
    }
    // A file not used is logged with its path; one used is not.
    const QString file = QDir(dir.path()).filePath(LayoutFileName);
    struct Case {
        const char *what;
        // Six lines lack the pattern and fail, though a pattern without a line end is accepted.
        // For the long patterns the size as UTF-8 counts: 30000 bytes of katakana would take 90000
        // and are refused, while 21845 take 65535 and fit.
        QByteArray bytes;
        LayoutReadResult::Outcome outcome;
    } cases[] = {
        {"six lines", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n", LayoutReadResult::ReadFailure},
        {"a word", " 1 \r\n two \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n*.*\r\n", LayoutReadResult::ReadFailure},
        {"garbage", QByteArray("\xff\x00\x13", 3).repeated(1000), LayoutReadResult::ReadFailure},
        {"no last line end", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n*.mpg", LayoutReadResult::Complete},
        {"LF only", " 1\n 2\n 3\n 4\n 0\n 0\n*.mpg\n", LayoutReadResult::Complete},
        // Half-width katakana: one byte in CP932, three once saved as UTF-8.
        {"pattern too long as UTF-8", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n" + QByteArray(30000, '\xb6'),
         LayoutReadResult::ReadFailure},
        {"pattern that fits as UTF-8", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n" + QByteArray(21845, '\xb6'),
         LayoutReadResult::Complete},
    };
    for (const Case &c : cases) {
        write(LayoutFileName, c.bytes);
        const SettingsWarnings warnings;
        EXPECT_EQ(ReadLayoutFile(dir.path()).outcome, c.outcome) << c.what;
        // True for exactly one warning that names the file. It has to be true for a failed read
        // and false for a file that was used.
        const bool logged = SettingsWarnings::taken().size() == 1 && SettingsWarnings::taken().first().contains(file);
        EXPECT_EQ(logged, c.outcome == LayoutReadResult::ReadFailure) << c.what;
    }
}

TEST_F(SettingsFiles, LayoutValuesAreKeptUsable)
{
    struct Case {
        QByteArray bytes;
        // A filter index outside its range goes back to 0, not to the nearest valid one: 9 and -1
        // both give 0, while 6 is kept. A window state of 5 likewise becomes 0.
        int filterIndex;
        int windowState;
        // Written as UTF-8 here whatever the file's encoding. Leading spaces of a pattern are
        // dropped and trailing ones kept, as "*.a;*.b " shows.
        const char *pattern;
    } cases[] = {
        {" 1 \r\n 2 \r\n 3 \r\n 4 \r\n 9 \r\n 5 \r\n   *.mpg\r\n", 0, 0, "*.mpg"},
        {" 1 \r\n 2 \r\n 3 \r\n 4 \r\n-1 \r\n 2 \r\n*.a;*.b \r\n", 0, 2, "*.a;*.b "},
        // A pattern saved in Shift-JIS by an older system.
        {" 1 \r\n 2 \r\n 3 \r\n 4 \r\n 6 \r\n 1 \r\n\x89\xe6\x91\x9c*.bmp\r\n", 6, 1, "画像*.bmp"},
    };
    for (const Case &c : cases) {
        write(LayoutFileName, c.bytes);
        const LayoutReadResult r = ReadLayoutFile(dir.path());
        ASSERT_EQ(r.outcome, LayoutReadResult::Complete);
        EXPECT_EQ(r.layout.FilterIndex, c.filterIndex);
        EXPECT_EQ(r.layout.WindowState, c.windowState);
        EXPECT_EQ(r.layout.UserPattern, QString::fromUtf8(c.pattern));
    }
    // Far too large coordinates do not make the file unusable. They are pulled in, and the checks
    // below ask only for a bound of ten million, not for an exact limit.
    write(LayoutFileName, " 1e30 \r\n-1e30 \r\n 3 \r\n 4 \r\n 0 \r\n 0 \r\n\r\n");
    const LayoutReadResult far = ReadLayoutFile(dir.path());
    ASSERT_EQ(far.outcome, LayoutReadResult::Complete);
    EXPECT_LE(far.layout.Left, 1e7f);
    EXPECT_GE(far.layout.Top, -1e7f);
}

TEST(SettingsTemporaryName, TheFileNameADotAndSixLettersOrDigits)
{
    // The names that must not match each break one part of the rule: the length of the ending, its
    // characters, the dot before it, the exact case of the file name, or the name itself.
    const struct {
        const char *name;
        bool temporary;
    } cases[] = {
        {"QUORVID.INI.a1B2c3", true},
        {"QUORVID.CSF.ZZZZZZ", true},
        {"QUORVID.INI.000000", true},
        {"QUORVID.INI", false},
        {"QUORVID.INI.", false},
        {"QUORVID.INI.abcde", false},
        {"QUORVID.INI.abcdefg", false},
        {"QUORVID.INI.ab_def", false},
        {"QUORVID.INI.ab.def", false},
        {"QUORVID.INI-abcdef", false},
        {"QUORVID.ini.abcdef", false},
        {"quorvid.INI.abcdef", false},
        {"XQUORVID.INI.abcdef", false},
        {"QUORVID.CSF.abcdef.bak", false},
        {"list.mxd.abcdef", false},
        {"QUORVID.INI.１２３４５６", false}, // digits, but not ASCII ones
        {"QUORVID.INI.ábcdef", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSettingsTemporaryName(QString::fromUtf8(c.name)), c.temporary) << c.name;
}

// Files planted in the program's folder, old (two minutes) and young: only
// the old regular files with a temporary's name go.
TEST_F(SettingsFiles, StaleTemporariesAreRemovedAndNothingElse)
{
    const QDir folder(dir.path());
    const auto age = [&folder](const QString &name, int seconds) {
        return testsupport::setFileAge(folder.filePath(name), seconds);
    };
    const struct {
        const char *name;
        // The ages used leave the limit between 30 seconds, which must stay, and 120 seconds,
        // which must go. The names that do not match are an hour old, so only their name can save
        // them.
        int seconds; // how long ago it was modified
        bool removed;
    } files[] = {
        {"QUORVID.INI.a1B2c3", 120, true},
        {"QUORVID.CSF.ZZZZZZ", 3600, true},
        {"QUORVID.INI.young1", 0, false},
        {"QUORVID.CSF.young2", 30, false},
        {"QUORVID.INI.abcdefg", 3600, false},
        {"QUORVID.INI.abc_ef", 3600, false},
        {"list.mxd.abcdef", 3600, false},
        {"QUORVID.INI", 3600, false},
        {"QUORVID.CSF", 3600, false},
    };
    for (const auto &f : files) {
        write(QString::fromLatin1(f.name), "1\r\n");
        // The age is set after writing, because writing sets the modification time to now.
        ASSERT_TRUE(age(QString::fromLatin1(f.name), f.seconds)) << f.name;
    }
    // A folder, a link (to an old file of another name) and a FIFO, all
    // old and named as temporaries.
    ASSERT_TRUE(folder.mkdir("QUORVID.INI.folder"));
    ASSERT_TRUE(age("QUORVID.INI.folder", 3600));
    write("kept.txt", "x");
    ASSERT_TRUE(QFile::link(folder.filePath("kept.txt"), folder.filePath("QUORVID.CSF.link01")));
    ASSERT_TRUE(age("kept.txt", 3600));
    ASSERT_TRUE(age("QUORVID.CSF.link01", 3600));
    // Qt has no call to make a FIFO, so this is the POSIX one, which needs the path in the file
    // system's encoding.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("QUORVID.INI.fifo01")).constData(), 0600), 0);
    ASSERT_TRUE(age("QUORVID.INI.fifo01", 3600));

    removeStaleSettingsTemporaries(dir.path());

    for (const auto &f : files)
        EXPECT_EQ(folder.exists(QString::fromLatin1(f.name)), !f.removed) << f.name;
    EXPECT_TRUE(QFileInfo(folder.filePath("QUORVID.INI.folder")).isDir());
    // isSymLink() looks at the link itself, where an existence check would follow it to kept.txt.
    // The next line shows that the target was not touched through the link either.
    EXPECT_TRUE(QFileInfo(folder.filePath("QUORVID.CSF.link01")).isSymLink());
    EXPECT_EQ(read("kept.txt"), QByteArray("x"));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("QUORVID.INI.fifo01")));
}
