// The job manager: pool size, the main-thread worker within its budget, task tokens and
// dependencies, ring growth, the choice of worker, the idle stop of a worker's thread on a
// manual clock, and a bounded stress run.
#include "runner/core/threads/job_manager.h"

#include "capture_console.h"
#include "manual_clock.h"
#include "runner/core/errors/error.h"
#include "runner/run/frame/frame_tick.h"
#include "tests/support/error_capture.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls the condition until it holds; fails after half a minute of real time instead of hanging.
template <class Condition> bool Eventually(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

// The numbers of the jobs in the order they ran.
struct RunLog {
    std::mutex lock;
    std::vector<int> order;
    std::atomic<int> count{0};
};

struct Tagged {
    RunLog* log;
    int number;
};

void Record(void* user) {
    auto* t = static_cast<Tagged*>(user);
    {
        std::lock_guard<std::mutex> guard(t->log->lock);
        t->log->order.push_back(t->number);
    }
    t->log->count.fetch_add(1);
}

class JobManagerTest : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;
    RunLog log;
    std::vector<Tagged> tags = std::vector<Tagged>(4096);

    void SetUp() override {
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
        for (int i = 0; i < static_cast<int>(tags.size()); ++i)
            tags[i] = {&log, i};
    }
    void TearDown() override {
        ErrorCapture_Reset();
        RunnerConsole = savedConsole;
    }
    int64_t Add(JobManager& m, int number, bool mainThread, int32_t token = -1,
                std::vector<int32_t> dependencies = {}) {
        return m.AddJob(Record, &tags[number], nullptr, token, dependencies.data(),
                        static_cast<int32_t>(dependencies.size()), mainThread);
    }
};

TEST_F(JobManagerTest, ThePoolHasAWorkerPerHardwareThreadBeyondTwo) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {16, 14}};
    for (auto [threads, workers] : cases) {
        JobManager m;
        m.Init(threads);
        EXPECT_EQ(m.WorkerCount(), workers) << threads;
        for (int32_t i = 0; i < m.WorkerCount(); ++i) {
            EXPECT_EQ(m.Worker(i)->State(), JOB_WORKER_NO_THREAD);
            EXPECT_EQ(m.Worker(i)->Index(), i);
        }
        EXPECT_EQ(m.MainThreadWorker()->Index(), -1);
        EXPECT_FALSE(m.MainThreadWorker()->HasThread());
    }
}

TEST_F(JobManagerTest, MainThreadJobsRunOnlyInUpdateWithinTheBudget) {
    // Every reading of the clock moves it on by 400 microseconds.
    ManualClock clock(0, 400);
    ScopedClock scoped(&clock);
    JobManager m;
    m.Init(3);
    EXPECT_EQ(m.AddJob(nullptr, nullptr, nullptr, -1, nullptr, 0, true), -1);
    int64_t first = Add(m, 0, true);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(Add(m, i, true), first + i);
    EXPECT_EQ(log.count.load(), 0);
    // Deadline 1000: jobs run while the readings 400 and 800 are before it.
    EXPECT_EQ(m.Update(1000), 0);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.MainThreadWorker()->QueuedCount(), 2);
    // A spent budget still runs one step.
    m.Update(0);
    EXPECT_EQ(log.count.load(), 4);
    m.Update(100000);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
    // The worker notices that it is idle on the next step.
    EXPECT_EQ(m.MainThreadWorker()->State(), JOB_WORKER_WORKING);
    m.Update(0);
    EXPECT_EQ(m.MainThreadWorker()->State(), JOB_WORKER_IDLE);
    EXPECT_EQ(m.MainThreadWorker()->CurrentJobId(), -1);
    EXPECT_EQ(m.Worker(0)->State(), JOB_WORKER_NO_THREAD);
}

TEST_F(JobManagerTest, AJobWaitsUntilAllItsDependencyTokensAreReleased) {
    ManualClock clock(0, 100);
    ScopedClock scoped(&clock);
    JobManager m;
    m.Init(3);
    for (int32_t expected = 0; expected < 7; ++expected)
        EXPECT_EQ(m.CreateTaskToken(), expected);
    Add(m, 0, true, -1, {5, 6});
    Add(m, 1, true);
    m.Update(1000);
    EXPECT_EQ(log.order, (std::vector<int>{1}));
    m.ReleaseTaskToken(5);
    m.Update(1000);
    EXPECT_EQ(log.count.load(), 1);
    m.ReleaseTaskToken(6);
    m.Update(1000);
    EXPECT_EQ(log.order, (std::vector<int>{1, 0}));
}

TEST_F(JobManagerTest, AJobHoldsItsTokenUntilItHasRun) {
    ManualClock clock(0, 100);
    ScopedClock scoped(&clock);
    JobManager m;
    m.Init(3);
    int32_t token = m.CreateTaskToken();
    Add(m, 0, true, token);
    m.ReleaseTaskToken(token); // the job's reference remains
    Add(m, 1, true, -1, {token});
    m.Update(100000);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1}));
    EXPECT_FALSE(m.AnyTokenHeld(&token, 1));
}

TEST_F(JobManagerTest, TokenMisuseIsReported) {
    ManualClock clock(0, 100);
    ScopedClock scoped(&clock);
    JobManager m;
    m.Init(3);
    int32_t token = m.CreateTaskToken();
    m.AcquireTaskToken(token);
    m.ReleaseTaskToken(token);
    EXPECT_EQ(ScriptError_Of([&] { m.ReleaseTaskToken(token); }), "");
    EXPECT_EQ(ScriptError_Of([&] { m.ReleaseTaskToken(token); }),
              "JobManager::ReleaseTaskToken() - token 0 doesn't exist\n");
    // A job on a missing token is still queued and runs.
    EXPECT_EQ(ScriptError_Of([&] { Add(m, 0, true, 42); }),
              "JobManager::AcquireTaskToken() - token 42 doesn't exist\n");
    EXPECT_EQ(ScriptError_Of([&] { m.Update(1000); }),
              "JobManager::ReleaseTaskToken() - token 42 doesn't exist\n");
    EXPECT_EQ(log.count.load(), 1);
}

TEST_F(JobManagerTest, TheRingDoublesAndWrappedJobsKeepTheirOrder) {
    JobManager m;
    m.Init(3);
    JobWorker* w = m.MainThreadWorker();
    for (int i = 0; i < 5; ++i)
        Add(m, i, true);
    m.Update(1000000);
    // Seven jobs from position 5 on wrap round an 8-entry ring.
    for (int i = 5; i < 12; ++i)
        Add(m, i, true);
    EXPECT_EQ(w->Capacity(), 8);
    Add(m, 12, true);
    EXPECT_EQ(w->Capacity(), 16);
    for (int i = 13; i < 20; ++i)
        Add(m, i, true);
    EXPECT_EQ(w->HighWaterMark(), 15);
    m.Update(1000000);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(log.order, expected);
}

TEST_F(JobManagerTest, AJobGoesToTheWorkerWithTheFewestQueued) {
    JobManager m;
    m.Init(4);
    int32_t gate = m.CreateTaskToken();
    for (int i = 0; i < 5; ++i)
        Add(m, i, false, -1, {gate});
    EXPECT_EQ(m.Worker(0)->QueuedCount(), 3);
    EXPECT_EQ(m.Worker(1)->QueuedCount(), 2);
    m.ReleaseTaskToken(gate);
    EXPECT_TRUE(Eventually([&] { return log.count.load() == 5; }));
}

TEST_F(JobManagerTest, AnIdleWorkerStopsItsThreadAfterTenSecondsAndRestartsOnWork) {
    ManualClock clock;
    ScopedClock scoped(&clock);
    for (bool reapFirst : {true, false}) {
        JobManager m;
        m.Init(3);
        JobWorker* w = m.Worker(0);
        log.count = 0;
        Add(m, 0, false);
        ASSERT_TRUE(Eventually([&] { return log.count.load() == 1; }));
        ASSERT_TRUE(Eventually([&] { return w->State() == JOB_WORKER_IDLE; }));
        // Time moves a millisecond per look until the thread has finished; it never stops
        // before ten seconds of idling.
        const int64_t idleAt = clock.Peek();
        ASSERT_TRUE(Eventually([&] {
            const int32_t state = w->State();
            if (state == JOB_WORKER_FINISHED) return true;
            EXPECT_TRUE(state == JOB_WORKER_IDLE || state == JOB_WORKER_STOPPING) << state;
            clock.Advance(1000);
            return false;
        }));
        EXPECT_GE(clock.Peek() - idleAt, JOB_WORKER_IDLE_LIMIT);
        if (reapFirst) {
            m.Update(0);
            EXPECT_EQ(w->State(), JOB_WORKER_NO_THREAD);
        }
        Add(m, 1, false);
        EXPECT_TRUE(Eventually([&] { return log.count.load() == 2; })) << reapFirst;
    }
}

// Each frame looks at one pool worker: the one the frame counter names.
TEST_F(JobManagerTest, TheFrameCounterPicksTheWorkerWhoseFinishedThreadIsReaped) {
    ManualClock clock;
    ScopedClock scoped(&clock);
    const uint64_t savedCounter = g_FrameCounter;
    JobManager m;
    m.Init(5);
    JobWorker* w = m.Worker(1);
    // Held back by a gate, three jobs go one to each worker.
    const int32_t gate = m.CreateTaskToken();
    for (int i = 0; i < 3; ++i)
        Add(m, i, false, -1, {gate});
    ASSERT_EQ(w->QueuedCount(), 1);
    m.ReleaseTaskToken(gate);
    ASSERT_TRUE(Eventually([&] { return log.count.load() == 3; }));
    ASSERT_TRUE(Eventually([&] {
        clock.Advance(1000);
        return w->State() == JOB_WORKER_FINISHED;
    }));
    for (uint64_t frame : {0u, 2u, 3u, 5u}) {
        g_FrameCounter = frame;
        m.Update(0);
        EXPECT_EQ(w->State(), JOB_WORKER_FINISHED) << frame;
    }
    g_FrameCounter = 7;
    m.Update(0);
    EXPECT_EQ(w->State(), JOB_WORKER_NO_THREAD);
    g_FrameCounter = savedCounter;
}

// Chains of jobs: each link holds a token that the next link depends on, so the links of a
// chain run in order whichever workers take them.
TEST_F(JobManagerTest, StressChainsAcrossWorkersRunEveryJobInDependencyOrder) {
    JobManager m;
    m.Init(6);
    constexpr int kChains = 40;
    constexpr int kLinks = 50;
    std::vector<int32_t> previous(kChains, -1);
    for (int link = 0; link < kLinks; ++link) {
        for (int chain = 0; chain < kChains; ++chain) {
            int32_t token = m.CreateTaskToken();
            std::vector<int32_t> after;
            if (previous[chain] >= 0) after.push_back(previous[chain]);
            Add(m, chain * kLinks + link, (chain + link) % 7 == 0, token, after);
            m.ReleaseTaskToken(token);
            previous[chain] = token;
        }
        m.Update(100);
    }
    EXPECT_TRUE(Eventually([&] {
        m.Update(1000);
        return log.count.load() == kChains * kLinks;
    }));
    std::vector<int> nextLink(kChains, 0);
    for (int number : log.order) {
        EXPECT_EQ(number % kLinks, nextLink[number / kLinks]) << number;
        nextLink[number / kLinks] = number % kLinks + 1;
    }
    for (int32_t i = 0; i < m.WorkerCount(); ++i)
        EXPECT_EQ(m.Worker(i)->CurrentJobId(), -1);
}

} // namespace
