// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScreenSaver.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quorvid {

namespace {

// Holds off the desktop's idle handling by two independent routes: the X server's saver over a
// display connection of its own, and one inhibit over the session bus, asked of the portal first
// and then of the screen saver service. switchOff() sends the bus request without waiting;
// requestInhibit(), grantedBy() and answered() carry the reply back and try the next means after a
// refusal. switchOn() ends what is held, or marks the pending request to be ended on arrival. A
// generation number ties each reply to the switch-off that asked for it.
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString MainPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString OldPath = QStringLiteral("/ScreenSaver");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint PortalIdleFlag = 8; // the session counts as idle; suspending is left alone
constexpr int BusTimeoutMs = 3000;

bool canSuspend(Display *display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // XScreenSaverSuspend came with version 1.1 of the extension, so 1.0 is refused while 1.1 and
    // 2.0 pass.
    return XScreenSaverQueryExtension(display, &event, &error)
        && XScreenSaverQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 1));
}

} // namespace

namespace {

// The session bus when there is one. Without an address in the environment
// or the user's bus socket, none: asking for the session bus then would let
// the bus library start a bus launcher program.
QDBusConnection sessionBusIfAny()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QDBusConnection::sessionBus();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket,
                                             QStringLiteral("quorvid-session"));
    // No connection was made under this name, so the result is a disconnected object whose
    // isConnected() is false.
    return QDBusConnection(QStringLiteral("quorvid-no-bus"));
}

} // namespace

ScreenSaverSwitch::ScreenSaverSwitch(QObject *parent)
    : ScreenSaverSwitch(sessionBusIfAny(), qgetenv("DISPLAY"), parent)
{
}

ScreenSaverSwitch::ScreenSaverSwitch(const QDBusConnection &bus, const QByteArray &x11Display,
                                     QObject *parent)
    : QObject(parent), bus_(bus), x11Name_(x11Display)
{
}

ScreenSaverSwitch::~ScreenSaverSwitch()
{
    // switchOn() closes display_ and sets it to null, so the check below cannot close the same
    // connection twice.
    if (switchedOff_)
        switchOn();
    if (display_)
        XCloseDisplay(display_);
}

// Gives the kept connection while the X saver is suspended, else a new one, or null. The caller
// must close the result or store it in display_, unless it already equals display_.
Display *ScreenSaverSwitch::openDisplay()
{
    if (display_)
        return display_;
    if (x11Name_.isEmpty())
        return nullptr;
    return XOpenDisplay(x11Name_.constData());
}

bool ScreenSaverSwitch::busServicePresent()
{
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    // Counts only a service that is already running; a name the bus could start is reported as
    // absent, unlike in portalPresent().
    const QDBusReply<bool> reply = bus_.interface()->isServiceRegistered(Service);
    return reply.isValid() && reply.value();
}

bool ScreenSaverSwitch::portalPresent()
{
    QDBusConnectionInterface *daemon = bus_.isConnected() ? bus_.interface() : nullptr;
    if (!daemon)
        return false;
    const QDBusReply<bool> running = daemon->isServiceRegistered(PortalService);
    if (!(running.isValid() && running.value())) {
        // A portal that is not running still counts when the bus can start it, which the call
        // below then causes.
        const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
        if (!startable.isValid() || !startable.value().contains(PortalService))
            return false;
    }
    // The portal answers for the inhibit interface only when the desktop
    // behind it implements it.
    QDBusMessage ask = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << PortalInterface << QStringLiteral("version");
    // Only the kind of reply matters here, not the version itself: an error, including no answer
    // within 3000 ms, means the inhibit cannot be used.
    return bus_.call(ask, QDBus::Block, BusTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool ScreenSaverSwitch::isActive()
{
    bool x11Active = false;
    if (Display *display = openDisplay()) {
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        // The X server gives the timeout in seconds, and 0 means its saver is disabled.
        x11Active = timeout > 0;
        if (display != display_)
            XCloseDisplay(display);
    }
    // The bus is asked only when the X saver is inactive, so a timeout of 600 answers at once
    // without the blocking calls.
    return x11Active || busServicePresent() || portalPresent();
}

ScreenSaverSwitch::Report ScreenSaverSwitch::switchOff()
{
    Report report;
    // A repeated call must stop here: going on would start a new round and drop the held inhibit
    // without ending it.
    if (switchedOff_) {
        report.note = QStringLiteral("already switched off");
        return report;
    }
    if (Display *display = openDisplay()) {
        if (canSuspend(display)) {
            XScreenSaverSuspend(display, True);
            // No event loop serves this connection, so without the flush the request could stay in
            // Xlib's buffer.
            XFlush(display);
            // The X server ends a suspension when the client that asked for it disconnects, so the
            // connection must stay open until switchOn().
            display_ = display;
            report.x11Done = true;
        } else {
            report.note += QStringLiteral("no X screen saver extension; ");
            if (display != display_)
                XCloseDisplay(display);
        }
    } else {
        report.note += QStringLiteral("no X display; ");
    }

    if (!bus_.isConnected()) {
        report.note += QStringLiteral("no session bus");
    } else if (portalPresent()) {
        startInhibit(Means::Portal, PortalPath);
        report.portalDone = true;
    } else if (busServicePresent()) {
        startInhibit(Means::Service, MainPath);
        report.busDone = true;
    } else {
        report.note += QStringLiteral("no portal inhibit or screen saver service on the bus");
    }
    // A bus request counts as done once it is sent. If every bus means refuses it later, this
    // stays true, and switchOff() does nothing more until switchOn() has been called.
    switchedOff_ = report.x11Done || report.portalDone || report.busDone;
    return report;
}

// Opens a new round: the higher generation makes answered() treat replies to earlier rounds as
// stale, and the flags of the last round are cleared. With off, on, off before any reply,
// generation 2 is current: a grant for 1 is ended on arrival, and a grant for 2 is held.
void ScreenSaverSwitch::startInhibit(Means means, const QString &path)
{
    ++generation_;
    inhibitPending_ = true;
    unInhibitWhenAnswered_ = false;
    held_.reset();
    requestInhibit(means, path, generation_);
}

// Serves both the first try and the fallbacks, so it takes the round's generation as given and
// leaves inhibitPending_ alone. pendingMeans_ follows each try, so that switchOn() can report the
// means being asked.
void ScreenSaverSwitch::requestInhibit(Means means, const QString &path, quint64 generation)
{
    pendingMeans_ = means;
    QDBusMessage message;
    if (means == Means::Portal) {
        message = QDBusMessage::createMethodCall(PortalService, path, PortalInterface,
                                                 QStringLiteral("Inhibit"));
        // The C++ types of the arguments form the D-Bus signature, so the flag must stay a uint
        // and the options a QVariantMap for the call to match the portal's method.
        message << QString() << PortalIdleFlag
                << QVariantMap{{QStringLiteral("reason"), QStringLiteral("再生中")}};
    } else {
        message = QDBusMessage::createMethodCall(Service, path, Interface, QStringLiteral("Inhibit"));
        message << QStringLiteral("Quorvid") << QStringLiteral("Playing media");
    }
    // The watcher outlives this object, so that an inhibit answered after
    // it has gone is still ended.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, BusTimeoutMs),
                                                QCoreApplication::instance());
    // The watcher is the context, because with this object as context its destruction would cut
    // the connection. The lambda therefore holds its own copy of the bus and a QPointer, which
    // turns null once the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [self = QPointer(this), bus = bus_, means, path, generation](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const std::optional<Inhibit> granted = grantedBy(means, path, *w);
                if (self)
                    self->answered(means, path, generation, granted);
                else if (granted)
                    endInhibit(bus, *granted);
            });
}

// Static because it also runs after the object is gone. A reply counts as a grant only when it has
// no error and carries something to end the inhibit by: a request path from the portal or a cookie
// other than 0 from the service.
std::optional<ScreenSaverSwitch::Inhibit> ScreenSaverSwitch::grantedBy(Means means, const QString &path,
                                                                       const QDBusPendingCall &answer)
{
    if (means == Means::Portal) {
        const QDBusPendingReply<QDBusObjectPath> request = answer;
        if (request.isError() || request.value().path().isEmpty()) {
            qCDebug(platformLog) << "screen saver inhibit refused by the portal:" << request.error().message();
            return std::nullopt;
        }
        return Inhibit{means, request.value().path(), 0};
    }
    const QDBusPendingReply<quint32> cookie = answer;
    if (cookie.isError() || cookie.value() == 0) {
        qCDebug(platformLog) << "screen saver inhibit refused at" << path << ":" << cookie.error().message();
        return std::nullopt;
    }
    return Inhibit{means, path, cookie.value()};
}

// Settles one reply. A refusal in the current round, if still wanted, moves from the portal to the
// service's MainPath and from there to OldPath; inhibitPending_ stays true meanwhile and no signal
// goes out. The signal comes once per round, after a grant or the last refusal, and never for a
// stale round.
void ScreenSaverSwitch::answered(Means means, const QString &path, quint64 generation,
                                 const std::optional<Inhibit> &granted)
{
    if (!granted && generation == generation_ && !unInhibitWhenAnswered_) {
        // Still wanted: the next means down.
        if (means == Means::Portal && busServicePresent()) {
            requestInhibit(Means::Service, MainPath, generation);
            return;
        }
        if (means == Means::Service && path == MainPath) {
            requestInhibit(Means::Service, OldPath, generation); // older services offer only this path
            return;
        }
    }
    if (generation != generation_) {
        // The answer to an inhibit switched on (and off) again since.
        if (granted)
            endInhibit(bus_, *granted);
        return;
    }
    inhibitPending_ = false;
    // switchOn() came before the answer, so the grant is ended at once and held_ stays empty; the
    // signal below still reports true.
    if (granted && unInhibitWhenAnswered_)
        endInhibit(bus_, *granted);
    else
        held_ = granted;
    emit inhibitAnswered(granted.has_value());
}

// Ends a grant where it was made: the portal's request object is closed at its own path, while the
// service gets the cookie back at the path that issued it, which may be OldPath. Neither message
// waits for a reply, so a failure does not show here.
void ScreenSaverSwitch::endInhibit(const QDBusConnection &bus, const Inhibit &inhibit)
{
    if (inhibit.means == Means::Portal) {
        bus.send(QDBusMessage::createMethodCall(PortalService, inhibit.path, RequestInterface,
                                                QStringLiteral("Close")));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(Service, inhibit.path, Interface,
                                                          QStringLiteral("UnInhibit"));
    message << inhibit.cookie;
    bus.send(message);
}

quint32 ScreenSaverSwitch::inhibitCookie() const
{
    return held_ && held_->means == Means::Service ? held_->cookie : 0;
}

QString ScreenSaverSwitch::inhibitRequest() const
{
    return held_ && held_->means == Means::Portal ? held_->path : QString();
}

ScreenSaverSwitch::Report ScreenSaverSwitch::switchOn()
{
    Report report;
    if (!switchedOff_) {
        report.note = QStringLiteral("not switched off");
        return report;
    }
    // Cleared before the bus part, since the switch counts as on even while an inhibit is still
    // waiting for its answer.
    switchedOff_ = false;
    if (display_) {
        XScreenSaverSuspend(display_, False);
        XFlush(display_);
        XCloseDisplay(display_);
        display_ = nullptr;
        report.x11Done = true;
    }
    std::optional<Means> ended;
    if (held_) {
        endInhibit(bus_, *held_);
        ended = held_->means;
        held_.reset();
    } else if (inhibitPending_) {
        // A sent request cannot be recalled, so answered() ends the grant when it arrives. The
        // flag also keeps a refusal from moving on to the next means.
        unInhibitWhenAnswered_ = true;
        ended = pendingMeans_;
    }
    // With nothing held or pending, the bus requests were refused or none was sent, and both bus
    // flags stay false.
    if (ended)
        (*ended == Means::Portal ? report.portalDone : report.busDone) = true;
    return report;
}

} // namespace quorvid
