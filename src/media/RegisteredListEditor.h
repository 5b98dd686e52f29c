// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registered list (List2) and its commands: register, register all,
// double-click adding, files dropped from another program, delete, delete
// all, save and load of list files, with the counter Label7 and the four
// buttons that act on the list.

#include <QObject>
#include <QUrl>

class QAbstractButton;
class QDropEvent;
class QLabel;
class QListWidget;
class QWidget;

namespace quorvid {

class Browser;
struct RegisterOutcome;

struct RegisteredListControls {
    QListWidget *List2 = nullptr;
    QLabel *Label7 = nullptr;
    QAbstractButton *SSCommand3 = nullptr;  // load
    QAbstractButton *SSCommand5 = nullptr;  // save
    QAbstractButton *SSCommand6 = nullptr;  // run
    QAbstractButton *SSCommand10 = nullptr; // register
    QAbstractButton *SSCommand11 = nullptr; // register all
    QAbstractButton *SSCommand12 = nullptr; // delete
    QAbstractButton *SSCommand13 = nullptr; // delete all
    QWidget *dialogParent = nullptr;
};

class RegisteredListEditor : public QObject {
    Q_OBJECT
public:
    RegisteredListEditor(const RegisteredListControls &controls, Browser &browser, QObject *parent = nullptr);

    QStringList entries() const;
    void append(const QStringList &paths);

    void registerSelected();
    void registerAll();
    // A double click on the middle pane: no capacity test.
    void appendOne(const QString &path);
    // Files and folders dropped on List2 (droppedPaths): appended at the
    // end as Register all appends, with its capacity message, counter and
    // buttons. The list takes no other drop and is never reordered by drag.
    void registerDropped(const QList<QUrl> &urls);
    void deleteSelected();
    void deleteAll();
    // The save dialog, the overwrite question, then the list file: entries
    // whose names hold a line break are left out of it (ListFile.h) and
    // named in one message once the others are written.
    void save();
    void load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a drag or drop over List2 offers local files to copy.
    bool takesDrop(const QDropEvent *event) const;
    // The end of every register command: append, the capacity message when
    // due, the four buttons enabled.
    void finishRegister(const RegisterOutcome &outcome);
    void updateCounter();
    void setListButtons(bool enabled);
    void writeChosen(const QString &name);
    // Where the list dialogs open (listDialogFolder).
    QString dialogFolder() const;

    RegisteredListControls c_;
    QString lastListFolder_; // of the last list loaded or saved
    QObject *dropTarget_ = nullptr; // the list's viewport, where drops land
    Browser &browser_;
};

} // namespace quorvid
