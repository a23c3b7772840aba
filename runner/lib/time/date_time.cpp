// Splitting and joining date-time values on the C library's 64-bit time conversions.
#include "runner/lib/time/date_time.h"

#include <cmath>

// Converts between day values, seconds since 1970 and calendar parts. Splitting goes from value to
// seconds to parts; joining returns seconds, which Date_FromSeconds turns back into a value. This
// flag picks the zone for both ways, so it should not change between a split and its join.
bool g_DateUseUTC = false;

namespace {

constexpr double kEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// 3000-12-31 23:59:59 UTC.
constexpr int64_t kLastSecond = 32535215999;

bool InRange(int64_t seconds) {
    return seconds >= 0 && seconds <= kLastSecond;
}

} // namespace

int64_t Date_ToSeconds(double date) {
    double seconds = std::trunc((date - kEpochDays) * kSecondsPerDay);
    // Far outside the range the cast would be undefined; any value out there fails the split.
    if (!(std::fabs(seconds) < 9.0e18)) return -1;
    return static_cast<int64_t>(seconds);
}

double Date_FromSeconds(int64_t seconds) {
    // Splitting truncates, so the half second keeps rounding in the double from losing a second: 0
    // becomes 25569.0000058 and returns as 0.
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kEpochDays;
}

bool Date_Split(double date, struct tm* parts) {
    int64_t seconds = Date_ToSeconds(date);
    if (!InRange(seconds)) return false;
    auto t = static_cast<time_t>(seconds);
    return (g_DateUseUTC ? gmtime_r(&t, parts) : localtime_r(&t, parts)) != nullptr;
}

int64_t Date_Join(struct tm* parts) {
    // Clears the flag left by the split, since a moved date may fall on the other side of a
    // daylight saving change.
    parts->tm_isdst = -1;
    int64_t seconds = g_DateUseUTC ? timegm(parts) : mktime(parts);
    return InRange(seconds) ? seconds : -1;
}

struct tm Date_CurrentTm() {
    time_t now = time(nullptr);
    struct tm parts {};
    if (g_DateUseUTC)
        gmtime_r(&now, &parts);
    else
        localtime_r(&now, &parts);
    return parts;
}

bool Date_IsLeapYear(int32_t year) {
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

int32_t Date_DaysInMonth(int32_t year, int32_t month) {
    static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11) return 0;
    return month == 1 && Date_IsLeapYear(year) ? 29 : kLengths[month];
}

int64_t Date_SecondsOfYear(const struct tm& parts, int32_t dayShift) {
    int32_t year = parts.tm_year + 1900;
    int64_t days = 0;
    for (int32_t month = 0; month < parts.tm_mon; ++month)
        days += Date_DaysInMonth(year, month);
    // tm_mday starts at 1, so with no shift 1 January adds nothing.
    days += parts.tm_mday - 1 + dayShift;
    return days * 86400 + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}
