// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For list views with uniform row sizes (fast with a million rows): every
// row is as wide as the row the list names as its longest, so the
// horizontal scroll bar reaches the end of every entry. Rows are shown as
// ShownPathDelegate shows them.

#include "media/ShownPathDelegate.h"
#include <functional>

namespace quorvid {

class WidestRowDelegate : public ShownPathDelegate {
    Q_OBJECT
public:
    // `longestRow` names the row with the longest text, or -1.
    WidestRowDelegate(std::function<int()> longestRow, QObject *parent);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<int()> longestRow_;
};

} // namespace quorvid
