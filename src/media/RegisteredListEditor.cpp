// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/RegisteredListEditor.h"

#include "core/NativePath.h"
#include "media/MediaLog.h"
#include "core/NumberText.h"
#include "media/Browser.h"
#include "media/FileList.h"
#include "media/ListFile.h"
#include "media/RegisteredListRules.h"
#include "media/RegisteredListTexts.h"
#include "media/ShownPathDelegate.h"
#include "platform/BusyPointer.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <functional>

namespace quorvid {

namespace {

// Entry i of the browser's shown list, made only when asked for.
std::function<QString(qsizetype)> shownEntryOf(const Browser &browser)
{
    // The returned function keeps a reference to the browser, so it may be used only while the
    // browser exists; the register commands call it and drop it within one statement. The cast is
    // there because the rules count in qsizetype and the browser in int.
    return [&browser](qsizetype i) { return browser.shownEntry(static_cast<int>(i)); };
}

} // namespace

// The control pointers are used here without a null test, so the caller must have set them.
// SSCommand6 gets no connection: this class only enables and disables it. The browser is held by
// reference and must outlive the editor.
RegisteredListEditor::RegisteredListEditor(const RegisteredListControls &controls, Browser &browser,
                                           QObject *parent)
    : QObject(parent)
    , c_(controls)
    , browser_(browser)
{
    connect(c_.SSCommand10, &QAbstractButton::clicked, this, &RegisteredListEditor::registerSelected);
    connect(c_.SSCommand11, &QAbstractButton::clicked, this, &RegisteredListEditor::registerAll);
    connect(c_.SSCommand12, &QAbstractButton::clicked, this, &RegisteredListEditor::deleteSelected);
    connect(c_.SSCommand13, &QAbstractButton::clicked, this, &RegisteredListEditor::deleteAll);
    connect(c_.SSCommand5, &QAbstractButton::clicked, this, &RegisteredListEditor::save);
    connect(c_.SSCommand3, &QAbstractButton::clicked, this, &RegisteredListEditor::load);
    connect(&browser_, &Browser::registerRequested, this, &RegisteredListEditor::appendOne);
    // Delete on the list does what "削 除" does, while that is enabled.
    c_.List2->installEventFilter(this);
    // Drops arrive at the list's viewport and are taken here: the list's
    // own drop handling (inserting at the drop position, moving rows) never
    // sees them, and the list starts no drags of its own.
    c_.List2->setAcceptDrops(true);
    c_.List2->viewport()->setAcceptDrops(true);
    // The viewport's address is stored so that eventFilter() can recognise it without asking
    // List2, which may already be going away.
    dropTarget_ = c_.List2->viewport();
    dropTarget_->installEventFilter(this);
}

// One local file among the URLs is enough: a drop of one http URL and one file URL is taken, and
// droppedPaths() later leaves the http one out. isLocalFile() looks at the scheme only, so a file
// URL naming another host passes here and gives no path in localPathOf().
bool RegisteredListEditor::takesDrop(const QDropEvent *event) const
{
    if (!event->possibleActions().testFlag(Qt::CopyAction) || !event->mimeData()->hasUrls())
        return false;
    const QList<QUrl> urls = event->mimeData()->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

// Returning true ends the event here; handing it to QObject::eventFilter() lets the list or its
// viewport go on with it.
bool RegisteredListEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == c_.List2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Delete and other combinations go on to the list. A plain Delete is consumed even
        // while the button is disabled.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // click() reaches deleteSelected() through the button's own connection, so key and
            // button cannot drift apart.
            if (c_.SSCommand12->isEnabled())
                c_.SSCommand12->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    // By address only: the list may be half destroyed when its viewport
    // sends its last events.
    if (watched != dropTarget_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (takesDrop(drag)) {
            // The source may have proposed a move. Setting the copy action before accepting tells
            // it that its files stay where they are.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A refused drop is still consumed, otherwise the list's own drop handling would get it.
        if (!takesDrop(drop)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The URLs are read out while the event still holds its mime data.
        registerDropped(drop->mimeData()->urls());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Index i of the result is row i of List2. deleteSelected() relies on this when it matches row
// numbers against the entries.
QStringList RegisteredListEditor::entries() const
{
    QStringList out;
    out.reserve(c_.List2->count());
    for (int i = 0; i < c_.List2->count(); ++i)
        out << c_.List2->item(i)->text();
    return out;
}

// Makes no capacity test and leaves the buttons alone; both are up to the callers.
void RegisteredListEditor::append(const QStringList &paths)
{
    // The count before adding is the index of the first new row: with 3 rows present and 2 paths
    // added, naming starts at row 3 and the older rows are not gone through again.
    const int first = c_.List2->count();
    c_.List2->addItems(paths);
    nameRowsAsShown(c_.List2, first);
    updateCounter();
}

// The number comes from the widget itself, so there is no second count to keep in step, but
// whatever changes the rows has to call this afterwards.
void RegisteredListEditor::updateCounter()
{
    c_.Label7->setText(Str(c_.List2->count()));
}

// Save, run, delete and delete all. Load and the register buttons are not in the set, as they are
// the ways to fill an empty list.
void RegisteredListEditor::setListButtons(bool enabled)
{
    for (QAbstractButton *button : {c_.SSCommand5, c_.SSCommand6, c_.SSCommand12, c_.SSCommand13})
        button->setEnabled(enabled);
}

void RegisteredListEditor::finishRegister(const RegisterOutcome &outcome)
{
    // Entries taken before the limit was met are added first, so the message appears over a list
    // that already holds them.
    append(outcome.toAppend);
    if (outcome.showCapacityMessage)
        showMessage(c_.dialogParent, listtexts::CapacityMessage, MsgIcon::Exclamation);
    setListButtons(true);
}

void RegisteredListEditor::registerSelected()
{
    const BusyPointer busy;
    // The quorvid:: qualifier is needed: inside this member the plain name finds the member itself
    // and hides the rule function.
    finishRegister(quorvid::registerSelected(c_.List2->count(), browser_.shownCount(), shownEntryOf(browser_),
                                             browser_.shownSelectedRows()));
}

void RegisteredListEditor::registerAll()
{
    const BusyPointer busy;
    finishRegister(quorvid::registerAll(c_.List2->count(), browser_.shownCount(), shownEntryOf(browser_)));
}

void RegisteredListEditor::registerDropped(const QList<QUrl> &urls)
{
    const BusyPointer busy;
    // Dropped folders are expanded in full before the capacity walk, which then cuts the result at
    // the limit. The pattern is the one File1 has at the moment of the drop.
    const QStringList offered = droppedPaths(urls, browser_.controls().File1->pattern());
    finishRegister(quorvid::registerAll(c_.List2->count(), offered));
}

void RegisteredListEditor::appendOne(const QString &path)
{
    append({path});
    setListButtons(true);
}

void RegisteredListEditor::deleteSelected()
{
    const BusyPointer busy;
    // Row numbers are gathered before clear(), which destroys the items. selectedItems() promises
    // no order, and the rule function sorts the rows itself.
    QList<qsizetype> rows;
    for (const QListWidgetItem *item : c_.List2->selectedItems())
        rows << c_.List2->row(item);
    // With nothing selected the list is not rebuilt, so its scroll position and current row stay.
    if (rows.isEmpty())
        return;
    // entries() has to be read before clear(). The list is then refilled through append(), which
    // also names the rows and sets the counter: from A, B, C, D with rows 2 and 0 selected, B and
    // D come back as rows 0 and 1.
    const QStringList kept = quorvid::deleteSelected(entries(), rows);
    c_.List2->clear();
    append(kept);
    // append() does not touch the buttons, so an emptied list needs them disabled here.
    if (c_.List2->count() == 0)
        setListButtons(false);
}

void RegisteredListEditor::deleteAll()
{
    setListButtons(false);
    c_.List2->clear();
    // append() is not involved here, so the counter is set directly.
    updateCounter();
}

void RegisteredListEditor::save()
{
    enterProgramFolder();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.folder = dialogFolder();
    request.filter = listtexts::ListFileFilter;
    // The rest of the command runs in callbacks. No chosen name ends it with nothing written, as
    // does an empty result of listFileSaveName().
    openFileDialog(c_.dialogParent, request, this, [this](const std::optional<QString> &chosen) {
        if (!chosen)
            return;
        const QString name = listFileSaveName(*chosen);
        if (name.isEmpty())
            return;
        // Only a path where nothing exists is written without asking; whatever else pathKind()
        // reports leads to the question first.
        if (pathKind(name) == PathKind::Missing) {
            writeChosen(name);
            return;
        }
        // The inner callback copies `name`, so the answer may come after the outer callback has
        // returned.
        openMessageBox(c_.dialogParent,
                       MessageBoxRequest{listtexts::OverwriteQuestion, MsgIcon::None, MsgButtons::YesNo,
                                         listtexts::OverwriteTitle, 0},
                       this,
                       [this, name](MsgAnswer answer) {
                           if (answer == MsgAnswer::Yes)
                               writeChosen(name);
                       });
    });
}

// Writes the entries the list holds at this moment, not those it held when the dialog opened.
void RegisteredListEditor::writeChosen(const QString &name)
{
    QStringList leftOut;
    {
        // The block ends the life of `busy` before the message about left-out names is shown.
        const BusyPointer busy;
        QString error;
        if (!writeListFile(name, entries(), &leftOut, &error)) {
            // A failed write ends the command without a message.
            qCWarning(mediaLog).noquote() << "cannot save the list to" << shownPath(name) << "-" << error;
            return;
        }
    }
    // Reached only after a successful write, so a failed save does not change where the next
    // dialog opens. For "/home/u/a.mxd" the folder kept is "/home/u".
    lastListFolder_ = QFileInfo(name).absolutePath();
    // The entries stay in the list; the file holds the others.
    if (!leftOut.isEmpty())
        showMessage(c_.dialogParent, unsavableNamesMessage(leftOut), MsgIcon::Exclamation,
                    listtexts::UnsavableNamesTitle);
}

QString RegisteredListEditor::dialogFolder() const
{
    ListDialogPlaces places;
    places.installedCopy = isInstalledCopy();
    places.lastListFolder = lastListFolder_;
    places.programFolder = programFolder();
    places.home = QDir::homePath();
    // The folder is read only when the answer can matter. In the other cases listDialogFolder()
    // decides before it looks at this flag, which then stays false.
    if (places.installedCopy && places.lastListFolder.isEmpty())
        places.programFolderHoldsLists =
            !QDir(places.programFolder).entryList({QStringLiteral("*.mxd")}, QDir::Files).isEmpty();
    return listDialogFolder(places);
}

void RegisteredListEditor::load()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.folder = dialogFolder();
    request.filter = listtexts::ListFileFilter;
    openFileDialog(c_.dialogParent, request, this, [this](const std::optional<QString> &chosen) {
        // Kept outside the block so that the message can wait until `busy` is gone and the counter
        // and buttons are set.
        bool capacityMessage = false;
        if (chosen) {
            const BusyPointer busy;
            // The present count goes along because loaded entries are added to the list, not put
            // in place of it, so both together have to fit.
            const ListFileLoad loaded = readListFile(*chosen, c_.List2->count());
            if (loaded.outcome == ListFileLoad::Ok) {
                // A file is taken whole or not at all: any outcome but Ok appends nothing and
                // leaves lastListFolder_ as it was.
                append(loaded.entries);
                lastListFolder_ = QFileInfo(*chosen).absolutePath();
            } else {
                qCWarning(mediaLog).noquote() << "list file" << shownPath(*chosen) << "not loaded -"
                                              << (loaded.outcome == ListFileLoad::TooMany
                                                      ? "its entries would pass the list's capacity"
                                                      : "missing, not a file, not text, or a line too long");
            }
            capacityMessage = loaded.showsCapacityMessage();
        }
        updateCounter();
        setListButtons(true);
        if (capacityMessage)
            showMessage(c_.dialogParent, listtexts::CapacityMessage, MsgIcon::Exclamation);
    });
}

} // namespace quorvid
