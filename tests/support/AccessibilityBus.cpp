// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityBus.h"

#include "ProgramUnderTest.h"
#include "TestFiles.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QStandardPaths>

#include <atomic>

namespace programtest {

namespace {

// Runs a private dbus-daemon, offers org.a11y.Bus on it and reads the accessibility tree of a
// program that was started with the environment from prepare(). The queries find the program's
// connections by process id, then its window by title under the root object, and walk down from
// there. They rest on call() and property(), which block until the program answers or the time is
// up. The constructor does not throw: a failed start leaves its reason in why_, and then lookups
// by process id find nothing if no connection was made.
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr quint32 LabelledBy = 2; // the relation type's number

// An array of node references, a(so): each node's service (empty for
// `service` itself) and object path.
QList<std::pair<QString, QString>> references(const QDBusArgument &array, const QString &service)
{
    // Reading moves a position inside the argument, even through a const reference. The caller's
    // argument therefore stands just behind this array afterwards, and each begin needs its
    // matching end.
    QList<std::pair<QString, QString>> nodes;
    array.beginArray();
    while (!array.atEnd()) {
        QString owner;
        QDBusObjectPath path;
        array.beginStructure();
        array >> owner >> path;
        array.endStructure();
        nodes.append({owner.isEmpty() ? service : owner, path.path()});
    }
    array.endArray();
    return nodes;
}

// The state set comes as two 32-bit words.
quint64 stateBits(const QVariant &reply)
{
    QList<quint32> words;
    // Qt hands over an array it has not converted itself as a QDBusArgument still to be read. Any
    // other reply is taken as a list of variants.
    if (reply.canConvert<QDBusArgument>()) {
        const QDBusArgument array = reply.value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            quint32 word = 0;
            array >> word;
            words << word;
        }
        array.endArray();
    } else {
        for (const QVariant &word : reply.toList())
            words << word.toUInt();
    }
    // The first word holds bits 0 to 31, the second bits 32 to 63: the words 0 and 1 give bit 32.
    // The second is widened before the shift, as a 32-bit value cannot be shifted by 32. A missing
    // word counts as 0.
    return quint64(words.value(0)) | quint64(words.value(1)) << 32;
}

} // namespace

QString AccessibleNode::describe() const
{
    // Gives one line for failure messages, such as: check box "Loop" [focusable showing] labelled
    // by "Play" /path. States other than the six listed here are left out.
    QStringList set;
    for (const auto &[bit, word] : {std::pair{Focusable, "focusable"}, std::pair{Focused, "focused"},
                                    std::pair{Showing, "showing"}, std::pair{Visible, "visible"},
                                    std::pair{Enabled, "enabled"}, std::pair{Checked, "checked"}})
        if (has(bit))
            set << QString::fromLatin1(word);
    QString text = role + QStringLiteral(" \"") + name + QStringLiteral("\" [") + set.join(QLatin1Char(' ')) +
                   QLatin1Char(']');
    if (!labelledBy.isEmpty())
        text += QStringLiteral(" labelled by \"") + labelledBy.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    return text + QLatin1Char(' ') + path;
}

AccessibilityBus::AccessibilityBus()
{
    // Qt keeps connections by name for the whole process, and connecting under a name in use
    // returns the old connection. The counter gives each bus its own: test-a11y-0, then
    // test-a11y-1.
    static std::atomic<int> made{0};
    connectionName_ = QStringLiteral("test-a11y-%1").arg(made++);
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    // The configuration and the socket both lie in this object's own folder, so buses of several
    // tests do not meet.
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    const QByteArray text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>session</type><listen>unix:path=" +
                            QFile::encodeName(folder_.filePath(QStringLiteral("bus"))) +
                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                            "<allow own=\"*\"/></policy></busconfig>\n";
    if (!testsupport::writeFile(config, text)) {
        why_ = QStringLiteral("cannot write ") + config;
        return;
    }
    // Without forking, the daemon stays the child that daemon_ can stop. It prints its address to
    // standard output, which is how the test learns it.
    daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    // Waits for a whole line, since part of one would give a broken address. The line also tells
    // that the daemon is up.
    if (!daemon_.waitForStarted(10000) || !pollUntil([&] { return daemon_.canReadLine(); }, 10000, 50)) {
        why_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, connectionName_));
    // The object is registered before the name is claimed, so a program that sees org.a11y.Bus
    // appear finds the object there. The first step that fails skips the rest.
    if (!bus_->isConnected() ||
        !bus_->registerObject(QStringLiteral("/org/a11y/bus"), this, QDBusConnection::ExportAllSlots) ||
        !bus_->registerService(QStringLiteral("org.a11y.Bus")))
        why_ = QStringLiteral("cannot serve org.a11y.Bus on the test's bus: ") + bus_->lastError().message();
}

AccessibilityBus::~AccessibilityBus()
{
    // Dropping our own handle first leaves Qt's named one as the last, which disconnectFromBus()
    // then releases. This is done while the daemon still runs, so the connection does not see its
    // bus vanish.
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }
    // Separate from the check above, because a daemon that started but printed no address in time
    // is running without any connection.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
}

// Must be applied before the program starts, as a running process does not see the change. The
// second variable makes Qt switch its accessibility support on without being asked to by the
// desktop.
void AccessibilityBus::prepare(QProcessEnvironment &environment) const
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

QDBusMessage AccessibilityBus::call(const QString &service, const QString &path, const QString &interface,
                                    const QString &method, const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Waits up to five seconds without running the event loop. A timeout or an error comes back as
    // a message that is not a ReplyMessage, so callers look at the type. bus_ must be set.
    return bus_->call(message, QDBus::Block, 5000);
}

QVariant AccessibilityBus::property(const QString &service, const QString &path, const QString &interface,
                                    const QString &name) const
{
    const QDBusMessage reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // The reply wraps the value in a D-Bus variant, which is opened here. On an error the result
    // is an invalid QVariant, which value() tells apart from a real 0.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QStringList AccessibilityBus::services(qint64 pid) const
{
    QStringList found;
    if (!bus_)
        return found;
    for (const QString &service : bus_->interface()->registeredServiceNames().value()) {
        // Names that start with a colon are the unique ones, one for each connection. Counting the
        // well-known names too would list the same connection twice. One process can hold several
        // connections, hence a list.
        if (service.startsWith(QLatin1Char(':')) && bus_->interface()->servicePid(service).value() == pid)
            found << service;
    }
    return found;
}

QList<std::pair<QString, QString>> AccessibilityBus::childPaths(const QString &service, const QString &path) const
{
    const QDBusMessage reply = call(service, path, AccessibleInterface, QStringLiteral("GetChildren"));
    QList<std::pair<QString, QString>> paths;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return paths;
    // A child can belong to another service than its parent, so each path travels with its owner
    // and later calls go to that owner.
    return references(reply.arguments().constFirst().value<QDBusArgument>(), service);
}

QString AccessibilityBus::nameOf(const QString &service, const QString &path) const
{
    return property(service, path, AccessibleInterface, QStringLiteral("Name")).toString();
}

QString AccessibilityBus::roleOf(const QString &service, const QString &path) const
{
    const QDBusMessage reply = call(service, path, AccessibleInterface, QStringLiteral("GetRoleName"));
    return reply.arguments().value(0).toString();
}

QStringList AccessibilityBus::labelsOf(const QString &service, const QString &path) const
{
    // a(ua(so)): each relation's type with the nodes it leads to.
    const QDBusMessage reply = call(service, path, AccessibleInterface, QStringLiteral("GetRelationSet"));
    QStringList names;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return names;
    QList<std::pair<QString, QString>> targets;
    const QDBusArgument relations = reply.arguments().constFirst().value<QDBusArgument>();
    relations.beginArray();
    while (!relations.atEnd()) {
        quint32 type = 0;
        relations.beginStructure();
        relations >> type;
        // Read for every relation, even one that is not wanted, because this moves the position
        // past the node list to the end of the structure.
        const QList<std::pair<QString, QString>> nodes = references(relations, service);
        if (type == LabelledBy)
            targets << nodes;
        relations.endStructure();
    }
    relations.endArray();
    // The names are asked for only after the reply has been read through. Each one is a further
    // call to the program.
    for (const auto &[owner, target] : targets)
        names << nameOf(owner, target);
    return names;
}

AccessibleNode AccessibilityBus::node(const QString &service, const QString &path, int depth) const
{
    AccessibleNode n;
    n.service = service;
    n.path = path;
    n.depth = depth;
    n.role = roleOf(service, path);
    n.name = nameOf(service, path);
    // states() uses the service and path of n, so those are set above. The node is a snapshot:
    // later changes in the program do not reach it.
    n.states = states(n);
    n.labelledBy = labelsOf(service, path);
    return n;
}

std::optional<AccessibleNode> AccessibilityBus::window(qint64 pid, const QString &title) const
{
    for (const QString &service : services(pid)) {
        for (const auto &[owner, path] : childPaths(service, RootPath)) {
            // Spaces around either title are ignored, and the first window that matches wins,
            // whichever connection it is on.
            if (nameOf(owner, path).trimmed() == title.trimmed())
                return node(owner, path, 0);
        }
    }
    return std::nullopt;
}

QStringList AccessibilityBus::comboBoxNames(qint64 pid, const QString &title) const
{
    QStringList names;
    // Looks no deeper than five levels below the window. An empty list can mean no such window as
    // well as no combo box.
    for (const AccessibleNode &n : windowTree(pid, title, 5)) {
        if (n.role == QLatin1String("combo box"))
            names << n.name;
    }
    return names;
}

QList<AccessibleNode> AccessibilityBus::children(const AccessibleNode &parent) const
{
    QList<AccessibleNode> found;
    for (const auto &[owner, path] : childPaths(parent.service, parent.path))
        found << node(owner, path, parent.depth + 1);
    return found;
}

QList<AccessibleNode> AccessibilityBus::windowTree(qint64 pid, const QString &title, int maxDepth,
                                                   int maxNodes) const
{
    QList<AccessibleNode> tree;
    const std::optional<AccessibleNode> top = window(pid, title);
    if (!top)
        return tree;
    // Depth first, each node before its children.
    QList<AccessibleNode> pending{*top};
    while (!pending.isEmpty() && tree.size() < maxNodes) {
        const AccessibleNode next = pending.takeLast();
        tree << next;
        // A node at the greatest depth is kept, but its children are not asked for. A maxDepth of
        // 0 gives the window alone.
        if (next.depth >= maxDepth)
            continue;
        const QList<AccessibleNode> below = children(next);
        // The list is used as a stack, so children go on in reverse. For a window with children A
        // and B, B is added first and A is taken next, followed by all below A and only then B.
        for (auto child = below.crbegin(); child != below.crend(); ++child)
            pending << *child;
    }
    return tree;
}

std::optional<AccessibleNode> AccessibilityBus::focusedNode(qint64 pid, const QString &title) const
{
    // The toolkit calls the current entry of every list (and the current
    // page tab) focused, whether its list has the focus or not: an entry
    // counts only when nothing else is focused. A control that hands its
    // focus to one inside it (a tab control to its tab list) is focused
    // with it: the innermost counts.
    std::optional<AccessibleNode> control, entry;
    for (const AccessibleNode &n : windowTree(pid, title)) {
        // The window itself, at depth 0, does not count as the focused control.
        if (!n.has(AccessibleNode::Focused) || n.depth == 0)
            continue;
        const bool isEntry = n.role == QLatin1String("list item") || n.role == QLatin1String("table cell") ||
                             n.role == QLatin1String("tree item") || n.role == QLatin1String("page tab");
        std::optional<AccessibleNode> &kind = isEntry ? entry : control;
        // Only a deeper node replaces the one found, so the first of equal depth stays. With a tab
        // control at depth 2 and its tab list at depth 3 both focused, the list is the result.
        if (!kind || n.depth > kind->depth)
            kind = n;
    }
    return control ? control : entry;
}

quint64 AccessibilityBus::states(const AccessibleNode &n) const
{
    const QDBusMessage reply = call(n.service, n.path, AccessibleInterface, QStringLiteral("GetState"));
    // Asks the program anew, so it can show a change since the node was read. A failed call gives
    // 0, which has no state set.
    return reply.type() == QDBusMessage::ReplyMessage ? stateBits(reply.arguments().value(0)) : 0;
}

std::optional<double> AccessibilityBus::value(const AccessibleNode &n) const
{
    const QVariant v = property(n.service, n.path, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && ok ? std::optional<double>(d) : std::nullopt;
}

// The coordinate type is passed as a quint32 because the signature asks for an unsigned number,
// and a plain int would go out as a signed one. A failed call gives an empty rectangle.
QRect AccessibilityBus::extents(const AccessibleNode &n) const
{
    // In screen coordinates (0).
    const QDBusMessage reply =
        call(n.service, n.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
             {QVariant::fromValue(quint32(0))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Const matters: on a non-const QDBusArgument, beginStructure() is the overload that writes.
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

} // namespace programtest
