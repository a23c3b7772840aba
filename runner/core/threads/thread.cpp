// CThread on POSIX threads. Priorities are nice offsets, applied by the thread to itself;
// raising one needs privileges and is skipped without them.
#include "runner/core/threads/thread.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/clock.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// m_handle stores the pthread_t as a uint64_t, with 0 meaning that there is no thread to join.
static_assert(sizeof(pthread_t) <= sizeof(uint64_t));

// The lock and condition a thread sleeps on, with how many levels of the lock are held.
struct ThreadSync {
    std::recursive_mutex section;
    // The _any variant is needed because a plain condition_variable accepts only a lock on
    // std::mutex, not a recursive one.
    std::condition_variable_any condition;
    // A recursive_mutex cannot report its depth, and Wait needs it to release every level but one.
    std::atomic<int32_t> holdCount{0};
};

namespace {

// Nice offsets of priority kinds 0, 1 and 2.
constexpr int kNiceOffset[3] = {5, 0, -10};

void ApplyPriority(int kind) {
    if (kind < 0 || kind > 2 || kNiceOffset[kind] == 0) return;
    // On Linux a thread id given to PRIO_PROCESS changes that thread alone, not the whole process.
    const id_t self = static_cast<id_t>(gettid());
    // -1 is also a valid nice value, so only errno tells it from a failure.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, self);
    if (nice == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, self, nice + kNiceOffset[kind]);
}

} // namespace

CThread::CThread(bool passSelf)
    : m_passSelf(passSelf), m_sync(new (MM_ALLOC(sizeof(ThreadSync), true)) ThreadSync()) {}

// Detaching does not stop the thread, and Entry still writes m_running after the thread function
// returns, so the object must outlive its thread.
CThread::~CThread() {
    if (m_handle != 0) pthread_detach(static_cast<pthread_t>(m_handle));
    m_sync->~ThreadSync();
    MM_FREE(m_sync);
}

void* CThread::Entry(void* self) {
    auto* thread = static_cast<CThread*>(self);
    ApplyPriority(thread->m_priority);
    thread->m_function(thread->m_passSelf ? thread : thread->m_user);
    thread->m_running.store(false, std::memory_order_release);
    return nullptr;
}

bool CThread::Start(ThreadFunction function, void* user, const char*, int priority) {
    if (m_handle != 0) {
        m_lastError = EBUSY;
        return false;
    }
    m_user = user;
    m_function = function;
    m_priority = priority;
    m_joined = false;
    // All of this is set before pthread_create, because Entry may read it at once. Setting
    // m_running afterwards could overwrite the false of a thread that has already ended.
    m_running.store(true, std::memory_order_release);
    pthread_t handle;
    int error = pthread_create(&handle, nullptr, Entry, this);
    if (error != 0) {
        m_lastError = error;
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_handle = static_cast<uint64_t>(handle);
    return true;
}

void CThread::Lock() {
    m_sync->section.lock();
    m_sync->holdCount.fetch_add(1);
}

void CThread::Unlock() {
    // The count changes only while the lock is held, hence before the unlock here and after the
    // lock in Lock.
    m_sync->holdCount.fetch_sub(1);
    m_sync->section.unlock();
}

int CThread::Wait(int64_t timeoutMicroseconds, CClock* clock) {
    const bool limited = timeoutMicroseconds >= 0;
    if (!clock) clock = Clock_Get();
    const int64_t deadline = limited ? clock->Now() + timeoutMicroseconds / 1000 * 1000 : 0;
    Lock();
    // The condition gives up a single level, so any further ones would keep Signal locked out. A
    // caller holding one level has two after the Lock above and drops back to one here.
    while (m_sync->holdCount.load() > 1)
        Unlock();
    m_waiting.store(true);
    // While asleep the one remaining level is given up, so the count drops with it.
    m_sync->holdCount.fetch_sub(1);
    bool signalled = true;
    // Signal clears m_waiting, so a spurious wake-up just loops. The flag is tested before the
    // time left, so a signal that arrives with the timeout still counts as signalled.
    while (m_waiting.load()) {
        if (!limited) {
            m_sync->condition.wait(m_sync->section);
            continue;
        }
        int64_t slice = clock->WaitSlice(deadline);
        if (slice <= 0) {
            signalled = false;
            break;
        }
        m_sync->condition.wait_for(m_sync->section, std::chrono::microseconds(slice));
    }
    m_sync->holdCount.fetch_add(1);
    m_waiting.store(false);
    Unlock();
    return signalled ? 0 : 1;
}

void CThread::Signal() {
    Lock();
    if (m_waiting.exchange(false)) m_sync->condition.notify_one();
    Unlock();
}

int CThread::WaitForExit() {
    // After a successful join the handle is 0 and m_joined is set, so a repeated call returns 0
    // again and Start may be used anew.
    if (m_handle == 0) return m_joined ? 0 : -1;
    if (pthread_join(static_cast<pthread_t>(m_handle), nullptr) != 0) return -1;
    m_handle = 0;
    m_joined = true;
    return 0;
}

// The flag is set before the signal, so the woken thread finds it. Nothing clears it again: a
// CThread once asked to stop stays so, even after another Start.
void CThread::RequestStop() {
    m_stopLock.Lock();
    m_stopRequested = true;
    m_stopLock.Unlock();
    Signal();
}

bool CThread::IsStopRequested() {
    m_stopLock.Lock();
    bool stop = m_stopRequested;
    m_stopLock.Unlock();
    return stop;
}

int Thread_HardwareConcurrency() {
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

void Thread_Sleep(uint32_t milliseconds) {
    CClock* clock = Clock_Get();
    // Widening before the multiplication matters: 5,000,000 ms is 5,000,000,000 microseconds, more
    // than 32 bits hold.
    clock->SleepUntil(clock->Now() + int64_t(milliseconds) * 1000);
}
