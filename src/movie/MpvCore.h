// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owner of one libmpv player core and its software render context.
//
// libmpv calls back on its own threads; the two callbacks only post one
// queued call each to this object's thread (the UI thread). There every
// pending mpv event is copied out of libmpv and turned into a typed signal.
// Everything this class sends to mpv from the UI thread is asynchronous, so
// the UI thread, which also renders, never waits for the core.
//
// libmpv is not linked: it is opened with dlopen the first time a core is
// made (or earlier on a worker thread, see preloadLibrary), so that a
// program start that shows no movie does not pay for loading it and the
// decoders it pulls in. Nothing outside this class sees libmpv's types or
// codes; they are translated into the enums below. libmpv's own messages
// go to the movie log (MovieLog.h) at their level as they are drained:
// warnings and worse, everything from "v" up while its debug output is on.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <atomic>
#include <deque>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

namespace quorvid {

struct MpvApi; // libmpv's functions, looked up when the library is loaded

// The observed properties, one signal for all of them (table in MpvCore.cpp).
enum class MpvProperty : int {
    TimePos,      // double, seconds; invalid while unknown
    EofReached,   // bool
    Paused,       // bool; the core also pauses by itself at the end of a file
    PictureWidth, // qint64, display width in pixels; invalid without picture
    PictureHeight,// qint64
};

// Why a file left the core (fileEnded).
enum class MpvEndReason : int {
    EndOfFile, // played to its end, or the data ran out
    Stopped,   // replaced by another file or stopped
    Quit,      // the core is shutting down
    Failed,    // could not be opened or read; see MpvError
    Redirect,  // the file was a playlist that gave other files
};

// What went wrong in a command or when a file could not be played.
enum class MpvError : int {
    NoError,
    UnknownFormat, // not a media file
    NothingToPlay, // a media file without a stream that can be played
    OutputFailed,  // the audio or video output could not be started
    Other,         // a read error, damaged data, a refused command
};

// Whether libmpv has been loaded into the process.
enum class MpvLibraryState : int { NotLoaded, Loaded, Unavailable };

// An RGB32 frame buffer whose rows and start are 64-byte aligned, the way
// the software renderer works fastest.
class MpvFrameBuffer {
public:
    // Makes the buffer `size` big; its contents are undefined after a change.
    void resize(QSize size);
    void clear();
    QSize size() const { return size_; }
    bool isEmpty() const { return size_.isEmpty(); }
    uchar *bits() { return data_.get(); }
    qsizetype stride() const { return stride_; }
    // A view of the pixels (valid until the next resize).
    const QImage &image() const { return image_; }
    void fill(QRgb colour);

private:
    struct Free {
        void operator()(uchar *p) const;
    };
    std::unique_ptr<uchar, Free> data_;
    QSize size_;
    qsizetype stride_ = 0;
    QImage image_;
};

class MpvCore : public QObject {
    Q_OBJECT
public:
    explicit MpvCore(QObject *parent = nullptr);
    ~MpvCore() override;

    // Starts loading libmpv on a worker thread and returns at once; a core
    // made meanwhile waits for that load instead of loading again. Does
    // nothing once the library is loaded (or known to be unavailable).
    // The library file is libmpv.so.2, or QUORVID_MPV_LIBRARY when set.
    static void preloadLibrary();
    static MpvLibraryState libraryState();

    // False when libmpv could not be loaded or started; every other call
    // then does nothing.
    bool isValid() const { return handle_ != nullptr && render_ != nullptr; }

    // Asynchronous commands; replies come as signals.
    void loadFile(const QString &path, quint64 token); // replaces what is loaded; reply as commandReplied
    void stop();
    void setPause(bool paused);
    void seek(double seconds, bool exact, quint64 token); // reply as commandReplied
    void getProperty(const char *name, quint64 token); // reply as propertyReplied

    // Asks libmpv whether a new frame is due (after frameAvailable).
    bool takeFrameUpdate();
    // Renders the current frame into `buffer` at the buffer's size, scaled
    // to fill it. With an empty buffer the frame is consumed unrendered.
    bool render(MpvFrameBuffer &buffer);

signals:
    // A command sent with a token other than 0 was carried out (error NoError)
    // or refused; entryId is the playlist entry a loadFile made, else -1.
    void commandReplied(quint64 token, qint64 entryId, quorvid::MpvError error);
    void fileStarted(qint64 entryId);
    void fileLoaded();
    void fileEnded(qint64 entryId, quorvid::MpvEndReason reason, quorvid::MpvError error);
    void playbackRestarted();
    void propertyChanged(quorvid::MpvProperty property, const QVariant &value);
    void propertyReplied(quint64 token, const QVariant &value); // invalid when unavailable
    void frameAvailable();
    void coreShutDown();
    // Every event pending when a drain began has been handled.
    void drained();

private:
    // One mpv event, copied so that no libmpv memory is held while handlers
    // run (a handler may run a nested event loop that drains again).
    struct Event {
        enum Kind { CommandReply, FileStart, FileLoad, FileEnd, Restart, Property, PropertyReply, Shutdown };
        Kind kind = Shutdown;
        quint64 token = 0;
        qint64 entryId = -1;
        MpvEndReason reason = MpvEndReason::EndOfFile;
        MpvError error = MpvError::NoError;
        MpvProperty property = MpvProperty::TimePos;
        QVariant value;
    };
    static void onWakeup(void *self);
    static void onRenderUpdate(void *self);
    void drain();
    void dispatch(const Event &event);
    void renderUpdateArrived();

    const MpvApi *api_ = nullptr;
    mpv_handle *handle_ = nullptr;
    mpv_render_context *render_ = nullptr;
    std::atomic<bool> wakeupPosted_{false};
    std::atomic<bool> renderPosted_{false};
    std::deque<Event> queue_; // events copied out of libmpv, not yet handled
};

} // namespace quorvid
