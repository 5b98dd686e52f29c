// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvid;

namespace {

// Writes and reads small text files in a temporary folder to fix the rules of writeTextLines and
// readTextLines. The fixture's helpers put down and fetch raw bytes, so each side is checked
// against bytes and not only against the other. Reading takes a number of lines and a longest line
// length; what stopped it is told by the status and by atEnd.
class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        // An ASSERT in a helper leaves only the helper: the test that called it is marked as
        // failed but goes on.
        ASSERT_TRUE(testsupport::writeFile(path(name), bytes));
    }
    static QByteArray readBytes(const QString &file) { return testsupport::readFile(file); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TextFileTest, WritesUtf8WithCrLf)
{
    ASSERT_TRUE(writeTextLines(path("a.txt"), {QStringLiteral(" 5 "), QString(), QStringLiteral("日本語")}));
    // CR LF follows every line, the last one too, so the empty second line shows as two line ends
    // in a row.
    EXPECT_EQ(readBytes(path("a.txt")), QByteArray(" 5 \r\n\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n"));
}

TEST_F(TextFileTest, ReadsLinesWhateverTheLineEnd)
{
    // A line end closes a line and opens no new one: "a\nb\n" has two lines, a lone CR LF is one
    // empty line, and an empty file has none. A last line without an end still counts.
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const Case &c : cases) {
        writeBytes("l.txt", c.bytes);
        const TextReadResult read = readTextLines(path("l.txt"), 100, 1000);
        EXPECT_EQ(read.status, TextReadResult::Ok);
        EXPECT_EQ(read.lines, c.lines) << c.bytes.toStdString();
        EXPECT_TRUE(read.atEnd);
    }
}

TEST_F(TextFileTest, DecodesUtf8AndFallsBackToCp932PerLine)
{
    // "設定" in Shift-JIS, then the same in UTF-8, then a byte that is
    // neither.
    writeBytes("j.txt", QByteArray("\x90\xdd\x92\xe8\r\n\xe8\xa8\xad\xe5\xae\x9a\r\nA\x80Z\r\n"));
    // The encoding is chosen anew for each line, so the CP932 line does not spoil the UTF-8 line
    // after it.
    const TextReadResult read = readTextLines(path("j.txt"), 10, 100);
    ASSERT_EQ(read.lines.size(), 3);
    EXPECT_EQ(read.lines[0], QStringLiteral("設定"));
    EXPECT_EQ(read.lines[1], QStringLiteral("設定"));
    // The stray byte 80 takes up one character between A and Z; which one is left open here.
    EXPECT_EQ(read.lines[2].size(), 3);
    EXPECT_TRUE(read.lines[2].startsWith(QLatin1Char('A')));
    EXPECT_TRUE(read.lines[2].endsWith(QLatin1Char('Z')));
}

TEST_F(TextFileTest, ByteOrderMarksLeaveNoTraceInALine)
{
    // However many marks start a line, none is part of what is read, so a
    // line saved and read again stays the same.
    writeBytes("b.txt", QByteArray("\xef\xbb\xbf/a.mpg\r\n\xef\xbb\xbf\xef\xbb\xbf/b.mpg\r\n/c\xef\xbb\xbf.mpg\r\n"));
    const TextReadResult read = readTextLines(path("b.txt"), 10, 100);
    // Only marks at the start of a line are dropped. The one inside "/c" is part of the name and
    // stays.
    EXPECT_EQ(read.lines, QStringList({QStringLiteral("/a.mpg"), QStringLiteral("/b.mpg"),
                                       QStringLiteral("/c\uFEFF.mpg")}));
    ASSERT_TRUE(writeTextLines(path("b2.txt"), read.lines));
    EXPECT_EQ(readTextLines(path("b2.txt"), 10, 100).lines, read.lines);
}

TEST_F(TextFileTest, StopsAtTheLinesAskedFor)
{
    writeBytes("many.txt", QByteArray("1\r\n2\r\n3\r\n4\r\n"));
    const TextReadResult read = readTextLines(path("many.txt"), 2, 10);
    EXPECT_EQ(read.status, TextReadResult::Ok);
    EXPECT_EQ(read.lines, QStringList({"1", "2"}));
    // Two of the four lines were read, so the status is Ok but the end was not reached. A caller
    // must look at atEnd to know that more follows.
    EXPECT_FALSE(read.atEnd);
}

TEST_F(TextFileTest, ALineAboveTheLimitStopsTheRead)
{
    QFile file(path("long.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ok\r\n");
    file.resize(100 * 1024 * 1024); // one endless line of zero bytes
    file.close();
    // With a limit of 256 the reader can give up early and need not hold the 100 MiB line. The
    // line read before it is still handed over.
    const TextReadResult read = readTextLines(path("long.txt"), 24, 256);
    EXPECT_EQ(read.status, TextReadResult::LineTooLong);
    EXPECT_EQ(read.lines, QStringList({"ok"}));

    // The limit is inclusive and does not count the CR LF: 10 characters pass at 10, and 11 stop
    // the read.
    writeBytes("edge.txt", QByteArray(10, 'x') + "\r\n" + QByteArray(11, 'y') + "\r\n");
    const TextReadResult edge = readTextLines(path("edge.txt"), 5, 10);
    EXPECT_EQ(edge.status, TextReadResult::LineTooLong);
    EXPECT_EQ(edge.lines, QStringList({QString(10, 'x')}));
}

TEST_F(TextFileTest, MissingAndUnreadable)
{
    EXPECT_EQ(readTextLines(path("none.txt"), 5, 10).status, TextReadResult::Missing);
    // A folder exists but cannot be read as text, hence Unreadable and not Missing.
    QDir(dir.path()).mkdir("folder");
    EXPECT_EQ(readTextLines(path("folder"), 5, 10).status, TextReadResult::Unreadable);
}

TEST_F(TextFileTest, AFailedWriteLeavesWhatWasThere)
{
    // A folder cannot be replaced by a file, so the write must fail and leave it standing.
    QDir(dir.path()).mkdir("taken");
    EXPECT_FALSE(writeTextLines(path("taken"), {"x"}));
    EXPECT_TRUE(QFileInfo(path("taken")).isDir());
    // Missing parent folders are not created; the write fails.
    EXPECT_FALSE(writeTextLines(path("no/such/folder/file.txt"), {"x"}));

    ASSERT_TRUE(writeTextLines(path("keep.txt"), {"old"}));
    ASSERT_TRUE(writeTextLines(path("keep.txt"), {"new", "lines"}));
    // The second write replaces the whole content and appends nothing to it.
    EXPECT_EQ(readBytes(path("keep.txt")), QByteArray("new\r\nlines\r\n"));
}
