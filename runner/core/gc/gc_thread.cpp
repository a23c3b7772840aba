// "GC Thread": wakes about once per frame, releases the batch the sweep handed it and counts
// it finished. Its waits end early when a batch is published. It reads the system's clock, not
// one a test installs: it outlives the tests that load a game.
#include "runner/core/gc/gc_thread.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "runner/core/gc/gc_internal.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/clock.h"
#include "runner/core/threads/thread.h"

namespace {

constexpr int64_t kLongestPeriod = 40000;
constexpr double kSleepShare = 0.7;
constexpr double kSleepGrowth = 0.02;

CThread* g_thread = nullptr;
pid_t g_threadProcess = 0; // the process the thread runs in
bool g_stopsAtExit = false;
std::atomic<double (*)()> g_frameRate{nullptr};

bool HasWork() {
    return g_GCHandOff.batchesFinished.load(std::memory_order_relaxed) <
           g_GCHandOff.batchesHanded.load(std::memory_order_acquire);
}

double FramePeriod() {
    double (*source)() = g_frameRate.load(std::memory_order_relaxed);
    double fps = source ? source() : 1.0;
    if (fps < 2.0) fps = 1.0;
    return 1000000.0 / fps;
}

void FinishBatch() {
    GCHandOff& h = g_GCHandOff;
    GCHandOff_ReleaseBatch(h.list, h.handOffCount);
    h.batchesFinished.fetch_add(1, std::memory_order_release);
}

// Sleeps up to the given time; a published batch or a stop request wakes it at once.
void Sleep(CThread* thread, int64_t microseconds) {
    thread->Lock();
    if (HasWork() || thread->IsStopRequested()) {
        thread->Unlock();
        return;
    }
    thread->Wait(microseconds, Clock_System());
}

int64_t Now() {
    return Clock_System()->Now();
}

int64_t ThreadMain(void* argument) {
    auto* thread = static_cast<CThread*>(argument);
    bool first = true;
    bool slept = false;
    int64_t previous = 0;
    int64_t deadline = 0;
    double sleep = 0.0;
    while (!thread->IsStopRequested()) {
        int64_t now = Now();
        bool work = HasWork();
        if (!first) {
            double period = FramePeriod();
            double elapsed = work ? static_cast<double>(now - previous) : period;
            deadline = now + static_cast<int64_t>(
                                 std::min({elapsed, period, static_cast<double>(kLongestPeriod)}));
        }
        previous = now;
        if (work) FinishBatch();
        if (first) {
            first = false;
            continue;
        }
        g_GCHandOff.lastFreeingTime.store(static_cast<int32_t>(Now() - now),
                                          std::memory_order_relaxed);
        double remaining = static_cast<double>(deadline - Now());
        if (!slept)
            sleep = 0.0;
        else if (sleep > kSleepShare * remaining)
            sleep = kSleepShare * remaining;
        else
            sleep += kSleepGrowth * (remaining - sleep);
        sleep = std::max(0.0, sleep);
        slept = true;
        Sleep(thread, static_cast<int64_t>(sleep));
    }
    return 0;
}

// A forked child has no copy of its parent's thread: it forgets it. True when it did.
bool ForgetParentsThread() {
    if (!g_thread || getpid() == g_threadProcess) return false;
    g_thread = nullptr;
    return true;
}

} // namespace

bool GCThread_IsRunning() {
    return g_thread && g_thread->IsRunning();
}

void GCThread_Signal() {
    if (g_thread) g_thread->Signal();
}

void GC_StartThread() {
    // A forked child may start no thread: it frees its objects on its main thread.
    if (ForgetParentsThread() || g_thread) return;
    if (!g_stopsAtExit) {
        // A process that ends without the runner's shut-down stops the thread before the clock
        // it waits on goes: the clock is made first, so that it is destroyed after.
        Clock_System();
        std::atexit(GC_StopThread);
        g_stopsAtExit = true;
    }
    g_thread = new CThread(true);
    g_threadProcess = getpid();
    if (!g_thread->Start(ThreadMain, nullptr, "GC Thread", 1)) {
        RunnerConsole->Output(
            "Unable to start GC Thread (error %d), objects are freed on the main thread\n",
            g_thread->LastError());
        delete g_thread;
        g_thread = nullptr;
    }
}

void GC_StopThread() {
    if (ForgetParentsThread() || !g_thread) return;
    g_thread->RequestStop();
    g_thread->WaitForExit();
    delete g_thread;
    g_thread = nullptr;
}

void GC_SetFrameRateSource(double (*source)()) {
    g_frameRate.store(source, std::memory_order_relaxed);
}
