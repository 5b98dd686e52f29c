// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the settings dialog shows.

#include <QString>

namespace quorvid::settingstexts {

// Inline, so the sources that include this header share one object. The test helper windowIds
// compares whole titles, so a lookup of this window has to follow each change here.
inline const QString Caption = QStringLiteral("Quorvidの設定");
// What assistive technology calls the page control.
inline const QString Pages = QStringLiteral("設定のページ");
// ... and the number boxes and spin buttons without a caption of their own.
inline const QString ImageTimeName = QStringLiteral("画像ファイルの表示時間");
// The spoken names leave out the leading ・ and the padding that visible labels such as ListFont
// carry.
inline const QString ListFontSizeName = QStringLiteral("リスト文字サイズ");
// Cutting and printing each get a full name here, because the visible caption Zoom is the same
// bare 倍率 for either.
inline const QString CutZoomName = QStringLiteral("カット・コピー倍率");
inline const QString PrintZoomName = QStringLiteral("印刷倍率");
inline const QString JpegQualityName = QStringLiteral("JPEG圧縮係数");
inline const QString DrawWaitName = QStringLiteral("描画待ち時間");
inline const QString GrabSecondName = QStringLiteral("コピーするポジション");
// The spaces belong to the caption: one leads, two stand between the full-width letters. Code that
// compares it must not trim.
inline const QString Ok = QStringLiteral(" Ｏ  Ｋ");
inline const QString Save = QStringLiteral("保  存");
// Half-width katakana are code points of their own: a plain comparison with full-width キャンセル
// fails, and a voiced mark counts separately, so ﾀﾞﾌﾞﾙ is five characters long.
inline const QString Cancel = QStringLiteral("ｷｬﾝｾﾙ");
inline const QString Page0 = QStringLiteral("再生、他");
inline const QString Page1 = QStringLiteral("ｶｯﾄ･ｺﾋﾟｰ･印刷");
inline const QString Page2 = QStringLiteral("ActiveMovie");

inline const QString PlaySizeFrame = QStringLiteral("再生ｻｲｽﾞ");
inline const QString Original = QStringLiteral("ｵﾘｼﾞﾅﾙ");
inline const QString Double = QStringLiteral("ﾀﾞﾌﾞﾙ");
inline const QString Sixteenth = QStringLiteral("1/16ｽｸﾘｰﾝ");
inline const QString Quarter = QStringLiteral("1/4ｽｸﾘｰﾝ");
inline const QString Half = QStringLiteral("1/2ｽｸﾘｰﾝ");
inline const QString Maximum = QStringLiteral("ﾏｷｼﾏﾑ");
inline const QString AutoStart = QStringLiteral("ｵｰﾄｽﾀｰﾄ");
// Holds no line break, unlike SaveFailed. The run of spaces is padding, so shortening it moves the
// pattern list within the label.
inline const QString ImageTime = QStringLiteral("・画像ファイルの表示時間       (*.bmp;*.dib;*.ico)");
inline const QString Seconds = QStringLiteral("秒");
inline const QString Omega = QStringLiteral("Ω");
inline const QString StopSaver = QStringLiteral("再生中はｽｸﾘｰﾝｾｲﾊﾞｰを止める。");
inline const QString QuietErrors = QStringLiteral("処理できないファイルの場合でも  エラーメッセージを表示しない。");
inline const QString ListFont = QStringLiteral("・検索､登録リスト文字サイズ");
inline const QString Point = QStringLiteral("Point");
inline const QString FullScreen = QStringLiteral("フルスクリーン再生");

inline const QString CaptureColour = QStringLiteral("ｶｯﾄ､ｺﾋﾟｰ､        印刷色");
inline const QString ShownColour = QStringLiteral("表示色");
inline const QString InvertedColour = QStringLiteral("反転色");
inline const QString CutRangeFrame = QStringLiteral("ｶｯﾄ､ｺﾋﾟｰ範囲");
inline const QString WholePicture = QStringLiteral("全画面");
inline const QString SelectedRange = QStringLiteral("範囲指定");
inline const QString Zoom = QStringLiteral("倍率");
inline const QString Percent = QStringLiteral("%");
inline const QString PrintRangeFrame = QStringLiteral("印刷範囲");
inline const QString FlipFrame = QStringLiteral("編集画像反転");
// With Horizontal, the pair that editFlipFrom joins into one number, vertical first; both may be
// set at once.
inline const QString Vertical = QStringLiteral("縦方向");
inline const QString Horizontal = QStringLiteral("横方向");
inline const QString SaveFormatFrame = QStringLiteral("画像保存形式");
inline const QString Bmp = QStringLiteral("ＢＭＰ");
// Full-width letters, whereas JpegGrey uses ASCII ones: a search for "JPEG" finds JpegGrey but not
// this.
inline const QString Jpeg = QStringLiteral("ＪＰＥＧ");
inline const QString JpegGrey = QStringLiteral("JPEGグレー");
inline const QString JpegQuality = QStringLiteral("・ JPEG           圧縮係数");

inline const QString DisplayPanel = QStringLiteral("表示パネル");
inline const QString ControlPanel = QStringLiteral("制御パネル");
inline const QString PositionControls = QStringLiteral("ﾎﾟｼﾞｼｮﾝｺﾝﾄﾛｰﾙ");
inline const QString SelectionControls = QStringLiteral("選択コントロール");
inline const QString Tracker = QStringLiteral("つまみの表示");
inline const QString Loop = QStringLiteral("ループ再生する。");
// Names no unit; drawWaitLabel turns the milliseconds into seconds, 1500 giving "1.5".
inline const QString DrawWait = QStringLiteral("・カタログ製作中、ＭＰＥＧ    ファイルの描画待ち時間");
// The gap before を splits a phrase purely for layout.
inline const QString GrabSecond = QStringLiteral("・カタログ製作中、イメージ    をコピーするポジション");
// The full-width ＊．ｄａｔ is for reading only; as a file pattern it would not match "x.dat".
inline const QString IncludeDat = QStringLiteral("動画の拡張子に＊．ｄａｔを含める。                      （Ｖｉｄｅｏ ＣＤ）");

// When QUORVID.CSF cannot be written (the settings stay in force).
inline const QString SaveFailed = QStringLiteral("設定をファイル（QUORVID.CSF）に保存できませんでした。\n設定は今回の終了まで有効です。");

} // namespace quorvid::settingstexts
