// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the main window, its about panel and the splash window show.

#include "core/Version.h"

#include <QString>

namespace quorvid::texts {

// Holds the fixed wording as one inline constant per text, so every source file that includes this
// header shares the same QString objects. The characters are laid down at compile time by
// QStringLiteral. Where the version appears, QUORVID_VERSION is joined to the text as a
// neighbouring string literal, so the macro has to stay a literal; a variable in its place would
// not compile.
inline const QString MainCaption = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
inline const QString SearchListHeader = QStringLiteral("検索リスト：");
inline const QString RegisteredHeader = QStringLiteral("登録リスト：");
inline const QString FilesUnit = QStringLiteral("ﾌｧｲﾙ");
inline const QString View = QStringLiteral("ビュー");
inline const QString Catalog = QStringLiteral("ｶﾀﾛｸﾞ");
inline const QString Search = QStringLiteral("検 索");
inline const QString SettingsButton = QStringLiteral("設 定");
inline const QString Load = QStringLiteral("読 込");
inline const QString Save = QStringLiteral("保 存");
inline const QString Run = QStringLiteral("実 行");
inline const QString Quit = QStringLiteral("終 了");
inline const QString Register = QStringLiteral("登   録");
inline const QString RegisterAll = QStringLiteral("全 登 録");
inline const QString Delete = QStringLiteral("削  除");
inline const QString DeleteAll = QStringLiteral("全 削 除");
inline const QString About = QStringLiteral("About");
// The trailing space is part of the text: the splash labels show it as it stands, while the splash
// window trims it for its window title.
inline const QString Title = QStringLiteral("Quorvid ");
inline const QString Version = QStringLiteral("version " QUORVID_VERSION);
inline const QString AboutOk = QStringLiteral("Ｏ   Ｋ");
inline const QString SearchingFiles = QStringLiteral("ファイルを検索中です...");
inline const QString Cancel = QStringLiteral("キ ャ ン セ ル");

// What assistive technology calls the browser's lists and boxes.
inline const QString DriveListName = QStringLiteral("ドライブ");
inline const QString FolderListName = QStringLiteral("フォルダ");
inline const QString FileKindName = QStringLiteral("ファイルの種類");
inline const QString FilePatternName = QStringLiteral("ファイルパターン");
inline const QString FileListName = QStringLiteral("ファイル");

} // namespace quorvid::texts
