// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the registered list's commands show: their messages, the list
// file dialogs' file type and the overwrite question of a save.

#include <QString>

namespace quorvid::listtexts {

// Every capacity failure of the registered list shows this.
inline const QString CapacityMessage = QStringLiteral("これ以上登録リストに登録できません。");
inline const QString ListFileFilter = QStringLiteral("Quorvid ﾃﾞｰﾀ (*.mxd)|*.mxd");
inline const QString OverwriteQuestion = QStringLiteral("ファイルを上書きしますか？");
inline const QString OverwriteTitle = QStringLiteral("上書き確認");

// A save that left out entries whose names hold a line break: this, a line
// break and the names left out (unsavableNamesMessage()).
inline const QString UnsavableNamesMessage = QStringLiteral("改行を含む名前は保存できません。");
inline const QString UnsavableNamesTitle = QStringLiteral("Ｑｕｏｒｖｉｄ");

} // namespace quorvid::listtexts
