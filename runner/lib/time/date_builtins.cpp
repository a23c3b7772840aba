// The date-time built-ins: the current time, making, checking and moving dates, their parts,
// spans, comparisons, texts and the zone setting.
#include "runner/lib/time/date_builtins.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/lib/time/date_time.h"

namespace {

// The parts of argument 0 as a date; false when it cannot be split.
bool SplitArg(RValue* args, struct tm* parts) {
    return Date_Split(Arg_GetReal(args, 0), parts);
}

// The value of the joined parts; a failed join gives the value of -1 seconds.
double JoinValue(struct tm* parts) {
    // For -1 seconds this is (-1 + 0.5) / 86400 + 25569, about 25568.999994. That differs from the
    // plain -1 which callers answer when the split itself fails.
    return Date_FromSeconds(Date_Join(parts));
}

void date_current_datetime(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Date_FromSeconds(static_cast<int64_t>(time(nullptr))));
}

void date_create_datetime(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The braces zero each field, so parts that are not set below do not hold stray values.
    struct tm parts {};
    int32_t year = Arg_GetInt32(args, 0);
    // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    // Years before 1900 are held at 1900, which also keeps the subtraction from overflowing.
    parts.tm_year = year < 1900 ? 0 : year - 1900;
    parts.tm_mon = Arg_GetInt32(args, 1) - 1;
    parts.tm_mday = Arg_GetInt32(args, 2);
    parts.tm_hour = Arg_GetInt32(args, 3);
    parts.tm_min = Arg_GetInt32(args, 4);
    parts.tm_sec = Arg_GetInt32(args, 5);
    // Parts out of their range are carried over, not refused: 31 April joins as 1 May.
    // date_valid_datetime is the strict check.
    int64_t seconds = Date_Join(&parts);
    // No real date gives -1 here, since Date_Join otherwise returns 0 or more.
    if (seconds == -1) {
        Error_Report("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    Result_SetReal(result, Date_FromSeconds(seconds));
}

// Checks the parts as given, without joining them, so nothing is carried over. 29 February passes
// for 2024 but not for 2023, where the month has 28 days.
void date_valid_datetime(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t year = Arg_GetInt32(args, 0), month = Arg_GetInt32(args, 1);
    int32_t day = Arg_GetInt32(args, 2), hour = Arg_GetInt32(args, 3);
    int32_t minute = Arg_GetInt32(args, 4), second = Arg_GetInt32(args, 5);
    bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
                 day <= Date_DaysInMonth(year, month - 1) && hour >= 0 && hour <= 23 &&
                 minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    Result_SetReal(result, valid ? 1 : 0);
}

// date_inc_*: the amount times the factor added to one part.
template <int tm::*Part, int32_t Factor>
void DateIncrement(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    if (!SplitArg(args, &parts)) {
        Result_SetReal(result, -1);
        return;
    }
    // The changed part may leave its range, and the join carries it over. Two weeks from 25
    // January make day 39, which becomes 8 February; one month from 31 January lands on 2 or 3
    // March, by leap year. Negative amounts move back.
    parts.*Part += Arg_GetInt32(args, 1) * Factor;
    Result_SetReal(result, JoinValue(&parts));
}

// A getter: the part the function reads, or the failure value when the date cannot be split.
template <int64_t (*Read)(const struct tm&), int32_t Failure>
void DateGet(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    // Read runs only on a date that was split. The failure value comes from the table row and
    // differs between getters.
    Result_SetReal(result, SplitArg(args, &parts) ? static_cast<double>(Read(parts)) : Failure);
}

int64_t ReadYear(const struct tm& p) { return p.tm_year + 1900; }
// struct tm numbers months from 0; scripts get 1 to 12.
int64_t ReadMonth(const struct tm& p) { return p.tm_mon + 1; }
int64_t ReadDay(const struct tm& p) { return p.tm_mday; }
int64_t ReadHour(const struct tm& p) { return p.tm_hour; }
int64_t ReadMinute(const struct tm& p) { return p.tm_min; }
int64_t ReadSecond(const struct tm& p) { return p.tm_sec; }
// 0 is Sunday and 6 is Saturday, as in struct tm.
int64_t ReadWeekday(const struct tm& p) { return p.tm_wday; }
// The shift of 1 makes the count start at one: any time on 1 January gives 86400 seconds or a
// little more, which divides to day 1.
int64_t ReadDayOfYear(const struct tm& p) { return Date_SecondsOfYear(p, 1) / 86400; }
// Plain division of the day number: days 1 to 6 are week 0, days 7 to 13 are week 1, and day 365
// is week 52. The weekday plays no part.
int64_t ReadWeek(const struct tm& p) { return ReadDayOfYear(p) / 7; }
// Without the shift this counts the full hours gone by: 03:00 on 2 January is 24 + 3 = 27.
int64_t ReadHourOfYear(const struct tm& p) { return Date_SecondsOfYear(p, 0) / 3600; }
int64_t ReadMinuteOfYear(const struct tm& p) { return Date_SecondsOfYear(p, 0) / 60; }
int64_t ReadSecondOfYear(const struct tm& p) { return Date_SecondsOfYear(p, 0); }
int64_t ReadDaysInMonth(const struct tm& p) {
    // tm_mon goes in unchanged, because Date_DaysInMonth also numbers months from 0.
    return Date_DaysInMonth(p.tm_year + 1900, p.tm_mon);
}
int64_t ReadDaysInYear(const struct tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 366 : 365; }
int64_t ReadLeapYear(const struct tm& p) { return Date_IsLeapYear(p.tm_year + 1900) ? 1 : 0; }

// A span: the absolute difference in days times the factor.
template <double (*Factor)()>
void DateSpan(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Works on the raw values, so dates outside the range of Date_Split are measured too. The
    // result keeps its fraction and ignores the order of the dates: 1.5 days apart is 36 hours.
    Result_SetReal(result, std::fabs(Arg_GetReal(args, 0) - Arg_GetReal(args, 1)) * Factor());
}

// One over 365.25, the average year in days, so 365 days come out as about 0.9993 years.
double Years() { return 0.0027378507871321013; }
// Twelve over 365.25, which makes a month 30.4375 days long.
double Months() { return 0.03285420944558522; }
double Weeks() { return 1.0 / 7.0; }
double Days() { return 1; }
double Hours() { return 24; }
double Minutes() { return 1440; }
double Seconds() { return 86400; }

// Equality is exact, so two values inside the same second can still differ. DateCompare avoids
// this by comparing whole-number keys.
int32_t Order(double a, double b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

void date_compare_datetime(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, Order(Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

// Compares a key of the split dates; dates that cannot be split compare as values.
template <int64_t (*Key)(const struct tm&)>
void DateCompare(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double first = Arg_GetReal(args, 0), second = Arg_GetReal(args, 1);
    struct tm a {}, b {};
    // One date that cannot be split is enough to compare both as raw values, since a key exists
    // only for split dates.
    if (!Date_Split(first, &a) || !Date_Split(second, &b)) {
        Result_SetReal(result, Order(first, second));
        return;
    }
    int64_t ka = Key(a), kb = Key(b);
    Result_SetReal(result, ka == kb ? 0 : (ka > kb ? 1 : -1));
}

int64_t DateKey(const struct tm& p) {
    return int64_t{p.tm_year} * 366 + p.tm_mon * 31 + p.tm_mday;
}
// Seconds since midnight, whatever the date: 13:05:09 gives (13 * 60 + 5) * 60 + 9 = 47109.
int64_t TimeKey(const struct tm& p) { return (p.tm_hour * 60 + p.tm_min) * 60 + p.tm_sec; }

void date_date_of(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    if (!SplitArg(args, &parts)) {
        Result_SetReal(result, -1);
        return;
    }
    // Midnight is that of the zone in use. The join adds its half second, so in UTC 1 January 2000
    // gives slightly more than 36526, not the whole number.
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    Result_SetReal(result, JoinValue(&parts));
}

void date_time_of(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    if (!SplitArg(args, &parts)) {
        Result_SetReal(result, -1);
        return;
    }
    // Moves the time of day onto 1 January 1970, as tm_year counts from 1900. In UTC, 06:00 of any
    // date gives 25569.25 plus the half second.
    parts.tm_year = 70;
    parts.tm_mon = 0;
    parts.tm_mday = 1;
    Result_SetReal(result, JoinValue(&parts));
}

// The date written with the C library's conversion.
template <const char* (*Format)()>
void DateString(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    if (!SplitArg(args, &parts)) {
        RValue_SetString(result, "invalid time");
        return;
    }
    char text[1024];
    size_t n = std::strftime(text, sizeof text, Format(), &parts);
    // strftime returns 0 and leaves the array unspecified when the text does not fit; ending it at
    // n then gives an empty string.
    text[n] = '\0';
    RValue_SetString(result, text);
}

// The three formats follow the C library's current locale, so the texts are for display and not
// for parsing back.
const char* DateTimeFormat() { return "%c"; }
const char* DateFormat() { return "%x"; }
const char* TimeFormat() { return "%X"; }

void date_is_today(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    struct tm parts {};
    if (!SplitArg(args, &parts)) {
        Result_SetReal(result, 0);
        return;
    }
    // Read under the same zone setting as the argument's split, so both sides mean the same
    // calendar day.
    struct tm now = Date_CurrentTm();
    bool today = parts.tm_year == now.tm_year && parts.tm_mon == now.tm_mon &&
                 parts.tm_yday == now.tm_yday;
    Result_SetReal(result, today ? 1 : 0);
}

void date_set_timezone(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Any non-zero number selects UTC. The switch is global: it affects later splits and joins,
    // while date values already held by scripts stay as they are.
    g_DateUseUTC = Arg_GetInt32(args, 0) != 0;
}

void date_get_timezone(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_DateUseUTC ? 1 : 0);
}

// N feeds both the wrapper and the row's count, so the two cannot drift apart.
template <int32_t N, BuiltinHandler Handler> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, Handler>, N};
}

// The second template argument of DateGet is the answer for a date that cannot be split: -1 for
// the plain parts, 0 for the counts within the year, the month length and the leap test, and 365
// for the days in a year.
const BuiltinFunction kRows[] = {
    {"date_current_datetime", date_current_datetime, 0},
    Row<6, date_create_datetime>("date_create_datetime"),
    Row<6, date_valid_datetime>("date_valid_datetime"),
    Row<2, DateIncrement<&tm::tm_year, 1>>("date_inc_year"),
    Row<2, DateIncrement<&tm::tm_mon, 1>>("date_inc_month"),
    Row<2, DateIncrement<&tm::tm_mday, 7>>("date_inc_week"),
    Row<2, DateIncrement<&tm::tm_mday, 1>>("date_inc_day"),
    Row<2, DateIncrement<&tm::tm_hour, 1>>("date_inc_hour"),
    Row<2, DateIncrement<&tm::tm_min, 1>>("date_inc_minute"),
    Row<2, DateIncrement<&tm::tm_sec, 1>>("date_inc_second"),
    Row<1, DateGet<ReadYear, -1>>("date_get_year"),
    Row<1, DateGet<ReadMonth, -1>>("date_get_month"),
    Row<1, DateGet<ReadWeek, -1>>("date_get_week"),
    Row<1, DateGet<ReadDay, -1>>("date_get_day"),
    Row<1, DateGet<ReadHour, -1>>("date_get_hour"),
    Row<1, DateGet<ReadMinute, -1>>("date_get_minute"),
    Row<1, DateGet<ReadSecond, -1>>("date_get_second"),
    Row<1, DateGet<ReadWeekday, -1>>("date_get_weekday"),
    Row<1, DateGet<ReadDayOfYear, 0>>("date_get_day_of_year"),
    Row<1, DateGet<ReadHourOfYear, 0>>("date_get_hour_of_year"),
    Row<1, DateGet<ReadMinuteOfYear, 0>>("date_get_minute_of_year"),
    Row<1, DateGet<ReadSecondOfYear, 0>>("date_get_second_of_year"),
    Row<2, DateSpan<Years>>("date_year_span"),
    Row<2, DateSpan<Months>>("date_month_span"),
    Row<2, DateSpan<Weeks>>("date_week_span"),
    Row<2, DateSpan<Days>>("date_day_span"),
    Row<2, DateSpan<Hours>>("date_hour_span"),
    Row<2, DateSpan<Minutes>>("date_minute_span"),
    Row<2, DateSpan<Seconds>>("date_second_span"),
    Row<2, date_compare_datetime>("date_compare_datetime"),
    Row<2, DateCompare<DateKey>>("date_compare_date"),
    Row<2, DateCompare<TimeKey>>("date_compare_time"),
    Row<1, date_date_of>("date_date_of"),
    Row<1, date_time_of>("date_time_of"),
    Row<1, DateString<DateTimeFormat>>("date_datetime_string"),
    Row<1, DateString<DateFormat>>("date_date_string"),
    Row<1, DateString<TimeFormat>>("date_time_string"),
    Row<1, DateGet<ReadDaysInMonth, 0>>("date_days_in_month"),
    Row<1, DateGet<ReadDaysInYear, 365>>("date_days_in_year"),
    Row<1, DateGet<ReadLeapYear, 0>>("date_leap_year"),
    Row<1, date_is_today>("date_is_today"),
    Row<1, date_set_timezone>("date_set_timezone"),
    {"date_get_timezone", date_get_timezone, 0},
};

} // namespace

void DateBuiltins_AddRows() {
    Function_AddRows(kRows);
}
