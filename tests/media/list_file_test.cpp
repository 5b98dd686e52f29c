// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"
#include "media/ListFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvid;

namespace {

// Checks how lists of paths are saved to and loaded from text files with one path to a line. The
// save side covers the file name, entries that end the list or are left out, and failed writes;
// the load side covers line ends, limits on the number of entries and refused content. The
// ListFileTest cases work in a temporary folder of their own, and several read back what they
// wrote, which holds writeListFile() and readListFile() to one format. The second argument of
// readListFile() is the number of entries already present, which counts towards the limit.
TEST(ListFileSaveName, DotAndEndingRules)
{
    // A path without any dot gets ".mxd". One with a dot somewhere gets "mxd" alone, unless it
    // already ends in ".mxd": "list." becomes "list.mxd", but "a.txt" becomes "a.txtmxd". An empty
    // name stays empty.
    const struct {
        const char *chosen;
        const char *saved;
    } cases[] = {
        {"/home/u/list", "/home/u/list.mxd"},
        {"/home/u/list.", "/home/u/list.mxd"},
        {"/home/u/list.mxd", "/home/u/list.mxd"},
        {"/home/u/a.txt", "/home/u/a.txtmxd"},
        {"/home/u/my.lists/list", "/home/u/my.lists/listmxd"}, // the folder's dot counts
        {"/home/u/a.MXD", "/home/u/a.MXDmxd"},                 // case matters
        {"/home/u/listmxd", "/home/u/listmxd.mxd"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listFileSaveName(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.saved)) << c.chosen;
}

class ListFileTest : public ::testing::Test {
protected:
    // Without a valid folder the test body is not run.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QByteArray &bytes) const
    {
        // The name is fixed, so each call replaces the previous content; a test has to load one
        // list before it writes the next.
        const QString path = dir.filePath(QStringLiteral("list.mxd"));
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }

    static QByteArray readAll(const QString &path)
    {
        // The marker keeps a file that is missing apart from one that is there but empty.
        return QFile::exists(path) ? testsupport::readFile(path) : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

TEST_F(ListFileTest, WritesEntriesUpToTheFirstEmptyOneWithCrLf)
{
    const QString path = dir.filePath(QStringLiteral("out.mxd"));
    // The empty entry ends the list, so "/m/after.mpg" is dropped and the write still counts as a
    // success.
    ASSERT_TRUE(writeListFile(path, {"/m/a.mpg", QStringLiteral("/m/動画.avi"), "", "/m/after.mpg"}));
    EXPECT_EQ(readAll(path), QByteArray("/m/a.mpg\r\n/m/") + QStringLiteral("動画").toUtf8() + ".avi\r\n");

    // A list written is read back whole.
    const ListFileLoad load = readListFile(path, 0);
    EXPECT_EQ(load.outcome, ListFileLoad::Ok);
    EXPECT_EQ(load.entries, QStringList({"/m/a.mpg", QStringLiteral("/m/動画.avi")}));
}

TEST(ListFileEntries, NamesWithALineBreakAreLeftOut)
{
    // Entries are split in order into those written and those left out, up to the first empty one.
    // In the fifth case "/m/x\ny.jpg" stands after that point and lands in neither list.
    const struct {
        const char *name;
        QStringList entries;
        QStringList written;
        QStringList leftOut;
    } cases[] = {
        {"none", {"/m/a.jpg", "/m/b.jpg"}, {"/m/a.jpg", "/m/b.jpg"}, {}},
        {"a line feed", {"/m/a.jpg", "/m/new\nline.jpg", "/m/b.jpg"}, {"/m/a.jpg", "/m/b.jpg"}, {"/m/new\nline.jpg"}},
        {"a carriage return", {"/m/cr\r.jpg", "/m/a.jpg"}, {"/m/a.jpg"}, {"/m/cr\r.jpg"}},
        {"CR LF, and a break at either end", {"\n/m/a.jpg", "/m/b\r\n.jpg", "/m/c.jpg\n"}, {},
         {"\n/m/a.jpg", "/m/b\r\n.jpg", "/m/c.jpg\n"}},
        {"after the first empty entry nothing counts", {"/m/a.jpg", "", "/m/x\ny.jpg", "/m/b.jpg"}, {"/m/a.jpg"}, {}},
        {"other control characters stay", {"/m/tab\t.jpg", "/m/\x1b.jpg"}, {"/m/tab\t.jpg", "/m/\x1b.jpg"}, {}},
    };
    for (const auto &c : cases) {
        const ListFileEntries split = listFileEntries(c.entries);
        EXPECT_EQ(split.written, c.written) << c.name;
        EXPECT_EQ(split.leftOut, c.leftOut) << c.name;
    }
}

// What is written reads back as exactly the entries written, whatever the
// names left out hold.
TEST_F(ListFileTest, AListWithNamesHoldingLineBreaksReadsBackWithoutThem)
{
    const QString path = dir.filePath(QStringLiteral("out.mxd"));
    QStringList leftOut;
    // Leaving names out does not make the write fail; the list filled through the last argument is
    // how the caller learns of them.
    ASSERT_TRUE(writeListFile(path, {"/m/a.jpg", "/m/new\nline.jpg", "/m/cr\rname.jpg", "/m/b.jpg"}, &leftOut));
    EXPECT_EQ(leftOut, QStringList({"/m/new\nline.jpg", "/m/cr\rname.jpg"}));
    // The names are dropped whole. Had they been written, "/m/new\nline.jpg" would come back as
    // two lines.
    EXPECT_EQ(readAll(path), QByteArray("/m/a.jpg\r\n/m/b.jpg\r\n"));
    const ListFileLoad load = readListFile(path, 0);
    EXPECT_EQ(load.outcome, ListFileLoad::Ok);
    EXPECT_EQ(load.entries, QStringList({"/m/a.jpg", "/m/b.jpg"}));
}

TEST_F(ListFileTest, FailedWriteIsReported)
{
    // Missing folders on the way are not created.
    EXPECT_FALSE(writeListFile(dir.filePath(QStringLiteral("no/such/folder/x.mxd")), {"/new.mpg"}));
    // A folder with the file's name stands in the way, so the path exists but cannot be written as
    // a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.mxd")));
    EXPECT_FALSE(writeListFile(dir.filePath(QStringLiteral("taken.mxd")), {"/new.mpg"}));
}

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    // An estimate that spares most of the regrowing: a line takes 9 characters and its digits, so
    // 12 is exact for three digits and the array grows by itself beyond that.
    bytes.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        bytes += "/m/" + QByteArray::number(i) + ".mpg\r\n";
    return bytes;
}

struct LoadCase {
    const char *name;
    // A function, so that large content is built when its case runs and released afterwards.
    std::function<QByteArray()> content;
    // Entries the caller holds before loading, passed on as the second argument of readListFile().
    qsizetype present;
    ListFileLoad::Outcome outcome;
    int entries;          // with Ok
    bool capacityReached; // with Ok
};

TEST_F(ListFileTest, LoadRules)
{
    const QByteArray longLine(10 * 1024 * 1024, 'x');
    // There are 2002 slots for present and loaded entries together. 1999 + 3 fills them, which is
    // Ok with capacityReached; 2000 + 3 is one too many and loads nothing, not even the two that
    // would fit. An empty line ends the list, so an overlong line after it does no harm, while one
    // ahead of it makes the file unreadable.
    const LoadCase cases[] = {
        {"third line empty", [] { return QByteArray("/a.mpg\r\n/b.mpg\r\n\r\n/c.mpg\r\n"); }, 0, ListFileLoad::Ok, 2,
         false},
        {"LF line ends, no end on the last", [] { return QByteArray("/a.mpg\n/b.mpg\n/c.mpg"); }, 0,
         ListFileLoad::Ok, 3, false},
        {"empty file", [] { return QByteArray(); }, 5, ListFileLoad::Ok, 0, false},
        {"exactly the slots", [] { return numberedLines(2002); }, 0, ListFileLoad::Ok, 2002, true},
        {"one slot left free", [] { return numberedLines(2001); }, 0, ListFileLoad::Ok, 2001, false},
        {"1999 present, 3 more fill it", [] { return numberedLines(3); }, 1999, ListFileLoad::Ok, 3, true},
        {"full list, empty file", [] { return QByteArray("\r\n/a.mpg\r\n"); }, 2002, ListFileLoad::Ok, 0, true},
        {"2000 present, 3 more", [] { return numberedLines(3); }, 2000, ListFileLoad::TooMany, 0, false},
        {"beyond the slots already", [] { return numberedLines(1); }, 2100, ListFileLoad::TooMany, 0, false},
        {"a million lines", [] { return numberedLines(1'000'000); }, 0, ListFileLoad::TooMany, 0, false},
        {"a 10 MB line", [&] { return "/a.mpg\r\n" + longLine + "\r\n"; }, 0, ListFileLoad::Unreadable, 0, false},
        {"a 10 MB line after the end", [&] { return "/a.mpg\r\n\r\n" + longLine; }, 0, ListFileLoad::Ok, 1, false},
        {"binary bytes", [] { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18); }, 0,
         ListFileLoad::Unreadable, 0, false},
        {"a CR inside a line", [] { return QByteArray("/a.mpg\r\n/b\rc.mpg\r\n"); }, 0, ListFileLoad::Unreadable,
         0, false},
        {"CR CR LF line ends", [] { return QByteArray("/a.mpg\r\r\n/b.mpg\r\r\n"); }, 0, ListFileLoad::Unreadable, 0,
         false},
        // Half-width katakana, one byte each in CP932: the line is held and
        // saved as its own bytes, so it is as long as it is.
        {"a long CP932 line", [] { return "/" + QByteArray(12000, '\xb6') + "\r\n"; }, 0, ListFileLoad::Ok, 1,
         false},
    };
    for (const LoadCase &c : cases) {
        const ListFileLoad load = readListFile(write(c.content()), c.present);
        // EXPECT lets the remaining cases run, and the name tells which one failed.
        EXPECT_EQ(load.outcome, c.outcome) << c.name;
        EXPECT_EQ(load.entries.size(), c.entries) << c.name;
        EXPECT_EQ(load.capacityReached, c.capacityReached) << c.name;
        // The message is due for every outcome other than Ok, and also for a load that went well
        // but left no slot free.
        EXPECT_EQ(load.showsCapacityMessage(), c.outcome != ListFileLoad::Ok || c.capacityReached) << c.name;
    }
}

TEST_F(ListFileTest, EntriesKeepTheirBytesAndOrder)
{
    // The home system's lists are CP932: a line that is not UTF-8 is held
    // by its bytes, shown as CP932, and saved back byte for byte beside the
    // UTF-8 lines.
    const QByteArray mixed("/m/\x93\xae\x89\xe6/\xcc\xa7\xb2\xd9.mpg\r\n/m/b.mpg\r\n/m/\xe5\x8b\x95.mpg\r\n"
                           "/m/bad\xff.bmp\r\n");
    // Each line is judged by itself: the first and last are not UTF-8 and are held by their bytes,
    // while the two between are read as UTF-8.
    ListFileLoad load = readListFile(write(mixed), 0);
    EXPECT_EQ(load.outcome, ListFileLoad::Ok);
    ASSERT_EQ(load.entries.size(), 4);
    EXPECT_EQ(nativeFromPath(load.entries.at(0)), QByteArray("/m/\x93\xae\x89\xe6/\xcc\xa7\xb2\xd9.mpg"));
    EXPECT_EQ(shownPath(load.entries.at(0)), QStringLiteral("/m/動画/ﾌｧｲﾙ.mpg"));
    EXPECT_EQ(load.entries.at(1), QStringLiteral("/m/b.mpg"));
    EXPECT_EQ(load.entries.at(2), QStringLiteral("/m/動.mpg"));
    // A byte that CP932 cannot decode is shown as U+FFFD. That is for display alone: the held
    // entry still has the byte, as the comparison after saving proves.
    EXPECT_EQ(shownPath(load.entries.at(3)), QStringLiteral("/m/bad\uFFFD.bmp"));
    const QString saved = dir.filePath(QStringLiteral("saved.mxd"));
    ASSERT_TRUE(writeListFile(saved, load.entries));
    EXPECT_EQ(testsupport::readFile(saved), mixed);
    // Loading the saved copy gives the same held text, so saving and loading can be repeated
    // without the names drifting.
    EXPECT_EQ(readListFile(saved, 0).entries, load.entries);

    load = readListFile(write("/m/b.mpg\r\n/m/b.mpg\r\n/m/a.mpg\r\n"), 0);
    // Duplicates are kept and nothing is sorted; the file's order is the list's order.
    EXPECT_EQ(load.entries, QStringList({"/m/b.mpg", "/m/b.mpg", "/m/a.mpg"}));
}

TEST_F(ListFileTest, MissingFileAndFolderAreUnreadable)
{
    EXPECT_EQ(readListFile(dir.filePath(QStringLiteral("missing.mxd")), 0).outcome, ListFileLoad::Unreadable);
    // A folder's path exists but can't be read as a list, and it gets the same outcome as a
    // missing file.
    EXPECT_EQ(readListFile(dir.path(), 0).outcome, ListFileLoad::Unreadable);
    EXPECT_TRUE(readListFile(dir.path(), 0).showsCapacityMessage());
}

} // namespace
