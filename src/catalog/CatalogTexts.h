// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the catalog window shows, and the stop question of a build.

#include <QString>

namespace quorvid::catalogtexts {

inline const QString Caption = QStringLiteral("カタログ");

// Toolbar captions.
inline const QString Close = QStringLiteral("終了");
inline const QString View = QStringLiteral("ビｭｰ");
inline const QString Register = QStringLiteral("登録");

// Asked when the window is closed while a build runs (and by the builder
// after a click on the player window).
inline const QString StopQuestion = QStringLiteral("カタログ製作を中止しますか？");
inline const QString StopTitle = QStringLiteral("Ｑｕｏｒｖｉｄ カタログ");

// What a cell's details end with: the size's sign and the seconds' unit.
inline const QString Times = QStringLiteral("×");
inline const QString Seconds = QStringLiteral("秒");

// What assistive technology reads for the sheets, the frame and the bars.
inline const QString Sheet = QStringLiteral("カタログのシート");
inline const QString NoCell = QStringLiteral("選択されたセルはありません");
inline const QString SelectionFrame = QStringLiteral("選択枠");
inline const QString RowScroll = QStringLiteral("行のスクロール");
inline const QString SheetScroll = QStringLiteral("シートの切り替え");

} // namespace quorvid::catalogtexts
