// SPDX-License-Identifier: GPL-3.0-or-later
// The screen saver switch: without bus and display, against the desktop
// portal's inhibit and a screen saver service on a private session bus
// (served from a thread of their own, as the switch asks the portal with a
// blocking call), in a program that ends or is killed, and on the X display
// of the test.

#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <unistd.h>

using namespace quorvid;

namespace {

// Set for the program that holds an inhibit while the test ends or kills it:
// the bus to use.
const char HolderBusVariable[] = "QUORVID_TEST_SAVER_HOLDER_BUS";

// What the services saw of one inhibit.
struct Seen {
    QString means;  // "portal" or "service"
    QString caller; // the caller's unique bus name
    QString id;     // the request object or the cookie
    QString window;
    uint flags = 0;
    QString reason;
    QString end; // "" while held; "closed", "uninhibited", "refused", "caller gone"
};

// The services' record, written on their thread and read on the test's.
// Whoever asked is watched for leaving the bus.
class Record {
public:
    // On the services' thread.
    void watchCallersWith(QDBusServiceWatcher *callers) { callers_ = callers; }
    void add(const Seen &seen)
    {
        callers_->addWatchedService(seen.caller);
        QMutexLocker lock(&mutex_);
        seen_ << seen;
    }
    // Ends what `caller` holds under `id` (all it holds when id is empty).
    void end(const QString &caller, const QString &id, const QString &how)
    {
        QMutexLocker lock(&mutex_);
        for (Seen &seen : seen_) {
            if (seen.end.isEmpty() && seen.caller == caller && (id.isEmpty() || seen.id == id))
                seen.end = how;
        }
    }
    QList<Seen> all() const
    {
        QMutexLocker lock(&mutex_);
        return seen_;
    }

private:
    QDBusServiceWatcher *callers_ = nullptr;
    mutable QMutex mutex_;
    QList<Seen> seen_;
};

// A desktop's screen saver service as far as the switch uses it.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver(Record &record, QObject *parent) : QObject(parent), record_(record) {}

public slots:
    uint Inhibit(const QString &, const QString &reason)
    {
        ++cookie_;
        record_.add({QStringLiteral("service"), message().service(), QString::number(cookie_), {}, 0, reason, {}});
        return cookie_;
    }
    void UnInhibit(uint cookie)
    {
        record_.end(message().service(), QString::number(cookie), QStringLiteral("uninhibited"));
    }

private:
    Record &record_;
    uint cookie_ = 100;
};

// One inhibit of the portal: the object the caller closes to end it.
class FakeRequest : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    FakeRequest(Record &record, const QString &path, QObject *parent)
        : QObject(parent), record_(record), path_(path)
    {
    }

public slots:
    void Close()
    {
        record_.end(message().service(), path_, QStringLiteral("closed"));
        connection().unregisterObject(path_);
    }

private:
    Record &record_;
    QString path_;
};

// The desktop portal's inhibit; `refuses`: it offers the interface but the
// desktop behind it fails every call.
class FakeInhibitPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
    Q_PROPERTY(uint version READ version)

public:
    FakeInhibitPortal(Record &record, bool refuses, QObject *parent)
        : QObject(parent), record_(record), refuses_(refuses)
    {
    }
    uint version() const { return 3; }

public slots:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options)
    {
        const QString caller = message().service();
        const QString reason = options.value(QStringLiteral("reason")).toString();
        if (refuses_) {
            record_.add({QStringLiteral("portal"), caller, {}, window, flags, reason, QStringLiteral("refused")});
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("no inhibit here"));
            return {};
        }
        // Where the portal puts its requests: the caller's name without
        // ':' and with '_' for '.', and a token.
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/t%2")
                                 .arg(caller.mid(1).replace(QLatin1Char('.'), QLatin1Char('_')))
                                 .arg(++tokens_);
        connection().registerObject(path, new FakeRequest(record_, path, this), QDBusConnection::ExportAllSlots);
        record_.add({QStringLiteral("portal"), caller, path, window, flags, reason, {}});
        return QDBusObjectPath(path);
    }

private:
    Record &record_;
    bool refuses_;
    int tokens_ = 0;
};

// A portal whose desktop implements other portals, not the inhibit.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    using QObject::QObject;
    uint version() const { return 2; }

public slots:
    QVariantMap ReadAll(const QStringList &) { return {}; }
};

enum class Portal { Absent, WithoutInhibit, Inhibit, Refusing };

// The desktop's services on the private bus, as `portal` and `servicePath`
// (empty: no screen saver service) say, on a thread and a connection of
// their own; they notice their callers leaving the bus.
class FakeDesktop {
public:
    FakeDesktop(const QString &address, Portal portal, const QString &servicePath)
    {
        thread_.start();
        host_.moveToThread(&thread_);
        QMetaObject::invokeMethod(&host_, [&] { ok_ = start(address, portal, servicePath); },
                                  Qt::BlockingQueuedConnection);
    }
    ~FakeDesktop()
    {
        QMetaObject::invokeMethod(&host_, [this] {
            qDeleteAll(host_.children()); // before their connection goes
            QDBusConnection::disconnectFromBus(name_);
        }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    bool ok() const { return ok_; }
    QList<Seen> seen() const { return record_.all(); }
    // The ids of the inhibits held now.
    QStringList held() const
    {
        QStringList ids;
        for (const Seen &seen : record_.all()) {
            if (seen.end.isEmpty())
                ids << seen.id;
        }
        return ids;
    }
    QStringList means() const
    {
        QStringList means;
        for (const Seen &seen : record_.all())
            means << seen.means;
        return means;
    }

private:
    // On the services' thread.
    bool start(const QString &address, Portal portal, const QString &servicePath)
    {
        static int desktops = 0;
        name_ = QStringLiteral("desktop") + QString::number(++desktops);
        QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
        if (!bus.isConnected())
            return false;
        // A caller leaving the bus ends what it holds.
        auto *callers = new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration, &host_);
        record_.watchCallersWith(callers);
        QObject::connect(callers, &QDBusServiceWatcher::serviceUnregistered, &host_,
                         [this](const QString &caller) { record_.end(caller, {}, QStringLiteral("caller gone")); });
        QObject *portalObject = nullptr;
        if (portal == Portal::WithoutInhibit)
            portalObject = new FakeSettingsPortal(&host_);
        else if (portal != Portal::Absent)
            portalObject = new FakeInhibitPortal(record_, portal == Portal::Refusing, &host_);
        if (portalObject
            && !(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portalObject,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                 && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))))
            return false;
        return servicePath.isEmpty()
            || (bus.registerObject(servicePath, new FakeScreenSaver(record_, &host_), QDBusConnection::ExportAllSlots)
                && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    QThread thread_;
    QObject host_; // parent of the services, on their thread
    QString name_;
    Record record_;
    bool ok_ = false;
};

// The holder program: switches the saver off on the bus it was given, says
// "answered" once the inhibit was answered, and ends when its input closes.
int holdInhibit(const QString &address)
{
    const QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("holder"));
    ScreenSaverSwitch saver(bus, QByteArray());
    QObject::connect(&saver, &ScreenSaverSwitch::inhibitAnswered, [](bool ok) {
        std::printf("answered %d\n", ok ? 1 : 0);
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    if (saver.switchOff().noOp())
        return 2;
    return QCoreApplication::exec();
}

} // namespace

Q_DECLARE_METATYPE(Portal)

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

    // Which service the switch takes, from what the bus offers.
    void takesThePortalWhereTheBusOffersIt_data()
    {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("asked"); // the services asked, in turn
        const QString portal = QStringLiteral("portal");
        const QString service = QStringLiteral("service");
        QTest::newRow("neither") << Portal::Absent << false << false << QStringList();
        QTest::newRow("service alone") << Portal::Absent << true << true << QStringList{service};
        QTest::newRow("portal without the inhibit") << Portal::WithoutInhibit << false << false << QStringList();
        QTest::newRow("portal without the inhibit, service")
            << Portal::WithoutInhibit << true << true << QStringList{service};
        QTest::newRow("portal alone") << Portal::Inhibit << false << true << QStringList{portal};
        QTest::newRow("portal and service: the portal only") << Portal::Inhibit << true << true << QStringList{portal};
        QTest::newRow("refusing portal, then the service")
            << Portal::Refusing << true << true << QStringList{portal, service};
    }
    void takesThePortalWhereTheBusOffersIt()
    {
        if (address.isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        QFETCH(Portal, portal);
        QFETCH(bool, service);
        QFETCH(bool, active);
        QFETCH(QStringList, asked);
        FakeDesktop desktop(address, portal, service ? QStringLiteral("/org/freedesktop/ScreenSaver") : QString());
        QVERIFY(desktop.ok());

        ScreenSaverSwitch saver(connect(QStringLiteral("player")), QByteArray());
        QCOMPARE(saver.isActive(), active);
        QSignalSpy answered(&saver, &ScreenSaverSwitch::inhibitAnswered);
        const ScreenSaverSwitch::Report off = saver.switchOff();
        QCOMPARE(off.portalDone, asked.value(0) == QStringLiteral("portal"));
        QCOMPARE(off.busDone, asked.value(0) == QStringLiteral("service"));
        QCOMPARE(saver.isSwitchedOff(), !asked.isEmpty());
        if (asked.isEmpty()) {
            QVERIFY(off.noOp());
            QVERIFY2(off.note.contains(QStringLiteral("no portal inhibit or screen saver service")), qPrintable(off.note));
            return;
        }
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.first().first().toBool(), true);
        QCOMPARE(desktop.held().size(), 1);
        const bool portalHolds = asked.last() == QStringLiteral("portal");
        QCOMPARE(portalHolds ? saver.inhibitRequest() : QString::number(saver.inhibitCookie()), desktop.held().first());
        for (const Seen &seen : desktop.seen()) {
            QVERIFY(!seen.reason.isEmpty());
            if (seen.means == QStringLiteral("portal")) {
                QCOMPARE(seen.flags, 8u); // idle only: the machine may still suspend
                QCOMPARE(seen.window, QString());
            }
        }

        const ScreenSaverSwitch::Report on = saver.switchOn();
        QCOMPARE(on.portalDone, portalHolds);
        QCOMPARE(on.busDone, !portalHolds);
        QTRY_VERIFY(desktop.held().isEmpty());
        QCOMPARE(desktop.means(), asked); // and nothing else asked meanwhile
    }

    // Off and on again, also before the service answered, through each
    // service the switch uses.
    void switchesOffAndOnAgain_data()
    {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<QString>("servicePath");
        QTest::addColumn<QString>("ended"); // how the service saw an inhibit end
        QTest::newRow("service, freedesktop path")
            << Portal::Absent << QStringLiteral("/org/freedesktop/ScreenSaver") << QStringLiteral("uninhibited");
        QTest::newRow("service, short path only")
            << Portal::Absent << QStringLiteral("/ScreenSaver") << QStringLiteral("uninhibited");
        QTest::newRow("portal") << Portal::Inhibit << QString() << QStringLiteral("closed");
    }
    void switchesOffAndOnAgain()
    {
        if (address.isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        QFETCH(Portal, portal);
        QFETCH(QString, servicePath);
        QFETCH(QString, ended);
        FakeDesktop desktop(address, portal, servicePath);
        QVERIFY(desktop.ok());
        ScreenSaverSwitch saver(connect(QStringLiteral("player")), QByteArray());
        const auto heldBySwitch = [&saver, portal] {
            return portal == Portal::Inhibit ? saver.inhibitRequest() : QString::number(saver.inhibitCookie());
        };
        const auto allEnded = [&desktop, &ended] {
            for (const Seen &seen : desktop.seen()) {
                if (seen.end != ended)
                    return false;
            }
            return true;
        };

        QSignalSpy answered(&saver, &ScreenSaverSwitch::inhibitAnswered);
        QVERIFY(!saver.switchOff().noOp());
        QVERIFY(saver.isSwitchedOff());
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.first().first().toBool(), true);
        QCOMPARE(desktop.held(), QStringList{heldBySwitch()});
        QVERIFY(saver.switchOff().noOp()); // once is enough

        QVERIFY(!saver.switchOn().noOp());
        QTRY_VERIFY(desktop.held().isEmpty());
        QVERIFY(allEnded());
        QVERIFY(!saver.isSwitchedOff());
        QVERIFY(saver.switchOn().noOp());

        // Switched on before the service answered: the inhibit ends when it
        // does (a service answering only at the short path is not asked
        // there any more).
        answered.clear();
        saver.switchOff();
        QVERIFY(!saver.switchOn().noOp());
        QVERIFY(answered.wait(3000));
        QTRY_VERIFY(desktop.held().isEmpty());

        // Off, on, off again before any answer: only the last inhibit stays.
        answered.clear();
        saver.switchOff();
        saver.switchOn();
        saver.switchOff();
        QVERIFY(answered.wait(3000));
        QTRY_COMPARE(desktop.held(), QStringList{heldBySwitch()});
        QCOMPARE(answered.size(), 1);

        // Going away switches the saver on again, also before the answer.
        const bool firstPathAnswers = servicePath != QStringLiteral("/ScreenSaver");
        for (const bool waitForAnswer : {true, false}) {
            const qsizetype before = desktop.seen().size();
            {
                ScreenSaverSwitch another(connect(QStringLiteral("player")), QByteArray());
                QSignalSpy anotherAnswered(&another, &ScreenSaverSwitch::inhibitAnswered);
                another.switchOff();
                if (waitForAnswer) {
                    QVERIFY(anotherAnswered.wait(3000));
                    QCOMPARE(desktop.held().size(), 2);
                }
            }
            if (waitForAnswer || firstPathAnswers)
                QTRY_COMPARE(desktop.seen().size(), before + 1);
            QTRY_COMPARE(desktop.held().size(), 1);
        }
        QVERIFY(!saver.switchOn().noOp());
        QTRY_VERIFY(allEnded());
    }

    // An inhibit is the holding program's: it ends when that program ends,
    // also when it is killed.
    void endsWithTheProgram_data()
    {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<bool>("killed");
        QTest::newRow("portal, program killed") << Portal::Inhibit << true;
        QTest::newRow("portal, program ends") << Portal::Inhibit << false;
        QTest::newRow("service, program killed") << Portal::Absent << true;
        QTest::newRow("service, program ends") << Portal::Absent << false;
    }
    void endsWithTheProgram()
    {
        if (address.isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        QFETCH(Portal, portal);
        QFETCH(bool, killed);
        FakeDesktop desktop(address, portal,
                            portal == Portal::Absent ? QStringLiteral("/org/freedesktop/ScreenSaver") : QString());
        QVERIFY(desktop.ok());

        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(HolderBusVariable), address);
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine() || holder.state() != QProcess::Running, 10000);
        QCOMPARE(holder.readLine().trimmed(), QByteArrayLiteral("answered 1"));
        const QList<Seen> seen = desktop.seen();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().means, portal == Portal::Inhibit ? QStringLiteral("portal") : QStringLiteral("service"));
        QVERIFY(seen.first().end.isEmpty());

        if (killed) {
            holder.kill();
            QVERIFY(holder.waitForFinished(5000));
            QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
            QTRY_COMPARE(desktop.seen().first().end, QStringLiteral("caller gone"));
        } else {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
            QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
            QCOMPARE(holder.exitCode(), 0);
            // Ended by the program on its way out, or by the bus once it had gone.
            QTRY_VERIFY(!desktop.seen().first().end.isEmpty());
            qInfo("ended: %s", qPrintable(desktop.seen().first().end));
        }
    }

    // The X server's saver is suspended too, beside the portal's inhibit.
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
        std::optional<FakeDesktop> desktop;
        if (!address.isEmpty())
            desktop.emplace(address, Portal::Inhibit, QString());
        const QDBusConnection bus = desktop ? connect(QStringLiteral("player"))
                                            : QDBusConnection::connectToBus(
                                                  QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none2"));
        {
            ScreenSaverSwitch saver(bus, name);
            QVERIFY(saver.isActive());
            const ScreenSaverSwitch::Report off = saver.switchOff();
            QVERIFY2(off.x11Done, qPrintable(off.note));
            QCOMPARE(off.portalDone, desktop.has_value());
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

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray holderBus = qgetenv(HolderBusVariable);
    if (!holderBus.isEmpty())
        return holdInhibit(QString::fromUtf8(holderBus));
    ScreenSaverQTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "screen_saver_qtest.moc"
