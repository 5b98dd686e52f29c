// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/WidestRowDelegate.h"

namespace quorvid {

// Answers each size request with the size of one row, chosen by a callback that is asked anew
// every time.
WidestRowDelegate::WidestRowDelegate(std::function<int()> longestRow, QObject *parent)
    : ShownPathDelegate(parent)
    , longestRow_(std::move(longestRow))
{
}

QSize WidestRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = longestRow_ ? longestRow_() : -1;
    // With no usable row the asked row is measured itself.
    if (row < 0 || row >= index.model()->rowCount())
        return QStyledItemDelegate::sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, index.model()->index(row, 0));
}

} // namespace quorvid
