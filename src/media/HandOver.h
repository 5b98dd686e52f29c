// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three commands that hand the main window over to the player window:
// View (one file of the middle pane), Catalog (a thumbnail sheet of the
// middle pane) and Run (the registered list from its first entry).

#include <QObject>

class QWidget;

namespace quorvid {

class Browser;
class RegisteredListEditor;
struct ProgramState;

// What the hand-over needs of the player window; app/ provides it.
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // Opens the player window on RunMode and CurrentPath as they are now.
    virtual void openPlayer() = 0;
    // Closes the player window when it is open.
    virtual void closePlayer() = 0;
};

class HandOver : public QObject {
    Q_OBJECT
public:
    HandOver(ProgramState &state, Browser &browser, RegisteredListEditor &registered, QWidget *mainWindow,
             QObject *parent = nullptr);

    void setPlayerHost(PlayerHost *host) { host_ = host; }

    // View: the shown list's current entry in the player window, the main
    // window disabled meanwhile; without a current entry nothing happens.
    void view();
    void catalog();
    void run();

private:
    void openPlayer();

    ProgramState &state_;
    Browser &browser_;
    RegisteredListEditor &registered_;
    QWidget *mainWindow_;
    PlayerHost *host_ = nullptr;
};

// Run's copy of the registered list into the play queue: all slots empty,
// then entry i into slot i while there are slots.
QStringList playQueueFrom(const QStringList &registered);

} // namespace quorvid
