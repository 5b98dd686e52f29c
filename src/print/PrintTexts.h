// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the print window shows.

#include <QString>

namespace quorvid::printtexts {

// Captions: "印刷" and a full-width space before the player's caption, two
// half-width spaces before the path of a cut.
inline const QString PlayerCaptionStart = QStringLiteral("印刷　[");
inline const QString CutCaptionStart = QStringLiteral("印刷  [");
inline const QString CaptionEnd = QStringLiteral("]");

// Toolbar
inline const QString Close = QStringLiteral("終了");
inline const QString Print = QStringLiteral("印刷");
inline const QString Setup = QStringLiteral("設定");

// The print settings panel
inline const QString SizeHeading = QStringLiteral("印刷画像の大きさは、");
inline const QString StartPosition = QStringLiteral("印刷開始位置");
inline const QString FromPrintableCorner = QStringLiteral("印字可能領域左上から");
inline const QString Right = QStringLiteral("右へ：");
inline const QString Down = QStringLiteral("下へ：");
inline const QString Millimetres = QStringLiteral("mm");
inline const QString Magnification = QStringLiteral("印刷倍率");
inline const QString Percent = QStringLiteral("％");
inline const QString Preview = QStringLiteral("印刷プレビュー");
inline const QString Start = QStringLiteral("開  始");
inline const QString Cancel = QStringLiteral("ｷｬﾝｾﾙ");

// The printed size: "(幅)" width " mm × (高)" height " mmです。".
inline const QString SizeWidthLead = QStringLiteral("(幅)");
inline const QString SizeHeightLead = QStringLiteral(" mm × (高)");
inline const QString SizeTail = QStringLiteral(" mmです。");

// What assistive technology reads for the pictures and bars.
inline const QString PrintImage = QStringLiteral("印刷画像");
inline const QString PreviewPage = QStringLiteral("印刷プレビューの用紙");
inline const QString PreviewPicture = QStringLiteral("印刷プレビューの画像");
inline const QString RightSpin = QStringLiteral("右への位置");
inline const QString DownSpin = QStringLiteral("下への位置");
inline const QString MagnificationSpin = QStringLiteral("印刷倍率の値");

} // namespace quorvid::printtexts
