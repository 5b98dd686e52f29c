#pragma once
// Owner of one libmpv player core and its software render context.
//
// libmpv calls back on its own threads; the two callbacks only post one
// queued call each to this object's thread (the UI thread). There every
// pending mpv event is copied out of libmpv and turned into a typed signal.
// Everything this class sends to mpv from the UI thread is asynchronous, so
// the UI thread, which also renders, never waits for the core.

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

// The observed properties, one signal for all of them (table in MpvCore.cpp).
enum class MpvProperty : int {
    TimePos,      // double, seconds; invalid while unknown
    EofReached,   // bool
    PictureWidth, // qint64, display width in pixels; invalid without picture
    PictureHeight,// qint64
};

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

    // False when libmpv could not be started; every other call then does
    // nothing.
    bool isValid() const { return handle_ != nullptr && render_ != nullptr; }

    // Asynchronous commands; replies come as signals.
    void loadFile(const QString &path, quint64 token); // replaces what is loaded
    void stop();
    void setPause(bool paused);
    void seek(double seconds, bool exact);
    void getProperty(const char *name, quint64 token); // reply as propertyReplied

    // Asks libmpv whether a new frame is due (after frameAvailable).
    bool takeFrameUpdate();
    // Renders the current frame into `buffer` at the buffer's size, scaled
    // to fill it. With an empty buffer the frame is consumed unrendered.
    bool render(MpvFrameBuffer &buffer);

signals:
    void loadReplied(quint64 token, qint64 entryId, int error);
    void fileStarted(qint64 entryId);
    void fileLoaded();
    void fileEnded(qint64 entryId, int reason, int error); // reason: mpv_end_file_reason
    void playbackRestarted();
    void propertyChanged(quorvid::MpvProperty property, const QVariant &value);
    void propertyReplied(quint64 token, const QVariant &value); // invalid when unavailable
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    void frameAvailable();
    void coreShutDown();
    // Every event pending when a drain began has been handled (log messages
    // that libmpv holds back behind other events included).
    void drained();

private:
    // One mpv event, copied so that no libmpv memory is held while handlers
    // run (a handler may run a nested event loop that drains again).
    struct Event {
        enum Kind { LoadReply, FileStart, FileLoad, FileEnd, Restart, Property, PropertyReply, Log, Shutdown };
        Kind kind = Shutdown;
        quint64 token = 0;
        qint64 entryId = -1;
        int reason = 0;
        int error = 0;
        MpvProperty property = MpvProperty::TimePos;
        QVariant value;
        QString prefix, level, text;
    };
    static void onWakeup(void *self);
    static void onRenderUpdate(void *self);
    void drain();
    void dispatch(const Event &event);
    void renderUpdateArrived();

    mpv_handle *handle_ = nullptr;
    mpv_render_context *render_ = nullptr;
    std::atomic<bool> wakeupPosted_{false};
    std::atomic<bool> renderPosted_{false};
    std::deque<Event> queue_; // events copied out of libmpv, not yet handled
};

} // namespace quorvid
