// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form2: the main window. It builds its controls at their places, runs the
// layout rule on every resize and, when asked to close, the shutdown that
// writes QUORVID.INI. What its lists and buttons do lives in media/.

#include "app/MainLayout.h"
#include "settings/Settings.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;

namespace quorvid {

class AboutPanel;
class Browser;
class HandOver;
class RegisteredListEditor;
class SearchCommand;
class CommandButton;
class DriveList;
class FileList;
class FolderList;
struct ProgramState;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(ProgramState &state, Settings &settings, const QString &startFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The WindowLayout the window has now: outer rectangle, file-type
    // entry, state and user pattern.
    WindowLayout currentLayout() const;
    // Puts a layout read at start into force (place or state).
    void applyStoredPlacement(const WindowLayout &layout);
    // Centres the window on the screen at its present outer size.
    void centreOnScreen();
    // Font size in points of the lists (List1, List2, File1, Dir1) and of
    // the two boxes (Combo1, Text1).
    void applyListFontSize(int points);
    void applyBoxFontSize(int points);
    // The settings dialog's OK: the lists and the file-type box (the
    // pattern box keeps its size until the next start).
    void applySettingsFontSize(int points);

    Browser *browser() const { return browser_; }
    RegisteredListEditor *registeredList() const { return registered_; }
    SearchCommand *searchCommand() const { return search_; }
    HandOver *handOver() const { return handOver_; }
    AboutPanel *aboutPanel() const { return SSPanel2; }

    DriveList *Drive1;
    FolderList *Dir1;
    QComboBox *Combo1;
    QLineEdit *Text1;
    QFrame *Picture2;
    QLabel *Label2;
    QLabel *Label6;
    QLabel *Label8;
    FileList *File1;
    QListView *List1;
    QFrame *Picture1;
    QLabel *Label3;
    QLabel *Label7;
    QLabel *Label9;
    QListWidget *List2;
    CommandButton *SSCommand8;
    CommandButton *SSCommand2;
    CommandButton *SSCommand9;
    CommandButton *SSCommand7;
    CommandButton *SSCommand3;
    CommandButton *SSCommand5;
    CommandButton *SSCommand6;
    CommandButton *SSCommand4;
    CommandButton *SSCommand10;
    CommandButton *SSCommand11;
    CommandButton *SSCommand12;
    CommandButton *SSCommand13;
    CommandButton *SSCommand1;
    AboutPanel *SSPanel2;
    QFrame *SSPanel3;
    QLabel *Label21;
    QLabel *Label22;
    CommandButton *SSCommand18;

signals:
    // Shutdown step 3: the other windows are to close (cut clipboard,
    // catalog, player, print, in that order).
    void closeOtherWindows();
    // The window closed after its shutdown ran: the program is to end.
    void endProgramRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls(const QString &startFolder);
    void applyLayoutRule();
    // The two header strips' counters, units and widths for the counts
    // they show now; the layout rule runs again when a strip's width changed.
    void placeHeaderTexts();
    // The file-type box (and at start-up the pattern box) takes the height
    // its font needs, never less than its built height.
    void fitBoxHeights(bool patternBoxToo);
    void runShutdown();

    ProgramState &state_;
    Settings &settings_;
    Browser *browser_ = nullptr;
    RegisteredListEditor *registered_ = nullptr;
    SearchCommand *search_ = nullptr;
    HandOver *handOver_ = nullptr;
    bool shutdownDone_ = false;
    EnlargeTries enlargeTries_;
    // The header strips as built (Picture2, Picture1) and the widths they
    // want for their present counts.
    HeaderStrip picture2Built_;
    HeaderStrip picture1Built_;
    MainControlSizes controlSizes_;
};

} // namespace quorvid
