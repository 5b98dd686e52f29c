#pragma once
// Keeps the main window's browser in step: the file-type box and pattern
// box, the file list's folder and pattern reactions, the middle pane's
// counter and the buttons that act on the shown list.

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

namespace quorvid {

class DriveList;
class FileList;
class FolderList;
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

class Browser : public QObject {
    Q_OBJECT
public:
    Browser(const BrowserControls &controls, const Settings &settings, QObject *parent = nullptr);

    const BrowserControls &controls() const { return c_; }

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

    int searchListShown() const { return searchListShown_; }
    int searchRunning() const { return searchRunning_; }

private:
    void onFolderChanged();
    void onPatternChanged();
    void updateMiddleButtons(int entries);
    bool eventFilter(QObject *watched, QEvent *event) override;

    BrowserControls c_;
    const Settings &settings_;
    QString userPattern_;
    int searchListShown_ = 0;
    int searchRunning_ = 0;
};

} // namespace quorvid
