// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FolderSearch.h"

#include "core/NativePath.h"
#include "core/SystemError.h"
#include "media/FolderScan.h"
#include "media/MediaLog.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <system_error>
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

using FolderIdentities = std::unordered_set<FolderIdentity, FolderIdentityHash>;

// Names back to back, each ending where `ends` says.
struct NameBlock {
    std::string bytes;
    std::vector<quint32> ends;

    size_t count() const { return ends.size(); }
    QByteArrayView at(size_t i) const
    {
        const quint32 begin = i ? ends[i - 1] : 0;
        return QByteArrayView(bytes.data() + begin, static_cast<qsizetype>(ends[i] - begin));
    }
    size_t held() const { return bytes.capacity() + ends.capacity() * sizeof(quint32); }
};

// Puts names in the browser's order: by their order keys (NameBytes.h),
// then, for equal keys, by their held text.
class NameSorter {
public:
    void addAscii(QByteArrayView name)
    {
        add(name, -1);
        appendAsciiOrderKey(keys_, name);
        finishKey();
    }

    void addShown(QByteArrayView name, const QString &shown, QString held)
    {
        held_.push_back(std::move(held));
        add(name, static_cast<qint32>(held_.size() - 1));
        appendShownOrderKey(keys_, shown);
        finishKey();
    }

    void sortInto(NameBlock &block, StopPoll &poll)
    {
        std::sort(entries_.begin(), entries_.end(), [this, &poll](const Entry &a, const Entry &b) {
            poll.step();
            return less(a, b);
        });
        block.bytes.reserve(names_.size());
        block.ends.reserve(entries_.size());
        for (const Entry &entry : entries_) {
            block.bytes.append(names_, entry.nameStart, entry.nameLength);
            block.ends.push_back(static_cast<quint32>(block.bytes.size()));
        }
    }

private:
    struct Entry {
        quint64 prefix; // the key's first eight bytes, big-endian: most names differ in them
        quint32 keyStart;
        quint32 keyLength;
        quint32 nameStart;
        quint32 nameLength;
        qint32 held; // in held_, or -1 for an ASCII name (its bytes are its text)
    };

    void add(QByteArrayView name, qint32 held)
    {
        entries_.push_back({0, static_cast<quint32>(keys_.size()), 0, static_cast<quint32>(names_.size()),
                            static_cast<quint32>(name.size()), held});
        names_.append(name.data(), static_cast<size_t>(name.size()));
    }

    void finishKey()
    {
        Entry &entry = entries_.back();
        entry.keyLength = static_cast<quint32>(keys_.size()) - entry.keyStart;
        quint64 prefix = 0;
        for (quint32 i = 0; i < 8; ++i) {
            const quint64 byte = i < entry.keyLength ? static_cast<unsigned char>(keys_[entry.keyStart + i]) : 0;
            prefix |= byte << (56 - 8 * i);
        }
        entry.prefix = prefix;
    }

    QString heldText(const Entry &entry) const
    {
        if (entry.held >= 0)
            return held_[static_cast<size_t>(entry.held)];
        return QString::fromLatin1(names_.data() + entry.nameStart, entry.nameLength);
    }

    static int compareBytes(const char *a, quint32 aLength, const char *b, quint32 bLength)
    {
        const int c = std::memcmp(a, b, std::min(aLength, bLength));
        return c != 0 ? c : (aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
    }

    bool less(const Entry &a, const Entry &b) const
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // A key holds no zero byte: equal prefixes mean keys of the same
        // length up to eight bytes, or both longer.
        if (a.keyLength > 8 || b.keyLength > 8) {
            const int c = compareBytes(keys_.data() + a.keyStart + 8, a.keyLength - 8, keys_.data() + b.keyStart + 8,
                                       b.keyLength - 8);
            if (c != 0)
                return c < 0;
        }
        if (a.held < 0 && b.held < 0)
            return compareBytes(names_.data() + a.nameStart, a.nameLength, names_.data() + b.nameStart,
                                b.nameLength) < 0;
        return heldText(a).compare(heldText(b), Qt::CaseSensitive) < 0;
    }

    std::string keys_;
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<QString> held_;
};

// One folder as scanFolder() reads it, its names kept as bytes.
struct FolderRead {
    enum Status {
        Ok,
        Failed,       // could not be opened or read
        Stopped,      // the stop check said yes: nothing is kept
        HeldElsewhere // another node claimed this folder: nothing was read
    };
    Status status = Failed;
    bool identified = false; // opened, and `identity` is its own
    int error = 0;           // the system's error number when Failed
    FolderIdentity identity{};
    NameBlock files;      // the matching files, sorted
    NameBlock subfolders; // sorted

    size_t held() const { return files.held() + subfolders.held(); }
};

// `claim` is told the folder's identity once it is open: false leaves it
// unread (HeldElsewhere).
FolderRead readFolder(const QByteArray &path, const NamePattern &pattern, const std::function<bool()> &stop,
                      const std::function<bool(const FolderIdentity &)> &claim)
{
    FolderRead read;
    StopPoll poll(stop);
    NameSorter files;
    NameSorter subfolders;
    try {
        const FolderListing listing = listFolder(
            path.constData(),
            [&](dev_t device, ino_t inode) {
                read.identified = true;
                read.identity = {device, inode};
                return claim(read.identity);
            },
            poll,
            [&](const char *name, size_t length, ListedEntry kind) {
                const QByteArrayView bytes(name, static_cast<qsizetype>(length));
                NameSorter &sorter = kind == ListedEntry::Folder ? subfolders : files;
                if (isAsciiName(bytes)) {
                    if (kind == ListedEntry::Folder || pattern.matchesAscii(bytes))
                        sorter.addAscii(bytes);
                    return;
                }
                QString held;
                const QString shown = shownNameOf(bytes, &held);
                if (kind == ListedEntry::Folder || pattern.matchesShown(shown))
                    sorter.addShown(bytes, shown, std::move(held));
            });
        if (listing.status == FolderListing::Declined)
            read.status = FolderRead::HeldElsewhere;
        read.error = listing.error;
        if (listing.status != FolderListing::Read)
            return read;
        files.sortInto(read.files, poll);
        subfolders.sortInto(read.subfolders, poll);
    } catch (const FolderReadStopped &) {
        FolderRead stopped;
        stopped.status = FolderRead::Stopped;
        return stopped;
    }
    read.status = FolderRead::Ok;
    return read;
}

// A folder of the tree, read or to be read.
struct Node {
    Node(std::weak_ptr<Node> up, std::string path, std::vector<quint32> place, std::atomic<size_t> &heldTotal)
        : parent(std::move(up)), below(std::move(path)), order(std::move(place)), held(heldTotal)
    {
    }
    ~Node() { held -= heldBytes; }

    std::weak_ptr<Node> parent;
    std::string below; // the path below the start folder; empty for the start folder
    // When the walk takes it: for each level down to it, how many of the
    // folder's subfolders the walk takes before it. Earlier is smaller.
    std::vector<quint32> order;
    std::atomic<size_t> &held;

    // The rest under the walk's lock.
    enum State { Pending, Reading, Done } state = Pending;
    bool dropped = false;    // the walk is done with it: nothing below it is wanted
    size_t heldBytes = 0;    // counted in `held` while the read is kept
    FolderRead read;         // once Done
    std::vector<std::shared_ptr<Node>> children; // its subfolders, once Done
};

using NodePtr = std::shared_ptr<Node>;

struct LaterInTheWalk {
    bool operator()(const NodePtr &a, const NodePtr &b) const { return a->order > b->order; }
};

// The search's walk. The calling thread takes the folders in the order of
// the results and reports them; reader threads read ahead, always the
// folders it will take soonest, while what they have read and it has not
// taken stays under a budget. A folder the calling thread comes to before
// any reader is read by the calling thread itself.
//
// A reader that opens a folder another node has claimed (reached again
// through a link) reads nothing of it: only the walk knows which visit
// comes first, and reads the folder itself there. The walk in turn reads
// nothing of a folder it has visited already. So every folder is read once
// by the readers and at most once more by the walk.
class TreeWalk {
public:
    TreeWalk(const QString &start, const NamePattern &pattern, qsizetype capacity, FolderSearchReceiver &receiver)
        : start_(start)
        , nativeStart_(nativeFromPath(start))
        , pattern_(pattern)
        , capacity_(capacity)
        , receiver_(receiver)
        , ownStop_([this] { return receiver_.shouldStop(); })
        , readerStop_([this] { return ended_.load(std::memory_order_relaxed); })
    {
    }

    ~TreeWalk()
    {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        workReady_.notify_all();
        for (std::thread &reader : readers_)
            reader.join();
    }

    SearchOutcome run(int readerThreads);

private:
    struct Frame {
        NodePtr node;
        quint64 visit;
        size_t subfoldersLeft; // taken from the end
    };

    static constexpr size_t ReadAheadBudget = size_t(64) << 20;

    QByteArray nativePath(const Node &node) const
    {
        if (node.below.empty())
            return nativeStart_;
        QByteArray path = nativeStart_;
        if (!path.endsWith('/'))
            path += '/';
        path.append(node.below.data(), static_cast<qsizetype>(node.below.size()));
        return path;
    }

    QString heldPath(const Node &node) const
    {
        return pathBelow(start_, QByteArrayView(node.below.data(), static_cast<qsizetype>(node.below.size())));
    }

    // A folder the search could not read: logged with the system's reason,
    // then told to the receiver.
    void folderFailed(const Node &node)
    {
        const QString folder = heldPath(node);
        qCWarning(mediaLog).noquote() << "search cannot read folder" << shownPath(folder) << "-"
                                      << (node.read.error != 0 ? systemErrorText(node.read.error)
                                                               : QStringLiteral("its entries could not be read"));
        receiver_.folderFailed(folder);
    }

    bool claim(const FolderIdentity &identity)
    {
        const std::lock_guard lock(mutex_);
        return claimed_.insert(identity).second;
    }

    void startReaders(int count);
    void readAhead();
    bool obtain(const NodePtr &node);
    bool readHere(const NodePtr &node, bool firstVisitKnown);
    void finishRead(const NodePtr &node, FolderRead read);
    bool enter(NodePtr node, std::vector<Frame> &stack);
    void drop(const NodePtr &node);
    static bool unwanted(const Node &node);

    const QString &start_;
    const QByteArray nativeStart_;
    const NamePattern &pattern_;
    const qsizetype capacity_;
    FolderSearchReceiver &receiver_;
    const std::function<bool()> ownStop_;
    const std::function<bool()> readerStop_;
    std::atomic<bool> ended_{false};
    std::atomic<size_t> held_{0}; // bytes of reads done and not yet taken by the walk

    std::mutex mutex_;
    std::condition_variable workReady_; // readers: a folder to read, room in the budget or the end
    std::condition_variable readDone_;  // the walk: a reader has finished a folder
    FolderIdentities claimed_;
    std::priority_queue<NodePtr, std::vector<NodePtr>, LaterInTheWalk> queue_;
    std::vector<std::thread> readers_; // all started before the walk reads its first folder
    size_t idleReaders_ = 0;             // waiting on workReady_
    const Node *awaited_ = nullptr;      // the node the walk waits on readDone_ for

    FolderIdentities visited_; // the walk's own, in its order
};

bool TreeWalk::unwanted(const Node &node)
{
    // Every folder above it is still held by the walk unless the walk is
    // done with it.
    const Node *at = &node;
    NodePtr up;
    for (size_t depth = node.order.size(); depth > 0; --depth) {
        up = at->parent.lock();
        if (!up || up->dropped)
            return true;
        at = up.get();
    }
    return false;
}

void TreeWalk::startReaders(int count)
{
    for (int i = 0; i < count; ++i) {
        try {
            readers_.emplace_back([this] { readAhead(); });
        } catch (const std::system_error &) {
            break; // fewer threads then
        }
    }
}

void TreeWalk::readAhead()
{
    std::unique_lock lock(mutex_);
    while (!ended_) {
        if (queue_.empty() || held_ >= ReadAheadBudget) {
            ++idleReaders_;
            workReady_.wait_for(lock, std::chrono::milliseconds(10));
            --idleReaders_;
            continue;
        }
        const NodePtr node = queue_.top();
        queue_.pop();
        if (node->state != Node::Pending || unwanted(*node))
            continue;
        node->state = Node::Reading;
        lock.unlock();
        try {
            FolderRead read = readFolder(nativePath(*node), pattern_, readerStop_,
                                         [this](const FolderIdentity &identity) { return claim(identity); });
            if (read.status != FolderRead::Stopped)
                finishRead(node, std::move(read));
        } catch (...) {
            // Out of memory: the walk reads this one itself when it comes to it.
            const std::lock_guard again(mutex_);
            node->state = Node::Pending;
            if (awaited_ == node.get())
                readDone_.notify_one();
        }
        lock.lock();
    }
}

void TreeWalk::finishRead(const NodePtr &node, FolderRead read)
{
    std::vector<NodePtr> children;
    if (read.status == FolderRead::Ok) {
        const size_t count = read.subfolders.count();
        children.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const QByteArrayView name = read.subfolders.at(i);
            std::string below = node->below;
            if (!below.empty())
                below += '/';
            below.append(name.data(), static_cast<size_t>(name.size()));
            std::vector<quint32> order = node->order;
            order.push_back(static_cast<quint32>(count - 1 - i));
            children.push_back(std::make_shared<Node>(node, std::move(below), std::move(order), held_));
        }
    }
    const size_t bytes = read.held();
    // Waking a thread costs more than most folders take to read: only a
    // thread that waits for what this read brings is woken.
    bool awaited = false;
    size_t idle = 0;
    {
        const std::lock_guard lock(mutex_);
        node->read = std::move(read);
        node->children = children;
        node->heldBytes += bytes;
        held_ += bytes;
        node->state = Node::Done;
        if (!readers_.empty()) {
            for (NodePtr &child : children)
                queue_.push(std::move(child));
        }
        awaited = awaited_ == node.get();
        idle = std::min(children.size(), idleReaders_);
    }
    if (awaited)
        readDone_.notify_one();
    for (size_t i = 0; i < idle; ++i)
        workReady_.notify_one();
}

// The walk's own read of `node`. Unless `firstVisitKnown`, a folder the walk
// has visited already is left unread (HeldElsewhere), as a reader leaves
// one claimed by another node.
bool TreeWalk::readHere(const NodePtr &node, bool firstVisitKnown)
{
    FolderRead read = readFolder(nativePath(*node), pattern_, ownStop_, [&](const FolderIdentity &identity) {
        claim(identity);
        return firstVisitKnown || visited_.count(identity) == 0;
    });
    if (read.status == FolderRead::Stopped)
        return false;
    finishRead(node, std::move(read));
    return true;
}

bool TreeWalk::obtain(const NodePtr &node)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (node->state == Node::Done)
            return true;
        if (node->state == Node::Pending) {
            node->state = Node::Reading;
            lock.unlock();
            return readHere(node, false);
        }
        awaited_ = node.get();
        readDone_.wait_for(lock, std::chrono::milliseconds(2));
        awaited_ = nullptr;
        if (node->state == Node::Done)
            return true;
        lock.unlock();
        if (receiver_.shouldStop())
            return false;
        lock.lock();
    }
}

void TreeWalk::drop(const NodePtr &node)
{
    bool roomMade = false;
    {
        const std::lock_guard lock(mutex_);
        node->dropped = true;
        node->read = FolderRead();
        node->children.clear();
        const bool wasFull = held_ >= ReadAheadBudget;
        held_ -= node->heldBytes;
        node->heldBytes = 0;
        roomMade = wasFull && held_ < ReadAheadBudget && idleReaders_ > 0;
    }
    if (roomMade)
        workReady_.notify_all();
}

// Takes the folder as scanFolder() and the first-visit rule would: false
// when a stop was asked for.
bool TreeWalk::enter(NodePtr node, std::vector<Frame> &stack)
{
    if (!obtain(node))
        return false;
    bool counted = false;
    if (node->read.status == FolderRead::HeldElsewhere) {
        if (!visited_.insert(node->read.identity).second) {
            drop(node);
            return true;
        }
        // The first visit of that folder is this one: read here.
        counted = true;
        {
            const std::lock_guard lock(mutex_);
            node->state = Node::Reading;
        }
        if (!readHere(node, true))
            return false;
    }
    const FolderRead &read = node->read;
    if (!read.identified) {
        folderFailed(*node);
        drop(node);
        return true;
    }
    if (!counted && !visited_.insert(read.identity).second) {
        drop(node);
        return true;
    }
    if (read.status != FolderRead::Ok) {
        folderFailed(*node);
        drop(node);
        return true;
    }
    static std::atomic<quint64> visits{0};
    const size_t subfolders = read.subfolders.count();
    stack.push_back({std::move(node), ++visits, subfolders});
    return true;
}

SearchOutcome TreeWalk::run(int readerThreads)
{
    if (receiver_.shouldStop())
        return SearchOutcome::Cancelled;
    startReaders(readerThreads < 0 ? QThread::idealThreadCount() : readerThreads);
    std::vector<Frame> stack;
    qsizetype found = 0;
    if (!enter(std::make_shared<Node>(std::weak_ptr<Node>(), std::string(), std::vector<quint32>(), held_), stack))
        return SearchOutcome::Cancelled;
    while (!stack.empty()) {
        if (receiver_.shouldStop())
            return SearchOutcome::Cancelled;
        Frame &top = stack.back();
        if (top.subfoldersLeft > 0) {
            --top.subfoldersLeft;
            NodePtr child = std::move(top.node->children[top.subfoldersLeft]);
            if (!enter(std::move(child), stack))
                return SearchOutcome::Cancelled;
            continue; // `top` may have moved
        }
        const Node &folder = *top.node;
        const FoundFolder where{start_, QByteArrayView(folder.below.data(), static_cast<qsizetype>(folder.below.size())),
                                top.visit};
        const NameBlock &files = folder.read.files;
        for (size_t i = 0; i < files.count(); ++i) {
            if (receiver_.shouldStop())
                return SearchOutcome::Cancelled;
            if (found >= capacity_)
                return SearchOutcome::Full;
            receiver_.entryFound(where, files.at(i));
            ++found;
        }
        drop(top.node);
        stack.pop_back();
    }
    return SearchOutcome::Completed;
}

} // namespace

SearchOutcome searchFolderTree(const QString &startFolder, const NamePattern &pattern, qsizetype capacity,
                               FolderSearchReceiver &receiver, int readerThreads)
{
    TreeWalk walk(startFolder, pattern, capacity, receiver);
    return walk.run(readerThreads);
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

    void run(const QString &folder, const NamePattern &pattern, qsizetype capacity)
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

    void entryFound(const FoundFolder &folder, QByteArrayView name) override
    {
        batch_.add(folder, name);
        if (batch_.size() >= batchSize_)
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
        // Asked before every entry: the clock is read every few times.
        if ((++polls_ & 15) == 0 && !batch_.isEmpty() && sinceFlush_.elapsed() >= batchMilliseconds_)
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
        batch_ = FoundPaths();
    }

    FolderSearch *owner_;
    int batchSize_;
    int batchMilliseconds_;
    FoundPaths batch_;
    QElapsedTimer sinceFlush_;
    unsigned polls_ = 0;
};

FolderSearch::FolderSearch(qsizetype capacity, QObject *parent) : QObject(parent), capacity_(capacity)
{
    qRegisterMetaType<quorvid::SearchOutcome>();
    qRegisterMetaType<quorvid::FoundPaths>();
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
    const NamePattern pattern(patterns);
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

void FolderSearch::deliverEntries(const FoundPaths &paths)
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
