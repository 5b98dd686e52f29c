// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"
#include "media/RegisteredListRules.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/stat.h>

using namespace quorvid;

namespace {

// Fixes the rules of the registered list: how many shown paths fit under the limit of 2000, which
// dropped URLs turn into paths, how rows are deleted, and how names that cannot be saved are
// reported. The two helpers build numbered paths and pick them by index, so the capacity tables
// can state rows instead of strings. The drop tests create real files first, because the outcome
// depends on what is on disk.
QStringList numbered(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/m/%1.mpg").arg(i);
    return paths;
}

QStringList pick(const QStringList &from, const QList<qsizetype> &rows)
{
    QStringList picked;
    for (qsizetype row : rows)
        picked << from.at(row);
    return picked;
}

TEST(RegisterSelected, CapacityTestRunsBeforeEveryIndex)
{
    // The limit is tested at each shown row, selected or not. With 1999 present and {0} selected
    // of 3, row 0 makes 2000 and the test at row 1 raises the message; with {2}, the last row
    // fills the list and no test follows. In the first case the repeated 1 is added once and 9,
    // beyond the shown rows, is ignored.
    const struct {
        const char *name;
        qsizetype present;
        int shown;
        QList<qsizetype> selected;
        QList<qsizetype> appended;
        bool message;
    } cases[] = {
        {"room for all, any order", 0, 6, {4, 1, 1, 9}, {1, 4}, false},
        {"1999 + 3 adds one", 1999, 5, {0, 2, 4}, {0}, true},
        {"full at an unselected index", 1999, 3, {0}, {0}, true},
        {"the last index fills it", 1999, 3, {2}, {2}, false},
        {"full before the first index", 2000, 1, {}, {}, true},
        {"beyond the limit already", 2400, 2, {0, 1}, {}, true},
        {"full with an empty shown list", 2000, 0, {}, {}, false},
    };
    for (const auto &c : cases) {
        const QStringList shown = numbered(c.shown);
        const RegisterOutcome outcome = registerSelected(c.present, shown, c.selected);
        EXPECT_EQ(outcome.toAppend, pick(shown, c.appended)) << c.name;
        EXPECT_EQ(outcome.showCapacityMessage, c.message) << c.name;
    }
}

TEST(RegisterAll, AppendsInOrderUpToTheLimit)
{
    // With 1998 present and 5 shown, two fit, and the test at the third raises the message.
    const struct {
        qsizetype present;
        int shown;
        int appended;
        bool message;
    } cases[] = {
        {0, 3, 3, false},
        {1997, 3, 3, false}, // exactly 2000, no index left to test
        {1998, 5, 2, true},
        {2000, 1, 0, true},
    };
    for (const auto &c : cases) {
        const QStringList shown = numbered(c.shown);
        const RegisterOutcome outcome = registerAll(c.present, shown);
        EXPECT_EQ(outcome.toAppend, shown.mid(0, c.appended)) << c.present;
        EXPECT_EQ(outcome.showCapacityMessage, c.message) << c.present;
    }
}

TEST(DroppedPaths, FilesAsGivenFoldersByPatternAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const auto at = [&root](const char *relative) { return root + QLatin1Char('/') + QLatin1String(relative); };
    for (const char *name : {"f/b.mpg", "f/a.MPG", "f/note.txt", "f/.hidden.mpg", "f/sub/c.mpg", "g/d.mpg", "e.txt"})
        ASSERT_TRUE(testsupport::writeFile(at(name), {}));
    ASSERT_TRUE(QFile::link(at("f/a.MPG"), at("f/link.mpg")));
    // A pipe is neither a regular file nor a folder, so it is left out although its name matches
    // the pattern.
    ASSERT_EQ(mkfifo(at("pipe.mpg").toLocal8Bit().constData(), 0600), 0);
    const auto file = [&at](const char *relative) { return QUrl::fromLocalFile(at(relative)); };

    const QList<QUrl> urls = {
        file("e.txt"),                          // a file the pattern does not match: taken all the same
        file("f"),                              // its matching files in the file list's order, not sub/
        QUrl(QStringLiteral("http://localhost/x.mpg")),
        file("missing.mpg"),
        file("pipe.mpg"),
        QUrl::fromLocalFile(at("g") + QLatin1Char('/')), // a folder named with its trailing "/"
        file("e.txt"),                          // repeats stay, in order
    };
    // From folder f, note.txt fails the pattern, and .hidden.mpg is not listed although it fits.
    // The link appears under its own name, not its target's.
    EXPECT_EQ(droppedPaths(urls, QStringLiteral("*.mpg")),
              QStringList({at("e.txt"), at("f/a.MPG"), at("f/b.mpg"), at("f/link.mpg"), at("g/d.mpg"), at("e.txt")}));
    // The pattern in force decides a folder's files; an empty one matches none.
    EXPECT_EQ(droppedPaths({file("f")}, QStringLiteral("*.txt;*.zz")), QStringList({at("f/note.txt")}));
    EXPECT_EQ(droppedPaths({file("f")}, QString()), QStringList());
}

TEST(DroppedPaths, NamesThatAreNotUtf8ArriveByTheirBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir, so it is destroyed first, ahead of dir's own cleanup.
    const testsupport::TreeRemoval clear(dir.path());
    const QByteArray root = QFile::encodeName(QDir(dir.path()).canonicalPath());
    // "動画/テスト.jpg" and "bad<FF>.bmp" in CP932, as a file manager sends
    // them: percent-encoded bytes in text/uri-list.
    const QByteArray folder = root + "/\x93\xae\x89\xe6";
    // System calls take the name as raw bytes, with no text conversion that could alter them.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const QByteArray &file : {folder + "/\x83\x65\x83\x58\x83\x67.jpg", root + "/bad\xff.bmp"}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    QMimeData mime;
    // The slash is exempt from encoding to keep the path's structure. One URL has an empty host
    // and the other localhost; both count as local.
    mime.setData(QStringLiteral("text/uri-list"),
                 "file://" + root.toPercentEncoding("/") + "/bad%FF.bmp\r\n" + "file://localhost"
                     + folder.toPercentEncoding("/") + "\r\n");
    const QStringList paths = droppedPaths(mime.urls(), QStringLiteral("*.jpg;*.bmp"));
    ASSERT_EQ(paths.size(), 2);
    // The path must lead back to the exact bytes on disk, even FF, which is not valid in UTF-8;
    // shownPath below gives the readable form.
    EXPECT_EQ(nativeFromPath(paths.at(0)), root + "/bad\xff.bmp");
    EXPECT_EQ(nativeFromPath(paths.at(1)), folder + "/\x83\x65\x83\x58\x83\x67.jpg");
    EXPECT_TRUE(shownPath(paths.at(1)).endsWith(QStringLiteral("/動画/テスト.jpg")));

    // An empty host, or localhost in any case, is local; the other host and the http scheme give
    // an empty path. Dot segments are folded, so /d/x/../a.mpg becomes /d/a.mpg.
    const struct {
        const char *url;
        QString path;
    } urls[] = {
        {"file:///d/a%20b.mpg", QStringLiteral("/d/a b.mpg")},
        {"file://LOCALHOST/d/x/../a.mpg", QStringLiteral("/d/a.mpg")},
        {"file://elsewhere/d/a.mpg", QString()},
        {"http://localhost/d/a.mpg", QString()},
        {"file:///d/%E5%8B%95.mpg", QStringLiteral("/d/動.mpg")},
    };
    for (const auto &c : urls)
        EXPECT_EQ(localPathOf(QUrl::fromEncoded(c.url)), c.path) << c.url;
}

TEST(DeleteSelected, KeepsTheOthersInOrder)
{
    // The text /b stands at rows 1 and 6 to show that deletion goes by row. The selection {6, 0,
    // 6} is unsorted and repeats a row, yet removes just rows 0 and 6.
    const QStringList entries = {"/a", "/b", "/c", "/d", "/e", "/f", "/b"};
    EXPECT_EQ(deleteSelected(entries, {2, 5}), QStringList({"/a", "/b", "/d", "/e", "/b"}));
    EXPECT_EQ(deleteSelected(entries, {6, 0, 6}), QStringList({"/b", "/c", "/d", "/e", "/f"}));
    EXPECT_EQ(deleteSelected(entries, {}), entries);
    EXPECT_EQ(deleteSelected(entries, {0, 1, 2, 3, 4, 5, 6}), QStringList());
}

TEST(UnsavableNamesMessage, NamesTheFirstTenOnALineEach)
{
    const QString head = QStringLiteral("改行を含む名前は保存できません。");
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QStringLiteral("/m/%1\n.jpg").arg(i);
    // A CR and an LF each become their own mark, so CR LF gives two, and the real line feeds in
    // the message are left to separate names. The eleventh name is dropped without a hint.
    const struct {
        const char *name;
        QStringList leftOut;
        QString message;
    } cases[] = {
        {"a line feed", {"/m/new\nline.jpg"}, head + QStringLiteral("\n/m/new⏎line.jpg")},
        {"a carriage return and CR LF", {"/m/a\rb.jpg", "/m/c\r\nd.jpg"},
         head + QStringLiteral("\n/m/a⏎b.jpg\n/m/c⏎⏎d.jpg")},
        {"eleven: the first ten", eleven,
         head + QStringLiteral("\n") + QStringList(eleven.mid(0, 10)).replaceInStrings("\n", "⏎").join('\n')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unsavableNamesMessage(c.leftOut), c.message) << c.name;
}

} // namespace
