#pragma once
// The desktop screen saver switch of the player.
//
// Two means, used side by side:
// - the freedesktop screen saver service on the session bus
//   (org.freedesktop.ScreenSaver Inhibit / UnInhibit), which desktops with
//   their own idle handling honour;
// - the X server's saver, suspended with XScreenSaverSuspend on a display
//   connection this object opens (the same DISPLAY as the program's
//   windows) and keeps while the saver is off.
// "Switched off" is an inhibit of this process: both end when the process
// ends (the bus and the X server drop them with the connections), so a
// crash never leaves the desktop without its saver.
//
// "Active" means a saver would start when the desktop is idle: the X
// server's saver timeout is above 0, or a screen saver service is on the
// session bus. Neither there (no X display, no session bus, as under the
// offscreen platform): not active, and switching is a no-op that says so.
//
// Use on the user-interface thread. The bus call is asynchronous: the
// cookie arrives later (inhibitAnswered); switching on before it arrives
// ends the inhibit as soon as it does.

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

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
        bool busDone = false; // Inhibit / UnInhibit sent to the service
        bool x11Done = false; // XScreenSaverSuspend on / off
        QString note;         // why a means did nothing
        bool noOp() const { return !busDone && !x11Done; }
    };
    Report switchOff();
    Report switchOn();

    bool isSwitchedOff() const { return switchedOff_; }
    // The service's inhibit cookie once it answered; 0 before or without.
    quint32 inhibitCookie() const { return cookie_; }

signals:
    // The service answered the Inhibit call (ok false: it refused or failed).
    void inhibitAnswered(bool ok);

private:
    Display *openDisplay();
    bool busServicePresent();
    void requestInhibit(const QString &path, quint64 generation);
    void sendUnInhibit(const QString &path, quint32 cookie);

    QDBusConnection bus_;
    QByteArray x11Name_;
    Display *display_ = nullptr; // kept open while the X saver is suspended
    bool switchedOff_ = false;
    bool inhibitPending_ = false;
    bool unInhibitWhenAnswered_ = false;
    quint64 generation_ = 0;   // of the last Inhibit call
    QString servicePath_;      // where the cookie came from
    quint32 cookie_ = 0;
};

} // namespace quorvid
