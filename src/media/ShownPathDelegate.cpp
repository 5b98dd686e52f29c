// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ShownPathDelegate.h"

#include "core/NativePath.h"

#include <QListWidget>

namespace quorvid {

// Turns stored names into readable text at the moment they are drawn, so the item's own data stays
// untouched; values other than strings keep Qt's formatting.
QString ShownPathDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() == QMetaType::QString)
        return shownPath(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

void nameRowsAsShown(QListWidget *list, int first)
{
    // A negative `first` starts at row 0; one past the end changes nothing.
    for (int row = qMax(0, first); row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const QString text = item->text();
        if (pathHasForeignBytes(text)) {
            item->setData(Qt::AccessibleTextRole, shownPath(text));
            item->setToolTip(shownPath(text));
        }
    }
}

} // namespace quorvid
