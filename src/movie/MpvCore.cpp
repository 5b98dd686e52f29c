// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MpvCore.h"

#include "core/NativePath.h"
#include "movie/MovieLog.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

#include <mpv/client.h>
#include <mpv/render.h>

namespace quorvid {

// The libmpv functions the core calls, taken from the loaded library.
struct MpvApi {
    // Each type comes from libmpv's own header through decltype, so calls are checked against the
    // real signatures. Naming a function inside decltype does not refer to it at link time, so the
    // program still starts without the library.
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_create) create;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_command_async) command_async;
    decltype(&::mpv_set_property_async) set_property_async;
    decltype(&::mpv_get_property_async) get_property_async;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;
    decltype(&::mpv_render_context_render) render_context_render;
    decltype(&::mpv_render_context_free) render_context_free;
};

namespace {

// ---- loading libmpv ---------------------------------------------------------

constexpr const char *LibraryFile = "libmpv.so.2";

// The library stays loaded until the process ends: its threads and the
// decoders' tables must not go away under a core.
struct LoadedLibrary {
    std::once_flag once;
    // Atomic because libraryState and preloadLibrary read it without going through `once`,
    // possibly while another thread is loading.
    std::atomic<MpvLibraryState> state{MpvLibraryState::NotLoaded};
    MpvApi api{};
};

// The local static is built on first use, and the language makes that safe when two threads come
// at the same moment.
LoadedLibrary &library()
{
    static LoadedLibrary loaded;
    return loaded;
}

// Gives false for a missing name, which ends the && chain in loadLibrary at the first gap and
// leaves the later pointers null.
template <typename F>
bool lookUp(void *handle, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

// Runs once, inside mpvApi's call_once, on whichever thread asks first. Each way out sets `state`
// to Loaded or Unavailable, so a failed load is final for the process and is not tried again.
void loadLibrary(LoadedLibrary &loaded)
{
    // A variable that is set but empty counts as not set.
    const QByteArray file = qEnvironmentVariableIsEmpty("QUORVID_MPV_LIBRARY") ? QByteArray(LibraryFile)
                                                                                 : qgetenv("QUORVID_MPV_LIBRARY");
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load instead
    // of a later call. RTLD_LOCAL keeps its symbols from being used to resolve other libraries.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Must be read before any other dl call, which could replace the message. It may be null,
        // and then the file name is logged instead.
        const char *why = dlerror();
        qCWarning(movieLog) << "libmpv cannot be loaded:" << (why ? why : file.constData());
        loaded.state = MpvLibraryState::Unavailable;
        return;
    }
    MpvApi &api = loaded.api;
    const bool complete =
        lookUp(handle, "mpv_client_api_version", api.client_api_version) && lookUp(handle, "mpv_create", api.create)
        && lookUp(handle, "mpv_set_option_string", api.set_option_string)
        && lookUp(handle, "mpv_initialize", api.initialize)
        && lookUp(handle, "mpv_terminate_destroy", api.terminate_destroy)
        && lookUp(handle, "mpv_observe_property", api.observe_property)
        && lookUp(handle, "mpv_request_log_messages", api.request_log_messages)
        && lookUp(handle, "mpv_set_wakeup_callback", api.set_wakeup_callback)
        && lookUp(handle, "mpv_wait_event", api.wait_event)
        && lookUp(handle, "mpv_command_async", api.command_async)
        && lookUp(handle, "mpv_set_property_async", api.set_property_async)
        && lookUp(handle, "mpv_get_property_async", api.get_property_async)
        && lookUp(handle, "mpv_render_context_create", api.render_context_create)
        && lookUp(handle, "mpv_render_context_set_update_callback", api.render_context_set_update_callback)
        && lookUp(handle, "mpv_render_context_update", api.render_context_update)
        && lookUp(handle, "mpv_render_context_render", api.render_context_render)
        && lookUp(handle, "mpv_render_context_free", api.render_context_free);
    // Another major version of the client interface is not this one.
    if (!complete || (api.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        // The version function may be called only if the lookup was complete; otherwise its
        // pointer can be null. The major number is in the upper 16 bits: 0x00020003 >> 16 is 2.
        if (complete)
            qCWarning(movieLog) << "libmpv has client interface" << (api.client_api_version() >> 16) << "instead of"
                               << (MPV_CLIENT_API_VERSION >> 16) << "in" << file.constData();
        else
            qCWarning(movieLog) << "libmpv lacks functions this program calls:" << file.constData();
        // Emptied before dlclose, because the pointers lead into code that may be unmapped by it.
        // The messages above still needed the version function.
        api = MpvApi{};
        dlclose(handle);
        loaded.state = MpvLibraryState::Unavailable;
        return;
    }
    // Set last, so that whoever reads Loaded finds the table filled.
    loaded.state = MpvLibraryState::Loaded;
}

// The functions, loading the library first if no one has; null when it
// cannot be loaded. A caller that comes while another thread loads waits
// for that load.
const MpvApi *mpvApi()
{
    LoadedLibrary &loaded = library();
    std::call_once(loaded.once, [&loaded] { loadLibrary(loaded); });
    return loaded.state == MpvLibraryState::Loaded ? &loaded.api : nullptr;
}

// One row per followed property. `property` travels through libmpv as the reply number and is cast
// back in drain; `format` decides which case of propertyToVariant reads the value.
struct Observed {
    MpvProperty property;
    const char *name;
    mpv_format format;
};

// The properties the player follows; each change becomes propertyChanged.
constexpr Observed ObservedProperties[] = {
    {MpvProperty::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {MpvProperty::EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {MpvProperty::Paused, "pause", MPV_FORMAT_FLAG},
    {MpvProperty::PictureWidth, "dwidth", MPV_FORMAT_INT64},
    {MpvProperty::PictureHeight, "dheight", MPV_FORMAT_INT64},
};

// Options set before the core starts: no window, no terminal, no user
// configuration or scripts, files stay open at their end, nothing starts by
// itself, and frames are handed over at their display time so that
// rendering never waits.
constexpr const char *CoreOptions[][2] = {
    {"vo", "libmpv"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"pause", "yes"},
    {"keepaspect", "no"},
    {"hwdec", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"resume-playback", "no"},
    {"video-timing-offset", "0"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
};

// Copies a node and all it contains into Qt types, calling itself for the elements of arrays and
// maps. The result holds no pointer into libmpv's memory, which is reused at the next wait_event.
// Formats not listed give an invalid QVariant.
QVariant nodeToVariant(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string ? node.u.string : "");
    case MPV_FORMAT_FLAG: return node.u.flag != 0;
    case MPV_FORMAT_INT64: return static_cast<qint64>(node.u.int64);
    case MPV_FORMAT_DOUBLE: return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node.u.list)
            for (int i = 0; i < node.u.list->num; ++i)
                list.append(nodeToVariant(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node.u.list && node.u.list->keys)
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]), nodeToVariant(node.u.list->values[i]));
        return map;
    }
    default: return {};
    }
}

// What `data` points to depends on the format, so each case casts to its own type. A property
// without a value at the moment comes without data and becomes an invalid QVariant, which
// receivers take as unknown.
QVariant propertyToVariant(const mpv_event_property *property)
{
    if (!property || !property->data)
        return {};
    switch (property->format) {
    case MPV_FORMAT_DOUBLE: return *static_cast<const double *>(property->data);
    // libmpv's flags are ints, so reading a bool here would look at the wrong number of bytes.
    case MPV_FORMAT_FLAG: return *static_cast<const int *>(property->data) != 0;
    case MPV_FORMAT_INT64: return static_cast<qint64>(*static_cast<const int64_t *>(property->data));
    // `data` is the address of a char pointer, not the text itself.
    case MPV_FORMAT_STRING: return QString::fromUtf8(*static_cast<char *const *>(property->data));
    case MPV_FORMAT_NODE: return nodeToVariant(*static_cast<const mpv_node *>(property->data));
    default: return {};
    }
}

// libmpv's messages go to the movie log at their own level. The core is
// asked for warnings and worse unless debug output is on for the log.
const char *coreLogLevel()
{
    return movieLog().isDebugEnabled() ? "v" : "warn";
}

void logCoreMessage(const mpv_event_log_message *message)
{
    if (!message || !message->text)
        return;
    QByteArray text(message->text);
    // libmpv ends its lines with a newline and the log adds its own. A message of nothing but
    // newlines is dropped below.
    while (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty())
        return;
    const char *prefix = message->prefix ? message->prefix : "";
    switch (message->log_level) {
    case MPV_LOG_LEVEL_FATAL: qCCritical(movieLog, "libmpv [%s] %s", prefix, text.constData()); break;
    case MPV_LOG_LEVEL_ERROR:
    case MPV_LOG_LEVEL_WARN: qCWarning(movieLog, "libmpv [%s] %s", prefix, text.constData()); break;
    case MPV_LOG_LEVEL_INFO: qCInfo(movieLog, "libmpv [%s] %s", prefix, text.constData()); break;
    case MPV_LOG_LEVEL_V:
    case MPV_LOG_LEVEL_DEBUG:
    case MPV_LOG_LEVEL_TRACE: qCDebug(movieLog, "libmpv [%s] %s", prefix, text.constData()); break;
    case MPV_LOG_LEVEL_NONE: break;
    }
}

// libmpv's error codes are negative; zero and above mean success. Codes without a case of their
// own, such as a failed load, become Other.
MpvError errorOf(int code)
{
    switch (code) {
    case MPV_ERROR_SUCCESS: return MpvError::NoError;
    case MPV_ERROR_UNKNOWN_FORMAT: return MpvError::UnknownFormat;
    case MPV_ERROR_NOTHING_TO_PLAY: return MpvError::NothingToPlay;
    case MPV_ERROR_AO_INIT_FAILED:
    case MPV_ERROR_VO_INIT_FAILED: return MpvError::OutputFailed;
    default: return code > 0 ? MpvError::NoError : MpvError::Other;
    }
}

MpvEndReason endReasonOf(mpv_end_file_reason reason)
{
    switch (reason) {
    case MPV_END_FILE_REASON_EOF: return MpvEndReason::EndOfFile;
    case MPV_END_FILE_REASON_STOP: return MpvEndReason::Stopped;
    case MPV_END_FILE_REASON_QUIT: return MpvEndReason::Quit;
    case MPV_END_FILE_REASON_ERROR: return MpvEndReason::Failed;
    case MPV_END_FILE_REASON_REDIRECT: return MpvEndReason::Redirect;
    }
    // Reached for a reason that the header's enum does not have, which a newer library of the same
    // major version could send.
    return MpvEndReason::Failed;
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *FrameFormat = "bgra";
#else
constexpr const char *FrameFormat = "argb";
#endif

} // namespace

// The memory comes from aligned_alloc, so it has to go back through free; the default delete would
// not match.
void MpvFrameBuffer::Free::operator()(uchar *p) const
{
    std::free(p);
}

// Leaves the contents alone when the size is unchanged. If there is no memory the buffer ends up
// empty, so a caller must look at isEmpty or size() afterwards; render() then consumes the frame
// without drawing.
void MpvFrameBuffer::resize(QSize size)
{
    if (size == size_)
        return;
    if (size.isEmpty()) {
        clear();
        return;
    }
    // Rounds a row up to a multiple of 64 bytes: 100 pixels are 400 bytes, (400 + 63) / 64 = 7, so
    // 448. This also makes the whole size a multiple of 64, which aligned_alloc asks for.
    const qsizetype stride = (static_cast<qsizetype>(size.width()) * 4 + 63) / 64 * 64;
    auto *p = static_cast<uchar *>(std::aligned_alloc(64, static_cast<size_t>(stride) * size.height()));
    if (!p) {
        clear();
        return;
    }
    data_.reset(p);
    size_ = size;
    stride_ = stride;
    // The image wraps the memory without owning it, so it must be replaced whenever data_ is.
    image_ = QImage(p, size.width(), size.height(), stride, QImage::Format_RGB32);
}

void MpvFrameBuffer::clear()
{
    // The view goes before the memory it looks at.
    image_ = QImage();
    data_.reset();
    size_ = QSize();
    stride_ = 0;
}

void MpvFrameBuffer::fill(QRgb colour)
{
    if (!image_.isNull())
        image_.fill(colour);
}

void MpvCore::preloadLibrary()
{
    if (library().state != MpvLibraryState::NotLoaded)
        return;
    // Two early calls may both get here and start a task; call_once in mpvApi lets one load and
    // the other finds it done.
    QThreadPool::globalInstance()->start([] { mpvApi(); });
}

MpvLibraryState MpvCore::libraryState()
{
    return library().state;
}

// Builds the core in the order libmpv needs: options, initialize, observed properties, render
// context, callbacks. mpvApi may block here while the library loads. Each failure destroys what
// was made and leaves handle_ and render_ null, so isValid() is false and the object can still be
// used and destroyed.
MpvCore::MpvCore(QObject *parent)
    : QObject(parent)
    , api_(mpvApi())
{
    if (!api_)
        return;
    // libmpv reads numbers with the C library; a decimal comma would break it.
    std::setlocale(LC_NUMERIC, "C");
    handle_ = api_->create();
    if (!handle_) {
        qCWarning(movieLog) << "libmpv cannot make a player core";
        return;
    }
    // Asked before the core starts, so that what goes wrong in its start is
    // told too.
    api_->request_log_messages(handle_, coreLogLevel());
    // The results are not looked at, so an option the loaded libmpv does not know is passed over
    // and the others still apply.
    for (const auto &option : CoreOptions)
        api_->set_option_string(handle_, option[0], option[1]);
    // The sound goes to the first audio system that answers; without any
    // (no sound device) it is dropped silently and the file plays on,
    // instead of a sound file failing as if it were damaged.
    QByteArray ao = qgetenv("QUORVID_MPV_AO");
    if (ao.isEmpty())
        ao = "pipewire,pulse,alsa,null";
    api_->set_option_string(handle_, "ao", ao.constData());
    if (api_->initialize(handle_) < 0) {
        qCWarning(movieLog) << "libmpv's player core does not start";
        // A core that failed to start still has to be destroyed.
        api_->terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    for (const auto &observed : ObservedProperties)
        api_->observe_property(handle_, static_cast<uint64_t>(observed.property), observed.name, observed.format);

    int advanced = 0;
    // libmpv finds the end of the list by the INVALID entry.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (api_->render_context_create(&render_, handle_, params) < 0) {
        qCWarning(movieLog) << "libmpv's software renderer does not start";
        render_ = nullptr;
        api_->terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    // Set last: from here on libmpv's threads may call in with `this`, so everything the handlers
    // use has to be in place.
    api_->set_wakeup_callback(handle_, &MpvCore::onWakeup, this);
    api_->render_context_set_update_callback(render_, &MpvCore::onRenderUpdate, this);
}

// After the constructor handle_ and render_ are either both set or both null. Calls that were
// queued before the callbacks went are removed by QObject's own destructor.
MpvCore::~MpvCore()
{
    // Once the callbacks are unset no mpv thread can post to this object;
    // the render context must go before the core.
    if (render_) {
        api_->render_context_set_update_callback(render_, nullptr, nullptr);
        if (handle_)
            api_->set_wakeup_callback(handle_, nullptr, nullptr);
        api_->render_context_free(render_);
        render_ = nullptr;
    }
    if (handle_) {
        api_->set_wakeup_callback(handle_, nullptr, nullptr);
        api_->terminate_destroy(handle_);
        handle_ = nullptr;
    }
}

// Runs on a thread of libmpv, where calling back into libmpv is not allowed, so it just posts. The
// exchange lets the first wakeup through and drops the rest until drain clears the flag: three
// wakeups before the UI thread gets round to it make one drain.
void MpvCore::onWakeup(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    if (!core->wakeupPosted_.exchange(true))
        QMetaObject::invokeMethod(core, &MpvCore::drain, Qt::QueuedConnection);
}

// Works like onWakeup, with a flag of its own so that frames and events do not hold each other
// back.
void MpvCore::onRenderUpdate(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    if (!core->renderPosted_.exchange(true))
        QMetaObject::invokeMethod(core, &MpvCore::renderUpdateArrived, Qt::QueuedConnection);
}

void MpvCore::renderUpdateArrived()
{
    // Cleared before the signal, so an update that arrives while the handlers run posts a new
    // call.
    renderPosted_ = false;
    emit frameAvailable();
}

void MpvCore::drain()
{
    // Cleared before the events are read. If it were cleared afterwards, an event arriving after
    // the last wait_event would find the flag still set, post nothing and stay unread until some
    // later wakeup.
    wakeupPosted_ = false;
    if (!handle_)
        return;
    for (;;) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when nothing is left. The event
        // belongs to libmpv and lasts until the next wait_event, so all that is needed is copied
        // into `ev`.
        mpv_event *e = api_->wait_event(handle_, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        Event ev;
        switch (e->event_id) {
        case MPV_EVENT_COMMAND_REPLY: {
            // Token 0 marks commands whose outcome nobody asked for, such as stop(). `continue`
            // goes on with the loop and skips the push_back below.
            if (e->reply_userdata == 0)
                continue;
            ev.kind = Event::CommandReply;
            ev.token = e->reply_userdata;
            ev.error = errorOf(e->error);
            const auto *cmd = static_cast<const mpv_event_command *>(e->data);
            // loadfile answers with a map holding the new entry's number; for a result without it
            // entryId stays -1.
            if (cmd && cmd->result.format == MPV_FORMAT_NODE_MAP) {
                const QVariantMap map = nodeToVariant(cmd->result).toMap();
                ev.entryId = map.value(QStringLiteral("playlist_entry_id"), -1).toLongLong();
            }
            break;
        }
        case MPV_EVENT_START_FILE:
            ev.kind = Event::FileStart;
            if (e->data)
                ev.entryId = static_cast<const mpv_event_start_file *>(e->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED: ev.kind = Event::FileLoad; break;
        case MPV_EVENT_END_FILE: {
            ev.kind = Event::FileEnd;
            if (const auto *end = static_cast<const mpv_event_end_file *>(e->data)) {
                ev.entryId = end->playlist_entry_id;
                ev.reason = endReasonOf(end->reason);
                // libmpv gives `error` a meaning only for this reason.
                ev.error = end->reason == MPV_END_FILE_REASON_ERROR ? errorOf(end->error) : MpvError::NoError;
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART: ev.kind = Event::Restart; break;
        case MPV_EVENT_PROPERTY_CHANGE:
            ev.kind = Event::Property;
            // The number is the enum value the constructor passed to observe_property.
            ev.property = static_cast<MpvProperty>(e->reply_userdata);
            ev.value = propertyToVariant(static_cast<const mpv_event_property *>(e->data));
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            ev.kind = Event::PropertyReply;
            ev.token = e->reply_userdata;
            // On failure the value stays invalid, which tells the receiver that the property is
            // unavailable.
            if (e->error >= 0)
                ev.value = propertyToVariant(static_cast<const mpv_event_property *>(e->data));
            break;
        case MPV_EVENT_SHUTDOWN: ev.kind = Event::Shutdown; break;
        case MPV_EVENT_LOG_MESSAGE:
            // Told at once: a message is no event of the player.
            logCoreMessage(static_cast<const mpv_event_log_message *>(e->data));
            continue;
        // The replies to setPause end here too; its effect shows as a change of Paused.
        default: continue;
        }
        queue_.push_back(std::move(ev));
    }
    // Handlers may run nested event loops that drain again; those take the
    // oldest events first, so the order stays as libmpv sent it.
    // A handler may also destroy this object (the window holding the
    // player closes at the end of a movie).
    QPointer<MpvCore> alive(this);
    while (!queue_.empty()) {
        Event ev = std::move(queue_.front());
        // Taken off the queue before dispatch, so that a nested drain does not handle the same
        // event again.
        queue_.pop_front();
        dispatch(ev);
        // The queue went with the object, so not even the loop condition may be evaluated now, and
        // drained() is not sent.
        if (!alive)
            return;
    }
    // A nested drain sends this as well, while the handler that started it is still running.
    emit drained();
}

// Directly connected handlers run inside the emit, so on return this object may be gone; nothing
// here touches a member after the signal.
void MpvCore::dispatch(const Event &ev)
{
    switch (ev.kind) {
    case Event::CommandReply: emit commandReplied(ev.token, ev.entryId, ev.error); break;
    case Event::FileStart: emit fileStarted(ev.entryId); break;
    case Event::FileLoad: emit fileLoaded(); break;
    case Event::FileEnd: emit fileEnded(ev.entryId, ev.reason, ev.error); break;
    case Event::Restart: emit playbackRestarted(); break;
    case Event::Property: emit propertyChanged(ev.property, ev.value); break;
    case Event::PropertyReply: emit propertyReplied(ev.token, ev.value); break;
    case Event::Shutdown: emit coreShutDown(); break;
    }
}

void MpvCore::loadFile(const QString &path, quint64 token)
{
    if (!isValid())
        return;
    // Kept in a variable because args holds a pointer into it, which must last through the call.
    const QByteArray file = nativeFromPath(path);
    const char *args[] = {"loadfile", file.constData(), "replace", nullptr};
    api_->command_async(handle_, token, args);
}

void MpvCore::stop()
{
    if (!isValid())
        return;
    const char *args[] = {"stop", nullptr};
    // Sent with token 0, so no commandReplied follows; a file that was loaded reports through
    // fileEnded.
    api_->command_async(handle_, 0, args);
}

void MpvCore::setPause(bool paused)
{
    if (!isValid())
        return;
    int flag = paused ? 1 : 0;
    api_->set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvCore::seek(double seconds, bool exact, quint64 token)
{
    if (!isValid())
        return;
    // Fixed notation with a point whatever the locale: 12.5 becomes "12.500000". The default
    // format could give an exponent for large or tiny values.
    const QByteArray target = QByteArray::number(seconds, 'f', 6);
    // An exact seek decodes from an earlier keyframe up to the target, which costs time; the other
    // form lands on a keyframe and may be off the target.
    const char *args[] = {"seek", target.constData(), exact ? "absolute+exact" : "absolute+keyframes", nullptr};
    api_->command_async(handle_, token, args);
}

void MpvCore::getProperty(const char *name, quint64 token)
{
    if (!isValid())
        return;
    // Asked for as a node, so a property of any type fits and nodeToVariant sorts it out.
    api_->get_property_async(handle_, token, name, MPV_FORMAT_NODE);
}

bool MpvCore::takeFrameUpdate()
{
    if (!render_)
        return false;
    // The result is a set of bits, of which just the one for a new frame matters here.
    return (api_->render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) != 0;
}

bool MpvCore::render(MpvFrameBuffer &buffer)
{
    if (!render_)
        return false;
    // Without this libmpv may hold the call until the frame's display time, and the UI thread with
    // it.
    int noWait = 0;
    // The frame is taken from libmpv although nothing is drawn, so that playback is not held up by
    // a frame no one fetches.
    if (buffer.isEmpty()) {
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noWait},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        return api_->render_context_render(render_, params) >= 0;
    }
    // The parameters hold addresses of these locals, so they must live until the render call
    // returns. libmpv expects two ints for the size and a size_t for the stride.
    int size[2] = {buffer.size().width(), buffer.size().height()};
    size_t stride = static_cast<size_t>(buffer.stride());
    // QImage::Format_RGB32 is the 32-bit word 0xffRRGGBB: "bgra" in memory
    // order on little-endian machines, "argb" on big-endian ones; both have
    // the alpha byte written as opaque.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(FrameFormat)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, buffer.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noWait},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return api_->render_context_render(render_, params) >= 0;
}

} // namespace quorvid
