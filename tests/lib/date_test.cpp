// Date built-ins: the calendar parts of values against Python's datetime in UTC and in a zone
// with daylight saving, and the worked cases of making, moving, comparing and writing dates.
#include "runner/lib/time/date_time.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/python_run.h"

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

namespace {

// Sets the process's time zone for the life of the scope.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // Copied because the setenv below may invalidate the pointer that getenv returned.
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        // The C library reads TZ again here; without it local conversions could keep the previous
        // zone.
        tzset();
    }
    ~ZoneScope() {
        // A variable that was not set is removed again, since an empty TZ is not the same as none.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool m_had = false;
    std::string m_old;
};

class DateTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        // The setting is global; tests start in UTC and switch it off themselves when they need
        // local time.
        g_DateUseUTC = true;
    }
    void TearDown() override {
        g_DateUseUTC = false;
        LibTest::TearDown();
    }
    // Goes through the built-in without checking the parts, so tests can pass month 13 or day 0.
    double Create(int y, int mo, int d, int h, int mi, int s) {
        return Number("date_create_datetime", y, mo, d, h, mi, s);
    }
    // Checks every getter against the reference lines of the zone.
    void CheckAgainstPython(const char* zone) {
        std::string output, error;
        ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/date_reference.py", {zone}, &output, &error))
            << error;
        // The order must match the columns that date_reference.py writes, because values are
        // paired with getters by position alone.
        static const char* const kGetters[] = {
            "date_get_year", "date_get_month", "date_get_day", "date_get_hour",
            "date_get_minute", "date_get_second", "date_get_weekday", "date_get_day_of_year",
            "date_get_week", "date_get_hour_of_year", "date_get_minute_of_year",
            "date_get_second_of_year", "date_days_in_month", "date_days_in_year",
            "date_leap_year"};
        std::istringstream lines(output);
        std::string name;
        long long seconds = 0;
        int checked = 0;
        // The first word of a record is read just to get past it; the seconds and 15 expected
        // values follow.
        while (lines >> name >> seconds) {
            double date = Date_FromSeconds(seconds);
            for (const char* getter : kGetters) {
                double expected = 0;
                lines >> expected;
                EXPECT_EQ(Number(getter, date), expected) << getter << " of " << seconds;
            }
            ++checked;
        }
        // The loop ends quietly at the first failed read, so this count catches empty or shortened
        // output.
        EXPECT_GT(checked, 300);
    }
};

TEST_F(DateTest, PartsMatchPythonInUtc) {
    CheckAgainstPython("UTC");
}

TEST_F(DateTest, PartsMatchPythonInALocalZone) {
    ZoneScope zone("America/New_York");
    // The process zone and the zone given to the script must agree, and UTC must be off for the
    // local zone to matter.
    g_DateUseUTC = false;
    CheckAgainstPython("America/New_York");
}

TEST_F(DateTest, MakingAndCheckingDates) {
    double epoch = Create(1970, 1, 1, 0, 0, 0);
    // Day 25569 is 1 January 1970. The extra half second puts the value in the middle of its
    // second, so a small rounding error in the day fraction does not reach a neighbouring second.
    EXPECT_EQ(epoch, 25569 + 0.5 / 86400);
    EXPECT_EQ(Number("date_get_second", epoch), 0);
    // Parts out of range carry over: month 13 of 2023 is January 2024, and day 0 of March is 28
    // February.
    double thirteenth = Create(2023, 13, 1, 0, 0, 0);
    EXPECT_EQ(Number("date_get_year", thirteenth), 2024);
    EXPECT_EQ(Number("date_get_month", thirteenth), 1);
    EXPECT_EQ(Number("date_get_day", Create(2023, 3, 0, 0, 0, 0)), 28);

    struct Valid {
        int y, mo, d, h, mi, s;
        double answer;
    };
    // Unlike making a date, validation carries nothing over. 2000 is a leap year, divisible by
    // 400, but 1900 and 2100 are not; hour 24, second 60 and years before 1970 are refused.
    const Valid cases[] = {
        {2000, 2, 29, 0, 0, 0, 1}, {2024, 2, 29, 23, 59, 59, 1}, {1900, 2, 29, 0, 0, 0, 0},
        {2100, 2, 29, 0, 0, 0, 0}, {2023, 13, 1, 0, 0, 0, 0},    {1969, 12, 31, 0, 0, 0, 0},
        {2023, 4, 31, 0, 0, 0, 0}, {2023, 1, 1, 24, 0, 0, 0},    {2023, 1, 1, 0, -1, 0, 0},
        {2023, 1, 0, 0, 0, 0, 0},  {2023, 12, 31, 0, 0, 60, 0},  {1970, 1, 1, 0, 0, 0, 1},
    };
    for (const Valid& c : cases)
        EXPECT_EQ(Number("date_valid_datetime", c.y, c.mo, c.d, c.h, c.mi, c.s), c.answer)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;

    // One year lies before the supported range and one after it; both give the same message.
    for (int year : {1969, 3001}) {
        Create(year, 6, 1, 0, 0, 0);
        EXPECT_EQ(TakeError(),
                  "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    }
    // A year below 1900 counts as 1900, which the join refuses too.
    Create(1800, 1, 1, 0, 0, 0);
    EXPECT_NE(TakeError(), "");
}

TEST_F(DateTest, MovingDatesNormalisesTheParts) {
    // A move whose result cannot be joined gives the date of second -1, while a start date that
    // cannot be split gives a plain -1; the last two cases show both.
    double last = Date_FromSeconds(-1);
    struct Case {
        const char* name;
        double date;
        int amount;
        double expected;
    };
    // The day is kept and then normalised: 31 January plus a month is 31 February, which is 3
    // March in 2023 (31 - 28) and 2 March in 2024 (31 - 29).
    const Case cases[] = {
        {"date_inc_month", Create(2023, 1, 31, 12, 0, 0), 1, Create(2023, 3, 3, 12, 0, 0)},
        {"date_inc_month", Create(2024, 1, 31, 12, 0, 0), 1, Create(2024, 3, 2, 12, 0, 0)},
        {"date_inc_year", Create(2024, 2, 29, 0, 0, 0), 1, Create(2025, 3, 1, 0, 0, 0)},
        {"date_inc_week", Create(2023, 12, 28, 0, 0, 0), 1, Create(2024, 1, 4, 0, 0, 0)},
        {"date_inc_day", Create(2023, 3, 1, 0, 0, 0), -1, Create(2023, 2, 28, 0, 0, 0)},
        {"date_inc_hour", Create(2023, 1, 1, 23, 0, 0), 2, Create(2023, 1, 2, 1, 0, 0)},
        {"date_inc_minute", Create(2023, 1, 1, 0, 0, 0), -1, Create(2022, 12, 31, 23, 59, 0)},
        {"date_inc_second", Create(2023, 1, 1, 0, 0, 0), 3600, Create(2023, 1, 1, 1, 0, 0)},
        {"date_inc_day", Create(1970, 1, 1, 0, 0, 0), -1, last},
        {"date_inc_day", 25568.0, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.name, c.date, c.amount), c.expected) << c.name << " " << c.date;
    EXPECT_EQ(TakeError(), "");
}

TEST_F(DateTest, CountsWithinTheYearSpansAndComparisons) {
    EXPECT_EQ(Number("date_get_day_of_year", Create(2023, 1, 1, 0, 0, 0)), 1);
    // The week is the one-based day of the year divided by 7, rounded down: days 1 to 6 give 0 and
    // day 7 gives 1.
    for (int day = 1; day <= 6; ++day)
        EXPECT_EQ(Number("date_get_week", Create(2023, 1, day, 12, 0, 0)), 0) << day;
    EXPECT_EQ(Number("date_get_week", Create(2023, 1, 7, 0, 0, 0)), 1);
    EXPECT_EQ(Number("date_get_hour_of_year", Create(2023, 1, 2, 1, 0, 0)), 25);

    double a = Create(2023, 5, 1, 0, 0, 0);
    // A month counts as 365.25 / 12 = 30.4375 days. The year span below takes the later date first
    // and is still positive.
    EXPECT_DOUBLE_EQ(Number("date_month_span", a, a + 30.4375), 1);
    EXPECT_DOUBLE_EQ(Number("date_year_span", a + 365.25, a), 1);
    EXPECT_DOUBLE_EQ(Number("date_week_span", a, a + 3.5), 0.5);
    EXPECT_DOUBLE_EQ(Number("date_second_span", a, a + 0.25), 21600);

    double morning = Create(2023, 5, 1, 8, 0, 0), evening = Create(2023, 5, 1, 20, 0, 0);
    EXPECT_EQ(Number("date_compare_date", morning, evening), 0);
    EXPECT_EQ(Number("date_compare_datetime", morning, evening), -1);
    EXPECT_EQ(Number("date_compare_datetime", evening, morning), 1);
    // NaN is ordered before a real date instead of comparing as equal.
    EXPECT_EQ(Number("date_compare_datetime", NAN, morning), -1);
    // Only the time of day counts here, so 20:00 in 2020 is later than 08:00 in 2023;
    // date_compare_date orders the same pair the other way.
    EXPECT_EQ(Number("date_compare_time", Create(2020, 1, 1, 20, 0, 0), morning), 1);
    EXPECT_EQ(Number("date_compare_date", Create(2020, 1, 1, 20, 0, 0), morning), -1);

    EXPECT_EQ(Number("date_date_of", evening), Create(2023, 5, 1, 0, 0, 0));
    // The time alone is expressed as that time on 1 January 1970.
    EXPECT_EQ(Number("date_time_of", evening), Create(1970, 1, 1, 20, 0, 0));
}

TEST_F(DateTest, DatesThatCannotBeSplitGiveTheFailureValues) {
    struct Case {
        const char* name;
        double expected;
    };
    const Case cases[] = {
        {"date_get_year", -1},       {"date_get_month", -1},       {"date_get_week", -1},
        {"date_get_weekday", -1},    {"date_get_day_of_year", 0},  {"date_get_second_of_year", 0},
        {"date_days_in_month", 0},   {"date_days_in_year", 365},   {"date_leap_year", 0},
        {"date_is_today", 0},        {"date_date_of", -1},         {"date_time_of", -1},
    };
    // The day before the epoch, the first second of the year 3001, a huge negative number and NaN.
    // The failure value depends on the getter: days in year falls back to 365.
    for (double date : {25568.0, Date_FromSeconds(32535215999 + 1), -1e300, double(NAN)})
        for (const Case& c : cases)
            EXPECT_EQ(Number(c.name, date), c.expected) << c.name << " " << date;
    EXPECT_EQ(Text("date_date_string", 25568.0), "'invalid time'");
    EXPECT_EQ(Text("date_datetime_string", 25569.5), "'Thu Jan  1 12:00:00 1970'");
    EXPECT_EQ(Text("date_time_string", 25569.5), "'12:00:00'");
}

TEST_F(DateTest, TheZoneSettingChangesOnlySplittingAndJoining) {
    ZoneScope zone("Asia/Tokyo");
    EXPECT_EQ(Number("date_get_timezone"), 1);
    EXPECT_EQ(Number("date_get_hour", 25569.5), 12);
    Call("date_set_timezone", 0);
    EXPECT_EQ(Number("date_get_timezone"), 0);
    // The same value read in Tokyo, nine hours ahead: 12 + 9 = 21.
    EXPECT_EQ(Number("date_get_hour", 25569.5), 21);
    // Early hours of 1 January 1970 east of UTC fall before the epoch.
    EXPECT_EQ(Number("date_time_of", Number("date_create_datetime", 2023, 5, 1, 3, 0, 0)),
              Date_FromSeconds(-1));
    // A setting of 7 selects UTC, and reading it back gives 1.
    Call("date_set_timezone", 7);
    EXPECT_EQ(Number("date_get_timezone"), 1);

    // The clock is read on both sides of the call, so the check holds even if a second passes in
    // between.
    auto before = static_cast<long long>(time(nullptr));
    double now = Number("date_current_datetime");
    auto after = static_cast<long long>(time(nullptr));
    EXPECT_GE(now, Date_FromSeconds(before));
    EXPECT_LE(now, Date_FromSeconds(after));
    EXPECT_EQ(Number("date_is_today", now), 1);
    EXPECT_EQ(Number("date_is_today", now - 1), 0);
    EXPECT_EQ(Date_CurrentTm().tm_year + 1900, Number("date_get_year", now));
}

} // namespace
