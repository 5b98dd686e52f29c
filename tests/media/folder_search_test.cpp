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
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvid;

namespace {

const QString MoviePattern = QStringLiteral("*.mpg;*.avi");

// Records what a walk on the calling thread reports; stops after
// `stopAfter` entries when that is not negative.
struct Recorder : FolderSearchReceiver {
    QStringList entries;
    QStringList failures;
    qsizetype stopAfter = -1;

    void entryFound(const QString &path) override { entries << path; }
    void folderFailed(const QString &folder) override { failures << folder; }
    bool shouldStop() override { return stopAfter >= 0 && entries.size() >= stopAfter; }
};

class FolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Makes the files named (folders on the way are created).
    void makeFiles(const QStringList &relativePaths) const
    {
        for (const QString &relative : relativePaths) {
            const QString full = path(relative);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }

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

    SearchOutcome search(Recorder &recorder, const QString &pattern = MoviePattern,
                         qsizetype capacity = FolderSearch::DefaultCapacity) const
    {
        return searchFolderTree(dir.path(), WildcardPattern(pattern), capacity, recorder);
    }

    QTemporaryDir dir;
    // Clears names that are not UTF-8 too.
    testsupport::TreeRemoval clear{dir.path()};
};

TEST_F(FolderSearchTest, SubfoldersLastToFirstThenOwnFiles)
{
    makeFiles({"A/a.mpg", "B/b.mpg", "s.mpg"});
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    EXPECT_EQ(recorder.entries, paths({"B/b.mpg", "A/a.mpg", "s.mpg"}));
    EXPECT_TRUE(recorder.failures.isEmpty());
}

TEST_F(FolderSearchTest, NestedTreeInBrowserOrder)
{
    // Browser order is case-insensitive: "a" < "B" < "c"; a folder's files
    // follow those of all its subfolders, at every depth.
    makeFiles({"a/a2.AVI", "a/a1.mpg", "a/deep/x/x.mpg", "a/deep/y.mpg", "B/b.mpg", "B/skip.txt", "c/empty.txt",
               "z.mpg", "Y.avi"});
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    EXPECT_EQ(recorder.entries,
              paths({"B/b.mpg", "a/deep/x/x.mpg", "a/deep/y.mpg", "a/a1.mpg", "a/a2.AVI", "Y.avi", "z.mpg"}));
}

TEST_F(FolderSearchTest, NamesComeInTheBrowsersOrder)
{
    // Case folding beyond ASCII, full-width and half-width forms, letters
    // outside the basic plane, digits and punctuation.
    const QStringList names = {
        "b", "B", "a", "A", "ab", "aB", "Ab", "a_b", "a-b", "a.b", "_", "~", "10", "9", "Z", "é", "É", "e",
        "ÿ", "Ÿ", "ß", "ss", "SS", "ẞ", "σ", "ς", "Σ", "İ", "ı", "i", "I", "Ǆ", "ǅ", "ǆ", "Ａ", "ａ", "ｱ", "ア",
        "動画", "ｶﾀﾛｸﾞ", "\U00010400", "\U00010428", "\U0001F600", "\uFFFD", "Ω", "ω", "\u2126",
    };
    QStringList files, folders;
    for (const QString &name : names) {
        files << name + QStringLiteral(".mpg");
        folders << name;
        makeFiles({name + QStringLiteral(".mpg"), name + QStringLiteral("/x.avi")});
    }
    std::sort(files.begin(), files.end(), browserNameLess);
    std::sort(folders.begin(), folders.end(), browserNameLess);
    QStringList expected;
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        expected << *it + QStringLiteral("/x.avi");
    expected << files;
    Recorder recorder;
    search(recorder);
    EXPECT_EQ(recorder.entries, paths(expected));
}

TEST_F(FolderSearchTest, NamesThatAreNotUtf8AreFoundAsShownAndKeptByTheirBytes)
{
    // "テスト.mpg" and the folder "動画" in CP932, and a name with a byte
    // that is no character.
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir((root + "/\x93\xae\x89\xe6").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("/\x83\x65\x83\x58\x83\x67.mpg"), QByteArray("/bad\xff.mpg"),
                                   QByteArray("/\x93\xae\x89\xe6/\x83\x65\x83\x58\x83\x67.avi")}) {
        const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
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
        for (const QString &entry : recorder.entries)
            found << nativeFromPath(entry);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(FolderSearchTest, HiddenFilesAndFoldersLeftOut)
{
    makeFiles({".hidden.mpg", ".cache/c.mpg", "sub/.h.mpg", "sub/v.mpg"});
    Recorder recorder;
    search(recorder, QStringLiteral("*.*"));
    EXPECT_EQ(recorder.entries, paths({"sub/v.mpg"}));
}

TEST_F(FolderSearchTest, StartFolderEndingInSeparatorGivesNoDoubledSeparator)
{
    makeFiles({"sub/v.mpg", "s.mpg"});
    Recorder recorder;
    searchFolderTree(dir.path() + QLatin1Char('/'), WildcardPattern(MoviePattern), 100, recorder);
    EXPECT_EQ(recorder.entries, paths({"sub/v.mpg", "s.mpg"}));
}

TEST(FolderSearchRoot, RootEntriesHaveOneSeparator)
{
    // The real root, stopped early by the capacity: every path is "/" then
    // names joined by single separators.
    Recorder recorder;
    EXPECT_EQ(searchFolderTree(QStringLiteral("/"), WildcardPattern(QStringLiteral("*")), 20, recorder),
              SearchOutcome::Full);
    ASSERT_EQ(recorder.entries.size(), 20);
    for (const QString &entry : recorder.entries) {
        EXPECT_TRUE(entry.startsWith(QLatin1Char('/'))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(QLatin1String("//"))) << entry.toStdString();
    }
}

TEST_F(FolderSearchTest, FolderReachedTwiceIsSearchedOnceAndLinkLoopsEnd)
{
    makeFiles({"A/a.mpg", "B/b.mpg"});
    makeLink(dir.path(), "A/up");    // loop back to the start
    makeLink(QStringLiteral("."), "B/self");
    makeLink(path("A"), "C");        // A a second time; "C" comes first
    Recorder recorder;
    EXPECT_EQ(search(recorder), SearchOutcome::Completed);
    EXPECT_EQ(recorder.entries, paths({"C/a.mpg", "B/b.mpg"}));
}

TEST_F(FolderSearchTest, MissingStartFolderIsReported)
{
    Recorder recorder;
    const QString missing = path("gone");
    EXPECT_EQ(searchFolderTree(missing, WildcardPattern(MoviePattern), 100, recorder), SearchOutcome::Completed);
    EXPECT_EQ(recorder.failures, QStringList{missing});
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// Makes file access of this thread go through the permissions of an
// ordinary user while the test runs as root (chmod alone denies root
// nothing).
class OrdinaryFileUser {
public:
    OrdinaryFileUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            switched_ = true;
        }
    }
    ~OrdinaryFileUser()
    {
        if (switched_)
            ::setfsuid(0);
    }

private:
    bool switched_ = false;
};

TEST_F(FolderSearchTest, UnreadableFolderIsReportedAndTheSearchGoesOn)
{
    makeFiles({"locked/l.mpg", "locked/inner/i.mpg", "open/o.mpg", "s.mpg"});
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0), 0);
    Recorder recorder;
    SearchOutcome outcome;
    {
        OrdinaryFileUser user;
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
    EXPECT_EQ(recorder.failures, paths({"locked"}));
    EXPECT_EQ(recorder.entries, paths({"open/o.mpg", "s.mpg"}));
}

TEST_F(FolderSearchTest, CapacityStopsWithFullOnlyWhenAnotherEntryIsFound)
{
    makeFiles({"sub/1.mpg", "sub/2.mpg", "3.mpg", "4.mpg"});
    struct Case {
        qsizetype capacity;
        SearchOutcome outcome;
        int entries;
    };
    for (const Case &c : {Case{0, SearchOutcome::Full, 0}, Case{3, SearchOutcome::Full, 3},
                          Case{4, SearchOutcome::Completed, 4}}) {
        Recorder recorder;
        EXPECT_EQ(search(recorder, MoviePattern, c.capacity), c.outcome) << c.capacity;
        EXPECT_EQ(recorder.entries.size(), c.entries) << c.capacity;
    }
}

TEST_F(FolderSearchTest, StopRequestEndsTheWalkAtOnce)
{
    makeFiles({"a/1.mpg", "a/2.mpg", "b/3.mpg", "b/4.mpg", "5.mpg"});
    Recorder recorder;
    recorder.stopAfter = 3;
    EXPECT_EQ(search(recorder), SearchOutcome::Cancelled);
    EXPECT_EQ(recorder.entries, paths({"b/3.mpg", "b/4.mpg", "a/1.mpg"}));
}

// The search on its worker thread, with its results taken on this thread.
class FolderSearchThreadTest : public FolderSearchTest {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "folder_search_test";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // Runs the event loop until `search` finishes (or a generous timeout).
    static std::optional<SearchOutcome> waitForEnd(FolderSearch &search)
    {
        std::optional<SearchOutcome> outcome;
        QEventLoop loop;
        QObject::connect(&search, &FolderSearch::finished, &loop, [&](SearchOutcome o) {
            outcome = o;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (search.isRunning())
            loop.exec();
        return outcome;
    }
};

TEST_F(FolderSearchThreadTest, BatchesReachTheModelInOrder)
{
    makeFiles({"A/a1.mpg", "A/a2.mpg", "B/b.mpg", "B/skip.txt", "s1.mpg", "s2.avi"});
    FolderSearch search;
    search.setBatchLimits(2, 1000);
    SearchListModel model;
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendPaths);
    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    EXPECT_FALSE(search.start(dir.path(), MoviePattern)); // one at a time
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Completed);
    EXPECT_FALSE(search.isRunning());
    const QStringList expected = paths({"B/b.mpg", "A/a1.mpg", "A/a2.mpg", "s1.mpg", "s2.avi"});
    EXPECT_EQ(model.paths(), expected);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(1)).toString(), expected.at(1));
    EXPECT_EQ(search.deliveredCount(), 5);
    EXPECT_EQ(inserts, 3); // one row insertion per batch of two

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FolderSearchThreadTest, FailuresAndFullArriveAsSignals)
{
    makeFiles({"1.mpg", "2.mpg", "3.mpg"});
    FolderSearch search(2);
    QStringList failures;
    QObject::connect(&search, &FolderSearch::folderFailed, [&](const QString &f) { failures << f; });

    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Full);
    EXPECT_EQ(search.deliveredCount(), 2);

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
    search.setBatchLimits(1, 1000);
    int batches = 0;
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
    for (bool resume : {true, false}) {
        FolderSearch search;
        int delivered = 0;
        QObject::connect(&search, &FolderSearch::entriesFound, [&](const QStringList &p) { delivered += p.size(); });
        search.setPaused(true);
        ASSERT_TRUE(search.start(dir.path(), MoviePattern));
        QEventLoop idle;
        QTimer::singleShot(100, &idle, &QEventLoop::quit);
        idle.exec();
        EXPECT_EQ(delivered, 0);
        EXPECT_TRUE(search.isRunning());
        if (resume)
            search.setPaused(false);
        else
            search.cancel();
        EXPECT_EQ(waitForEnd(search), resume ? SearchOutcome::Completed : SearchOutcome::Cancelled);
        EXPECT_EQ(delivered, resume ? 2 : 0);
    }
}

// A folder whose full path is longer than the system takes cannot be
// opened, whoever runs the test (root included): made one step at a time.
static bool makeTooDeepFolder(const QString &under)
{
    const int outer = ::open(".", O_RDONLY | O_DIRECTORY);
    bool ok = outer >= 0 && ::chdir(QFile::encodeName(under).constData()) == 0;
    const std::string name(200, 'd');
    for (int depth = 0; ok && depth < 24; ++depth)
        ok = ::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0;
    if (outer >= 0) {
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
    search.setBatchLimits(1, 0);
    int failures = 0;
    QStringList found;
    QObject::connect(&search, &FolderSearch::entriesFound, [&](const QStringList &p) { found << p; });
    QObject::connect(&search, &FolderSearch::folderFailed, [&] { ++failures; });
    ASSERT_TRUE(search.start(dir.path(), MoviePattern));
    QEventLoop idle;
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(search.isRunning());
    EXPECT_FALSE(found.contains(path("3.mpg"))); // held at the failing folder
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
    QTimer::singleShot(50, &search, &FolderSearch::cancel);
    EXPECT_EQ(waitForEnd(search), SearchOutcome::Cancelled);
}

TEST_F(FolderSearchThreadTest, DestroyingARunningSearchStopsIt)
{
    auto search = std::make_unique<FolderSearch>();
    int delivered = 0;
    QObject::connect(search.get(), &FolderSearch::entriesFound, [&] { ++delivered; });
    ASSERT_TRUE(search->start(QStringLiteral("/"), QStringLiteral("*")));
    search.reset(); // waits for the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

} // namespace
