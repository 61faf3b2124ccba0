#include "core/date_time.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(DateTime, FormatsWithZeroPaddingAndPlainYear)
{
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2))), "2024-03-07 09:05:02");
    EXPECT_EQ(formatDateTime(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59))), "987-12-31 23:59:59");
}

TEST(DateTime, PartsAsNumberAndTexts)
{
    const QVariantMap parts = getDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
    EXPECT_EQ(parts.value("year"), 2024);
    EXPECT_EQ(parts.value("month"), "03");
    EXPECT_EQ(parts.value("day"), "07");
    EXPECT_EQ(parts.value("hour"), "09");
    EXPECT_EQ(parts.value("minute"), "05");
    EXPECT_EQ(parts.value("second"), "02");
}

TEST(DateTime, DayRangeCoversTheLocalDay)
{
    const DayRange range = dateStartAndEnd(QDateTime(QDate(2024, 3, 7), QTime(15, 30)));
    EXPECT_EQ(formatDateTime(range.start), "2024-03-07 00:00:00");
    EXPECT_EQ(formatDateTime(range.end), "2024-03-07 23:59:59");
}

}  // namespace
}  // namespace zarvo
