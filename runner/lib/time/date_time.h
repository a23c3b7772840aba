// Date-time values: real days since 30 December 1899, split into calendar parts and joined
// from them in local time or UTC.
#pragma once

#include <cstdint>
#include <ctime>

// Calendar parts are split and joined in UTC while set, else in local time.
extern bool g_DateUseUTC;

// The whole seconds since 1 January 1970 UTC of a value, truncated toward zero.
int64_t Date_ToSeconds(double date);
// The value of a second count: (s + 0.5) / 86400 + 25569.
double Date_FromSeconds(int64_t seconds);
// The parts of the value by the zone setting; false before 1970 and after the year 3000.
bool Date_Split(double date, struct tm* parts);
// The seconds of the parts (normalised, daylight saving left to the system) by the zone
// setting; -1 outside 1970 to the year 3000.
int64_t Date_Join(struct tm* parts);
// The current system time split by the zone setting.
struct tm Date_CurrentTm();
// Leap years and month lengths (month 0 to 11) of the calendar.
bool Date_IsLeapYear(int32_t year);
int32_t Date_DaysInMonth(int32_t year, int32_t month);
// Seconds from the start of the parts' year to the parts, with the day counted from the day
// given plus dayShift.
int64_t Date_SecondsOfYear(const struct tm& parts, int32_t dayShift);
