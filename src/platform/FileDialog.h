// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's open and save dialogs. Tests install an answerer that sees
// each request and answers it without a window, the answer coming later,
// from the event loop, as a user's would.

#include <QString>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace quorvid {

struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString folder; // where the dialog opens
    // File types as pairs of shown text and pattern, "|"-separated:
    // "Quorvid ﾃﾞｰﾀ (*.mxd)|*.mxd".
    QString filter;
    int filterIndex = 1; // 1 the first pair
    QString title;       // the toolkit's own when empty
    // The file types show their texts alone, without the patterns the
    // dialog would add behind them.
    bool typeTextsAlone = false;
};

using FileDialogContinuation = std::function<void(const std::optional<QString> &chosen)>;

// Opens the dialog (application modal) and returns at once, without an
// event loop of its own; `then` gets the chosen file as a full path, or
// nothing when the user cancelled. The save dialog asks no overwrite
// question of its own and adds no ending: the caller decides both. Once
// `context` is destroyed the dialog goes and `then` never runs. `then`
// never runs before this returns, with an answerer installed neither.
void openFileDialog(QWidget *parent, const FileDialogRequest &request, QObject *context,
                    FileDialogContinuation then);

using FileDialogAnswerer = std::function<std::optional<QString>(const FileDialogRequest &)>;
// Replaces the dialog by `answerer`; an empty function restores the dialog.
// The answerer is called at once, as the dialog would appear at once; the
// choice it gives comes as a user's would: later, from the event loop, once
// the caller of openFileDialog has gone on. Until then the dialog goes,
// unanswered, with its parent or its context, as a window would.
// A test waits for the answers until standInsUp() (DialogContinuation.h)
// is 0.
void setFileDialogAnswerer(FileDialogAnswerer answerer);

// "text|pattern|text|pattern" as the name filters of a Qt file dialog
// ("text (pattern)" unless the text already ends in that).
QStringList nameFiltersOf(const QString &filter);

} // namespace quorvid
