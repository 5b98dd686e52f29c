// SPDX-License-Identifier: GPL-3.0-or-later
// Folder search against find(1) on the same tree, in the same run.
//
// Builds 100,000 files in 10,000 folders in a temporary folder, then times
// several rounds of
//   - the folder search, its batches appended on this (the UI) thread to the
//     search list model, as the main window's list shows them, and
//   - find <root> -type f ( -iname p1 -o -iname p2 ... ) with the patterns of
//     the first file-type entry, its output read to the end.
// Prints the median times and their ratio (target: at most 2). Then measures
// how long a cancel takes to end a running search.
//
// Usage: folder_search_bench [rounds]

#include "media/FolderSearch.h"
#include "media/MediaKind.h"
#include "media/SearchListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quorvid;

namespace {

constexpr int TopFolders = 100;
constexpr int SubfoldersEach = 99; // 100 + 100 * 99 = 10,000 folders
constexpr int FilesPerFolder = 10; // 100,000 files
const char *const Endings[FilesPerFolder] = {".mpg", ".jpg", ".txt", ".AVI", ".doc",
                                             ".wav", ".dat", ".mpeg", ".png", ".bmp"};

bool makeFilesIn(const QByteArray &folder)
{
    if (::mkdir(folder.constData(), 0755) != 0)
        return false;
    for (int i = 0; i < FilesPerFolder; ++i) {
        const QByteArray file = folder + "/clip" + QByteArray::number(i) + Endings[i];
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

bool buildTree(const QString &root)
{
    const QByteArray base = QFile::encodeName(root);
    for (int t = 0; t < TopFolders; ++t) {
        const QByteArray top = base + "/Top" + QByteArray::number(t);
        if (!makeFilesIn(top))
            return false;
        for (int s = 0; s < SubfoldersEach; ++s) {
            if (!makeFilesIn(top + "/sub" + QByteArray::number(s)))
                return false;
        }
    }
    return true;
}

struct SearchRun {
    double ms = 0;
    qsizetype entries = 0;
    SearchOutcome outcome = SearchOutcome::Cancelled;
};

SearchRun timeSearch(const QString &root, const QString &patterns)
{
    FolderSearch search;
    SearchListModel model;
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendPaths);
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

struct FindRun {
    double ms = 0;
    qsizetype lines = 0;
};

FindRun timeFind(const QString &root, const QString &patterns, bool cLocale = false)
{
    QStringList args{root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    bool first = true;
    for (const QString &part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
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
    if (cLocale) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        find.setProcessEnvironment(environment);
    }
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Time from cancel() to finished, with the cancel `afterMs` into a search
// of `root`.
double timeCancel(const QString &root, int afterMs)
{
    FolderSearch search;
    SearchListModel model;
    QObject::connect(&search, &FolderSearch::entriesFound, &model, &SearchListModel::appendPaths);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString patterns = FilterTable()[0].pattern;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + QStringLiteral("/tree");
    QElapsedTimer building;
    building.start();
    if (::mkdir(QFile::encodeName(root).constData(), 0755) != 0 || !buildTree(root)) {
        std::fprintf(stderr, "could not build the tree\n");
        return 1;
    }
    std::printf("tree: %d folders, %d files, built in %.0f ms\n", TopFolders * (SubfoldersEach + 1),
                TopFolders * (SubfoldersEach + 1) * FilesPerFolder, building.nsecsElapsed() / 1e6);

    // Warm the cache for both.
    const SearchRun warmSearch = timeSearch(root, patterns);
    const FindRun warmFind = timeFind(root, patterns);
    if (warmSearch.outcome != SearchOutcome::Completed || warmSearch.entries != warmFind.lines) {
        std::fprintf(stderr, "results differ: search %lld entries, find %lld lines\n",
                     static_cast<long long>(warmSearch.entries), static_cast<long long>(warmFind.lines));
        return 1;
    }
    std::printf("matching files: %lld\n", static_cast<long long>(warmSearch.entries));

    std::vector<double> searchMs, findMs, findCMs;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which goes first, so neither always runs on a fresher cache.
        if (r % 2 == 0) {
            searchMs.push_back(timeSearch(root, patterns).ms);
            findMs.push_back(timeFind(root, patterns).ms);
            findCMs.push_back(timeFind(root, patterns, true).ms);
        } else {
            findCMs.push_back(timeFind(root, patterns, true).ms);
            findMs.push_back(timeFind(root, patterns).ms);
            searchMs.push_back(timeSearch(root, patterns).ms);
        }
        std::printf("round %d: search %.1f ms, find %.1f ms, find in the C locale %.1f ms\n", r + 1,
                    searchMs.back(), findMs.back(), findCMs.back());
    }
    const double search = median(searchMs);
    const double find = median(findMs);
    const double findC = median(findCMs);
    std::printf("median of %d rounds: search with list model %.1f ms, find %.1f ms, ratio %.2f (target <= 2)\n",
                rounds, search, find, search / find);
    std::printf("against find in the C locale (%.1f ms, byte-wise matching): ratio %.2f\n", findC,
                search / findC);

    std::vector<double> cancelMs;
    for (int afterMs : {5, 20, 40, 60})
        cancelMs.push_back(timeCancel(root, afterMs));
    std::printf("cancel to finished:");
    for (double ms : cancelMs)
        std::printf(" %.2f ms", ms);
    std::printf(" (target < 100 ms)\n");

    // One folder holding very many files.
    constexpr int FlatFiles = 300'000;
    const QByteArray flat = QFile::encodeName(dir.path()) + "/flat";
    ::mkdir(flat.constData(), 0755);
    for (int i = 0; i < FlatFiles; ++i) {
        const int fd = ::open((flat + "/clip" + QByteArray::number(i) + ".mpg").constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    const SearchRun flatRun = timeSearch(QFile::decodeName(flat), patterns);
    std::printf("one folder of %d files: search %.1f ms; cancel to finished:", FlatFiles, flatRun.ms);
    for (int afterMs : {5, 20, 60})
        std::printf(" %.2f ms", timeCancel(QFile::decodeName(flat), afterMs));
    std::printf("\n");
    return search / find <= 2.0 ? 0 : 2;
}
