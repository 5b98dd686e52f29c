#include "media/RegisteredListRules.h"

#include <gtest/gtest.h>

using namespace quorvid;

namespace {

QStringList numbered(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/m/%1.mpg").arg(i);
    return paths;
}

QStringList pick(const QStringList &from, const QList<qsizetype> &rows)
{
    QStringList picked;
    for (qsizetype row : rows)
        picked << from.at(row);
    return picked;
}

TEST(RegisterSelected, CapacityTestRunsBeforeEveryIndex)
{
    const struct {
        const char *name;
        qsizetype present;
        int shown;
        QList<qsizetype> selected;
        QList<qsizetype> appended;
        bool message;
    } cases[] = {
        {"room for all, any order", 0, 6, {4, 1, 1, 9}, {1, 4}, false},
        {"1999 + 3 adds one", 1999, 5, {0, 2, 4}, {0}, true},
        {"full at an unselected index", 1999, 3, {0}, {0}, true},
        {"the last index fills it", 1999, 3, {2}, {2}, false},
        {"full before the first index", 2000, 1, {}, {}, true},
        {"beyond the limit already", 2400, 2, {0, 1}, {}, true},
        {"full with an empty shown list", 2000, 0, {}, {}, false},
    };
    for (const auto &c : cases) {
        const QStringList shown = numbered(c.shown);
        const RegisterOutcome outcome = registerSelected(c.present, shown, c.selected);
        EXPECT_EQ(outcome.toAppend, pick(shown, c.appended)) << c.name;
        EXPECT_EQ(outcome.showCapacityMessage, c.message) << c.name;
    }
}

TEST(RegisterAll, AppendsInOrderUpToTheLimit)
{
    const struct {
        qsizetype present;
        int shown;
        int appended;
        bool message;
    } cases[] = {
        {0, 3, 3, false},
        {1997, 3, 3, false}, // exactly 2000, no index left to test
        {1998, 5, 2, true},
        {2000, 1, 0, true},
    };
    for (const auto &c : cases) {
        const QStringList shown = numbered(c.shown);
        const RegisterOutcome outcome = registerAll(c.present, shown);
        EXPECT_EQ(outcome.toAppend, shown.mid(0, c.appended)) << c.present;
        EXPECT_EQ(outcome.showCapacityMessage, c.message) << c.present;
    }
}

TEST(DeleteSelected, KeepsTheOthersInOrder)
{
    const QStringList entries = {"/a", "/b", "/c", "/d", "/e", "/f", "/b"};
    EXPECT_EQ(deleteSelected(entries, {2, 5}), QStringList({"/a", "/b", "/d", "/e", "/b"}));
    EXPECT_EQ(deleteSelected(entries, {6, 0, 6}), QStringList({"/b", "/c", "/d", "/e", "/f"}));
    EXPECT_EQ(deleteSelected(entries, {}), entries);
    EXPECT_EQ(deleteSelected(entries, {0, 1, 2, 3, 4, 5, 6}), QStringList());
}

} // namespace
