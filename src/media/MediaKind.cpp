// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaKind.h"

namespace quorvid {

namespace {

// Sorts files into kinds by the end of their path and matches file names against lists of
// wildcards. The kind tests compare the last three characters with fixed endings, with no look for
// a dot, so "clip.mpeg" is judged by "peg". For filtering, filterPattern() picks a ";"-separated
// list from the table or the user's own, WildcardPattern splits and folds it once, and matches()
// tries its parts on each folded name.
QStringView lastThree(const QString &path)
{
    return QStringView(path).right(3);
}

bool oneOf(QStringView ending, std::initializer_list<const char *> endings)
{
    for (const char *candidate : endings) {
        if (ending == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

MediaKind mediaKindOf(const QString &path)
{
    const QStringView ending = lastThree(path);
    if (oneOf(ending, {"bmp", "ico", "emf", "wmf", "dib", "BMP", "ICO", "EMF", "WMF", "DIB"}))
        return MediaKind::PictureItem;
    if (oneOf(ending, {"jpg", "JPG"}))
        return MediaKind::JpegItem;
    return MediaKind::MovieItem;
}

bool isMpegPath(const QString &path)
{
    return oneOf(lastThree(path), {"mpg", "dat", "enc", "m1v", "mp2", "mpa", "mpe", "mpv", "mpm"});
}

const std::array<FilterEntry, FilterCount> &FilterTable()
{
    // Built on the first call and shared from then on. The order of the rows is the index
    // filterPattern() takes, so the last row must stay at UserFilterIndex; its patterns are empty
    // because the user's text replaces them. Besides "*.dat" in the first three rows, the second
    // pattern adds "*.mid" and "*.rim" to the sound row.
    static const std::array<FilterEntry, FilterCount> table{{
        {QStringLiteral("動画・画像･ｻｳﾝﾄﾞ"),
         QStringLiteral("*.mpg;*.mov;*.avi;*.bmp;*.jpg;*.ico;*.wav;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs;*.aif;*.snd;*.aifc;*.aiff;*.au"),
         QStringLiteral("*.mpg;*.dat;*.mov;*.avi;*.bmp;*.jpg;*.ico;*.wav;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs;*.aif;*.snd;*.aifc;*.aiff;*.au")},
        {QStringLiteral("動画・画像"),
         QStringLiteral("*.mpg;*.mov;*.avi;*.bmp;*.jpg;*.ico;*.emf;*.wmf;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs"),
         QStringLiteral("*.mpg;*.dat;*.mov;*.avi;*.bmp;*.jpg;*.ico;*.emf;*.wmf;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs")},
        {QStringLiteral("動画"),
         QStringLiteral("*.mpg;*.mov;*.avi;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs"),
         QStringLiteral("*.mpg;*.dat;*.mov;*.avi;*.mpa;*.mpv;*.enc;*.m1v;*.mp2;*.mpe;*.mpeg;*.mpm;*.vbs")},
        {QStringLiteral("画像"), QStringLiteral("*.bmp;*.jpg;*.ico;*.emf;*.wmf"),
         QStringLiteral("*.bmp;*.jpg;*.ico;*.emf;*.wmf")},
        {QStringLiteral("ｻｳﾝﾄﾞ"), QStringLiteral("*.wav;*.aif;*.snd;*.aifc;*.aiff;*.au"),
         QStringLiteral("*.wav;*.mid;*.rim;*.aif;*.snd;*.aifc;*.aiff;*.au")},
        {QStringLiteral("総てのﾌｧｲﾙ"), QStringLiteral("*.*"), QStringLiteral("*.*")},
        {QStringLiteral("ﾕｰｻﾞｰ設定"), QString(), QString()},
    }};
    return table;
}

QString filterPattern(int index, int includeDat, const QString &userPattern)
{
    if (index < 0 || index >= FilterCount)
        return QString();
    if (index == UserFilterIndex)
        return userPattern;
    const FilterEntry &entry = FilterTable()[static_cast<size_t>(index)];
    return includeDat == 0 ? entry.pattern : entry.patternWithDat;
}

WildcardPattern::WildcardPattern(const QString &patterns)
{
    for (const QString &part : patterns.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        // "*.AVI; ;*.mpg" leaves "*.avi" and "*.mpg": blank parts between separators are dropped
        // after trimming.
        if (!trimmed.isEmpty())
            parts_ << trimmed.toCaseFolded();
    }
}

bool WildcardPattern::matches(const QString &fileName) const
{
    // An empty list matches no file, rather than every file.
    if (parts_.isEmpty())
        return false;
    // The parts were folded in the constructor, so the name needs the same folding before units
    // can be compared.
    const QString folded = fileName.toCaseFolded();
    for (const QString &part : parts_) {
        // "*.*" names every file, also those without a dot.
        if (part == QLatin1String("*.*") || wildcardMatch(part, folded))
            return true;
    }
    return false;
}

bool wildcardMatch(QStringView pattern, QStringView name)
{
    // When a unit fails after a "*", the match resumes one unit further on in the name. For
    // "*.mpg" on "a.b.mpg", the first "." fits, "m" fails on "b", and the retries reach the second
    // ".", where the rest fits.
    return wildcardMatchUnits(pattern, name.size(), [name](qsizetype i) { return name[i]; });
}

} // namespace quorvid
