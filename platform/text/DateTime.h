#pragma once
// Local date and time, and the date-time texts the programs write: the stamp in model file
// headers and logs ("2003/04/05 09:07:03", or with '/' in the time as the solver writes it)
// and the solver window's banner ("12/ 3/2026 14: 5: 7").
#include <chrono>
#include <string>

namespace kv::text {

/// A calendar date and time of day in local time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;   ///< 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

/// The current local date and time (millisecond resolution).
LocalDateTime localNow();

/// The local date and time of a system clock reading.
LocalDateTime toLocal(std::chrono::system_clock::time_point t);

/// The system clock as seconds since 1970-01-01 00:00 UTC, with millisecond resolution.
double secondsSinceEpoch();

/// "YYYY/MM/DD hh<sep>mm<sep>ss": 19 characters, every part after the year in two digits with
/// a leading zero. The pre/post-processor uses ':' as `timeSep`, the solver '/'.
std::string dateTimeStamp(const LocalDateTime& t, char timeSep = ':');

/// "MM/DD/YYYY hh:mm:ss" with month, day, hour, minute and second right-aligned in two
/// columns and blank-filled: 3 December 2026 at 14:05:07 gives "12/ 3/2026 14: 5: 7".
std::string bannerDateTime(const LocalDateTime& t);

} // namespace kv::text
