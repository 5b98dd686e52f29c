// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

#include "platform/DialogContinuation.h"

#include "core/NativePath.h"

#include <QFileDialog>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace quorvid {

namespace {
FileDialogAnswerer &answererSlot()
{
    static FileDialogAnswerer answerer;
    return answerer;
}
// The toolkit's dialog knows file names only as UTF-8 text and cannot open
// a folder whose name is not (a CP932 folder from an old disk): it is
// opened through a link to it in a private temporary folder, named as the
// folder is shown, and a file chosen there is the file of that name in the
// folder itself. The link goes with the dialog.
class FolderLink {
public:
    explicit FolderLink(const QString &folder)
    {
        if (!pathHasForeignBytes(folder) || pathKind(folder) != PathKind::Folder || !links_.isValid())
            return;
        QString name = shownPath(folder.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty));
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            name = QStringLiteral("folder");
        const QString link = links_.path() + QLatin1Char('/') + name;
        if (::symlink(nativeFromPath(folder).constData(), nativeFromPath(link).constData()) != 0)
            return;
        folder_ = folder;
        link_ = link;
    }
    // Where the dialog opens.
    QString shownFolder(const QString &folder) const { return link_.isEmpty() ? folder : link_; }
    // The file the dialog's choice names: in the linked folder, and by the
    // bytes of the names along it that the dialog showed or the user typed
    // as they are shown.
    QString heldPath(const QString &chosen) const
    {
        QString held = chosen;
        if (!link_.isEmpty() && chosen == link_)
            held = folder_;
        else if (!link_.isEmpty() && chosen.startsWith(link_ + QLatin1Char('/')))
            held = folder_ + chosen.mid(link_.size());
        return heldPathOfShownPath(held);
    }

private:
    QTemporaryDir links_;
    QString folder_;
    QString link_;
};

// What follows a choice: `then` with it, or nothing.
} // namespace

void setFileDialogAnswerer(FileDialogAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

QStringList nameFiltersOf(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts.at(i).trimmed();
        const QString patterns = parts.at(i + 1).trimmed();
        const QString shown = QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (text.endsWith(QLatin1Char('(') + shown + QLatin1Char(')')) ? text
                                                                                  : text + QStringLiteral(" (") + shown + QLatin1Char(')'));
    }
    return filters;
}

void openFileDialog(QWidget *parent, const FileDialogRequest &request, QObject *context,
                    FileDialogContinuation then)
{
    if (answererSlot()) {
        QObject *dialog = openStandIn(parent, context);
        answerFromTheEventLoop(dialog, context, stepFor(then, answererSlot()(request)));
        return;
    }
    auto *dialog = new QFileDialog(parent);
    const auto link = std::make_shared<FolderLink>(request.folder);
    dialog->setDirectory(link->shownFolder(request.folder));
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    const QStringList filters = nameFiltersOf(request.filter);
    if (request.typeTextsAlone)
        dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog->selectNameFilter(filters.at(request.filterIndex - 1));
    if (request.kind == FileDialogRequest::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    openDialogFor(dialog, context, [then, link](QDialog *answered) -> std::function<void()> {
        auto *files = static_cast<QFileDialog *>(answered);
        std::optional<QString> chosen;
        if (files->result() == QDialog::Accepted && !files->selectedFiles().isEmpty())
            chosen = link->heldPath(files->selectedFiles().constFirst());
        return stepFor(then, chosen);
    });
}

} // namespace quorvid
