#include "platform/FileDialog.h"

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

std::optional<QString> runFileDialog(QWidget *parent, const FileDialogRequest &request)
{
    if (answererSlot())
        return answererSlot()(request);
    QFileDialog dialog(parent);
    dialog.setDirectory(request.folder);
    const QStringList filters = nameFiltersOf(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    if (request.kind == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace quorvid
