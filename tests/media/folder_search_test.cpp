// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"
#include "support/TestFiles.h"
#include "media/FolderScan.h"
#include "media/FolderSearch.h"
#include "media/SearchListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvid;

namespace {

// Exercises a depth-first folder search in three layers: matching names by their bytes, the walk
// run on the calling thread, and the same search run by a FolderSearch object that reports through
// signals. The walk tests build a temporary tree, run searchFolderTree() through search() or
// searchFrom(), and compare what a Recorder gathered with a written-out list or with
// browserWalk(). They run with 0 and with 3 readers and expect one and the same order. The signal
// tests connect first, then call start(), then run an event loop in waitForEnd(), so that results
// can arrive on this thread.
const QString MoviePattern = QStringLiteral("*.mpg;*.avi");

// Records what a walk on the calling thread reports; stops after
// `stopAfter` entries when that is not negative.
struct Recorder : FolderSearchReceiver {
    // Filled in the order of the entryFound() calls, so entries() gives the walk's own order and
    // the tests can compare whole lists.
    FoundPaths found;
    QStringList failures;
    qsizetype stopAfter = -1;

    QStringList entries() const { return found.paths(); }
    void entryFound(const FoundFolder &folder, QByteArrayView name) override { found.add(folder, name); }
    void folderFailed(const QString &folder) override { failures << folder; }
    // The count includes the entry just added: with stopAfter 3 the answer turns true once three
    // entries are held. The default of -1 fails the first test, so the walk runs to its end, while
    // 0 would ask for a stop before anything is found.
    bool shouldStop() override { return stopAfter >= 0 && found.size() >= stopAfter; }
};

// Makes an empty file at `path` (bytes), false when that failed.
bool makeFileBytes(const QByteArray &path)
{
    // The name goes to the system as bytes, so names that are not valid UTF-8 can be made. Without
    // O_EXCL a file already there is opened and left as it is, which also counts as success.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    // 0 is a valid descriptor, so failure is tested as below zero.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The walk's order told from the browser's own reading of each folder
// (scanFolder()): the subfolders last to first, each completely, then the
// folder's files. For trees without links.
QStringList browserWalk(const QString &folder, const WildcardPattern &pattern)
{
    // One reading gives both the subfolders and the matching files, each already in the browser's
    // order; the loops below just choose the direction.
    const FolderScan scan = scanFolder(folder, pattern);
    QStringList out;
    // The index is signed, so a folder without subfolders starts at -1 and skips the loop. For A,
    // B and s.mpg this gives all of B, then all of A, then s.mpg.
    for (qsizetype i = scan.subfolders.size() - 1; i >= 0; --i)
        out << browserWalk(joinPath(folder, scan.subfolders.at(i)), pattern);
    for (const QString &file : scan.files)
        out << joinPath(folder, file);
    return out;
}

// A temporary tree of files.
class TreeFiles {
protected:
    // A plain join with one separator, so `relative` must not begin with a slash.
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Makes the files named (folders on the way are created).
    void makeFiles(const QStringList &relativePaths) const
    {
        // A failed ASSERT in here leaves this helper but not the test that called it; the test
        // goes on with an incomplete tree and is still marked as failed.
        for (const QString &relative : relativePaths) {
            const QString full = path(relative);
            // mkpath() also succeeds when the folder exists already, so several files may share a
            // folder in one call.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
            // Opening creates an empty file, and the destructor closes it at the end of each
            // round. Empty files do, since the tests compare names and not content.
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }

    // The target is stored in the link as given. A relative one such as "." is resolved from the
    // folder holding the link, not from the test's working folder.
    void makeLink(const QString &target, const QString &relativeLink) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relativeLink)).constData()),
                  0);
    }

    QStringList paths(const QStringList &relativePaths) const
    {
        QStringList out;
        for (const QString &relative : relativePaths)
            out << path(relative);
        return out;
    }

    // Must stay ahead of `clear`, which is initialised from its path. Members are destroyed in
    // reverse order, so `clear` goes first and the temporary folder itself after it.
    QTemporaryDir dir;
    // Clears names that are not UTF-8 too.
    testsupport::TreeRemoval clear{dir.path()};
};

// The walk with the calling thread reading every folder (0) and with
// readers ahead of it must give the same.
class FolderSearchTest : public ::testing::TestWithParam<int>, protected TreeFiles {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    SearchOutcome search(Recorder &recorder, const QString &pattern = MoviePattern,
                         qsizetype capacity = FolderSearch::DefaultCapacity) const
    {
        return searchFrom(dir.path(), recorder, pattern, capacity);
    }

    // Static, yet it reads GetParam(), so it can be called only while a parameterised test is
    // running. The start folder is passed in so that tests can use the root, a missing folder or a
    // path ending in a separator.
    static SearchOutcome searchFrom(const QString &start, Recorder &recorder, const QString &pattern,
                                    qsizetype capacity = FolderSearch::DefaultCapacity)
    {
        return searchFolderTree(start, NamePattern(pattern), capacity, recorder, GetParam());
    }
};

// Each TEST_P below runs twice, once for each value, and both runs must meet the same
// expectations.
INSTANTIATE_TEST_SUITE_P(Readers, FolderSearchTest, ::testing::Values(0, 3));

TEST(NamePattern, GivesWhatTheTextMatcherGivesForWhatANameIsShownAs)
{
    const QStringList patterns = {
        "*", "**", "*.*", "*.mpg", "*.MPG", "*.mpg;*.jpg", " *.AVI ; *.mpeg ;", ";", "", "?", "??", "*?", "a?c",
        "a*", "A*C", "a*b*c", "*a*", "clip*.m*g", "*.mp?", "mpg", "?*.jpg", "*.", ".*", "a;b", "*テスト*",
        "*.ＭＰＧ", "\u212A*",  // the Kelvin sign folds to an ASCII k
        "*\u017F",              // the long s folds to an ASCII s
        "ǅ*", "é*", "*.\u00E9", FilterTable()[0].pattern, FilterTable()[1].patternWithDat,
    };
    // "\xE2\x84\xAA" and "elvin" are separate literals because e is a hex digit: written together,
    // it would be read as part of the escape.
    const QList<QByteArray> names = {
        "", "a", "A", "ac", "abc", "ABC", "aXbYc", "clip.mpg", "CLIP.MPG", "Clip.Mpeg", "clip.mp3", "x.jpg",
        ".mpg", "mpg", "noext", "a.b.c", "a..", "a;b", "a*b", "*x.mpg", "*", "x*", "a?c", "kelvin", "Kelvin", "s", "bus", "BUS",
        "x.avi ", " x.avi", "\xC5\xBF", "bu\xC5\xBF", "\xE2\x84\xAA" "elvin", "\xC3\xA9.mpg", "\xC3\x89.MPG",
        "\xC3\xA9", "\xC7\x85x", "\xC7\x86x", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.mpg",
        "\xEF\xBC\xAD\xEF\xBC\xB0\xEF\xBC\xA7", "x.\xEF\xBD\x8D\xEF\xBD\x90\xEF\xBD\x87",
        "\x83\x65\x83\x58\x83\x67.mpg", // テスト.mpg in CP932
        "bad\xFF.mpg", "\x81.avi", "\xED\xA0\x80.mpg", "\xF0\x9F\x98\x80.jpg",
    };
    // Both answers are counted, because a pair of matchers that agreed on everything by refusing
    // every name would otherwise pass.
    int matched = 0, unmatched = 0;
    for (const QString &patterns : patterns) {
        const NamePattern byBytes(patterns);
        const WildcardPattern byText(patterns);
        for (const QByteArray &name : names) {
            // Set by pathFromNative() when the name is not UTF-8. Such a name is expected to match
            // as it is shown: the CP932 bytes 83 65 83 58 83 67 match "*テスト*" although the held
            // text does not contain those characters.
            bool foreign = false;
            const QString held = pathFromNative(name, &foreign);
            const bool expected = byText.matches(foreign ? shownPath(held) : held);
            // The name is printed in hex, as some of these byte strings cannot be printed as text.
            EXPECT_EQ(byBytes.matches(name), expected)
                << "pattern " << patterns.toStdString() << ", name " << name.toHex().toStdString();
            (expected ? matched : unmatched)++;
        }
    }
    // The table holds both answers plenty of times.
    EXPECT_GT(matched, 100);
    EXPECT_GT(unmatched, 100);
}

TEST(FoundPaths, PathsAreJoinedAsTheWalkJoinedThemAndBatchesAppendInOrder)
{
    // Three kinds of start: the root and "rel/" already end in a separator and must not get a
    // second one, while "/data/clips" needs one added.
    const QString root = QStringLiteral("/");
    const QString start = QStringLiteral("/data/clips");
    const QString slashed = QStringLiteral("rel/");
    FoundPaths first;
    first.add(FoundFolder{root, "", 1}, "top.mpg");
    first.add(FoundFolder{start, "A/\x93\xae", 2}, "x.mpg");
    FoundPaths second;
    // Visit 2 runs across the batch boundary, so `second` must be able to build the full path
    // without what was added to `first`.
    second.add(FoundFolder{start, "A/\x93\xae", 2}, "y\xff.mpg"); // the same visit goes on
    second.add(FoundFolder{start, "", 3}, "\xc3\xa9t\xc3\xa9.avi");
    second.add(FoundFolder{slashed, "s", 4}, "z.mpg");
    second.add(QStringLiteral("/m/plain.mpg"));
    second.add(QStringLiteral("bare.mpg"));

    FoundPaths all;
    all.append(first);
    all.append(second);
    const QList<QByteArray> expected = {"/top.mpg", "/data/clips/A/\x93\xae/x.mpg", "/data/clips/A/\x93\xae/y\xff.mpg",
                                        "/data/clips/\xc3\xa9t\xc3\xa9.avi", "rel/s/z.mpg", "/m/plain.mpg", "bare.mpg"};
    // Fatal, because the loop below indexes `expected` by the size of `all`.
    ASSERT_EQ(all.size(), expected.size());
    const QStringList paths = all.paths();
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(paths.at(i), pathFromNative(expected.at(i))) << i;
        // The two ways of reading a path, the whole list and a single index, must agree.
        EXPECT_EQ(all.pathAt(i), paths.at(i)) << i;
    }
    // Longest by the held text: the name that is not UTF-8 holds a
    // character for each of its bytes.
    qsizetype length = 0;
    // Entry 2 holds 23 characters, one more than entry 1, whose file name is a byte shorter.
    EXPECT_EQ(all.longestFrom(0, &length), 2);
    EXPECT_EQ(length, paths.at(2).size());
    // From entry 3 on, "/data/clips/été.avi" wins with 19 characters over "/m/plain.mpg" with 12.
    // The starting entry takes part, and the answer is an index into the whole list, not an offset
    // from the start.
    EXPECT_EQ(all.longestFrom(3, &length), 3);
    EXPECT_EQ(length, paths.at(3).size());
    // Starting at the size, 7, leaves nothing to compare, and -1 says so.
    EXPECT_EQ(all.longestFrom(7, &length), -1);

    all.clear();
    EXPECT_TRUE(all.isEmpty());
    EXPECT_TRUE(all.paths().isEmpty());
}

TEST(SearchListModel, ShowsNamesThatAreNotUtf8AsTheyReadToTheUserAndToAssistiveTechnology)
{
    SearchListModel model;
    const QString held = pathFromNative(QByteArray("/m/\x83\x65\x83\x58\x83\x67.mpg"));
    model.appendPaths({QStringLiteral("/m/a.mpg"), held});
    EXPECT_EQ(model.paths(), QStringList({QStringLiteral("/m/a.mpg"), held}));
    const QModelIndex row = model.index(1);
    // The display role gives the held text, so it still leads back to the file's bytes. The two
    // roles below give the text decoded for reading, and mixing them up would break one use or the
    // other.
    EXPECT_EQ(model.data(row).toString(), held);
    EXPECT_EQ(model.data(row, Qt::AccessibleTextRole).toString(), QStringLiteral("/m/テスト.mpg"));
    EXPECT_EQ(model.data(row, Qt::ToolTipRole).toString(), QStringLiteral("/m/テスト.mpg"));
    // Length is taken from the held text: "/m/", six characters for the six bytes and ".mpg" make
    // 13, against 8 for "/m/a.mpg".
    EXPECT_EQ(model.longestRow(), 1);
    // With two rows, 2 is one past the end and gives an empty string.
    EXPECT_EQ(model.pathAt(2), QString());
}

TEST_P(FolderSearchTest, SubfoldersLastToFirstThenOwnFiles)
{
    makeFiles({"A/a.mpg", "B/b.mpg", "s.mpg"});
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    // B sorts after A and is therefore searched first; the start folder's own file comes last.
    EXPECT_EQ(recorder.entries(), paths({"B/b.mpg", "A/a.mpg", "s.mpg"}));
    EXPECT_TRUE(recorder.failures.isEmpty());
}

TEST_P(FolderSearchTest, NestedTreeInBrowserOrder)
{
    // Browser order is case-insensitive: "a" < "B" < "c"; a folder's files
    // follow those of all its subfolders, at every depth.
    makeFiles({"a/a2.AVI", "a/a1.mpg", "a/deep/x/x.mpg", "a/deep/y.mpg", "B/b.mpg", "B/skip.txt", "c/empty.txt",
               "z.mpg", "Y.avi"});
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    // Folder "c" is entered first but holds no match, so it leaves no trace in the list. a2.AVI is
    // found by "*.avi" despite its capitals and follows a1.mpg by name, although it was created
    // earlier.
    EXPECT_EQ(recorder.entries(),
              paths({"B/b.mpg", "a/deep/x/x.mpg", "a/deep/y.mpg", "a/a1.mpg", "a/a2.AVI", "Y.avi", "z.mpg"}));
}

TEST_P(FolderSearchTest, NamesComeInTheBrowsersOrder)
{
    // Case folding beyond ASCII, full-width and half-width forms, letters
    // outside the basic plane, digits and punctuation.
    const QStringList names = {
        "b", "B", "a", "A", "ab", "aB", "Ab", "a_b", "a-b", "a.b", "_", "~", "10", "9", "Z", "é", "É", "e",
        "ÿ", "Ÿ", "ß", "ss", "SS", "ẞ", "σ", "ς", "Σ", "İ", "ı", "i", "I", "Ǆ", "ǅ", "ǆ", "Ａ", "ａ", "ｱ", "ア",
        "動画", "ｶﾀﾛｸﾞ", "\U00010400", "\U00010428", "\U0001F600", "\uFFFD", "Ω", "ω", "\u2126",
    };
    QStringList files, folders;
    // Each name serves twice, as a file with ".mpg" added and as a folder holding one file, so
    // files and subfolders are both put to the ordering test. Pairs such as "b" and "B" need a
    // file system that tells case apart.
    for (const QString &name : names) {
        files << name + QStringLiteral(".mpg");
        folders << name;
        makeFiles({name + QStringLiteral(".mpg"), name + QStringLiteral("/x.avi")});
    }
    // Files and folders are sorted separately, since files are compared with their ending and
    // folders without one.
    std::sort(files.begin(), files.end(), browserNameLess);
    std::sort(folders.begin(), folders.end(), browserNameLess);
    QStringList expected;
    // Read backwards because the walk takes subfolders last to first, whereas the files are
    // appended in forward order.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        expected << *it + QStringLiteral("/x.avi");
    expected << files;
    Recorder recorder;
    search(recorder);
    EXPECT_EQ(recorder.entries(), paths(expected));
}

TEST_P(FolderSearchTest, NamesThatAreNotUtf8AreFoundAsShownAndKeptByTheirBytes)
{
    // "テスト.mpg" and the folder "動画" in CP932, and a name with a byte
    // that is no character.
    const QByteArray root = QFile::encodeName(dir.path());
    // Made with the system call, as the name has to reach the disk as these exact bytes. It comes
    // before the loop because one of the files goes inside it.
    ASSERT_EQ(::mkdir((root + "/\x93\xae\x89\xe6").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("/\x83\x65\x83\x58\x83\x67.mpg"), QByteArray("/bad\xff.mpg"),
                                   QByteArray("/\x93\xae\x89\xe6/\x83\x65\x83\x58\x83\x67.avi")}) {
        const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Patterns are written as the user reads the names: "bad?.mpg" fits because the stray byte
    // counts as one character. The expected paths are bytes, folder before own file as in any
    // walk.
    const struct {
        const char *pattern;
        QList<QByteArray> found;
    } cases[] = {
        {"*テスト*", {root + "/\x93\xae\x89\xe6/\x83\x65\x83\x58\x83\x67.avi", root + "/\x83\x65\x83\x58\x83\x67.mpg"}},
        {"bad?.mpg", {root + "/bad\xff.mpg"}},
        {"*.avi", {root + "/\x93\xae\x89\xe6/\x83\x65\x83\x58\x83\x67.avi"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        Recorder recorder;
        EXPECT_EQ(search(recorder, QString::fromUtf8(c.pattern)), SearchOutcome::Completed);
        QList<QByteArray> found;
        // Turning each entry back into bytes shows that the path still names the file on disk,
        // which a comparison of shown text could not tell.
        for (const QString &entry : recorder.entries())
            found << nativeFromPath(entry);
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(FolderSearchTest, EveryFolderInTheOrderOfTheBrowsersOwnReading)
{
    // Three levels of folders whose names sort apart only in their ninth
    // byte or later, by case alone, across ASCII and other text, or as
    // CP932; in each, files of the same kinds of names.
    const QList<QByteArray> names = {
        "longprefix_b", "LongPrefix_a", "longprefix", "LONGPREFIX_A", "k", "K", "\xE2\x84\xAA", "e",
        "\xC3\xA9", "\xC3\x89", "f", "\x93\xae\x89\xe6", "\x83\x65\x83\x58\x83\x67", "z\xFF", "\xF0\x90\x90\x80",
        "\xEF\xBC\xA1", "_", "10", "9"};
    const QByteArray root = QFile::encodeName(dir.path());
    // A std::function, so that the lambda can call itself through the reference it captures. A
    // failed ASSERT ends just the call it happens in.
    std::function<void(const QByteArray &, int)> fill = [&](const QByteArray &folder, int depth) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(makeFileBytes(folder + '/' + names.at(i) + ".mpg"));
            // Every third name also gets a .txt file, which the patterns must pass over.
            if (i % 3 == 0) {
                ASSERT_TRUE(makeFileBytes(folder + '/' + names.at(i) + ".txt"));
            }
            // The start folder gets a subfolder for every second name, 10 of the 19, and each of
            // those for every third, 7. With the start that makes 1 + 10 + 70 = 81 folders; those
            // at depth 2 get none, which ends the recursion.
            if (depth < 2 && (i % (depth + 2)) == 0) {
                const QByteArray sub = folder + '/' + names.at(i);
                ASSERT_EQ(::mkdir(sub.constData(), 0755), 0);
                fill(sub, depth + 1);
            }
        }
    };
    fill(root, 0);
    const QStringList expected = browserWalk(dir.path(), WildcardPattern(MoviePattern + QStringLiteral(";*.MPG")));
    // Guards the comparison: two empty lists would be equal too. 81 folders of 19 .mpg files give
    // 1539 entries, well above the limit.
    ASSERT_GT(expected.size(), 300);
    Recorder recorder;
    EXPECT_EQ(search(recorder, MoviePattern + QStringLiteral(";*.MPG")), SearchOutcome::Completed);
    EXPECT_EQ(recorder.entries(), expected);
}

TEST_P(FolderSearchTest, HiddenFilesAndFoldersLeftOut)
{
    makeFiles({".hidden.mpg", ".cache/c.mpg", "sub/.h.mpg", "sub/v.mpg"});
    Recorder recorder;
    // "*.*" would match ".hidden.mpg" by its text, so its absence comes from the rule on hidden
    // names. c.mpg has a plain name and is missed because its folder is not entered.
    search(recorder, QStringLiteral("*.*"));
    EXPECT_EQ(recorder.entries(), paths({"sub/v.mpg"}));
}

TEST_P(FolderSearchTest, StartFolderEndingInSeparatorGivesNoDoubledSeparator)
{
    makeFiles({"sub/v.mpg", "s.mpg"});
    Recorder recorder;
    searchFrom(dir.path() + QLatin1Char('/'), recorder, MoviePattern, 100);
    // paths() joins with a single separator, so a doubled one after the start folder would make
    // the lists differ.
    EXPECT_EQ(recorder.entries(), paths({"sub/v.mpg", "s.mpg"}));
}

TEST_P(FolderSearchTest, RootEntriesHaveOneSeparator)
{
    // The real root, stopped early by the capacity: every path is "/" then
    // names joined by single separators.
    Recorder recorder;
    // Full needs one entry more than the capacity, so this relies on at least 21 visible files
    // being reachable from the root.
    EXPECT_EQ(searchFrom(QStringLiteral("/"), recorder, QStringLiteral("*"), 20), SearchOutcome::Full);
    ASSERT_EQ(recorder.entries().size(), 20);
    for (const QString &entry : recorder.entries()) {
        EXPECT_TRUE(entry.startsWith(QLatin1Char('/'))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(QLatin1String("//"))) << entry.toStdString();
    }
}

TEST_P(FolderSearchTest, FolderReachedTwiceIsSearchedOnceAndLinkLoopsEnd)
{
    makeFiles({"A/a.mpg", "B/b.mpg"});
    makeLink(dir.path(), "A/up");    // loop back to the start
    makeLink(QStringLiteral("."), "B/self");
    makeLink(path("A"), "C");        // A a second time; "C" comes first
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    // As the last subfolder, C is taken first and lists a.mpg. A is the same folder and is then
    // passed over; C/up leads to the start and B/self to B, both already entered, so neither adds
    // anything or loops.
    EXPECT_EQ(recorder.entries(), paths({"C/a.mpg", "B/b.mpg"}));
}

TEST_P(FolderSearchTest, AFolderReachedFirstThroughALinkFurtherDownIsListedThere)
{
    // "b" comes first, so "a" is first reached as b/deep/to-a (readers
    // ahead of the walk open "a" itself long before), and its files,
    // subfolders included, are listed there and not again under "a".
    makeFiles({"a/x.mpg", "a/sub/y.mpg", "b/deep/z.mpg"});
    makeLink(path("a"), "b/deep/to-a");
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    // Inside "deep" the link counts as a subfolder, so all of its content comes ahead of z.mpg;
    // within it, "sub" again comes ahead of x.mpg.
    EXPECT_EQ(recorder.entries(), paths({"b/deep/to-a/sub/y.mpg", "b/deep/to-a/x.mpg", "b/deep/z.mpg"}));
}

TEST_P(FolderSearchTest, MissingStartFolderIsReported)
{
    Recorder recorder;
    const QString missing = path("gone");
    // A start folder that cannot be opened still ends in Completed; the failure is told by
    // folderFailed() alone, with the path as it was given.
    EXPECT_EQ(searchFrom(missing, recorder, MoviePattern, 100), SearchOutcome::Completed);
    EXPECT_EQ(recorder.failures, QStringList{missing});
    EXPECT_TRUE(recorder.entries().isEmpty());
}

// Makes file access of this thread go through the permissions of an
// ordinary user while the test runs as root (chmod alone denies root
// nothing).
class OrdinaryFileUser {
public:
    // The change applies to the calling thread and to threads it creates afterwards, so the object
    // must exist before the search starts. For a user other than root nothing is switched, as
    // permissions already apply.
    OrdinaryFileUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            switched_ = true;
        }
    }
    ~OrdinaryFileUser()
    {
        // Restored only when the constructor switched, so a run as an ordinary user does not ask
        // for root's access.
        if (switched_)
            ::setfsuid(0);
    }

private:
    bool switched_ = false;
};

TEST_P(FolderSearchTest, UnreadableFolderIsReportedAndTheSearchGoesOn)
{
    makeFiles({"locked/l.mpg", "locked/inner/i.mpg", "open/o.mpg", "s.mpg"});
    // QTemporaryDir makes its folder for the owner alone; without this the switched user could not
    // even enter the tree. "open" gets fixed permissions for the same reason, whatever the umask
    // was.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0), 0);
    Recorder recorder;
    // Declared outside the block, so that the result outlives the switched user and is checked
    // after the folder's permissions are put back.
    SearchOutcome outcome;
    {
        OrdinaryFileUser user;
        // Tries the folder directly before trusting the setup: where mode 0 does not stop this
        // process, the test is skipped instead of failing for the wrong reason.
        const int probe = ::open(QFile::encodeName(path("locked")).constData(), O_RDONLY | O_DIRECTORY);
        if (probe >= 0) {
            ::close(probe);
            ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
            GTEST_SKIP() << "cannot make a folder unreadable here";
        }
        outcome = search(recorder);
    }
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
    EXPECT_EQ(outcome, SearchOutcome::Completed);
    // One report, for "locked" itself. "locked/inner" can't be discovered and so is neither listed
    // nor reported.
    EXPECT_EQ(recorder.failures, paths({"locked"}));
    EXPECT_EQ(recorder.entries(), paths({"open/o.mpg", "s.mpg"}));
}

TEST_P(FolderSearchTest, CapacityStopsWithFullOnlyWhenAnotherEntryIsFound)
{
    makeFiles({"sub/1.mpg", "sub/2.mpg", "3.mpg", "4.mpg"});
    struct Case {
        qsizetype capacity;
        SearchOutcome outcome;
        int entries;
    };
    // Four files match. With room for three, the fourth find gives Full; with room for exactly
    // four nothing is turned away and the walk completes. Capacity 0 gives Full at the first find.
    for (const Case &c : {Case{0, SearchOutcome::Full, 0}, Case{3, SearchOutcome::Full, 3},
                          Case{4, SearchOutcome::Completed, 4}}) {
        Recorder recorder;
        EXPECT_EQ(search(recorder, MoviePattern, c.capacity), c.outcome) << c.capacity;
        EXPECT_EQ(recorder.entries().size(), c.entries) << c.capacity;
    }
}

TEST_P(FolderSearchTest, StopRequestEndsTheWalkAtOnce)
{
    makeFiles({"a/1.mpg", "a/2.mpg", "b/3.mpg", "b/4.mpg", "5.mpg"});
    Recorder recorder;
    recorder.stopAfter = 3;
    EXPECT_EQ(search(recorder), SearchOutcome::Cancelled);
    // The third entry falls in the middle of "a": a/2.mpg in the same folder and 5.mpg in the
    // start folder are not reported any more.
    EXPECT_EQ(recorder.entries(), paths({"b/3.mpg", "b/4.mpg", "a/1.mpg"}));
}

// The search on its worker thread, with its results taken on this thread.
class FolderSearchThreadTest : public ::testing::Test, protected TreeFiles {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static void SetUpTestSuite()
    {
        // Event loops need an application object. One that exists already is used, as there can be
        // just one at a time.
        if (!QCoreApplication::instance()) {
            // Static, because QCoreApplication keeps a reference to argc and the argv pointer,
            // which must last as long as the application does.
            static int argc = 1;
            static char name[] = "folder_search_test";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // Runs the event loop until `search` finishes (or a generous timeout).
    static std::optional<SearchOutcome> waitForEnd(FolderSearch &search)
    {
        // Stays empty when the time runs out, so comparing it with any outcome fails instead of
        // the test hanging.
        std::optional<SearchOutcome> outcome;
        QEventLoop loop;
        // The loop is the context object: the connection ends with it, so a later signal cannot
        // reach the captured locals after this function has returned.
        QObject::connect(&search, &FolderSearch::finished, &loop, [&](SearchOutcome o) {
            outcome = o;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // A search that has already ended would send no further signal, and the loop would sit out
        // the whole timeout. In that case the outcome stays empty.
        if (search.isRunning())
            loop.exec();
        return outcome;
    }
};

TEST_F(FolderSearchThreadTest, BatchesReachTheModelInOrder)
{
    makeFiles({"A/a1.mpg", "A/a2.mpg", "B/b.mpg", "B/skip.txt", "s1.mpg", "s2.avi"});
    FolderSearch search;
    // At most two entries to a batch, which makes the number of row insertions below predictable.
    search.setBatchLimits(2, 1000);
    SearchListModel model;
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendFound);
    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    // The refused call must leave the first search alone; the full result below shows that it
    // does.
    EXPECT_FALSE(search.start(dir.path(), MoviePattern)); // one at a time
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Completed);
    EXPECT_FALSE(search.isRunning());
    const QStringList expected = paths({"B/b.mpg", "A/a1.mpg", "A/a2.mpg", "s1.mpg", "s2.avi"});
    EXPECT_EQ(model.paths(), expected);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(1)).toString(), expected.at(1));
    EXPECT_EQ(search.deliveredCount(), 5);
    // Five entries in twos arrive as 2, 2 and 1.
    EXPECT_EQ(inserts, 3); // one row insertion per batch of two
    // Rows 1 and 2 are equally long, and the earlier one is kept across the batches.
    EXPECT_EQ(model.longestRow(), 1);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FolderSearchThreadTest, FailuresAndFullArriveAsSignals)
{
    makeFiles({"1.mpg", "2.mpg", "3.mpg"});
    // Room for two of the three files, so the third find ends the first search with Full.
    FolderSearch search(2);
    QStringList failures;
    QObject::connect(&search, &FolderSearch::folderFailed, [&](const QString &f) { failures << f; });

    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Full);
    EXPECT_EQ(search.deliveredCount(), 2);

    // The same object is started again after its first search ended. A failing start folder needs
    // no answer here: the search finishes without a call to setPaused(false).
    ASSERT_TRUE(search.start(path("gone"), MoviePattern));
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Completed);
    EXPECT_EQ(failures, paths({"gone"}));
}

TEST_F(FolderSearchThreadTest, NothingIsDeliveredAfterCancel)
{
    QStringList names;
    for (int i = 0; i < 50; ++i)
        names << QStringLiteral("f%1.mpg").arg(i);
    makeFiles(names);
    FolderSearch search;
    // One entry to a batch, so the first signal leaves 49 files that could still be delivered.
    search.setBatchLimits(1, 1000);
    int batches = 0;
    // cancel() is called from inside the delivery itself. Batches that the worker has ready by
    // then must be dropped, and deliveredCount() counts just what got through.
    QObject::connect(&search, &FolderSearch::entriesFound, [&] {
        ++batches;
        search.cancel();
    });
    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Cancelled);
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(search.deliveredCount(), 1);
}

TEST_F(FolderSearchThreadTest, PausedSearchWaitsUntilResumedOrCancelled)
{
    makeFiles({"a/1.mpg", "2.mpg"});
    // A paused search has two ways out, and each is tried on a new object.
    for (bool resume : {true, false}) {
        FolderSearch search;
        int delivered = 0;
        QObject::connect(&search, &FolderSearch::entriesFound, [&](const FoundPaths &p) { delivered += p.size(); });
        // Pausing comes before start(), so the search is held from its beginning and no entry can
        // slip out in between.
        search.setPaused(true);
        ASSERT_TRUE(search.start(dir.path(), MoviePattern));
        // The event loop runs for a moment so that a delivery made in spite of the pause would
        // arrive and be counted.
        QEventLoop idle;
        QTimer::singleShot(100, &idle, &QEventLoop::quit);
        idle.exec();
        EXPECT_EQ(delivered, 0);
        EXPECT_TRUE(search.isRunning());
        if (resume)
            search.setPaused(false);
        else
            search.cancel();
        // Cancelling works without resuming first. Nothing is delivered then, while resuming
        // brings both files.
        EXPECT_EQ(waitForEnd(search), resume ? SearchOutcome::Completed : SearchOutcome::Cancelled);
        EXPECT_EQ(delivered, resume ? 2 : 0);
    }
}

// A folder whose full path is longer than the system takes cannot be
// opened, whoever runs the test (root included): made one step at a time.
static bool makeTooDeepFolder(const QString &under)
{
    // Holds the current folder open as the way back, since chdir() changes it for the whole
    // process.
    const int outer = ::open(".", O_RDONLY | O_DIRECTORY);
    bool ok = outer >= 0 && ::chdir(QFile::encodeName(under).constData()) == 0;
    const std::string name(200, 'd');
    // 24 names of 200 characters with their separators make 4824, more than the 4096 bytes Linux
    // takes in one path, while each name stays under the limit of 255. Each step is relative to
    // the last, because the full path would be refused here too.
    for (int depth = 0; ok && depth < 24; ++depth)
        ok = ::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0;
    if (outer >= 0) {
        // fchdir() stands first in the condition so that the way back is taken even when an
        // earlier step failed.
        ok = ::fchdir(outer) == 0 && ok;
        ::close(outer);
    }
    return ok;
}

// Removes it again (rm walks it relative to each folder).
static void removeTooDeepFolder(const QString &under)
{
    const int outer = ::open(".", O_RDONLY | O_DIRECTORY);
    if (outer < 0)
        return;
    if (::chdir(QFile::encodeName(under).constData()) == 0) {
        // Given by its relative name from inside `under`, because a command with the full path of
        // the deeper folders would meet the same limit.
        EXPECT_EQ(std::system(("rm -rf " + std::string(200, 'd')).c_str()), 0);
    }
    EXPECT_EQ(::fchdir(outer), 0);
    ::close(outer);
}

TEST_F(FolderSearchThreadTest, AFolderThatFailsHoldsTheSearchUntilItsMessageIsAnswered)
{
    // The walk stops at the failing folder by itself (not when the owner
    // gets round to it), so its message shows before the search goes on.
    makeFiles({"a/1.mpg", "deep/2.mpg", "3.mpg"});
    ASSERT_TRUE(makeTooDeepFolder(path("deep")));
    FolderSearch search;
    // Batches of one entry, so that finds are not held back waiting for company and a missing
    // 3.mpg really means that the walk has not got there.
    search.setBatchLimits(1, 0);
    int failures = 0;
    QStringList found;
    QObject::connect(&search, &FolderSearch::entriesFound, [&](const FoundPaths &p) { found << p.paths(); });
    QObject::connect(&search, &FolderSearch::folderFailed, [&] { ++failures; });
    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    QEventLoop idle;
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(search.isRunning());
    // "deep" is the last subfolder and is searched first, whereas 3.mpg belongs to the start
    // folder and comes at the very end, so it cannot have been found yet.
    EXPECT_FALSE(found.contains(path("3.mpg"))); // held at the failing folder
    // This is the answer to the failure message: the search was not paused by the test, but the
    // same call lets it go on.
    search.setPaused(false);
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Completed);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(found.contains(path("a/1.mpg")));
    EXPECT_TRUE(found.contains(path("deep/2.mpg")));
    EXPECT_TRUE(found.contains(path("3.mpg")));
    removeTooDeepFolder(path("deep"));
}

TEST_F(FolderSearchThreadTest, CancelStopsALongSearch)
{
    // The whole file system: far more than the wait allows unless the
    // cancel is honoured.
    FolderSearch search;
    ASSERT_TRUE(search.start(QStringLiteral("/"), QStringLiteral("*")));
    // The timer fires inside the event loop of waitForEnd(), so the cancel comes from this thread
    // while the search is under way.
    QTimer::singleShot(50, &search, &FolderSearch::cancel);
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Cancelled);
}

TEST_F(FolderSearchThreadTest, DestroyingARunningSearchStopsIt)
{
    auto search = std::make_unique<FolderSearch>();
    int delivered = 0;
    QObject::connect(search.get(), &FolderSearch::entriesFound, [&] { ++delivered; });
    ASSERT_TRUE(search->start(QStringLiteral("/"), QStringLiteral("*")));
    // No event loop has run since start(), so whatever the worker found is still undelivered at
    // this point.
    search.reset(); // waits for the worker
    // Gives events left in the queue their chance to run; none may reach the lambda once the
    // search is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

} // namespace
