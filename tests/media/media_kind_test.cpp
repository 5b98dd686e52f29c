// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaKind.h"

#include <gtest/gtest.h>

using namespace quorvid;

// Checks how a path's ending selects its media kind, which wildcard patterns the file filters
// offer, and how such patterns match names. In the sound test the string from filterPattern goes
// straight into WildcardPattern, so table and matcher are checked together. The later tests cover
// path joining, right-click rows and the fixed-size play queue.
TEST(MediaKind, ByTheLastThreeCharactersCaseSensitively)
{
    // An ending counts in all lower or all upper case, so b.Bmp falls back to MovieItem. No dot is
    // needed: xbmp and ico are pictures, while b.jpeg ends in peg and is no JpegItem.
    struct Case {
        const char *path;
        MediaKind kind;
        // Decided apart from kind: b.mpg and b.MPG are both MovieItem, yet just the lower-case one
        // is true.
        bool mpeg;
    } cases[] = {
        {"/a/b.bmp", MediaKind::PictureItem, false}, {"/a/b.BMP", MediaKind::PictureItem, false},
        {"/a/b.DIB", MediaKind::PictureItem, false}, {"/a/b.dib", MediaKind::PictureItem, false},
        {"/a/b.wmf", MediaKind::PictureItem, false}, {"/a/b.EMF", MediaKind::PictureItem, false},
        {"/a/b.Bmp", MediaKind::MovieItem, false},   {"/a/b.jpg", MediaKind::JpegItem, false},
        {"/a/b.JPG", MediaKind::JpegItem, false},    {"/a/b.Jpg", MediaKind::MovieItem, false},
        {"/a/b.jpeg", MediaKind::MovieItem, false},  {"/a/b.mpeg", MediaKind::MovieItem, false},
        {"/a/b.mpg", MediaKind::MovieItem, true},    {"/a/b.MPG", MediaKind::MovieItem, false},
        {"/a/b.dat", MediaKind::MovieItem, true},    {"/a/b.m1v", MediaKind::MovieItem, true},
        {"/a/b.wav", MediaKind::MovieItem, false},   {"xbmp", MediaKind::PictureItem, false},
        {"mp", MediaKind::MovieItem, false},         {"", MediaKind::MovieItem, false},
        {"ico", MediaKind::PictureItem, false},      {"/a/b.mpv", MediaKind::MovieItem, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mediaKindOf(QString::fromUtf8(c.path)), c.kind) << c.path;
        EXPECT_EQ(isMpegPath(QString::fromUtf8(c.path)), c.mpeg) << c.path;
    }
}

TEST(FilterTable, EntriesAndColumns)
{
    ASSERT_EQ(FilterTable().size(), 7u);
    EXPECT_EQ(FilterTable()[0].text, QStringLiteral("動画・画像･ｻｳﾝﾄﾞ"));
    EXPECT_EQ(FilterTable()[6].text, QStringLiteral("ﾕｰｻﾞｰ設定"));
    EXPECT_EQ(filterPattern(3, 0, "x"), QStringLiteral("*.bmp;*.jpg;*.ico;*.emf;*.wmf"));
    EXPECT_EQ(filterPattern(3, 1, "x"), filterPattern(3, 0, "x"));
    EXPECT_EQ(filterPattern(5, 1, "x"), QStringLiteral("*.*"));
    // Entry 6 hands back the caller's third argument; entries 3 and 5 above ignore their "x".
    EXPECT_EQ(filterPattern(6, 0, "*.txt"), QStringLiteral("*.txt"));
    EXPECT_EQ(filterPattern(6, 1, ""), QString());
    // Indexes just outside 0 to 6 give an empty pattern.
    EXPECT_EQ(filterPattern(7, 0, "x"), QString());
    EXPECT_EQ(filterPattern(-1, 0, "x"), QString());
    EXPECT_TRUE(filterPattern(2, 1, "").startsWith(QStringLiteral("*.mpg;*.dat;")));
    EXPECT_FALSE(filterPattern(0, 0, "").contains(QStringLiteral("*.emf")));
    EXPECT_TRUE(filterPattern(1, 0, "").contains(QStringLiteral("*.emf")));
}

TEST(FilterTable, SoundEntryGainsMidiOnlyWithDat)
{
    const WildcardPattern without(filterPattern(4, 0, {}));
    const WildcardPattern with(filterPattern(4, 1, {}));
    for (const char *name : {"song.mid", "tone.rim"}) {
        EXPECT_FALSE(without.matches(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(with.matches(QString::fromUtf8(name))) << name;
    }
    EXPECT_TRUE(without.matches(QStringLiteral("a.WAV")));
    EXPECT_FALSE(WildcardPattern(filterPattern(0, 0, {})).matches(QStringLiteral("vcd.dat")));
    EXPECT_TRUE(WildcardPattern(filterPattern(0, 1, {})).matches(QStringLiteral("vcd.dat")));
}

TEST(WildcardPattern, MatchesWithoutRegardToCase)
{
    // Semicolons separate alternatives, and a space after one is skipped. An alternative has to
    // cover the whole name, so *.mpg misses a.mpg.txt, but *.* also takes README, which has no
    // dot. Without any alternative, as in ";;", nothing matches.
    struct Case {
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"*.mpg", "a.mpg", true},        {"*.mpg", "A.MPG", true},      {"*.mpg", "a.mpeg", false},
        {"*.mpg", "a.mpg.txt", false},   {"*.mpg;*.txt", "x.TXT", true}, {"*.*", "README", true},
        {"*.*", "a.b", true},            {"a?c", "abc", true},          {"a?c", "ac", false},
        {"*", "anything", true},         {"", "a.mpg", false},          {";;", "a", false},
        {"*.mpg; *.wav", "x.wav", true}, {"日本*.jpg", "日本語.JPG", true}, {"*a*b*c", "xaybzc", true},
        {"*a*b*c", "xaybz", false},      {"a*", "b", false},            {"?", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)), c.matches)
            << c.pattern << " " << c.name;
}

TEST(WildcardPattern, ManyStarsStayFast)
{
    // Back-tracking must stay linear-ish: this would take ages if it were
    // exponential.
    const QString name = QString(5000, QLatin1Char('a'));
    // The name holds no b, so the match must fail, though each starred part fits at thousands of
    // positions.
    EXPECT_FALSE(WildcardPattern(QString("*a").repeated(30) + "b").matches(name));
}

#include "media/Browser.h"
#include "media/FolderScan.h"
#include "media/HandOver.h"
#include "core/ProgramState.h"

TEST(Paths, OneSeparatorBetweenFolderAndName)
{
    EXPECT_EQ(joinPath("/", "a.mpg"), QStringLiteral("/a.mpg"));
    EXPECT_EQ(joinPath("/media/cd", "a.mpg"), QStringLiteral("/media/cd/a.mpg"));
    EXPECT_EQ(joinPath("/media/cd/", "a.mpg"), QStringLiteral("/media/cd/a.mpg"));
}

TEST(RightClick, RowUnderThePointer)
{
    // The row is top plus the whole rows above y: 500 / 240 gives 2, and 10 + 2 is 12. A result
    // equal to count is already -1. A negative y is refused too, although rounding down from top 2
    // would give row 1, which exists.
    struct Case {
        int top;
        double y, rowHeight;
        int count, row;
    } cases[] = {
        {10, 500, 12 * 20, 50, 12}, // 500 twips below the top, rows of 12 points
        {0, 0, 240, 3, 0},
        {0, 239, 240, 3, 0},
        {0, 240, 240, 3, 1},
        {0, 720, 240, 3, -1}, // below the last row
        {0, 10, 240, 0, -1},  // an empty list
        {2, -5, 240, 9, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quorvid::rightClickRow(c.top, c.y, c.rowHeight, c.count), c.row) << c.top << " " << c.y;
}

TEST(PlayQueue, RunCopiesUpToTheSlots)
{
    // An empty path keeps its place, and slots after the run are empty strings.
    const QStringList queue = quorvid::playQueueFrom({"a", "", "b"});
    ASSERT_EQ(queue.size(), quorvid::PlayQueueSlots);
    EXPECT_EQ(queue.mid(0, 4), QStringList({"a", "", "b", ""}));
    QStringList many;
    for (int i = 0; i < 2100; ++i)
        many << QString::number(i);
    // The numbers start at 0, so a last entry of 2001 means 2002 slots; the other 98 paths are
    // dropped.
    const QStringList full = quorvid::playQueueFrom(many);
    ASSERT_EQ(full.size(), quorvid::PlayQueueSlots);
    EXPECT_EQ(full.last(), QStringLiteral("2001"));
}
