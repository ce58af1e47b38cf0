#include "Time/DayKey.h"

#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(DayKey, Description)
{
    EXPECT_EQ((DayKey{2024, 3, 5}).description(), "2024-03-05");
    EXPECT_EQ((DayKey{987, 1, 2}).description(), "0987-01-02");
    EXPECT_EQ((DayKey{2024, 12, 31}).description(), "2024-12-31");
}

TEST(DayKey, Parse)
{
    struct Case {
        QString text;
        std::optional<DayKey> day;
    };
    const Case cases[] = {
        {"2024-03-05", DayKey{2024, 3, 5}},
        {"2024-02-31", DayKey{2024, 2, 31}},
        {"2024-13-45", DayKey{2024, 13, 45}},
        {"0987-01-02", DayKey{987, 1, 2}},
        {" 2024-03-05", std::nullopt},
        {"2024-03-05 ", std::nullopt},
        {"2024-3-5", std::nullopt},
        {"24-03-05", std::nullopt},
        {"2024/03/05", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8("\u0662\u0660\u0662\u0664-\u0660\u0663-\u0660\u0665"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DayKey::parse(c.text), c.day);
    }
}

TEST(DayKey, OrdersByYearThenMonthThenDay)
{
    EXPECT_LT((DayKey{2023, 12, 31}), (DayKey{2024, 1, 1}));
    EXPECT_GT((DayKey{2024, 2, 1}), (DayKey{2024, 1, 31}));
    EXPECT_LT((DayKey{2024, 1, 30}), (DayKey{2024, 1, 31}));
    EXPECT_LE((DayKey{2024, 1, 31}), (DayKey{2024, 1, 31}));
    EXPECT_NE((DayKey{2024, 1, 31}), (DayKey{2024, 1, 30}));
    EXPECT_EQ(qHash(DayKey{2024, 3, 5}), qHash(DayKey{2024, 3, 5}));
}
