// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's key preview: the window sees each key pressed in it before
// the control that has the focus does, and a key it takes is used up. The
// keys of its dialogs and of open pop-up lists are theirs alone.
//
// Previews of one window are asked newest first: one made for a while (a
// mode) goes before the window's own.

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace quorvid {

class KeyPreview : public QObject {
public:
    // `take` answers whether it used the key up.
    using Take = std::function<bool(const QKeyEvent &key)>;
    // Owned by `owner`, or by the window when there is none.
    KeyPreview(QWidget *window, Take take, QObject *owner = nullptr);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    Take take_;
};

// Escape, pressed alone anywhere in `window`, closes it as its close box
// does (its close event may still keep it open).
void closeOnEscape(QWidget *window);

// Clicks `button` when the user could: it is shown in its window and
// enabled. Whether it did.
bool clickIfReachable(QAbstractButton *button);

// Whether `key` is `wanted` with no modifier.
bool isPlainKey(const QKeyEvent &key, int wanted);

} // namespace quorvid
