// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// List rows that hold file names or paths: each row keeps the name's own
// bytes (core/NativePath.h) and is drawn, measured and read out as the
// user reads it.

#include <QStyledItemDelegate>

class QListWidget;

namespace quorvid {

class ShownPathDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Gives the rows from `first` on whose names are not UTF-8 their shown
// text as the name a screen reader reads and as their tool tip.
void nameRowsAsShown(QListWidget *list, int first);

} // namespace quorvid
