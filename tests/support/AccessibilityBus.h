// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive technology reads of the program's windows: a message bus
// of the test's own (a dbus-daemon without service activation), on which
// the test answers for the accessibility bus's launcher, naming the same
// bus as the accessibility bus. A program given it as its session bus,
// with the accessibility bridge always on (variables()), publishes its
// widget tree there, and the test reads it as a screen reader would.

#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QDBusConnection;
class QDBusMessage;

namespace programtest {

// One node of a published tree.
struct AccessibleNode {
    // The bits of an accessible's state set that the tests read.
    enum State : quint64 {
        Checked = 1ull << 4,
        Selected = 1ull << 23,
        Enabled = 1ull << 8,
        Focusable = 1ull << 11,
        Focused = 1ull << 12,
        Showing = 1ull << 25,
        Visible = 1ull << 30,
    };

    QString service; // the program's connection on the bus
    QString path;    // its object there
    QString role;    // the role's name: "frame", "push button", "combo box"...
    QString name;
    quint64 states = 0;
    QStringList labelledBy; // the names of the nodes that label it
    int depth = 0;          // 0 for the window

    bool has(State state) const { return (states & state) != 0; }
    // On the screen: shown, and its window too.
    bool showing() const { return has(Showing) && has(Visible); }
    // "push button \"コピー\" [focusable focused showing]", for messages.
    QString describe() const;
    // "push button \"コピー\"", for lists in messages.
    QString brief() const { return role + QStringLiteral(" \"") + name + QLatin1Char('"'); }
};

class AccessibilityBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    AccessibilityBus();
    ~AccessibilityBus() override;

    // Empty when the bus is there; else why it is not.
    QString unavailable() const { return why_; }

    // What a program needs in its environment to publish its tree here.
    void prepare(QProcessEnvironment &environment) const;

    // The names of the combo boxes in the top-level window titled `title`
    // of the process `pid`, in the order of its tree; empty when that
    // window is not (yet) published.
    QStringList comboBoxNames(qint64 pid, const QString &title) const;

    // The tree of the top-level window titled `title` (compared without
    // the blanks at its ends) of the process `pid`: the window first, then
    // each node before its children, at most `maxDepth` below the window
    // and `maxNodes` in all. Empty when the window is not published.
    QList<AccessibleNode> windowTree(qint64 pid, const QString &title, int maxDepth = 10,
                                     int maxNodes = 4000) const;

    // The node of that window that has the keyboard focus, if one has.
    std::optional<AccessibleNode> focusedNode(qint64 pid, const QString &title) const;

    // The node's current name, state and value, read again.
    QString name(const AccessibleNode &node) const { return nameOf(node.service, node.path); }
    quint64 states(const AccessibleNode &node) const;
    std::optional<double> value(const AccessibleNode &node) const;
    // Its place on the screen.
    QRect extents(const AccessibleNode &node) const;
    // Its children, in order (their depth one more than its own).
    QList<AccessibleNode> children(const AccessibleNode &node) const;

public slots:
    QString GetAddress() const { return address_; }

private:
    QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &arguments = {}) const;
    QVariant property(const QString &service, const QString &path, const QString &interface,
                      const QString &name) const;
    QStringList services(qint64 pid) const;
    std::optional<AccessibleNode> window(qint64 pid, const QString &title) const;
    QList<std::pair<QString, QString>> childPaths(const QString &service, const QString &path) const;
    AccessibleNode node(const QString &service, const QString &path, int depth) const;
    QString nameOf(const QString &service, const QString &path) const;
    QString roleOf(const QString &service, const QString &path) const;
    QStringList labelsOf(const QString &service, const QString &path) const;

    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString why_;
    QString connectionName_;
    std::unique_ptr<QDBusConnection> bus_;
};

} // namespace programtest
