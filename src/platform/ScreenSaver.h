// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop screen saver switch of the player.
//
// On the session bus, one of two services, the first the bus offers:
// - the desktop portal's inhibit (org.freedesktop.portal.Inhibit on
//   org.freedesktop.portal.Desktop, running or startable by the bus, whose
//   object answers for that interface): Inhibit with the Idle flag; the
//   answer is a request object, closed to end the inhibit;
// - else the freedesktop screen saver service (org.freedesktop.ScreenSaver
//   Inhibit / UnInhibit), which desktops with their own idle handling
//   honour.
// A portal that refuses the inhibit hands over to the screen saver service,
// when there is one.
// Beside either, the X server's saver, suspended with XScreenSaverSuspend on
// a display connection this object opens (the same DISPLAY as the program's
// windows) and keeps while the saver is off: the bus services stand for the
// desktop's idle handling, not for the X server's own saver timer.
// "Switched off" is an inhibit of this process: all end when the process
// ends (the bus and the X server drop them with the connections), so a
// crash never leaves the desktop without its saver.
//
// "Active" means a saver would start when the desktop is idle: the X
// server's saver timeout is above 0, or the portal's inhibit or a screen
// saver service is on the session bus. None there (no X display, no session
// bus, as under the offscreen platform): not active, and switching is a
// no-op that says so.
//
// Use on the user-interface thread. Whether the portal offers the inhibit
// is asked as isActive() and switchOff() are called (a blocking call of at
// most a few seconds, to a portal the bus may have to start first). The
// inhibit itself is asynchronous: its answer arrives later
// (inhibitAnswered); switching on before it arrives, or destroying this
// object, ends the inhibit as soon as it does.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>

#include <optional>

using Display = struct _XDisplay;

namespace quorvid {

class ScreenSaverSwitch : public QObject {
    Q_OBJECT

public:
    // The session bus (from DBUS_SESSION_BUS_ADDRESS or the user's bus
    // socket; none otherwise, never a launched one) and $DISPLAY.
    explicit ScreenSaverSwitch(QObject *parent = nullptr);
    // A given bus (which may be unconnected) and X display name (empty: none).
    ScreenSaverSwitch(const QDBusConnection &bus, const QByteArray &x11Display,
                      QObject *parent = nullptr);
    // Switches the saver on again when this object switched it off.
    ~ScreenSaverSwitch() override;

    bool isActive();

    // What a switch did, by means.
    struct Report {
        bool portalDone = false; // Inhibit sent to the portal / its request closed
        bool busDone = false;    // Inhibit / UnInhibit sent to the screen saver service
        bool x11Done = false;    // XScreenSaverSuspend on / off
        QString note;            // why a means did nothing
        bool noOp() const { return !portalDone && !busDone && !x11Done; }
    };
    Report switchOff();
    Report switchOn();

    bool isSwitchedOff() const { return switchedOff_; }
    // The screen saver service's inhibit cookie once it answered; 0 before
    // or without.
    quint32 inhibitCookie() const;
    // The portal's request object of the inhibit once it answered; empty
    // before or without.
    QString inhibitRequest() const;

signals:
    // The inhibit was answered (ok false: refused or failed, by the portal
    // and the screen saver service after it).
    void inhibitAnswered(bool ok);

private:
    enum class Means { Portal, Service };
    // An inhibit a service granted: the portal's request object, or the
    // screen saver service's object path and cookie.
    struct Inhibit {
        Means means = Means::Service;
        QString path;
        quint32 cookie = 0;
    };

    Display *openDisplay();
    bool portalPresent();
    bool busServicePresent();
    void startInhibit(Means means, const QString &path);
    void requestInhibit(Means means, const QString &path, quint64 generation);
    static std::optional<Inhibit> grantedBy(Means means, const QString &path,
                                            const QDBusPendingCall &answer);
    static void endInhibit(const QDBusConnection &bus, const Inhibit &inhibit);
    void answered(Means means, const QString &path, quint64 generation,
                  const std::optional<Inhibit> &granted);

    QDBusConnection bus_;
    QByteArray x11Name_;
    Display *display_ = nullptr; // kept open while the X saver is suspended
    bool switchedOff_ = false;
    bool inhibitPending_ = false;
    Means pendingMeans_ = Means::Service; // asked by the pending call
    bool unInhibitWhenAnswered_ = false;
    quint64 generation_ = 0; // of the last switch off
    std::optional<Inhibit> held_;
};

} // namespace quorvid
