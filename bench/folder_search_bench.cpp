// SPDX-License-Identifier: GPL-3.0-or-later
// Folder search against find(1) and against a plain byte-level walk, on the
// same tree of 10^6 files, in the same run.
//
// The tree (1,000 folders of 1,000 empty files, ten kinds of ending, and
// beside it one folder of 300,000 files) is made once in the temporary
// folder, on all cores, and kept for the next runs. Then, for two patterns
// (the first file-type entry, 21 wildcards, and "*.*"), rounds of
//   - the folder search, its batches appended on this (the UI) thread to the
//     search list model, as the main window's list shows them (its reader
//     threads sized to the machine, QThread::idealThreadCount());
//   - find <tree> -type f ( -iname p1 -o -iname p2 ... ), its output read to
//     the end;
//   - the byte walk: one thread, opendir/readdir, each name compared with
//     the patterns byte by byte without regard to ASCII case, each folder's
//     names sorted, the folders taken in the search's order, the results
//     written out as compactly as the search holds them: the same list as
//     the search's, in the same order;
// each round in the other order than the last. Prints the medians and the
// ratios (targets: at most 0.5 of find, at most 1.3 of the byte walk), the
// resident memory the search list takes an entry (target: at most 100
// bytes), and how long a cancel takes to end a running search.
//
// Usage: folder_search_bench [rounds]

#include "BenchFigure.h"
#include "ResidentMemory.h"

#include "media/FolderSearch.h"
#include "media/MediaKind.h"
#include "media/SearchListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using benchsupport::median;

using namespace quorvid;

namespace {

constexpr int TopFolders = 10;
constexpr int SubfoldersEach = 100; // 1,000 folders of files
constexpr int FilesPerFolder = 1000; // 10^6 files
constexpr int FlatFiles = 300'000;
const char *const Endings[10] = {".mpg", ".jpg", ".txt", ".AVI", ".doc", ".wav", ".dat", ".mpeg", ".png", ".bmp"};

QString benchFolder()
{
    // Kept between runs; the last part changes with the tree's make-up.
    return QDir::tempPath() + QStringLiteral("/quorvid-folder-search-bench-%1-1000x1000").arg(::getuid());
}

bool makeEmptyFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Makes the tree on all cores; false when something could not be made.
bool buildTrees(const std::string &base)
{
    std::error_code error;
    std::filesystem::remove_all(base, error);
    if (!std::filesystem::create_directories(base + "/tree", error) ||
        !std::filesystem::create_directories(base + "/flat", error))
        return false;
    for (int t = 0; t < TopFolders; ++t) {
        if (::mkdir((base + "/tree/Top" + std::to_string(t)).c_str(), 0755) != 0)
            return false;
    }
    const int threads = std::max(1, QThread::idealThreadCount());
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (int leaf = w; leaf < TopFolders * SubfoldersEach; leaf += threads) {
                const std::string folder = base + "/tree/Top" + std::to_string(leaf / SubfoldersEach) + "/sub" +
                                           std::to_string(leaf % SubfoldersEach);
                if (::mkdir(folder.c_str(), 0755) != 0)
                    ok = false;
                for (int i = 0; i < FilesPerFolder; ++i) {
                    if (!makeEmptyFile(folder + "/clip" + std::to_string(i) + Endings[i % 10]))
                        ok = false;
                }
            }
            for (int i = w; i < FlatFiles; i += threads) {
                if (!makeEmptyFile(base + "/flat/clip" + std::to_string(i) + ".mpg"))
                    ok = false;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    return ok && makeEmptyFile(base + "/complete");
}

QStringList patternList(const QString &patterns)
{
    QStringList parts;
    for (const QString &part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        parts << part.trimmed();
    return parts;
}

struct SearchRun {
    double ms = 0;
    qsizetype entries = 0;
    SearchOutcome outcome = SearchOutcome::Cancelled;
};

SearchRun runSearch(const QString &root, const QString &patterns, SearchListModel &model)
{
    FolderSearch search;
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendFound);
    SearchRun run;
    QEventLoop loop;
    QObject::connect(&search, &FolderSearch::finished, &loop, [&](SearchOutcome outcome) {
        run.outcome = outcome;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    search.start(root, patterns);
    loop.exec();
    run.ms = timer.nsecsElapsed() / 1e6;
    run.entries = model.rowCount();
    return run;
}

SearchRun timeSearch(const QString &root, const QString &patterns)
{
    SearchListModel model;
    return runSearch(root, patterns, model);
}

struct FindRun {
    double ms = 0;
    qsizetype lines = 0;
};

FindRun timeFind(const QString &root, const QString &patterns)
{
    QStringList args{root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    bool first = true;
    for (const QString &part : patternList(patterns)) {
        if (!first)
            args << QStringLiteral("-o");
        args << QStringLiteral("-iname") << part;
        first = false;
    }
    args << QStringLiteral(")");
    FindRun run;
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), args);
    find.waitForStarted();
    QByteArray output;
    while (find.state() != QProcess::NotRunning || find.bytesAvailable() > 0) {
        find.waitForReadyRead(100);
        output += find.readAllStandardOutput();
    }
    output += find.readAllStandardOutput();
    run.ms = timer.nsecsElapsed() / 1e6;
    run.lines = output.count('\n');
    return run;
}

// The plain walk on one thread: readdir, a byte compare of each name with
// each pattern, each folder's names sorted (case-insensitively, then by
// bytes), the folders in the search's order. What it finds it writes out
// as compactly as the search holds it: each folder's path once, then the
// names found in it.
class ByteWalk {
public:
    explicit ByteWalk(const QString &patterns)
    {
        for (const QString &part : patternList(patterns))
            patterns_.push_back(part.toLower().toStdString());
    }

    void run(const std::string &root)
    {
        out_.clear();
        count_ = 0;
        std::string path = root;
        walk(path);
    }
    size_t count() const { return count_; }

    // The paths found, one a line (not timed).
    std::string paths() const
    {
        std::string lines;
        std::string folder;
        size_t at = 0;
        while (at < out_.size()) {
            const size_t end = out_.find('\n', at);
            if (out_[at] == '\t') {
                lines += folder;
                lines += '/';
                lines.append(out_, at + 1, end - at - 1);
                lines += '\n';
            } else {
                folder.assign(out_, at, end - at);
            }
            at = end + 1;
        }
        return lines;
    }

private:
    static char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

    static bool wildcard(const std::string &pattern, const char *name)
    {
        const char *p = pattern.c_str();
        const char *star = nullptr;
        const char *resume = nullptr;
        while (*name) {
            const char c = folded(*name);
            if (*p == '?' || (*p != '*' && *p == c)) {
                ++p;
                ++name;
            } else if (*p == '*') {
                star = p++;
                resume = name;
            } else if (star) {
                p = star + 1;
                name = ++resume;
            } else {
                return false;
            }
        }
        while (*p == '*')
            ++p;
        return *p == 0;
    }

    bool matches(const char *name) const
    {
        for (const std::string &pattern : patterns_) {
            if (pattern == "*.*" || wildcard(pattern, name))
                return true;
        }
        return false;
    }

    static bool nameLess(const char *a, const char *b)
    {
        const char *x = a;
        const char *y = b;
        while (*x && folded(*x) == folded(*y)) {
            ++x;
            ++y;
        }
        if (folded(*x) != folded(*y))
            return static_cast<unsigned char>(folded(*x)) < static_cast<unsigned char>(folded(*y));
        return std::strcmp(a, b) < 0;
    }

    void walk(std::string &path)
    {
        DIR *dir = ::opendir(path.c_str());
        if (!dir)
            return;
        std::string names; // each followed by a zero byte
        std::vector<size_t> files;
        std::vector<size_t> folders;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target {};
                if (::fstatat(::dirfd(dir), entry->d_name, &target, 0) != 0)
                    continue;
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                folders.push_back(names.size());
            } else if (type == DT_REG && matches(entry->d_name)) {
                files.push_back(names.size());
            } else {
                continue;
            }
            names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
        ::closedir(dir);
        const char *base = names.data();
        const auto less = [base](size_t a, size_t b) { return nameLess(base + a, base + b); };
        std::sort(files.begin(), files.end(), less);
        std::sort(folders.begin(), folders.end(), less);
        const size_t length = path.size();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
            path += '/';
            path += base + *it;
            walk(path);
            path.resize(length);
        }
        if (files.empty())
            return;
        out_ += path;
        out_ += '\n';
        for (const size_t file : files) {
            out_ += '\t';
            out_ += base + file;
            out_ += '\n';
        }
        count_ += files.size();
    }

    std::vector<std::string> patterns_;
    std::string out_;
    size_t count_ = 0;
};

struct WalkRun {
    double ms = 0;
    size_t entries = 0;
};

WalkRun timeWalk(const QString &root, const QString &patterns)
{
    ByteWalk walk(patterns);
    QElapsedTimer timer;
    timer.start();
    walk.run(QFile::encodeName(root).toStdString());
    return {timer.nsecsElapsed() / 1e6, walk.count()};
}

// Time from cancel() to finished, with the cancel `afterMs` into a search
// of `root`.
double timeCancel(const QString &root, int afterMs)
{
    FolderSearch search;
    SearchListModel model;
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendFound);
    QEventLoop loop;
    QElapsedTimer sinceCancel;
    double ms = -1;
    QObject::connect(&search, &FolderSearch::finished, &loop, [&](SearchOutcome outcome) {
        if (outcome == SearchOutcome::Cancelled && sinceCancel.isValid())
            ms = sinceCancel.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(afterMs, &search, [&] {
        sinceCancel.start();
        search.cancel();
    });
    search.start(root, QStringLiteral("*"));
    loop.exec();
    return ms;
}

// Resets the peak resident size the kernel reports (VmHWM); false when it
// cannot be.
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Targets {
    bool met = true;
    void check(bool ok) { met = met && ok; }
};

void compareOnePattern(const QString &tree, const QString &label, const QString &patterns, int rounds,
                       Targets &targets)
{
    std::vector<double> searchMs, findMs, walkMs;
    const auto runSearchOnce = [&] { searchMs.push_back(timeSearch(tree, patterns).ms); };
    const auto runFindOnce = [&] { findMs.push_back(timeFind(tree, patterns).ms); };
    const auto runWalkOnce = [&] { walkMs.push_back(timeWalk(tree, patterns).ms); };
    for (int r = 0; r < rounds; ++r) {
        // Each round in the other order, so that none always runs first.
        if (r % 2 == 0) {
            runSearchOnce();
            runFindOnce();
            runWalkOnce();
        } else {
            runWalkOnce();
            runFindOnce();
            runSearchOnce();
        }
        std::printf("  round %d: search %.1f ms, find -iname %.1f ms, byte walk %.1f ms\n", r + 1, searchMs.back(),
                    findMs.back(), walkMs.back());
    }
    const double search = median(searchMs);
    const double find = median(findMs);
    const double walk = median(walkMs);
    std::printf("  median of %d: search %.1f ms, find -iname %.1f ms (ratio %.2f, target <= 0.5), "
                "byte walk %.1f ms (ratio %.2f, target <= 1.3)\n",
                rounds, search, find, search / find, walk, search / walk);
    const std::string job = "folder search of 10^6 files, " + label.toStdString();
    benchsupport::printFigure(job.c_str(), search, "ms", "find -iname", find, 0.5);
    benchsupport::printFigure(job.c_str(), search, "ms", "one-thread byte walk", walk, 1.3);
    targets.check(search / find <= 0.5 && search / walk <= 1.3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString movies = FilterTable()[0].pattern;
    const QString everything = FilterTable()[5].pattern;

    const QString base = benchFolder();
    const std::string nativeBase = QFile::encodeName(base).toStdString();
    QElapsedTimer building;
    building.start();
    if (!QFile::exists(base + QStringLiteral("/complete"))) {
        if (!buildTrees(nativeBase)) {
            std::fprintf(stderr, "could not build the tree in %s\n", nativeBase.c_str());
            return 1;
        }
        std::printf("tree built in %.0f ms in %s (kept for the next runs)\n", building.nsecsElapsed() / 1e6,
                    nativeBase.c_str());
    } else {
        std::printf("tree kept from an earlier run in %s\n", nativeBase.c_str());
    }
    const QString tree = base + QStringLiteral("/tree");
    const QString flat = base + QStringLiteral("/flat");
    std::printf("%d folders of %d files (%d files), reader threads: %d\n", TopFolders * SubfoldersEach,
                FilesPerFolder, TopFolders * SubfoldersEach * FilesPerFolder, QThread::idealThreadCount());

    // Resident memory first, before any search of this process has left
    // memory behind for the next to reuse; find, another process, brings
    // the tree into the cache.
    Targets targets;
    timeFind(tree, everything);
    {
        const double before = benchsupport::residentKiB();
        const bool peakKnown = resetPeakResident();
        SearchListModel model;
        const SearchRun held = runSearch(tree, everything, model);
        const double after = benchsupport::residentKiB();
        const double peak = benchsupport::statusKiB("VmHWM");
        const double perEntry = held.entries > 0 ? (after - before) * 1024.0 / held.entries : 0;
        double pathBytes = 0;
        const QStringList sample = QStringList{model.pathAt(0), model.pathAt(model.rowCount() / 2),
                                               model.pathAt(model.rowCount() - 1)};
        for (const QString &path : sample)
            pathBytes += QFile::encodeName(path).size();
        std::printf("resident memory of %lld entries held: %.1f MiB, %.1f bytes an entry (paths of about %.0f "
                    "bytes; target <= 100)",
                    static_cast<long long>(held.entries), (after - before) / 1024.0, perEntry,
                    pathBytes / sample.size());
        if (peakKnown)
            std::printf("; peak during the search %.1f MiB above the start", (peak - before) / 1024.0);
        std::printf("\n");
        benchsupport::printFigure("folder search: resident bytes an entry, 10^6 entries", perEntry, "B",
                                  "the goal", 100, 1.0);
        targets.check(perEntry <= 100);
    }

    // The three give the same files; the search and the walk the same list.
    for (const QString &patterns : {movies, everything}) {
        SearchListModel model;
        const SearchRun search = runSearch(tree, patterns, model);
        const FindRun find = timeFind(tree, patterns);
        ByteWalk walk(patterns);
        walk.run(QFile::encodeName(tree).toStdString());
        const std::string walked = walk.paths();
        const QByteArray searched = QFile::encodeName(model.paths().join(QLatin1Char('\n'))) + '\n';
        if (search.outcome != SearchOutcome::Completed || search.entries != find.lines ||
            searched.toStdString() != walked) {
            std::fprintf(stderr, "results differ: search %lld entries, find %lld lines, walk %zu lines%s\n",
                         static_cast<long long>(search.entries), static_cast<long long>(find.lines), walk.count(),
                         searched.toStdString() != walked ? " (the search's list and the walk's differ)" : "");
            return 1;
        }
    }

    std::printf("pattern of the first file-type entry (%lld wildcards, 600,000 files match):\n",
                static_cast<long long>(patternList(movies).size()));
    compareOnePattern(tree, QStringLiteral("21 wildcards"), movies, rounds, targets);
    std::printf("pattern \"*.*\" (every file):\n");
    compareOnePattern(tree, QStringLiteral("*.*"), everything, rounds, targets);

    const auto printCancels = [](const QString &root, std::initializer_list<int> delays) {
        for (int afterMs : delays) {
            const double ms = timeCancel(root, afterMs);
            if (ms < 0)
                std::printf(" (at %d ms: ended before)", afterMs);
            else
                std::printf(" %.2f ms (at %d ms)", ms, afterMs);
        }
        std::printf(" (target < 100 ms)\n");
    };
    std::printf("cancel to finished:");
    printCancels(tree, {2, 5, 10, 20});
    const SearchRun flatRun = timeSearch(flat, movies);
    std::printf("one folder of %d files: search %.1f ms; cancel to finished:", FlatFiles, flatRun.ms);
    printCancels(flat, {5, 20, 60});
    return targets.met ? 0 : 2;
}
