// CThread: a thread with a condition to sleep on, a recursive lock around it, and a stop flag.
#pragma once

#include "runner/core/threads/mutex.h"

#include <atomic>
#include <cstdint>

class CClock;

using ThreadFunction = int64_t (*)(void* argument);

struct ThreadSync;

class CThread {
  public:
    // With passSelf the thread function receives the CThread, else the user object.
    explicit CThread(bool passSelf = false);
    // Detaches a thread that was not waited for.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Priority kind 0 below normal, 1 normal, 2 time-critical (best effort); others leave the
    // default. The name is not used. False when the thread could not be made (see LastError).
    bool Start(ThreadFunction function, void* user, const char* name, int priority);

    // Enter and leave the thread's lock; it is recursive.
    void Lock();
    void Unlock();
    // Sleeps until signalled or until the timeout (microseconds, cut to whole milliseconds;
    // negative: no limit) passes on the given clock, the clock in force when none is given.
    // Whatever levels of the lock the caller held are given up: it returns holding none.
    // 0 signalled, 1 timed out.
    int Wait(int64_t timeoutMicroseconds, CClock* clock = nullptr);
    // Wakes the thread when it is waiting; a signal sent at another time is not remembered, so
    // the thread tests for work under the lock before it waits.
    void Signal();
    // Joins the thread: 0 once it has ended, -1 when there is no thread to wait for.
    int WaitForExit();

    // Sets the stop flag under the stop lock, then signals the thread.
    void RequestStop();
    bool IsStopRequested();
    // From Start until the thread function returns.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    int32_t LastError() const { return m_lastError; }

  private:
    static void* Entry(void* self);

    uint64_t m_handle = 0;
    int32_t m_lastError = 0;
    bool m_stopRequested = false;
    std::atomic<bool> m_running{false};
    bool m_passSelf;
    bool m_joined = false;
    void* m_user = nullptr;
    ThreadFunction m_function = nullptr;
    int m_priority = 1;
    Mutex m_stopLock{"TermMutex"};
    std::atomic<bool> m_waiting{false};
    ThreadSync* m_sync;
};

// The number of hardware threads (at least 1).
int Thread_HardwareConcurrency();
// Sleeps for whole milliseconds on the clock.
void Thread_Sleep(uint32_t milliseconds);
