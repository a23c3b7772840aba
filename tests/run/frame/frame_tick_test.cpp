// The frame clock, the sleep budget and vertical-blank pacing of a tick, a tick's wait on a
// manual clock, and trimming the object reuse lists within a budget.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/threads/timing.h"
#include "runner/debug/debug_timing.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"
#include "tests/core/manual_clock.h"

namespace {

constexpr int64_t kStart = 5000000;

class FrameClockTest : public testing::Test {
  protected:
    ManualClock m_clock{kStart};
    ScopedClock m_scope{&m_clock};
};

TEST_F(FrameClockTest, AFixedRateAdvancesOnePeriodPerTickWhateverTheFrameTook) {
    FrameClock clock;
    clock.SetFPS(60);
    for (int64_t took : {0, 40000, 3}) {
        m_clock.Advance(took);
        clock.Tick();
        EXPECT_EQ(clock.GetLastDelta(), 16666);
    }
    EXPECT_EQ(clock.GetAccumulatedTime(), 3 * 16666);
    EXPECT_DOUBLE_EQ(clock.GetFPS(), 60.0);
}

TEST_F(FrameClockTest, WithoutARateItFollowsTheRunnersClock) {
    FrameClock clock;
    clock.SetFPS(0);
    EXPECT_DOUBLE_EQ(clock.GetFPS(), 30.0); // no delta measured yet
    clock.Tick();                           // from stamp 0 to now
    m_clock.Advance(20000);
    clock.Tick();
    EXPECT_EQ(clock.GetLastDelta(), 20000);
    EXPECT_DOUBLE_EQ(clock.GetFPS(), 50.0);
}

TEST_F(FrameClockTest, PausedTicksMeasureButDoNotAccumulate) {
    FrameClock clock;
    clock.SetFPS(50);
    clock.Tick();
    clock.SetPaused(true);
    clock.Tick();
    EXPECT_EQ(clock.GetLastDelta(), 20000);
    EXPECT_EQ(clock.GetAccumulatedTime(), 20000);
}

TEST_F(FrameClockTest, SetFpsAndResetRestartTheClockFromNow) {
    FrameClock clock;
    clock.SetFPS(25);
    clock.Tick();
    clock.SetPaused(true);
    m_clock.Advance(1000000);
    clock.Reset();
    EXPECT_EQ(clock.GetAccumulatedTime(), 0);
    EXPECT_EQ(clock.GetLastDelta(), 0);
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_DOUBLE_EQ(clock.GetRate(), 25.0);
    clock.Tick();
    EXPECT_EQ(clock.GetAccumulatedTime(), 40000);
}

// A rate whose period passes the clock's range holds the stamp at the range's end.
TEST_F(FrameClockTest, APeriodBeyondTheClocksRangeHoldsTheStampAtItsEnd) {
    FrameClock clock;
    clock.SetFPS(1e-300);
    clock.Tick();
    EXPECT_EQ(clock.GetLastDelta(), INT64_MAX - kStart);
}

struct BudgetCase {
    bool fixedRate;
    int32_t target;
    int64_t work;
    int64_t budget;
};

TEST(SleepBudget, IsTheRestOfThePeriodBetweenZeroAndOneSecond) {
    const BudgetCase cases[] = {
        {true, 60, 0, 16666},     {true, 60, 6666, 10000},  {true, 60, 40000, 0},
        {false, 60, 0, 0},        {true, 1, 0, 1000000},    {true, 0, 0, 1000000},
        {true, 1, -5000, 1000000}, {true, 144, 100, 6844},
    };
    for (const BudgetCase& c : cases)
        EXPECT_EQ(Run_SleepBudget(c.fixedRate, c.target, c.work), c.budget)
            << c.target << " fps after " << c.work;
}

struct PacingCase {
    bool vsync;
    bool fixedRate;
    float refresh;
    int32_t target;
    int32_t swapInterval;
    bool presentPaces;
};

TEST(VBlankPacing, ThePresentPacesWholeMultiplesBelowFive) {
    const PacingCase cases[] = {
        {true, true, 60, 30, 2, true},    {true, true, 144, 60, 1, false},
        {true, true, 300, 60, 1, false},  {true, true, 240, 60, 4, true},
        {false, true, 60, 60, 1, true},   {false, false, 60, 60, 0, false},
        {true, false, 60, 30, 1, false},  {true, true, 150, 60, 1, false}, // 2.5 rounds to 2
        {true, true, 59.94f, 60, 1, true}, {true, true, 125, 60, 2, true}, // 2.08
    };
    for (const PacingCase& c : cases) {
        const VBlankPacing p = Run_VBlankPacing(c.vsync, c.fixedRate, c.refresh, c.target);
        EXPECT_EQ(p.swapInterval, c.swapInterval) << c.refresh << " Hz, " << c.target << " fps";
        EXPECT_EQ(p.presentPaces, c.presentPaces) << c.refresh << " Hz, " << c.target << " fps";
    }
}

// A tick of a game that is not running paces and returns 60 without running a frame.
class IdleTick : public testing::Test {
  protected:
    void SetUp() override {
        Run_GameRunning = false;
        g_FrameSleepEnabled = true;
        g_VBlankCountingUnusable = false;
        g_VSyncWanted = true;
        g_FrameClock.SetFPS(60);
        Run_ResetFrameTiming();
    }
    void TearDown() override {
        g_TimingMethod = TIMING_METHOD_VBLANK;
        g_DisplayRefreshRate = 60.0f;
        g_FrameClock.SetFPS(0);
    }

    // The clock's advance over one tick, less the clock reads of the tick itself.
    int64_t Waited() {
        const int64_t before = m_clock.Peek();
        const uint64_t frames = g_FrameCounter;
        EXPECT_EQ(Run_FrameTick(), 60);
        EXPECT_EQ(g_FrameCounter, frames);
        return m_clock.Peek() - before;
    }

    ManualClock m_clock{kStart, 1};
    ScopedClock m_scope{&m_clock};
};

TEST_F(IdleTick, SleepsTheRestOfThePeriodAfterThePreviousWork) {
    g_TimingMethod = TIMING_METHOD_SLEEP;
    m_clock.Advance(6666);
    EXPECT_NEAR(Waited(), 10000, 50);
}

// The frame-time view shows the wait as its own span.
TEST_F(IdleTick, TheWaitIsASpanOfTheFrameTimes) {
    g_TimingMethod = TIMING_METHOD_SLEEP;
    DebugTiming_StartFrame();
    m_clock.Advance(6666);
    Waited();
    const DebugTimingMarker* wait = nullptr;
    for (int32_t i = 0; i < g_DebugTiming.used; ++i)
        if (std::string(g_DebugTiming.markers[i].name) == "TimingWait")
            wait = &g_DebugTiming.markers[i];
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->colour, 0xFF804040u);
    EXPECT_NEAR(double(wait->end - wait->start), 10000, 50);
    EXPECT_EQ(g_DebugTiming.depth, 1); // only "Total" stays open
}

// A rate beyond the 32-bit integers is held at the largest: no time is left to sleep.
TEST_F(IdleTick, ARateBeyondTheIntegersLeavesNoTimeToSleep) {
    g_TimingMethod = TIMING_METHOD_SLEEP;
    g_FrameClock.SetFPS(1e10);
    Run_ResetFrameTiming();
    EXPECT_NEAR(Waited(), 0, 50);
}

// While profiling, the wait is the "RoomSpeedSync" section, and the profiler's own time in the
// previous frame is not counted as that frame's work.
TEST_F(IdleTick, WhileProfilingTheWaitIsASectionAndTheProfilersOwnTimeIsNoWork) {
    g_TimingMethod = TIMING_METHOD_SLEEP;
    Profiler_StartDump(nullptr, 0);
    Profiler_SetEnabled(true);
    g_Profiler.overhead = 4000; // what the previous frame's markers cost
    m_clock.Advance(6666);
    EXPECT_NEAR(Waited(), 14000, 50);
    ASSERT_EQ(g_Profiler.nodes.size(), 2u);
    EXPECT_EQ(g_Profiler.nodes[1].id, Profiler_MakeId(PROFILER_RUNNER, PROFILE_ROOM_SPEED_SYNC));
    EXPECT_EQ(g_Profiler.nodes[1].calls, 1u);
    Profiler_Shutdown();
}

// A block whose starter asked for no vertical sync turns counting vertical blanks into sleeping.
TEST_F(IdleTick, NoVerticalSyncInTheSharedBlockSleepsInsteadOfCountingBlanks) {
    SharedRunnerBlock_Get().noVSync = true;
    for (int32_t method : {TIMING_METHOD_VBLANK, TIMING_METHOD_NONE}) {
        g_TimingMethod = method;
        g_VSyncWanted = true;
        Waited();
        EXPECT_EQ(g_TimingMethod, method == TIMING_METHOD_VBLANK ? TIMING_METHOD_SLEEP : method);
        EXPECT_EQ(g_VSyncWanted, method != TIMING_METHOD_VBLANK);
    }
    SharedRunnerBlock_Get().noVSync = false;
    g_TimingMethod = TIMING_METHOD_VBLANK;
    Waited();
    EXPECT_EQ(g_TimingMethod, TIMING_METHOD_VBLANK);
    EXPECT_TRUE(g_VSyncWanted);
}

TEST_F(IdleTick, DoesNotWaitWhenTimingIsOff) {
    g_TimingMethod = TIMING_METHOD_NONE;
    EXPECT_LT(Waited(), 50);
}

TEST_F(IdleTick, LeavesThePacingToThePresentOnAWholeMultipleRefresh) {
    g_TimingMethod = TIMING_METHOD_VBLANK;
    g_DisplayRefreshRate = 120.0f;
    EXPECT_LT(Waited(), 50);
    EXPECT_EQ(g_SwapInterval, 2);

    g_DisplayRefreshRate = 144.0f;
    Run_ResetFrameTiming();
    EXPECT_NEAR(Waited(), 16666, 50);
    EXPECT_EQ(g_SwapInterval, 1);
}

TEST_F(IdleTick, SleepsWhenVBlankCountingIsUnusable) {
    g_TimingMethod = TIMING_METHOD_VBLANK;
    g_DisplayRefreshRate = 120.0f;
    g_VBlankCountingUnusable = true;
    EXPECT_NEAR(Waited(), 16666, 50);
}

// A main-thread job that takes the given microseconds of the manual clock.
struct TimedJob {
    ManualClock* clock;
    int64_t takes;
    int32_t runs = 0;
};

void RunTimedJob(void* user) {
    auto* job = static_cast<TimedJob*>(user);
    job->clock->Advance(job->takes);
    ++job->runs;
}

TEST_F(IdleTick, RunsMainThreadJobsWithinTheBudgetBeforeSleeping) {
    struct Case {
        int32_t timingMethod;
        int64_t work;    // the previous frame's work
        int32_t jobsRun; // of three jobs of 6 ms each
        int64_t waited;
    };
    const Case cases[] = {
        {TIMING_METHOD_SLEEP, 6666, 2, 12000}, // a 10 ms budget: the second job overruns it
        {TIMING_METHOD_SLEEP, 20000, 1, 6000}, // no budget: still one step
        {TIMING_METHOD_NONE, 0, 0, 0},         // no wait of any kind
    };
    for (const Case& c : cases) {
        JobManager jobs;
        jobs.Init(3);
        g_JobManager = &jobs;
        TimedJob job{&m_clock, 6000};
        for (int i = 0; i < 3; ++i)
            jobs.AddJob(RunTimedJob, &job, nullptr, -1, nullptr, 0, true);
        g_TimingMethod = c.timingMethod;
        Run_ResetFrameTiming();
        m_clock.Advance(c.work);
        EXPECT_NEAR(Waited(), c.waited, 50) << c.timingMethod << " " << c.work;
        EXPECT_EQ(job.runs, c.jobsRun) << c.timingMethod << " " << c.work;
        EXPECT_EQ(jobs.MainThreadWorker()->QueuedCount(), 3 - c.jobsRun);
        g_JobManager = nullptr;
    }
}

// Plain objects parked on a kind's reuse list.
void Park(int32_t kind, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto* o = new VVObjectBase(0, 0);
        o->kind = kind;
        ObjectReuseList_Push(o);
    }
}

int32_t Parked(int32_t kind) {
    int32_t n = 0;
    for (VVObjectBase* o = ObjectReuseList_Head(kind); o; o = o->reuseNext)
        ++n;
    return n;
}

TEST(TrimReuseLists, DeletesEveryListWithinAGenerousBudget) {
    ManualClock clock(kStart);
    ScopedClock scope(&clock);
    Park(0, 5);
    Park(2, 12);
    EXPECT_EQ(Run_TrimReuseLists(500), 500);
    EXPECT_EQ(Parked(0), 0);
    EXPECT_EQ(Parked(2), 0);
}

TEST(TrimReuseLists, StopsAtTheFirstClockReadPastTheBudget) {
    ManualClock clock(kStart, 10); // every read moves time on
    ScopedClock scope(&clock);
    Park(0, 3);
    Park(2, 12);
    EXPECT_EQ(Run_TrimReuseLists(5), 0);
    EXPECT_EQ(Parked(0), 0);
    EXPECT_EQ(Parked(2), 7); // the 8th deletion read the clock
    EXPECT_EQ(ObjectReuseList_Head(2)->reusePrev, nullptr);
    VVObjectBase::FreeReuseLists();
}

} // namespace
