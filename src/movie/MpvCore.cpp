#include "movie/MpvCore.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <mpv/client.h>
#include <mpv/render.h>

namespace quorvid {

namespace {

struct Observed {
    MpvProperty property;
    const char *name;
    mpv_format format;
};

// The properties the player follows; each change becomes propertyChanged.
constexpr Observed ObservedProperties[] = {
    {MpvProperty::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {MpvProperty::EofReached, "eof-reached", MPV_FORMAT_FLAG},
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

QVariant propertyToVariant(const mpv_event_property *property)
{
    if (!property || !property->data)
        return {};
    switch (property->format) {
    case MPV_FORMAT_DOUBLE: return *static_cast<const double *>(property->data);
    case MPV_FORMAT_FLAG: return *static_cast<const int *>(property->data) != 0;
    case MPV_FORMAT_INT64: return static_cast<qint64>(*static_cast<const int64_t *>(property->data));
    case MPV_FORMAT_STRING: return QString::fromUtf8(*static_cast<char *const *>(property->data));
    case MPV_FORMAT_NODE: return nodeToVariant(*static_cast<const mpv_node *>(property->data));
    default: return {};
    }
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *FrameFormat = "bgra";
#else
constexpr const char *FrameFormat = "argb";
#endif

} // namespace

void MpvFrameBuffer::Free::operator()(uchar *p) const
{
    std::free(p);
}

void MpvFrameBuffer::resize(QSize size)
{
    if (size == size_)
        return;
    if (size.isEmpty()) {
        clear();
        return;
    }
    const qsizetype stride = (static_cast<qsizetype>(size.width()) * 4 + 63) / 64 * 64;
    auto *p = static_cast<uchar *>(std::aligned_alloc(64, static_cast<size_t>(stride) * size.height()));
    if (!p) {
        clear();
        return;
    }
    data_.reset(p);
    size_ = size;
    stride_ = stride;
    image_ = QImage(p, size.width(), size.height(), stride, QImage::Format_RGB32);
}

void MpvFrameBuffer::clear()
{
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

MpvCore::MpvCore(QObject *parent)
    : QObject(parent)
{
    // libmpv reads numbers with the C library; a decimal comma would break it.
    std::setlocale(LC_NUMERIC, "C");
    handle_ = mpv_create();
    if (!handle_)
        return;
    for (const auto &option : CoreOptions)
        mpv_set_option_string(handle_, option[0], option[1]);
    // The sound goes to the first audio system that answers; without any
    // (no sound device) it is dropped silently and the file plays on,
    // instead of a sound file failing as if it were damaged.
    QByteArray ao = qgetenv("QUORVID_MPV_AO");
    if (ao.isEmpty())
        ao = "pipewire,pulse,alsa,null";
    mpv_set_option_string(handle_, "ao", ao.constData());
    if (mpv_initialize(handle_) < 0) {
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    mpv_request_log_messages(handle_, "warn");
    for (const auto &observed : ObservedProperties)
        mpv_observe_property(handle_, static_cast<uint64_t>(observed.property), observed.name, observed.format);

    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, handle_, params) < 0) {
        render_ = nullptr;
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    mpv_set_wakeup_callback(handle_, &MpvCore::onWakeup, this);
    mpv_render_context_set_update_callback(render_, &MpvCore::onRenderUpdate, this);
}

MpvCore::~MpvCore()
{
    // Once the callbacks are unset no mpv thread can post to this object;
    // the render context must go before the core.
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        if (handle_)
            mpv_set_wakeup_callback(handle_, nullptr, nullptr);
        mpv_render_context_free(render_);
        render_ = nullptr;
    }
    if (handle_) {
        mpv_set_wakeup_callback(handle_, nullptr, nullptr);
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
    }
}

void MpvCore::onWakeup(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    if (!core->wakeupPosted_.exchange(true))
        QMetaObject::invokeMethod(core, &MpvCore::drain, Qt::QueuedConnection);
}

void MpvCore::onRenderUpdate(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    if (!core->renderPosted_.exchange(true))
        QMetaObject::invokeMethod(core, &MpvCore::renderUpdateArrived, Qt::QueuedConnection);
}

void MpvCore::renderUpdateArrived()
{
    renderPosted_ = false;
    emit frameAvailable();
}

void MpvCore::drain()
{
    wakeupPosted_ = false;
    if (!handle_)
        return;
    for (;;) {
        mpv_event *e = mpv_wait_event(handle_, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        Event ev;
        switch (e->event_id) {
        case MPV_EVENT_COMMAND_REPLY: {
            if (e->reply_userdata == 0)
                continue;
            ev.kind = Event::LoadReply;
            ev.token = e->reply_userdata;
            ev.error = e->error;
            const auto *cmd = static_cast<const mpv_event_command *>(e->data);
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
                ev.reason = end->reason;
                ev.error = end->error;
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART: ev.kind = Event::Restart; break;
        case MPV_EVENT_PROPERTY_CHANGE:
            ev.kind = Event::Property;
            ev.property = static_cast<MpvProperty>(e->reply_userdata);
            ev.value = propertyToVariant(static_cast<const mpv_event_property *>(e->data));
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            ev.kind = Event::PropertyReply;
            ev.token = e->reply_userdata;
            if (e->error >= 0)
                ev.value = propertyToVariant(static_cast<const mpv_event_property *>(e->data));
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *msg = static_cast<const mpv_event_log_message *>(e->data);
            if (!msg)
                continue;
            ev.kind = Event::Log;
            ev.prefix = QString::fromUtf8(msg->prefix);
            ev.level = QString::fromUtf8(msg->level);
            ev.text = QString::fromUtf8(msg->text).trimmed();
            break;
        }
        case MPV_EVENT_SHUTDOWN: ev.kind = Event::Shutdown; break;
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
        queue_.pop_front();
        dispatch(ev);
        if (!alive)
            return;
    }
    emit drained();
}

void MpvCore::dispatch(const Event &ev)
{
    switch (ev.kind) {
    case Event::LoadReply: emit loadReplied(ev.token, ev.entryId, ev.error); break;
    case Event::FileStart: emit fileStarted(ev.entryId); break;
    case Event::FileLoad: emit fileLoaded(); break;
    case Event::FileEnd: emit fileEnded(ev.entryId, ev.reason, ev.error); break;
    case Event::Restart: emit playbackRestarted(); break;
    case Event::Property: emit propertyChanged(ev.property, ev.value); break;
    case Event::PropertyReply: emit propertyReplied(ev.token, ev.value); break;
    case Event::Log: emit logMessage(ev.prefix, ev.level, ev.text); break;
    case Event::Shutdown: emit coreShutDown(); break;
    }
}

void MpvCore::loadFile(const QString &path, quint64 token)
{
    if (!isValid())
        return;
    const QByteArray file = QFile::encodeName(path);
    const char *args[] = {"loadfile", file.constData(), "replace", nullptr};
    mpv_command_async(handle_, token, args);
}

void MpvCore::stop()
{
    if (!isValid())
        return;
    const char *args[] = {"stop", nullptr};
    mpv_command_async(handle_, 0, args);
}

void MpvCore::setPause(bool paused)
{
    if (!isValid())
        return;
    int flag = paused ? 1 : 0;
    mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvCore::seek(double seconds, bool exact)
{
    if (!isValid())
        return;
    const QByteArray target = QByteArray::number(seconds, 'f', 6);
    const char *args[] = {"seek", target.constData(), exact ? "absolute+exact" : "absolute+keyframes", nullptr};
    mpv_command_async(handle_, 0, args);
}

void MpvCore::getProperty(const char *name, quint64 token)
{
    if (!isValid())
        return;
    mpv_get_property_async(handle_, token, name, MPV_FORMAT_NODE);
}

bool MpvCore::takeFrameUpdate()
{
    if (!render_)
        return false;
    return (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) != 0;
}

bool MpvCore::render(MpvFrameBuffer &buffer)
{
    if (!render_)
        return false;
    int noWait = 0;
    if (buffer.isEmpty()) {
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noWait},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        return mpv_render_context_render(render_, params) >= 0;
    }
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
    return mpv_render_context_render(render_, params) >= 0;
}

} // namespace quorvid
