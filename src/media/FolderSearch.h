// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder search: every file below a folder that matches a pattern, read
// straight from the file system on a worker thread.
//
// Order of the results: for a folder F, its subfolders are searched from
// the last to the first in the browser's order, each one completely before
// the next, and F's own matching files (in the browser's order) follow
// those of all its subfolders; so the start folder's own files come last.
// A folder reached a second time (through symbolic links; told by device
// and inode) is not searched again, so a link loop ends. Hidden entries are
// left out, as in the browser. A folder that cannot be read is reported
// once and the search goes on with the next folder.
//
// Each folder is read as the browser reads it (scanFolder(): the same
// entries, matched and sorted as shown), on its names' bytes. Folders are
// read ahead on a thread per core and the results taken in the order
// above, so the order is the same whatever the number of threads. A stop
// request is honoured in the middle of a folder of a million entries.

#include "media/FoundPaths.h"
#include "media/NameBytes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvid {

enum class SearchOutcome {
    Completed, // the whole tree was searched
    Cancelled, // cancel() stopped it
    Full,      // another entry was found while `capacity` entries were held
};

// What the walk reports to. Called on the thread that runs the walk.
class FolderSearchReceiver {
public:
    virtual ~FolderSearchReceiver() = default;
    // The entry `name` (its bytes) of `folder`; the entries of one visit of
    // a folder come in a row.
    virtual void entryFound(const FoundFolder &folder, QByteArrayView name) = 0;
    virtual void folderFailed(const QString &folder) = 0;
    // Polled before every folder and every entry; true ends the walk with
    // Cancelled.
    virtual bool shouldStop() = 0;
};

// The walk itself, reported on the calling thread. At most `capacity`
// entries are reported; finding one more ends the walk with Full.
// `readerThreads` read folders ahead besides the calling thread
// (AllCores: QThread::idealThreadCount(); 0: the calling thread reads
// every folder itself). They start with the calling thread's identity.
constexpr int AllCores = -1;
SearchOutcome searchFolderTree(const QString &startFolder, const NamePattern &pattern, qsizetype capacity,
                               FolderSearchReceiver &receiver, int readerThreads = AllCores);

// The search on a worker thread. Results reach the owner's thread through
// queued signals, in batches (at most `batchSize` entries, or what was
// found in `batchMilliseconds`), so a huge result does not flood the event
// loop. After cancel() no entriesFound or folderFailed signal is emitted;
// finished(Cancelled) follows once the worker has stopped.
class FolderSearch : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype DefaultCapacity = 1'000'000;

    explicit FolderSearch(qsizetype capacity = DefaultCapacity, QObject *parent = nullptr);
    ~FolderSearch() override; // cancels a running search and waits for it

    qsizetype capacity() const { return capacity_; }
    void setCapacity(qsizetype capacity) { capacity_ = capacity; }
    void setBatchLimits(int batchSize, int batchMilliseconds);

    // Starts searching `folder` for names matching `patterns` (";"-separated
    // wildcards). False, and nothing started, while a search is running.
    bool start(const QString &folder, const QString &patterns);
    // Asks the running search to stop; it does within one entry or folder.
    void cancel();
    // While paused the worker waits at its next check (so a message about
    // a folder can be shown before the search goes on); a search started
    // while paused waits from the start. Cancel ends a paused search too.
    // A folder that cannot be read pauses the search by itself, before
    // folderFailed is emitted: the owner resumes it when its message has
    // been answered.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // True from start() until finished is emitted.
    bool isRunning() const { return running_; }
    // Entries delivered by entriesFound in the present or last search.
    qsizetype deliveredCount() const { return delivered_; }

signals:
    void entriesFound(const quorvid::FoundPaths &paths);
    void folderFailed(const QString &folder);
    void finished(quorvid::SearchOutcome outcome);

private:
    class Worker;
    void deliverEntries(const FoundPaths &paths);
    void deliverFolderFailure(const QString &folder);
    void deliverFinished(SearchOutcome outcome);
    void joinWorker();
    void requestStop();

    qsizetype capacity_;
    int batchSize_ = 1000;
    int batchMilliseconds_ = 20;
    bool running_ = false;
    bool cancelled_ = false; // cancel() was called in the present search
    qsizetype delivered_ = 0;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> paused_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseChanged_;
    std::thread thread_;
};

} // namespace quorvid

Q_DECLARE_METATYPE(quorvid::SearchOutcome)
