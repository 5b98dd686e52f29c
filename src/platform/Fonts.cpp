// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <algorithm>

#include <fontconfig/fontconfig.h>

namespace quorvid {

void installFontSubstitutions()
{
    QFont::insertSubstitution(FontPGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(FontGothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(FontPMincho, QStringLiteral("IPAPMincho"));
}

namespace {

bool someFontCoversJapanese()
{
    FcPattern *pattern = FcPatternCreate();
    FcLangSet *languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8 *>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

// The thread starts during construction, so japaneseFound_ must stay declared before thread_, or
// its initializer could overwrite the finding.
FontConfigurationReader::FontConfigurationReader()
    : thread_([this] {
          FcInit();
          japaneseFound_ = someFontCoversJapanese();
      })
{
}

FontConfigurationReader::~FontConfigurationReader()
{
    wait();
}

void FontConfigurationReader::wait()
{
    // Joining twice throws; the check lets the destructor follow an explicit wait().
    if (thread_.joinable())
        thread_.join();
}

QFont programFont(const QString &family, double pointSize, bool bold, bool italic)
{
    // Asked by the installed name: a family that is not installed is first
    // searched for among all fonts before its substitute is tried, about a
    // millisecond for each new font.
    QFont font(QFont::substitute(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace quorvid

namespace quorvid {

QFont fontFittingWidth(const QFont &font, const QString &text, int width)
{
    constexpr double SmallestPoints = 5;
    QFont fitted = font;
    // pointSizeF() is -1 for a font sized in pixels; shrinking then starts from 9 points.
    double points = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : 9;
    // From 5.3 points the next size is max(5, 4.8) = 5, where the loop ends even if the text is
    // still too wide.
    while (QFontMetricsF(fitted).horizontalAdvance(text) > width && points > SmallestPoints) {
        points = std::max(SmallestPoints, points - 0.5);
        fitted.setPointSizeF(points);
    }
    return fitted;
}

} // namespace quorvid
