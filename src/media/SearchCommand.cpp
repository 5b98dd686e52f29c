// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/SearchCommand.h"

#include "core/NumberText.h"
#include "core/ProgramState.h"
#include "media/Browser.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/SearchListModel.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>

namespace quorvid {

// Runs one folder search at a time and keeps the window in step with it. search() saves the start
// folder, shows the panel, locks the browsing controls, empties the search list and starts
// FolderSearch, whose signals drive the rest. Found paths are added to the list as they come, and
// a failed folder holds the search until its message is answered. cancel() brings the file list
// back to the saved folder but leaves the panel and the locked controls to onFinished().
SearchCommand::SearchCommand(const SearchControls &controls, Browser &browser, const ProgramState &state,
                             qsizetype capacity, QObject *parent)
    : QObject(parent)
    , c_(controls)
    , browser_(browser)
    , state_(state)
    , search_(capacity)
{
    connect(c_.SSCommand9, &QAbstractButton::clicked, this, &SearchCommand::search);
    connect(c_.SSCommand18, &QAbstractButton::clicked, this, &SearchCommand::cancel);
    connect(&search_, &FolderSearch::entriesFound, this, &SearchCommand::onEntries);
    connect(&search_, &FolderSearch::folderFailed, this, &SearchCommand::onFolderFailed);
    connect(&search_, &FolderSearch::finished, this, &SearchCommand::onFinished);
}

// The cancel button SSCommand18 is not in the set, so it is not locked with the others during a
// search.
void SearchCommand::setSearchControlsEnabled(bool enabled)
{
    const BrowserControls &b = browser_.controls();
    for (QWidget *widget : std::initializer_list<QWidget *>{b.Drive1, b.Dir1, b.List1, c_.List2, c_.SSCommand9})
        widget->setEnabled(enabled);
}

void SearchCommand::search()
{
    if (search_.isRunning())
        return;
    const BrowserControls &b = browser_.controls();
    // A folder highlighted with one click is opened first; the next press
    // searches it.
    if (b.Dir1->listIndex() != -1) {
        // A highlighted row ends this press even when folderAt() gives an empty path.
        const QString highlighted = b.Dir1->folderAt(b.Dir1->listIndex());
        if (!highlighted.isEmpty())
            b.Dir1->setPath(highlighted);
        return;
    }
    const TwipsScale scale = state_.scale();
    const TwipsRect outer = outerTwipsGeometry(c_.window, scale);
    TwipsRect panel = twipsGeometry(c_.SSPanel3, scale);
    // Centred anew for each search, as the window may have changed size: an outer width of 9000
    // and a panel width of 4000 give a left edge of 2500.
    panel.left = (outer.width - panel.width) / 2;
    panel.top = (outer.height - panel.height) / 2;
    setTwipsGeometry(c_.SSPanel3, panel, scale);
    c_.SSPanel3->show();
    c_.SSPanel3->raise();
    setSearchControlsEnabled(false);
    // Saved before the start, because cancel() goes back to this folder.
    startFolder_ = b.Dir1->path();
    c_.Label21->setText(b.Combo1->currentText());
    // List and count are reset before start(), so results of an earlier search never mix with the
    // new ones.
    browser_.searchList()->clear();
    b.Label6->setText(QStringLiteral("0"));
    browser_.setSearchRunning(1);
    browser_.showSearchList();
    search_.start(startFolder_, b.File1->pattern());
}

void SearchCommand::onEntries(const FoundPaths &paths)
{
    browser_.searchList()->appendFound(paths);
    // Shows the list's total, not the size of this batch: 20 paths added to 100 show 120.
    browser_.controls().Label6->setText(Str(browser_.searchList()->rowCount()));
}

void SearchCommand::onFolderFailed(const QString &)
{
    // The search waits (it paused itself at the folder) until the message
    // is answered, so messages never pile up.
    search_.setPaused(true);
    openMessageBox(c_.window, MessageBoxRequest{SearchErrorMessage, MsgIcon::None, MsgButtons::Ok, ProgramTitle, 0},
                   this, [this](MsgAnswer) { search_.setPaused(false); });
}

void SearchCommand::cancel()
{
    if (!search_.isRunning())
        return;
    const BrowserControls &b = browser_.controls();
    browser_.setSearchListShown(0);
    search_.cancel();
    browser_.showFileList();
    b.Dir1->setPath(startFolder_); // the file list follows it
    // Read after setPath(), so the count is that of the start folder's files.
    b.Label6->setText(Str(b.File1->count()));
}

void SearchCommand::onFinished(SearchOutcome outcome)
{
    const BrowserControls &b = browser_.controls();
    if (outcome == SearchOutcome::Full)
        showMessage(c_.window, SearchFullMessage);
    // Brings the file list back in line with the folder open in Dir1, whatever the outcome.
    b.File1->setPath(b.Dir1->path());
    browser_.setSearchRunning(0);
    // After a cancel the file list is the one on view and cancel() has already set this to 0, so
    // neither the flag nor the selection is touched. A full list still counts as a result and
    // stays shown.
    if (outcome != SearchOutcome::Cancelled)
        browser_.setSearchListShown(1);
    c_.SSPanel3->hide();
    setSearchControlsEnabled(true);
    browser_.updateMiddleButtons(browser_.shownCount());
    if (outcome != SearchOutcome::Cancelled)
        b.List1->clearSelection();
    // Emitted last, so receivers find the panel hidden and the controls enabled.
    emit searchEnded(outcome);
}

} // namespace quorvid
