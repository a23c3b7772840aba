// The clock and the precise sleep, all on a manual clock: nothing here waits for real.
#include "runner/core/threads/clock.h"
#include "runner/core/threads/thread.h"
#include "runner/core/threads/timing.h"

#include "manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TimingTest : public testing::Test {
  protected:
    void SetUp() override {
        g_SleepMargin = 10;
        g_SleepSpinOnly = false;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(TimingTest, TimeReadsTheInstalledClock) {
    ManualClock clock(123456);
    ScopedClock use(&clock);
    EXPECT_EQ(Timing_Time(), 123456);
    clock.Advance(44);
    EXPECT_EQ(Timing_Time(), 123500);
}

TEST_F(TimingTest, SystemClockStartsNearZeroAndNeverGoesBack) {
    Timing_Init();
    EXPECT_EQ(Clock_Get(), Clock_System());
    int64_t previous = Timing_Time();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 1000; ++i) {
        int64_t now = Timing_Time();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // A deadline already passed returns at once.
    Clock_System()->SleepUntil(previous - 1000);
    EXPECT_EQ(Clock_System()->WaitSlice(previous - 1000), 0);
}

TEST_F(TimingTest, PlainSleepIsOneTimerWaitCutToThreeSeconds) {
    struct Case {
        int64_t asked;
        std::vector<int64_t> sleeps;
    };
    const Case cases[] = {
        {0, {}}, {-5, {}}, {1, {1}}, {16667, {16667}}, {3000000, {3000000}}, {5000000, {3000000}},
    };
    for (const Case& c : cases) {
        ManualClock clock(1000);
        ScopedClock use(&clock);
        Timing_SleepPrecise(c.asked, false);
        std::vector<int64_t> deadlines;
        for (int64_t s : c.sleeps)
            deadlines.push_back(1000 + s);
        EXPECT_EQ(clock.Deadlines(), deadlines) << c.asked;
        EXPECT_EQ(clock.Peek(), deadlines.empty() ? 1000 : deadlines[0]) << c.asked;
    }
}

TEST_F(TimingTest, SpinningSleepLeavesTheMarginToTheSpin) {
    struct Case {
        int64_t asked;
        int32_t margin;
        bool spinOnly;
        std::vector<int64_t> sleeps;
    };
    const Case cases[] = {
        {8000, 10, false, {}},          // below the margin: spin the whole time
        {10999, 10, false, {}},         // 0.999 ms above the margin: no whole millisecond
        {12345, 10, false, {2000}},     // 2 whole milliseconds on the timer
        {25000, 1, false, {24000}},     // a lowered margin
        {25000, 10, true, {}},          // timer part switched off
        {5000000, 10, false, {2990000}} // cut to 3 s first
    };
    for (const Case& c : cases) {
        g_SleepMargin = c.margin;
        g_SleepSpinOnly = c.spinOnly;
        // Each reading moves the clock 7 microseconds, so the spin ends by itself.
        ManualClock clock(50, 7);
        ScopedClock use(&clock);
        int64_t start = clock.Peek();
        Timing_SleepPrecise(c.asked, true);
        std::vector<int64_t> deadlines;
        for (int64_t s : c.sleeps)
            deadlines.push_back(start + s);
        EXPECT_EQ(clock.Deadlines(), deadlines) << c.asked;
        int64_t end = start + std::min<int64_t>(c.asked, 3000000);
        EXPECT_GE(clock.Peek(), end) << c.asked;
        EXPECT_LT(clock.Peek(), end + 30) << c.asked;
    }
}

// The spin pumps the message queue before each reading of the clock; the timer part and a
// plain sleep pump nothing.
TEST_F(TimingTest, EachPassOfTheSpinPumpsTheMessageQueue) {
    static int pumps;
    static ManualClock* clock;
    static std::vector<int64_t> pumpedAt;
    Timing_SetSpinPump([] {
        ++pumps;
        pumpedAt.push_back(clock->Peek());
    });
    const struct {
        int64_t asked;
        bool spin;
        int pumps;
    } cases[] = {{1000, true, 10}, {12345, true, 105}, {1000, false, 0}};
    for (const auto& c : cases) {
        ManualClock manual(1000, 100);
        ScopedClock use(&manual);
        clock = &manual;
        pumps = 0;
        pumpedAt.clear();
        Timing_SleepPrecise(c.asked, c.spin);
        EXPECT_EQ(pumps, c.pumps) << c.asked;
        // 12345 us: 2 ms on the timer first, then the spin from 3000.
        if (!pumpedAt.empty()) {
            EXPECT_EQ(pumpedAt[0], c.asked > 10000 ? 3000 : 1100) << c.asked;
        }
    }
    Timing_SetSpinPump(nullptr);
}

// Reads 1000, then 400: the clock stepped back during the spin.
class SteppingBackClock final : public CClock {
  public:
    int64_t Now() override { return m_reads++ == 0 ? 1000 : 400; }
    void SleepUntil(int64_t) override { ++m_sleeps; }
    int64_t WaitSlice(int64_t) override { return 0; }
    int m_reads = 0;
    int m_sleeps = 0;
};

TEST_F(TimingTest, ClockSteppingBackEndsTheSpin) {
    SteppingBackClock clock;
    ScopedClock use(&clock);
    Timing_Sleep(5000, true);
    EXPECT_EQ(clock.m_sleeps, 0);
    EXPECT_EQ(clock.m_reads, 2);
}

TEST_F(TimingTest, ThreadSleepCountsMilliseconds) {
    ManualClock clock;
    ScopedClock use(&clock);
    Thread_Sleep(250);
    EXPECT_EQ(clock.Deadlines(), (std::vector<int64_t>{250000}));
    EXPECT_EQ(clock.Peek(), 250000);
}

} // namespace
