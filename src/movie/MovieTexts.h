// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The movie player's own texts: panel captions, accessible names and error
// reports.

#include <QString>

namespace quorvid::movietexts {

// Holds the Japanese wording for the player's controls, its position and length display and its
// error reports. The strings are constants without logic. As inline variables they are one object
// each for the whole program, however many sources include the header.
inline const QString Play = QStringLiteral("再生");
inline const QString Pause = QStringLiteral("一時停止");
inline const QString Stop = QStringLiteral("停止");
inline const QString ToStart = QStringLiteral("先頭へ");
inline const QString ToEnd = QStringLiteral("末尾へ");
inline const QString SelectionStart = QStringLiteral("選択範囲の開始");
inline const QString SelectionEnd = QStringLiteral("選択範囲の終了");
// One-character forms of the two captions above.
inline const QString SelectionStartShort = QStringLiteral("[");
inline const QString SelectionEndShort = QStringLiteral("]");
inline const QString Tracker = QStringLiteral("再生位置");
// The space at the end belongs to the text, so a value can be appended directly.
inline const QString PositionPrefix = QStringLiteral("位置 ");
inline const QString LengthPrefix = QStringLiteral("長さ ");
inline const QString Picture = QStringLiteral("動画");
inline const QString FullScreenPicture = QStringLiteral("動画（全画面）");

// From here on the texts are whole sentences with their own full stop, to be shown as they are.
inline const QString PartialPlayback = QStringLiteral("このファイルの一部のストリームは再生できません。");
inline const QString FileMissing = QStringLiteral("ファイルが見つかりません。");
inline const QString NotAFile = QStringLiteral("ファイルではありません。");
inline const QString UnknownFormat = QStringLiteral("ファイルの形式を認識できません。");
inline const QString NothingToPlay = QStringLiteral("再生できるストリームがありません。");
inline const QString CorruptFile = QStringLiteral("ファイルが壊れているため再生できません。");
inline const QString OpenTimedOut = QStringLiteral("ファイルを時間内に開けませんでした。");
inline const QString PlayerUnavailable = QStringLiteral("動画プレーヤーを起動できません。");

} // namespace quorvid::movietexts
