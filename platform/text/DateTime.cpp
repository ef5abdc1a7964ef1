/*
 * Converts system clock readings to local calendar fields with localtime_r, and formats them with
 * snprintf into the fixed text layouts.
 */
#include "platform/text/DateTime.h"

#include <cstdio>
#include <ctime>

namespace kv::text {

LocalDateTime toLocal(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    // Before the epoch, the remainder is negative, so one second is borrowed: -1500 ms gives secs
    // -2 and rem 500.
    long long rem = ms % 1000;
    if (rem < 0) {
        rem += 1000;
        --secs;
    }
    std::tm tm {};
    ::localtime_r(&secs, &tm);
    // tm_year counts from 1900 and tm_mon from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(rem)};
}

LocalDateTime localNow()
{
    return toLocal(std::chrono::system_clock::now());
}

double secondsSinceEpoch()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(ms) * 1e-3;
}

std::string dateTimeStamp(const LocalDateTime& t, char timeSep)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d%c%02d%c%02d", t.year, t.month, t.day, t.hour, timeSep, t.minute,
                  timeSep, t.second);
    return buf;
}

std::string bannerDateTime(const LocalDateTime& t)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d/%2d/%4d %2d:%2d:%2d", t.month, t.day, t.year, t.hour, t.minute, t.second);
    return buf;
}

} // namespace kv::text
