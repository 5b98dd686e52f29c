// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a file is shown, told by the last three characters of its path, and
// the file-type entries of the main window with their wildcard patterns.

#include <QString>
#include <QStringList>
#include <array>

namespace quorvid {

enum class MediaKind { PictureItem = 0, MovieItem = 1, JpegItem = 2 };

// "bmp", "ico", "emf", "wmf", "dib" (all lower or all upper case) are
// pictures, "jpg"/"JPG" JPEG images, anything else a movie. Case-sensitive:
// "Jpg" is a movie.
MediaKind mediaKindOf(const QString &path);

// The narrower MPEG test: "mpg", "dat", "enc", "m1v", "mp2", "mpa", "mpe",
// "mpv", "mpm", lower case only.
bool isMpegPath(const QString &path);

struct FilterEntry {
    QString text;
    QString pattern;        // used while IncludeDat is 0
    QString patternWithDat; // used while IncludeDat is not 0
};

constexpr int FilterCount = 7;
constexpr int UserFilterIndex = 6; // "ﾕｰｻﾞｰ設定": the pattern is UserPattern

const std::array<FilterEntry, FilterCount> &FilterTable();

// The pattern of entry `index` for the given IncludeDat; entry 6 gives
// `userPattern`. An index outside 0..6 gives an empty text.
QString filterPattern(int index, int includeDat, const QString &userPattern);

// A ";"-separated list of wildcard patterns ("*" any run, "?" any one
// character), matched against whole file names without regard to case.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &patterns = QString());
    bool matches(const QString &fileName) const;
    bool isEmpty() const { return parts_.isEmpty(); }
    // The patterns between the ";", trimmed and folded, empty ones dropped.
    const QStringList &parts() const { return parts_; }

private:
    QStringList parts_; // folded to lower case, empty parts dropped
};

// One wildcard (no ";") against a name, both already folded to one case.
bool wildcardMatch(QStringView pattern, QStringView name);

// The match of wildcardMatch() over any text of code units: the name's
// unit at i is taken as unitAt(i), so a caller can fold it as it is read.
// An iterative match with one back-track point for the last "*": linear in
// practice, never exponential.
template <typename Pattern, typename UnitAt>
bool wildcardMatchUnits(const Pattern &pattern, qsizetype nameSize, UnitAt unitAt)
{
    const qsizetype patternSize = static_cast<qsizetype>(pattern.size());
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < nameSize) {
        if (p < patternSize && (pattern[p] == '?' || pattern[p] == unitAt(n))) {
            ++p;
            ++n;
        } else if (p < patternSize && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == '*')
        ++p;
    return p == patternSize;
}

} // namespace quorvid
