// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the player window shows.

#include <QString>

namespace quorvid::playertexts {

inline const QString Title = QStringLiteral("Ｑｕｏｒｖｉｄ");
inline const QString Close = QStringLiteral("終了");
inline const QString Up = QStringLiteral("Ｕｐ");
inline const QString Down = QStringLiteral("Down");
inline const QString Stop = QStringLiteral("停止"); // offered while playing
inline const QString Play = QStringLiteral("再生"); // offered while stopped or paused
inline const QString Copy = QStringLiteral("コピー");
inline const QString Cut = QStringLiteral("カット");
inline const QString Print = QStringLiteral("印刷");
inline const QString Settings = QStringLiteral("設定");
inline const QString FullScreen = QStringLiteral("全画面");     // accessible name of the caption-less button
// Accessible names of the picture surfaces, scroll bars and unit list.
inline const QString PictureName = QStringLiteral("画像");
inline const QString HScrollName = QStringLiteral("横スクロール");
inline const QString VScrollName = QStringLiteral("縦スクロール");
inline const QString UnitListName = QStringLiteral("単位");
inline const QString CutRangeRibbon = QStringLiteral("範囲でコピー・カット");
inline const QString PrintRangeRibbon = QStringLiteral("範囲で印刷");
inline const QString Release = QStringLiteral("解除");
inline const QString Marking = QStringLiteral("範囲指定中....");
inline const QString NoSize = QStringLiteral("0 × 0");
inline const QString UnitMillimetre = QStringLiteral("ｍｍ");
inline const QString UnitDot = QStringLiteral("ドット");
inline const QString UnitInch = QStringLiteral("インチ");
inline const QString UnitCentimetre = QStringLiteral("ｃｍ");
inline const QString Unreadable = QStringLiteral(" 以下のファイルが読込めませんでした。");
inline const QString Confirm = QStringLiteral("確      認");
inline const QString MakingSwapFile = QStringLiteral("スワップファイルを製作中です。しばらくお待ちください。");

// The line break inside a message (a carriage return where the program was
// first written; a line feed is what breaks lines here).
inline const QString LineBreak = QStringLiteral("\n");

inline QString cannotHandle(const QString &path)
{
    return QStringLiteral("[ ") + path + QStringLiteral(" ] ") + QStringLiteral("は、処理できませんでした。");
}

inline QString cannotHandleGoOn(const QString &path)
{
    return QStringLiteral("[ ") + path + QStringLiteral(" ] ") + QStringLiteral("は、処理できません。") + LineBreak +
           QStringLiteral("再生を続けますか？");
}

inline const QString PlaySizeRefused = QStringLiteral("メモリー不足のため設定のサイズでは、再生できません。") +
                                      LineBreak + QStringLiteral("再生サイズを［設定］で変更して下さい。");

} // namespace quorvid::playertexts
