#pragma once
// The rules of the register and delete commands of the registered list,
// apart from any window: which entries a command appends or keeps, and
// whether the capacity message is due.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvid {

struct RegisterOutcome {
    QStringList toAppend;             // in the shown list's order
    bool showCapacityMessage = false; // the list was found holding MaxRegistered entries
};

// Register: walks the shown list's indexes from 0 upwards; before each index
// (selected or not) a list holding MaxRegistered entries or more ends the
// walk and calls for the capacity message; otherwise a selected entry is
// appended. `selectedRows` may come in any order and hold repeats or rows
// outside the list (ignored).
RegisterOutcome registerSelected(qsizetype presentCount, const QStringList &shown, QList<qsizetype> selectedRows);

// Register all: the same walk with every entry taken.
RegisterOutcome registerAll(qsizetype presentCount, const QStringList &shown);

// Delete: the entries not in `selectedRows`, in their order.
QStringList deleteSelected(const QStringList &entries, QList<qsizetype> selectedRows);

} // namespace quorvid
