// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the main window's browser in step: the drive, folder and file
// lists, the file-type box and pattern box, the middle pane (file list or
// search list) with its counter and the buttons that act on the shown list,
// double clicks and the right-click view.

#include <QMap>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QWidget;

namespace quorvid {

class DriveList;
class FileList;
class FolderList;
class SearchListModel;
struct ProgramState;
struct Settings;

struct BrowserControls {
    DriveList *Drive1 = nullptr;
    FolderList *Dir1 = nullptr;
    FileList *File1 = nullptr;
    QListView *List1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label6 = nullptr;
    QAbstractButton *SSCommand2 = nullptr;  // catalog
    QAbstractButton *SSCommand8 = nullptr;  // view
    QAbstractButton *SSCommand10 = nullptr; // register
    QAbstractButton *SSCommand11 = nullptr; // register all
};

// The row a right click names: the topmost visible row plus the whole
// number of rows that fit above the pointer; -1 below the last row.
int rightClickRow(int topIndex, double yTwips, double rowHeightTwips, int count);

class Browser : public QObject {
    Q_OBJECT
public:
    Browser(const BrowserControls &controls, const Settings &settings, const ProgramState &state,
            QObject *parent = nullptr);

    const BrowserControls &controls() const { return c_; }
    SearchListModel *searchList() const { return searchList_; }

    QString userPattern() const { return userPattern_; }
    void setUserPattern(const QString &pattern) { userPattern_ = pattern; }

    // Selects entry `index` of the file-type box and applies it, also when
    // it was selected already. An index outside the table changes nothing.
    void selectFilterEntry(int index);
    // Applies the selected file-type entry: its pattern goes to the file
    // list and into the pattern box.
    void applyFilterEntry();
    // Enter in the pattern box: the typed pattern goes into force; with the
    // user entry selected it also becomes the user pattern.
    void applyTypedPattern();

    // The middle pane. SearchListShown is 1 once a finished search shows
    // its list; the shown list is the one visible now.
    int searchListShown() const { return searchListShown_; }
    void setSearchListShown(int shown) { searchListShown_ = shown; }
    int searchRunning() const { return searchRunning_; }
    void setSearchRunning(int running) { searchRunning_ = running; }
    void showFileList();   // File1 visible, List1 hidden
    void showSearchList(); // List1 visible, File1 hidden
    bool searchListVisible() const;
    int shownCount() const;
    // Full path of entry `row` of the shown list.
    QString shownEntry(int row) const;
    QStringList shownEntries() const;
    QList<qsizetype> shownSelectedRows() const;
    // Full path of the shown list's current entry; empty when there is none.
    QString shownCurrentEntry() const;
    // The four middle-pane buttons follow the number of entries.
    void updateMiddleButtons(int entries);

signals:
    // A double click asks for this full path to be registered.
    void registerRequested(const QString &path);
    // A right click selected a row: the View command is to run.
    void viewRequested();

private:
    void onFolderChanged();
    void onPatternChanged();
    void onDriveChosen(int index);
    void onFolderOpened();
    void rightClickView(QListView *list, int y);
    bool eventFilter(QObject *watched, QEvent *event) override;

    BrowserControls c_;
    const Settings &settings_;
    const ProgramState &state_;
    SearchListModel *searchList_;
    QPointer<QWidget> fileViewport_;
    QPointer<QWidget> listViewport_;
    QString userPattern_;
    int searchListShown_ = 0;
    int searchRunning_ = 0;
    int lastGoodDrive_ = 0;
    QMap<QString, QString> driveFolders_; // the last folder opened on each drive
};

} // namespace quorvid
