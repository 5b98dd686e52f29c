// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the cut clipboard window shows, and the texts of adding a cut.

#include <QString>

namespace quorvid::cuttexts {

inline const QString Caption = QStringLiteral("カットクリップボード");

// What assistive technology reads for the window's pictures and bars.
inline const QString Thumbnail = QStringLiteral("カットの縮小画像");
inline const QString FullSizeCut = QStringLiteral("カット");
inline const QString SelectionFrame = QStringLiteral("選択枠");
inline const QString GalleryScroll = QStringLiteral("カット一覧のスクロール");
inline const QString CutScrollDown = QStringLiteral("縦スクロール");
inline const QString CutScrollAcross = QStringLiteral("横スクロール");

// Toolbar captions; the enlarge button offers "縮小" while the enlarged view
// is shown.
inline const QString Close = QStringLiteral("終了");
inline const QString Copy = QStringLiteral("コピー");
inline const QString Print = QStringLiteral("印刷");
inline const QString Save = QStringLiteral("保存");
inline const QString Enlarge = QStringLiteral("拡大");
inline const QString Reduce = QStringLiteral("縮小");

// Adding a cut: the gallery is full, or the new cut could not be made.
inline const QString LimitReached = QStringLiteral("これ以上カットできません。");
inline const QString LimitReachedTitle = QStringLiteral("Filmvane カットカタログ");
inline const QString CutFailed = QStringLiteral("カットできません。倍率を小さく設定して下さい。");
inline const QString CutFailedTitle = QStringLiteral("Quorvid カットカタログ");

// Saving a cut.
inline const QString SaveDialogTitle = QStringLiteral("ﾋﾟｲｸﾁｬｰの保存");
inline const QString SaveFilter = QStringLiteral("画像ファイル(*.bmp:*.jpg)|*.bmp;*.jpg");
inline const QString OverwriteQuestion = QStringLiteral("ファイルを上書きしますか？");
inline const QString OverwriteTitle = QStringLiteral("上書き確認");
inline const QString WriteErrorTitle = QStringLiteral("書き込みエラー");
// On the line after the system's description of the failure.
inline const QString WriteError = QStringLiteral("ﾋﾞｯﾄｲﾒｰｼﾞﾟを正しく書き込めませんでした。");

} // namespace quorvid::cuttexts
