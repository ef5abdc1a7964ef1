#include "platform/text/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace kv::text;

TEST(DateTime, StampAndBannerTexts)
{
    const LocalDateTime t {2003, 4, 5, 9, 7, 3, 0};
    EXPECT_EQ(dateTimeStamp(t), "2003/04/05 09:07:03");
    EXPECT_EQ(dateTimeStamp(t, '/'), "2003/04/05 09/07/03");
    EXPECT_EQ(dateTimeStamp({1999, 12, 31, 23, 59, 58, 0}), "1999/12/31 23:59:58");
    EXPECT_EQ(bannerDateTime({2026, 12, 3, 14, 5, 7, 0}), "12/ 3/2026 14: 5: 7");
    EXPECT_EQ(bannerDateTime({2026, 1, 13, 0, 0, 0, 0}), " 1/13/2026  0: 0: 0");
}

TEST(DateTime, LocalTimeFollowsTheTimeZone)
{
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    // 2001-09-09 01:46:40.250 UTC is 10:46:40 in Japan.
    const auto t = std::chrono::system_clock::time_point(std::chrono::milliseconds(1000000000250LL));
    const LocalDateTime l = toLocal(t);
    EXPECT_EQ(dateTimeStamp(l), "2001/09/09 10:46:40");
    EXPECT_EQ(l.millisecond, 250);
    ::unsetenv("TZ");
    ::tzset();
}

TEST(DateTime, ClockReadingsAreRecentAndMoveForward)
{
    const double a = secondsSinceEpoch();
    const double b = secondsSinceEpoch();
    EXPECT_GT(a, 1.6e9);
    EXPECT_GE(b, a);
    const LocalDateTime now = localNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_EQ(dateTimeStamp(now).size(), 19u);
}
