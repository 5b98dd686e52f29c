// The screen saver switch: without bus and display, against a screen saver
// service on a private session bus, and on the X display of the test.

#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

using namespace quorvid;

// A desktop's screen saver service as far as the switch uses it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<quint32> active;
    int inhibits = 0;

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        ++inhibits;
        active << quint32(100 + inhibits);
        return active.last();
    }
    void UnInhibit(uint cookie) { active.removeOne(cookie); }
};

class ScreenSaverQTest : public QObject {
    Q_OBJECT

private:
    QProcess daemon;
    QString address;
    int connections = 0;

    QDBusConnection connect(const QString &role)
    {
        return QDBusConnection::connectToBus(address, role + QString::number(++connections));
    }

private slots:
    void initTestCase()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        if (daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    void cleanupTestCase()
    {
        daemon.terminate();
        daemon.waitForFinished(3000);
    }

    void withoutBusOrDisplayEverythingIsANoOp()
    {
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        ScreenSaverSwitch saver(none, QByteArray());
        QVERIFY(!saver.isActive());
        const ScreenSaverSwitch::Report off = saver.switchOff();
        QVERIFY(off.noOp());
        QVERIFY(off.note.contains(QStringLiteral("no session bus")));
        QVERIFY(!saver.isSwitchedOff());
        QVERIFY(saver.switchOn().noOp());

        // A display name nobody answers is no display.
        ScreenSaverSwitch unreachable(none, QByteArrayLiteral(":4711"));
        QVERIFY(!unreachable.isActive());
        QVERIFY(unreachable.switchOff().noOp());
    }

    void inhibitsAndUnInhibitsThroughTheService_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("freedesktop path") << QStringLiteral("/org/freedesktop/ScreenSaver");
        QTest::newRow("short path only") << QStringLiteral("/ScreenSaver");
    }
    void inhibitsAndUnInhibitsThroughTheService()
    {
        if (address.isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        QFETCH(QString, path);
        QDBusConnection serviceBus = connect(QStringLiteral("service"));
        FakeScreenSaver service;
        QVERIFY(serviceBus.registerObject(path, &service, QDBusConnection::ExportAllSlots));

        ScreenSaverSwitch saver(connect(QStringLiteral("player")), QByteArray());
        QVERIFY(!saver.isActive()); // no service yet
        QVERIFY(saver.switchOff().noOp());
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(saver.isActive());

        QSignalSpy answered(&saver, &ScreenSaverSwitch::inhibitAnswered);
        const ScreenSaverSwitch::Report off = saver.switchOff();
        QVERIFY(off.busDone);
        QVERIFY(saver.isSwitchedOff());
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.first().first().toBool(), true);
        QCOMPARE(service.active.size(), 1);
        QCOMPARE(saver.inhibitCookie(), service.active.first());
        QVERIFY(saver.switchOff().noOp()); // once is enough

        QVERIFY(saver.switchOn().busDone);
        QTRY_VERIFY(service.active.isEmpty());
        QVERIFY(!saver.isSwitchedOff());
        QVERIFY(saver.switchOn().noOp());

        // Switched on before the service answered: the inhibit ends when it does.
        answered.clear();
        saver.switchOff();
        saver.switchOn();
        QVERIFY(answered.wait(3000));
        QTRY_VERIFY(service.active.isEmpty());
        QCOMPARE(service.inhibits, 2);

        // Off, on, off again before any answer: only the last inhibit stays.
        saver.switchOff();
        saver.switchOn();
        saver.switchOff();
        QTRY_COMPARE(service.inhibits, 4);
        QTRY_COMPARE(service.active.size(), 1);
        QTRY_COMPARE(saver.inhibitCookie(), service.active.first());

        // Going away switches the saver on again.
        {
            ScreenSaverSwitch another(connect(QStringLiteral("player")), QByteArray());
            QSignalSpy anotherAnswered(&another, &ScreenSaverSwitch::inhibitAnswered);
            another.switchOff();
            QVERIFY(anotherAnswered.wait(3000));
            QCOMPARE(service.active.size(), 2);
        }
        QTRY_COMPARE(service.active.size(), 1);
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void suspendsTheXSaverWhileSwitchedOff()
    {
        const QByteArray name = qgetenv("DISPLAY");
        Display *display = name.isEmpty() ? nullptr : XOpenDisplay(name.constData());
        if (!display)
            QSKIP("no X display");
        // A saver that starts after one idle second; put back afterwards.
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
        XSync(display, False);
        const auto saverOn = [display] {
            XScreenSaverInfo *info = XScreenSaverAllocInfo();
            XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
            const bool on = info->state == ScreenSaverOn;
            XFree(info);
            return on;
        };
        const auto idleMs = [display] {
            XScreenSaverInfo *info = XScreenSaverAllocInfo();
            XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
            const unsigned long idle = info->idle;
            XFree(info);
            return idle;
        };
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none2"));
        {
            ScreenSaverSwitch saver(none, name);
            QVERIFY(saver.isActive());
            const ScreenSaverSwitch::Report off = saver.switchOff();
            QVERIFY2(off.x11Done, qPrintable(off.note));
            QVERIFY(!off.busDone);
            // Idle from now; once the server has been idle past the saver's
            // second (and its own check after it), the saver would be on.
            XResetScreenSaver(display);
            XSync(display, False);
            QTRY_VERIFY_WITH_TIMEOUT(idleMs() >= 1600, 15000);
            QVERIFY(!saverOn());
            QVERIFY(saver.switchOn().x11Done);
            QTRY_VERIFY_WITH_TIMEOUT(saverOn(), 3000);
            XResetScreenSaver(display);
            XSync(display, False);
            saver.switchOff();
        }
        // Gone with the object: the saver runs again.
        QTRY_VERIFY_WITH_TIMEOUT(saverOn(), 3000);
        XResetScreenSaver(display);
        XSetScreenSaver(display, timeout, interval, blanking, exposures);
        XCloseDisplay(display);
    }
};

QTEST_GUILESS_MAIN(ScreenSaverQTest)
#include "screen_saver_qtest.moc"
