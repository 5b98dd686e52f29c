// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three Japanese font names the program's windows ask for, and the
// installed fonts that stand in for them.

#include <QFont>
#include <QString>

#include <thread>

namespace quorvid {

inline const QString FontPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString FontGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString FontPMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Maps the three names to IPAPGothic, IPAGothic and IPAPMincho. Call once
// after the application object exists.
void installFontSubstitutions();

// Reads the system's font configuration (some sixty files and the font
// caches, about 7 ms) on a thread of its own while the toolkit connects to
// the display. Made before the application object; wait() before the first
// text is measured or drawn, so the toolkit finds the configuration read
// instead of reading it a second time beside this thread. It also looks
// whether any installed font covers Japanese.
class FontConfigurationReader {
public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader &) = delete;
    FontConfigurationReader &operator=(const FontConfigurationReader &) = delete;

    void wait();
    // After wait(): some installed font covers Japanese.
    bool japaneseFontFound() const { return japaneseFound_; }

private:
    bool japaneseFound_ = false;
    std::thread thread_;
};

// The line (with its newline) said on standard error when no installed
// font covers Japanese: the program then draws its texts with the fonts
// there are, as boxes where they have no glyph.
inline constexpr char NoJapaneseFontLine[] =
    "quorvid: 日本語のフォントがありません。fonts-ipafont-gothic と fonts-ipafont-mincho"
    "（または fonts-noto-cjk）をインストールしてください。\n";

// A font of the given family (its installed stand-in, for the three names
// above) and size in points.
QFont programFont(const QString &family, double pointSize, bool bold = false, bool italic = false);

// `font`, made smaller in half points (down to 5 points) until `text`
// fits into `width` pixels on one line; as it is when it fits already.
QFont fontFittingWidth(const QFont &font, const QString &text, int width);

} // namespace quorvid
