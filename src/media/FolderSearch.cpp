// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FolderSearch.h"

#include "media/FolderScan.h"

#include <QMetaObject>

#include <functional>
#include <unordered_set>
#include <vector>

namespace quorvid {

namespace {

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity &other) const = default;
};

struct FolderIdentityHash {
    size_t operator()(const FolderIdentity &id) const noexcept
    {
        return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.inode)) ^
               (std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.device)) * 0x9e3779b97f4a7c15ULL);
    }
};

using VisitedFolders = std::unordered_set<FolderIdentity, FolderIdentityHash>;

// A folder on the walk's stack: its own files wait until every subfolder
// has been searched.
struct OpenFolder {
    QString path;
    QStringList files;
    QStringList subfolders;
    qsizetype remaining; // subfolders not yet searched, taken from the end
};

} // namespace

SearchOutcome searchFolderTree(const QString &startFolder, const WildcardPattern &pattern, qsizetype capacity,
                               FolderSearchReceiver &receiver)
{
    std::vector<OpenFolder> stack;
    VisitedFolders visited;
    qsizetype found = 0;
    bool stopped = false;
    FolderScanOptions options;
    options.shouldStop = [&receiver] { return receiver.shouldStop(); };
    options.firstVisit = [&visited](dev_t device, ino_t inode) { return visited.insert({device, inode}).second; };

    const auto enter = [&](QString path) {
        FolderScan read = scanFolder(path, pattern, options);
        if (read.status == FolderScan::Stopped) {
            stopped = true;
            return;
        }
        if (read.status == FolderScan::Failed) {
            receiver.folderFailed(path);
            return;
        }
        if (read.status == FolderScan::AlreadyVisited)
            return;
        const qsizetype subfolderCount = read.subfolders.size();
        stack.push_back({std::move(path), std::move(read.files), std::move(read.subfolders), subfolderCount});
    };

    {
        if (receiver.shouldStop())
            return SearchOutcome::Cancelled;
        enter(startFolder);
        while (!stack.empty()) {
            if (stopped || receiver.shouldStop())
                return SearchOutcome::Cancelled;
            OpenFolder &top = stack.back();
            if (top.remaining > 0) {
                --top.remaining;
                enter(joinPath(top.path, top.subfolders.at(top.remaining)));
                continue; // `top` may have moved
            }
            for (const QString &name : std::as_const(top.files)) {
                if (receiver.shouldStop())
                    return SearchOutcome::Cancelled;
                if (found >= capacity)
                    return SearchOutcome::Full;
                receiver.entryFound(joinPath(top.path, name));
                ++found;
            }
            stack.pop_back();
        }
    }
    return stopped ? SearchOutcome::Cancelled : SearchOutcome::Completed;
}

// Collects entries into batches and posts them, with failures and the end,
// to the FolderSearch on its own thread.
class FolderSearch::Worker final : public FolderSearchReceiver {
public:
    Worker(FolderSearch *owner, int batchSize, int batchMilliseconds)
        : owner_(owner), batchSize_(batchSize), batchMilliseconds_(batchMilliseconds)
    {
        sinceFlush_.start();
    }

    void run(const QString &folder, const WildcardPattern &pattern, qsizetype capacity)
    {
        SearchOutcome outcome = SearchOutcome::Completed;
        try {
            outcome = searchFolderTree(folder, pattern, capacity, *this);
            flush();
        } catch (...) {
            // Out of memory in the middle of a huge folder: the search ends
            // with what it delivered; nothing is thrown out of the worker.
            batch_.clear();
        }
        FolderSearch *owner = owner_;
        QMetaObject::invokeMethod(owner, [owner, outcome] { owner->deliverFinished(outcome); }, Qt::QueuedConnection);
    }

    void entryFound(const QString &path) override
    {
        batch_.append(path);
        if (batch_.size() >= batchSize_ || sinceFlush_.elapsed() >= batchMilliseconds_)
            flush();
    }

    void folderFailed(const QString &folder) override
    {
        flush(); // the entries found before it are shown before its message
        FolderSearch *owner = owner_;
        {
            // The walk waits at its next step until the message about this
            // folder has been answered (setPaused(false)).
            const std::lock_guard lock(owner->pauseMutex_);
            owner->paused_ = true;
        }
        QMetaObject::invokeMethod(owner, [owner, folder] { owner->deliverFolderFailure(folder); },
                                  Qt::QueuedConnection);
    }

    bool shouldStop() override
    {
        if (owner_->paused_.load(std::memory_order_relaxed)) {
            flush();
            std::unique_lock lock(owner_->pauseMutex_);
            owner_->pauseChanged_.wait(lock, [this] { return !owner_->paused_ || owner_->stopRequested_; });
        }
        if (owner_->stopRequested_.load(std::memory_order_relaxed))
            return true;
        if (!batch_.isEmpty() && sinceFlush_.elapsed() >= batchMilliseconds_)
            flush();
        return false;
    }

private:
    void flush()
    {
        sinceFlush_.restart();
        if (batch_.isEmpty())
            return;
        FolderSearch *owner = owner_;
        QMetaObject::invokeMethod(owner, [owner, paths = std::move(batch_)] { owner->deliverEntries(paths); },
                                  Qt::QueuedConnection);
        batch_ = QStringList();
        batch_.reserve(batchSize_);
    }

    FolderSearch *owner_;
    int batchSize_;
    int batchMilliseconds_;
    QStringList batch_;
    QElapsedTimer sinceFlush_;
};

FolderSearch::FolderSearch(qsizetype capacity, QObject *parent) : QObject(parent), capacity_(capacity)
{
    qRegisterMetaType<quorvid::SearchOutcome>();
}

FolderSearch::~FolderSearch()
{
    requestStop();
    joinWorker();
    // Anything the worker posted is dropped with this object.
}

void FolderSearch::setBatchLimits(int batchSize, int batchMilliseconds)
{
    batchSize_ = qMax(1, batchSize);
    batchMilliseconds_ = qMax(0, batchMilliseconds);
}

bool FolderSearch::start(const QString &folder, const QString &patterns)
{
    if (running_)
        return false;
    joinWorker();
    running_ = true;
    cancelled_ = false;
    delivered_ = 0;
    stopRequested_ = false;
    const WildcardPattern pattern(patterns);
    const qsizetype capacity = capacity_;
    auto worker = std::make_shared<Worker>(this, batchSize_, batchMilliseconds_);
    thread_ = std::thread([worker, folder, pattern, capacity] { worker->run(folder, pattern, capacity); });
    return true;
}

void FolderSearch::cancel()
{
    if (!running_)
        return;
    cancelled_ = true;
    requestStop();
}

void FolderSearch::setPaused(bool paused)
{
    {
        const std::lock_guard lock(pauseMutex_);
        paused_ = paused;
    }
    pauseChanged_.notify_all();
}

void FolderSearch::requestStop()
{
    {
        const std::lock_guard lock(pauseMutex_);
        stopRequested_ = true;
    }
    pauseChanged_.notify_all();
}

void FolderSearch::deliverEntries(const QStringList &paths)
{
    if (cancelled_ || !running_)
        return;
    delivered_ += paths.size();
    emit entriesFound(paths);
}

void FolderSearch::deliverFolderFailure(const QString &folder)
{
    if (cancelled_ || !running_)
        return;
    emit folderFailed(folder);
}

void FolderSearch::deliverFinished(SearchOutcome outcome)
{
    if (!running_)
        return;
    joinWorker(); // posting the end was the worker's last step
    running_ = false;
    emit finished(cancelled_ ? SearchOutcome::Cancelled : outcome);
}

void FolderSearch::joinWorker()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace quorvid
