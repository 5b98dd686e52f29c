#include "media/FolderSearch.h"

#include "media/FolderScan.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Thrown out of a sort or a folder read when the search is to stop.
struct StopRequested {};

// Polls the receiver once every `Interval` steps of a long loop.
class StopCheck {
public:
    explicit StopCheck(FolderSearchReceiver &receiver) : receiver_(receiver) {}
    void step()
    {
        if (++steps_ % Interval == 0 && receiver_.shouldStop())
            throw StopRequested{};
    }

private:
    static constexpr unsigned Interval = 4096;
    FolderSearchReceiver &receiver_;
    unsigned steps_ = 0;
};

// A name with its sort key: each character folded on its own, as the
// case-insensitive comparison of browserNameLess() folds them, so that
// comparing keys code unit by code unit gives the browser's order.
struct SortableName {
    QString key;
    QString name;
};

QString foldKey(const QString &name)
{
    QString key(name.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(name.utf16());
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(in[i]) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(in[i], in[i + 1]));
            out[i] = QChar::highSurrogate(folded);
            out[i + 1] = QChar::lowSurrogate(folded);
            ++i;
        } else {
            out[i] = static_cast<char16_t>(QChar::toCaseFolded(char32_t(in[i])));
        }
    }
    return key;
}

QStringList sortedNames(std::vector<SortableName> &names, StopCheck &stop)
{
    std::sort(names.begin(), names.end(), [&stop](const SortableName &a, const SortableName &b) {
        stop.step();
        const int folded = a.key.compare(b.key, Qt::CaseSensitive);
        if (folded != 0)
            return folded < 0;
        return a.name.compare(b.name, Qt::CaseSensitive) < 0;
    });
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (SortableName &entry : names)
        out.append(std::move(entry.name));
    return out;
}

// One folder as the browser reads it (see FolderScan.h: matching files and
// subfolders in browser order, hidden entries left out, links counted as
// what they point to), read here so that a folder of a million entries
// can be left at a stop request, and a folder already searched is not read
// again.
struct FolderRead {
    enum Status { Ok, Failed, AlreadyVisited };
    Status status = Failed;
    QStringList files;
    QStringList subfolders;
};

FolderRead readFolder(const QString &folder, const WildcardPattern &pattern, VisitedFolders &visited,
                      StopCheck &stop)
{
    FolderRead read;
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return read;
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        ::close(fd);
        return read;
    }
    if (!visited.insert({self.st_dev, self.st_ino}).second) {
        ::close(fd);
        read.status = FolderRead::AlreadyVisited;
        return read;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return read;
    }
    std::vector<SortableName> files;
    std::vector<SortableName> subfolders;
    bool readFailed = false;
    try {
        for (;;) {
            stop.step();
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                readFailed = errno != 0;
                break;
            }
            const char *name = entry->d_name;
            if (name[0] == '.')
                continue; // ".", ".." and hidden entries
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target {};
                if (::fstatat(fd, name, &target, 0) != 0)
                    continue; // a broken link
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                QString decoded = QFile::decodeName(name);
                subfolders.push_back({foldKey(decoded), std::move(decoded)});
            } else if (type == DT_REG) {
                QString decoded = QFile::decodeName(name);
                if (pattern.matches(decoded))
                    files.push_back({foldKey(decoded), std::move(decoded)});
            }
        }
    } catch (const StopRequested &) {
        ::closedir(dir);
        throw;
    }
    ::closedir(dir); // closes fd
    if (readFailed)
        return read;
    read.files = sortedNames(files, stop);
    read.subfolders = sortedNames(subfolders, stop);
    read.status = FolderRead::Ok;
    return read;
}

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
    StopCheck stop(receiver);
    qsizetype found = 0;

    const auto enter = [&](QString path) {
        FolderRead read = readFolder(path, pattern, visited, stop);
        if (read.status == FolderRead::Failed) {
            receiver.folderFailed(path);
            return;
        }
        if (read.status == FolderRead::AlreadyVisited)
            return;
        const qsizetype subfolderCount = read.subfolders.size();
        stack.push_back({std::move(path), std::move(read.files), std::move(read.subfolders), subfolderCount});
    };

    try {
        if (receiver.shouldStop())
            return SearchOutcome::Cancelled;
        enter(startFolder);
        while (!stack.empty()) {
            if (receiver.shouldStop())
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
    } catch (const StopRequested &) {
        return SearchOutcome::Cancelled;
    }
    return SearchOutcome::Completed;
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
        const SearchOutcome outcome = searchFolderTree(folder, pattern, capacity, *this);
        flush();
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
