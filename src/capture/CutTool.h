// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Adding a cut: the still the player's cut button took goes into the cut
// clipboard window, which the first cut makes and places beside the player
// window. One for the program; the window it made goes when it is closed.

#include "capture/CutClipboardWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvid {

struct ProgramState;
struct Settings;

class CutTool : public QObject {
    Q_OBJECT
public:
    CutTool(ProgramState &state, Settings &settings, QObject *parent = nullptr);
    ~CutTool() override;

    // Adds `still`, taken of `player`, as a new cut labelled with
    // `sizeText` (empty: its size in pixels).
    void addCut(QWidget &player, const QImage &still, const QString &sizeText);
    CutClipboardWindow *window() const { return window_; }
    // Program shutdown: the window closes, its cuts go.
    void closeWindow();

signals:
    // "印刷" of the cut clipboard window.
    void printRequested();

private:
    ProgramState &state_;
    Settings &settings_;
    QPointer<CutClipboardWindow> window_;
};

} // namespace quorvid
