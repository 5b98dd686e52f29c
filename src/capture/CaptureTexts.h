// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the still capture shows.

#include <QString>

namespace quorvid::capturetexts {

// The copy's failure is titled with the program's half-width name.
inline const QString Title = QStringLiteral("Quorvid");
inline const QString CopyFailed = QStringLiteral("コピーできません。倍率を小さく設定して下さい。");
inline const QString PrintFailed = QStringLiteral("印刷できません。倍率を小さく設定して下さい。");

} // namespace quorvid::capturetexts
