// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WrappingCheckBox.h"
#include "settings/SettingsDialogRules.h"
#include "settings/SettingsDialogTexts.h"

#include <gtest/gtest.h>

using namespace quorvid;

TEST(SettingsDialogRules, LeadingNumber)
{
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"100", 100}, {" 150.5", 150.5}, {"12abc", 12}, {"-5", -5}, {"+7", 7}, {"", 0},
        {"abc", 0},   {".", 0},          {"1.2.3", 1.2}, {"  -", 0}, {"0.5%", 0.5}, {"1e5", 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SettingsDialogRules, HalvesRoundToEven)
{
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(84.4), 84);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
}

TEST(SettingsDialogRules, EditFlipBothWays)
{
    for (int flip = 0; flip < 4; ++flip)
        EXPECT_EQ(editFlipFrom(flipsVertically(flip), flipsHorizontally(flip)), flip);
    EXPECT_EQ(editFlipFrom(true, false), 1);
    EXPECT_EQ(editFlipFrom(false, true), 2);
}

TEST(SettingsDialogRules, DrawWaitLabel)
{
    EXPECT_EQ(drawWaitLabel(3000), QStringLiteral("3.0"));
    EXPECT_EQ(drawWaitLabel(3100), QStringLiteral("3.1"));
    EXPECT_EQ(drawWaitLabel(100), QStringLiteral("0.1"));
    EXPECT_EQ(drawWaitLabel(0), QStringLiteral("0.0"));
    EXPECT_EQ(drawWaitLabel(10000), QStringLiteral("10.0"));
}

TEST(SettingsDialogRules, TheFirstChangeAfterEnteringIsNotChecked)
{
    PercentEntry entry;
    // Typing 1500: the fourth digit is out of range.
    entry.entered();
    EXPECT_FALSE(entry.changed("1"));
    EXPECT_FALSE(entry.changed("15"));
    EXPECT_FALSE(entry.changed("150"));
    EXPECT_TRUE(entry.changed("1500"));
    // A minus sign, then a digit.
    entry.reset();
    entry.entered();
    EXPECT_FALSE(entry.changed("-"));
    EXPECT_TRUE(entry.changed("-5"));
    // Before any box was entered, nothing is checked.
    PercentEntry fresh;
    EXPECT_FALSE(fresh.changed("5000"));
    EXPECT_EQ(fresh.state(), 0);
}

TEST(CaptionLines, BreakOnlyAtTheCaptionsOwnBlanks)
{
    // Every character one unit wide.
    const auto count = [](const QString &text) { return static_cast<double>(text.size()); };
    namespace st = settingstexts;
    struct Case {
        QString caption;
        double width;
        QStringList lines;
    } cases[] = {
        {st::CaptureColour, 12, {"ｶｯﾄ､ｺﾋﾟｰ､", "印刷色"}},
        {st::JpegQuality, 10, {"・ JPEG", "圧縮係数"}},                  // the blank inside the line stays
        {st::JpegQuality, 40, {st::JpegQuality}},                       // room enough: the caption unchanged
        {st::IncludeDat, 17, {"動画の拡張子に＊．ｄａｔを含める。", "（Ｖｉｄｅｏ ＣＤ）"}},
        {st::IncludeDat, 6, {"動画の拡張子に＊．ｄａｔを含める。", "（Ｖｉｄｅｏ", "ＣＤ）"}}, // a wide word stays whole
        {"ab cd ef", 5, {"ab cd", "ef"}},
        {"ab cd ef", 4, {"ab", "cd", "ef"}},
        {"  lead in", 7, {"  lead", "in"}},                               // leading blanks are the caption's
        {"end   ", 4, {"end"}},                                           // trailing blanks that do not fit go
        {"a\u3000b", 1, {"a", "b"}},                                     // the ideographic blank too
        {"", 10, {}},
    };
    for (const Case &c : cases) {
        const QStringList lines = captionLines(c.caption, c.width, count);
        EXPECT_EQ(lines, c.lines) << c.caption.toStdString() << " in " << c.width;
        // Nothing but blanks at the breaks is left out.
        QString kept = lines.join(QString());
        QString all = c.caption;
        kept.remove(QLatin1Char(' ')).remove(QChar(0x3000));
        all.remove(QLatin1Char(' ')).remove(QChar(0x3000));
        EXPECT_EQ(kept, all);
    }
}
