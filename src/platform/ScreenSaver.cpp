#include "platform/ScreenSaver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quorvid {

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString MainPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString OldPath = QStringLiteral("/ScreenSaver");
constexpr int BusTimeoutMs = 3000;

bool canSuspend(Display *display)
{
    int event = 0, error = 0, major = 0, minor = 0;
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
    if (switchedOff_)
        switchOn();
    if (display_)
        XCloseDisplay(display_);
}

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
    const QDBusReply<bool> reply = bus_.interface()->isServiceRegistered(Service);
    return reply.isValid() && reply.value();
}

bool ScreenSaverSwitch::isActive()
{
    bool x11Active = false;
    if (Display *display = openDisplay()) {
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        x11Active = timeout > 0;
        if (display != display_)
            XCloseDisplay(display);
    }
    return x11Active || busServicePresent();
}

ScreenSaverSwitch::Report ScreenSaverSwitch::switchOff()
{
    Report report;
    if (switchedOff_) {
        report.note = QStringLiteral("already switched off");
        return report;
    }
    if (Display *display = openDisplay()) {
        if (canSuspend(display)) {
            XScreenSaverSuspend(display, True);
            XFlush(display);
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
    } else if (!busServicePresent()) {
        report.note += QStringLiteral("no screen saver service on the bus");
    } else {
        ++generation_;
        inhibitPending_ = true;
        unInhibitWhenAnswered_ = false;
        cookie_ = 0;
        requestInhibit(MainPath, generation_);
        report.busDone = true;
    }
    switchedOff_ = report.x11Done || report.busDone;
    return report;
}

void ScreenSaverSwitch::requestInhibit(const QString &path, quint64 generation)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, Interface,
                                                          QStringLiteral("Inhibit"));
    message << QStringLiteral("Quorvid") << QStringLiteral("Playing media");
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, BusTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, generation](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<quint32> reply = *w;
                if (reply.isError() && path == MainPath) {
                    requestInhibit(OldPath, generation); // older services offer only this path
                    return;
                }
                const quint32 cookie = reply.isError() ? 0 : reply.value();
                if (generation != generation_) {
                    // The answer to an inhibit switched on (and off) again since.
                    if (cookie)
                        sendUnInhibit(path, cookie);
                    return;
                }
                inhibitPending_ = false;
                if (cookie && unInhibitWhenAnswered_)
                    sendUnInhibit(path, cookie);
                else if (cookie) {
                    cookie_ = cookie;
                    servicePath_ = path;
                }
                emit inhibitAnswered(!reply.isError());
            });
}

void ScreenSaverSwitch::sendUnInhibit(const QString &path, quint32 cookie)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, Interface,
                                                          QStringLiteral("UnInhibit"));
    message << cookie;
    bus_.call(message, QDBus::NoBlock);
}

ScreenSaverSwitch::Report ScreenSaverSwitch::switchOn()
{
    Report report;
    if (!switchedOff_) {
        report.note = QStringLiteral("not switched off");
        return report;
    }
    switchedOff_ = false;
    if (display_) {
        XScreenSaverSuspend(display_, False);
        XFlush(display_);
        XCloseDisplay(display_);
        display_ = nullptr;
        report.x11Done = true;
    }
    if (cookie_ != 0) {
        sendUnInhibit(servicePath_, cookie_);
        cookie_ = 0;
        report.busDone = true;
    } else if (inhibitPending_) {
        unInhibitWhenAnswered_ = true;
        report.busDone = true;
    }
    return report;
}

} // namespace quorvid
