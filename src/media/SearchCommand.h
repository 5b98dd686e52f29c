// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search button: every file below the open folder that matches the
// pattern in force goes into the search list, with the progress panel, its
// cancel button and the messages for unreadable folders and a full list.

#include "media/FolderSearch.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QListWidget;
class QWidget;

namespace quorvid {

class Browser;
struct ProgramState;

struct SearchControls {
    QAbstractButton *SSCommand9 = nullptr;  // search
    QFrame *SSPanel3 = nullptr;             // the search panel
    QLabel *Label21 = nullptr;              // the file-type entry searched for
    QAbstractButton *SSCommand18 = nullptr; // cancel
    QListWidget *List2 = nullptr;
    QWidget *window = nullptr;              // the main window, for centring the panel
};

inline const QString SearchFullMessage = QStringLiteral("ﾘｽﾄ ﾎﾞｯｸｽがいっぱいになりました。検索を中止します。");
inline const QString SearchErrorMessage =
    QStringLiteral("検索中にエラーが発生しました。\n正しく検索されない場合があります。検索を続けます。");

class SearchCommand : public QObject {
    Q_OBJECT
public:
    SearchCommand(const SearchControls &controls, Browser &browser, const ProgramState &state,
                  qsizetype capacity = FolderSearch::DefaultCapacity, QObject *parent = nullptr);

    void search();
    void cancel();
    bool isRunning() const { return search_.isRunning(); }
    QString searchStartFolder() const { return startFolder_; }
    FolderSearch &folderSearch() { return search_; }

signals:
    // The search has ended and the window is usable again.
    void searchEnded(quorvid::SearchOutcome outcome);

private:
    void onEntries(const FoundPaths &paths);
    void onFolderFailed(const QString &folder);
    void onFinished(SearchOutcome outcome);
    void setSearchControlsEnabled(bool enabled);

    SearchControls c_;
    Browser &browser_;
    const ProgramState &state_;
    FolderSearch search_;
    QString startFolder_;
};

} // namespace quorvid
