// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NumberText.h"

#include <gtest/gtest.h>

using namespace quorvid;

// Pins down how numbers become text and how text becomes numbers. Str puts a blank where a minus
// would stand, fileNumberText adds a closing blank to that, and Format follows a pattern of # and
// 0. parseFileNumber reads such text back, blanks included, and tells by its result whether the
// whole text was a number.
TEST(NumberText, StrOfWholeNumbersHasBlankOrMinus)
{
    EXPECT_EQ(Str(5LL), QStringLiteral(" 5"));
    EXPECT_EQ(Str(0LL), QStringLiteral(" 0"));
    EXPECT_EQ(Str(-60LL), QStringLiteral("-60"));
}

TEST(NumberText, StrOfRealNumbers)
{
    // The second value counts significant digits: 1/3 with 7 gives seven threes. With 15, the
    // error of 0.1 + 0.2, which sits in the 17th digit, is rounded away. Negative zero loses its
    // sign and gets the blank.
    struct Case {
        double value;
        int digits;
        const char *text;
    } cases[] = {
        {150.5, 15, " 150.5"},  {-60, 7, "-60"},         {8730, 7, " 8730"},
        {1365.25f, 7, " 1365.25"}, {0.1 + 0.2, 15, " 0.3"}, {-0.0, 7, " 0"},
        {1.0 / 3.0, 7, " 0.3333333"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Str(c.value, c.digits), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumberText, FileNumberTextEndsInOneBlank)
{
    EXPECT_EQ(fileNumberText(5, 15), QStringLiteral(" 5 "));
    EXPECT_EQ(fileNumberText(150.5, 15), QStringLiteral(" 150.5 "));
    EXPECT_EQ(fileNumberText(-60, 7), QStringLiteral("-60 "));
}

TEST(NumberText, Fix)
{
    EXPECT_EQ(Fix(2.7), 2);
    // The fraction is cut towards zero; rounding down would give -3.
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Fix(5), 5);
}

TEST(NumberText, FormatPatterns)
{
    // Halves go away from zero and are judged by the decimal text: 1.005 is stored slightly below
    // itself, yet gives 1.01. A # leaves out a leading zero, so 0.5 gives ".5" and 0 gives
    // nothing. A negative value that rounds to zero drops its minus.
    struct Case {
        double value;
        const char *pattern;
        const char *text;
    } cases[] = {
        {3, "#0.0", "3.0"},         {3.05, "#0.0", "3.1"},        {0.04, "#0.0", "0.0"},
        {0.5, "#0.0", "0.5"},       {12.34, "#0.0", "12.3"},      {0.5, "###.0", ".5"},
        {123.45, "###.0", "123.5"}, {1234.56, "###.0", "1234.6"}, {0, "####", ""},
        {7.5, "####", "8"},         {1234, "####", "1234"},       {99.95, "#####.0", "100.0"},
        {0.15, "#0.0", "0.2"},      {-2.25, "#0.0", "-2.3"},      {-0.01, "#0.0", "0.0"},
        {1.005, "#######.00", "1.01"}, {25.4, "#######.00", "25.40"}, {0.001, "#######.00", ".00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
            << c.value << " " << c.pattern;
}

TEST(NumberText, ParseFileNumber)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {" 5 ", true, 5},     {" 150.5 ", true, 150.5}, {"-60 ", true, -60}, {"\t7\t", true, 7},
        {"1E+07", true, 1e7}, {"", false, 0},           {"   ", false, 0},   {"abc", false, 0},
        {"5x", false, 0},     {"1,000", false, 0},      {"inf", false, 0},   {"nan", false, 0},
        {"1e400", false, 0},
    };
    for (const Case &c : cases) {
        // Compared only after success, so the test promises nothing about the value when parsing
        // fails.
        double value = -1;
        EXPECT_EQ(parseFileNumber(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}
