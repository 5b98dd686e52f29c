// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on a Wayland display alone: a compositor of the test's
// own (weston without any screen, on a socket and runtime folder of its
// own), no X display and a HOME of its own. The program starts on it by
// itself, and its main window's controls all lie inside the window's
// client area, as the tree it publishes for assistive technology on a bus
// of the test's own tells. The toolkit draws the window's frame there, of
// its own size, outside the client area: a layout that counted it as the
// window system's frame would push the bottom row out of the window.

#include "app/MainWindowTexts.h"
#include "support/AccessibilityBus.h"
#include "support/ProgramUnderTest.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace programtest;

namespace {

// A compositor with one output of this size and no screen behind it.
constexpr QSize OutputSize{1000, 740};

// Whether the toolkit has its Wayland platform plugin.
bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

class Compositor {
public:
    Compositor()
        : socket_(QStringLiteral("quorvid-test-%1").arg(QCoreApplication::applicationPid()))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // QTemporaryDir makes it for its owner alone, as a runtime folder must be.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"),
                        QStringLiteral("--width=%1").arg(OutputSize.width()),
                        QStringLiteral("--height=%1").arg(OutputSize.height()), QStringLiteral("--socket=") + socket_,
                        QStringLiteral("--idle-time=0")});
        process_.waitForStarted(10000);
    }

    ~Compositor() { endIfRunning(process_); }
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    // Polls until clients can connect; what the compositor said when it
    // cannot be reached.
    QString waitUntilReady()
    {
        const QString path = QDir(runtime_.path()).filePath(socket_);
        if (!pollUntil([&] { return QFileInfo::exists(path) || process_.state() != QProcess::Running; }, 20000, 50) ||
            process_.state() != QProcess::Running)
            return QStringLiteral("weston did not start: ") + QString::fromLocal8Bit(process_.readAll());
        return {};
    }

    // The environment of a client with this compositor as its only display.
    void prepare(QProcessEnvironment &environment) const
    {
        environment.remove(QStringLiteral("DISPLAY"));
        // The program decides its platform from the displays it has.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    }

private:
    QTemporaryDir runtime_;
    QString socket_;
    QProcess process_;
};

} // namespace

class WaylandRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccessibilityBus> bus_;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            QSKIP("weston is not installed");
        if (!waylandPluginInstalled())
            QSKIP("the toolkit's Wayland platform plugin (qt6-wayland) is not installed");
        bus_ = std::make_unique<AccessibilityBus>();
        if (!bus_->unavailable().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no accessibility bus: ") + bus_->unavailable()));
    }

    void theMainWindowsControlsLieInsideIt()
    {
        Compositor compositor;
        const QString why = compositor.waitUntilReady();
        QVERIFY2(why.isEmpty(), qPrintable(why));

        ProgramCopy copy;
        QTemporaryDir home;
        QVERIFY(copy.ok() && home.isValid());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const auto &[name, sub] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                                        std::pair{"XDG_DATA_HOME", ".local/share"}})
            environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(sub)));
        compositor.prepare(environment);
        bus_->prepare(environment);
        program.setProcessEnvironment(environment);
        copy.start(program);
        QVERIFY(program.state() == QProcess::Running);
        const auto ended = qScopeGuard([&] { endIfRunning(program); });

        // The window is laid out for its size each time it changes: the
        // controls are read once the window shows and its tree stays the
        // same between two reads.
        const QString title = quorvid::texts::MainCaption;
        QRect window;
        QList<std::pair<AccessibleNode, QRect>> controls, before;
        const auto read = [&] {
            window = {};
            controls.clear();
            for (const AccessibleNode &n : bus_->windowTree(program.processId(), title, 1)) {
                if (n.depth == 0)
                    window = n.showing() ? bus_->extents(n) : QRect();
                else if (n.showing())
                    controls.append({n, bus_->extents(n)});
            }
        };
        const auto sameAsBefore = [&] {
            if (controls.size() != before.size())
                return false;
            for (qsizetype i = 0; i < controls.size(); ++i)
                if (controls[i].first.path != before[i].first.path || controls[i].second != before[i].second)
                    return false;
            return true;
        };
        const bool settled = pollUntil(
            [&] {
                before = controls;
                read();
                return program.state() != QProcess::Running ||
                       (window.isValid() && !controls.isEmpty() && sameAsBefore());
            },
            30000, 500);
        QVERIFY2(program.state() == QProcess::Running, "the program ended on a Wayland display alone");
        QVERIFY2(settled, "the main window's tree did not show and settle");

        int buttons = 0;
        int lowest = 0;
        QStringList outside;
        for (const auto &[node, place] : controls) {
            if (node.role == QLatin1String("push button"))
                ++buttons;
            lowest = std::max(lowest, place.bottom());
            if (!window.contains(place))
                outside << QStringLiteral("%1 at %2,%3 %4x%5")
                               .arg(node.brief())
                               .arg(place.x() - window.x())
                               .arg(place.y() - window.y())
                               .arg(place.width())
                               .arg(place.height());
        }
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("outside the %1x%2 client area: ")
                                                   .arg(window.width())
                                                   .arg(window.height()) +
                                               outside.join(QStringLiteral("; "))));
        // The buttons of the toolbar and of the bottom row were all read,
        // the bottom row in the window's last fifth.
        QVERIFY2(buttons >= 12, qPrintable(QStringLiteral("%1 buttons").arg(buttons)));
        QVERIFY2(lowest > window.bottom() - window.height() / 5,
                 qPrintable(QStringLiteral("the lowest control ends at %1 of %2").arg(lowest).arg(window.bottom())));
    }
};

QTEST_GUILESS_MAIN(WaylandRunTest)
#include "wayland_run_qtest.moc"
