#include "platform/FileDialog.h"

#include "platform/DialogContinuation.h"

#include <QFileDialog>
#include <QStringList>

namespace quorvid {

namespace {
FileDialogAnswerer &answererSlot()
{
    static FileDialogAnswerer answerer;
    return answerer;
}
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
        const std::optional<QString> chosen = answererSlot()(request);
        if (then)
            then(chosen);
        return;
    }
    auto *dialog = new QFileDialog(parent);
    dialog->setDirectory(request.folder);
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
    openDialogFor(dialog, context, [then](QDialog *answered) -> std::function<void()> {
        auto *files = static_cast<QFileDialog *>(answered);
        std::optional<QString> chosen;
        if (files->result() == QDialog::Accepted && !files->selectedFiles().isEmpty())
            chosen = files->selectedFiles().constFirst();
        if (!then)
            return {};
        return [then, chosen] { then(chosen); };
    });
}

} // namespace quorvid
