// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button with a picture and a caption. Narrow, tall buttons show
// the caption under the picture, wide ones beside it. Screen readers read
// the caption and can press it like any button.

#include "core/Twips.h"

#include <QToolButton>

#include <initializer_list>

class QFrame;

namespace quorvid {

class CommandButton : public QToolButton {
    Q_OBJECT
public:
    CommandButton(const QString &caption, const QIcon &icon, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A window's toolbar: a raised panel along its top, 675 twips high.
constexpr double ToolbarPanelHeight = 675;
QFrame *makeToolbar(QWidget *window, double widthTwips, TwipsScale scale);
// The toolbar across a window's new width.
void setToolbarWidth(QWidget *toolbar, double widthTwips, TwipsScale scale);

// A command of a toolbar: a button of 600 x 555 twips, 60 below the
// toolbar's top, at `left`; `member` receives it, `name` is its object name.
struct ToolbarCommand {
    CommandButton **member;
    const char *name;
    QString caption;
    double left;
};
void addToolbarCommands(QWidget *toolbar, std::initializer_list<ToolbarCommand> commands, TwipsScale scale);

} // namespace quorvid
