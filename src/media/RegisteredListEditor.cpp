#include "media/RegisteredListEditor.h"

#include "core/NumberText.h"
#include "media/Browser.h"
#include "media/ListFile.h"
#include "media/RegisteredListRules.h"
#include "platform/BusyPointer.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace quorvid {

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
}

QStringList RegisteredListEditor::entries() const
{
    QStringList out;
    out.reserve(c_.List2->count());
    for (int i = 0; i < c_.List2->count(); ++i)
        out << c_.List2->item(i)->text();
    return out;
}

void RegisteredListEditor::append(const QStringList &paths)
{
    c_.List2->addItems(paths);
    updateCounter();
}

void RegisteredListEditor::updateCounter()
{
    c_.Label7->setText(Str(c_.List2->count()));
}

void RegisteredListEditor::setListButtons(bool enabled)
{
    for (QAbstractButton *button : {c_.SSCommand5, c_.SSCommand6, c_.SSCommand12, c_.SSCommand13})
        button->setEnabled(enabled);
}

void RegisteredListEditor::registerSelected()
{
    const BusyPointer busy;
    const RegisterOutcome outcome =
        quorvid::registerSelected(c_.List2->count(), browser_.shownEntries(), browser_.shownSelectedRows());
    append(outcome.toAppend);
    if (outcome.showCapacityMessage)
        showMessage(c_.dialogParent, CapacityMessage, MsgIcon::Exclamation);
    setListButtons(true);
}

void RegisteredListEditor::registerAll()
{
    const BusyPointer busy;
    const RegisterOutcome outcome = quorvid::registerAll(c_.List2->count(), browser_.shownEntries());
    append(outcome.toAppend);
    if (outcome.showCapacityMessage)
        showMessage(c_.dialogParent, CapacityMessage, MsgIcon::Exclamation);
    setListButtons(true);
}

void RegisteredListEditor::appendOne(const QString &path)
{
    append({path});
    setListButtons(true);
}

void RegisteredListEditor::deleteSelected()
{
    const BusyPointer busy;
    QList<qsizetype> rows;
    for (const QListWidgetItem *item : c_.List2->selectedItems())
        rows << c_.List2->row(item);
    if (rows.isEmpty())
        return;
    const QStringList kept = quorvid::deleteSelected(entries(), rows);
    c_.List2->clear();
    append(kept);
    if (c_.List2->count() == 0)
        setListButtons(false);
}

void RegisteredListEditor::deleteAll()
{
    setListButtons(false);
    c_.List2->clear();
    updateCounter();
}

void RegisteredListEditor::save()
{
    enterProgramFolder();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.folder = programFolder();
    request.filter = ListFileFilter;
    openFileDialog(c_.dialogParent, request, this, [this](const std::optional<QString> &chosen) {
        if (!chosen)
            return;
        const QString name = listFileSaveName(*chosen);
        if (name.isEmpty())
            return;
        if (!QFileInfo::exists(name)) {
            writeChosen(name);
            return;
        }
        openMessageBox(c_.dialogParent,
                       MessageBoxRequest{OverwriteQuestion, MsgIcon::None, MsgButtons::YesNo, OverwriteTitle, 0}, this,
                       [this, name](MsgAnswer answer) {
                           if (answer == MsgAnswer::Yes)
                               writeChosen(name);
                       });
    });
}

void RegisteredListEditor::writeChosen(const QString &name)
{
    const BusyPointer busy;
    writeListFile(name, entries()); // a failed write ends the command silently
}

void RegisteredListEditor::load()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.folder = programFolder();
    request.filter = ListFileFilter;
    openFileDialog(c_.dialogParent, request, this, [this](const std::optional<QString> &chosen) {
        bool capacityMessage = false;
        if (chosen) {
            const BusyPointer busy;
            const ListFileLoad loaded = readListFile(*chosen, c_.List2->count());
            if (loaded.outcome == ListFileLoad::Ok)
                append(loaded.entries);
            capacityMessage = loaded.showsCapacityMessage();
        }
        updateCounter();
        setListButtons(true);
        if (capacityMessage)
            showMessage(c_.dialogParent, CapacityMessage, MsgIcon::Exclamation);
    });
}

} // namespace quorvid
