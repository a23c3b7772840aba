// JobWorker: one worker's ring of jobs, its thread (started on demand, stopped after ten idle
// seconds) and the step that runs the first job whose tokens are all released.
#include "runner/core/threads/job_manager.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/thread.h"
#include "runner/core/threads/timing.h"

#include <algorithm>
#include <thread>

namespace {

// Job ids of the whole process.
std::atomic<int64_t> g_nextJobId{0};

// A pool worker whose queued jobs all wait for tokens looks again after this long.
constexpr int64_t kNotReadyPoll = 250;

// The dependency list is the job's own copy, made in AddJob, so it is freed with the job; the user
// pointer is not freed here.
void FreeJob(Job* job) {
    MM_FREE(job->dependencies);
    delete job;
}

} // namespace

// No thread is made here: with hasThread set, AddJob starts one on demand; without it, jobs run
// only when a caller invokes Process.
JobWorker::JobWorker(JobManager* manager, int32_t index, bool hasThread)
    : m_manager(manager), m_hasThread(hasThread), m_index(index) {
    m_ring = static_cast<Job**>(MM_ALLOC(sizeof(Job*) * m_capacity, true));
}

// The thread must have ended before the ring is walked, because this walk takes no locks. Jobs
// still queued are freed without being run.
JobWorker::~JobWorker() {
    StopThread();
    for (int32_t k = 0; k < m_queued.load(); ++k)
        FreeJob(m_ring[(m_readIndex + k) % m_capacity]);
    MM_FREE(m_ring);
}

// The thread's lock is taken before m_lock, so Process can drop m_lock and enter Wait still
// holding the other. Without a thread, m_lock alone guards the ring.
void JobWorker::LockBoth() {
    if (m_thread) m_thread->Lock();
    m_lock.Lock();
}

void JobWorker::UnlockBoth() {
    m_lock.Unlock();
    if (m_thread) m_thread->Unlock();
}

int64_t JobWorker::AddJob(JobFunction function, void* user, void* second, int32_t token,
                          const int32_t* dependencies, int32_t dependencyCount) {
    if (!function) return -1;
    auto* job = new Job{g_nextJobId.fetch_add(1), function, user, second, token, nullptr, 0};
    // The token is held from queuing, not from running, so a later job that depends on it waits
    // even if this one has not begun.
    if (token >= 0) m_manager->AcquireTaskToken(token);
    if (dependencies && dependencyCount > 0) {
        job->dependencies =
            static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * dependencyCount, false));
        std::copy(dependencies, dependencies + dependencyCount, job->dependencies);
        job->dependencyCount = dependencyCount;
    }
    // A thread in this state is about to leave its loop and takes no more jobs; once it is
    // FINISHED it can be joined and replaced below.
    while (m_state.load() == JOB_WORKER_STOPPING)
        std::this_thread::yield();
    // Once the locks are released the worker may run and free the job, so the id is copied first.
    const int64_t id = job->id;
    LockBoth();
    Enqueue(job);
    // m_thread may change below, so the thread whose lock is held is remembered. That lock lives
    // inside the object, which is therefore deleted only after the unlock.
    CThread* lockedThread = m_thread;
    if (m_state.load() == JOB_WORKER_FINISHED) {
        // Joining with both locks held cannot deadlock, since ThreadLoop takes no lock after it
        // stores FINISHED.
        m_thread->WaitForExit();
        m_thread = nullptr;
        m_state.store(JOB_WORKER_NO_THREAD);
    }
    if (m_state.load() == JOB_WORKER_IDLE && m_thread) {
        m_thread->Signal();
    } else if (m_state.load() == JOB_WORKER_NO_THREAD && m_hasThread) {
        StartThread();
    }
    m_lock.Unlock();
    if (lockedThread) {
        lockedThread->Unlock();
        if (lockedThread != m_thread) delete lockedThread;
    }
    return id;
}

// The caller holds the locks. One slot stays free, so equal indices mean an empty ring. With
// capacity 8, read index 5 and write index 4, seven jobs are queued: the ring grows to 16, slots 0
// to 3 move to 8 to 11, and the write index becomes 12.
void JobWorker::Enqueue(Job* job) {
    if (m_queued.load() >= m_capacity - 1) {
        const int32_t old = m_capacity;
        m_capacity = old * 2;
        m_ring = static_cast<Job**>(MM_REALLOC(m_ring, sizeof(Job*) * m_capacity));
        // Entries that wrapped to the front move to just after the old end, keeping the order.
        if (m_writeIndex < m_readIndex) {
            std::copy(m_ring, m_ring + m_writeIndex, m_ring + old);
            m_writeIndex += old;
        }
    }
    m_ring[m_writeIndex] = job;
    m_writeIndex = (m_writeIndex + 1) % m_capacity;
    m_highWater = std::max(m_highWater, m_queued.fetch_add(1) + 1);
}

void JobWorker::StartThread() {
    const int64_t start = Timing_Time();
    // m_thread is set before Start because ThreadLoop reads it at once. After a failed start it is
    // null again, and the unchanged state lets a later AddJob retry.
    m_thread = new CThread(false);
    if (m_thread->Start(ThreadLoop, this, "Job Worker Thread", 1))
        m_state.store(JOB_WORKER_WORKING);
    else {
        delete m_thread;
        m_thread = nullptr;
    }
    // This is how long the start took, in microseconds, not a point in time.
    m_startTime = Timing_Time() - start;
}

int64_t JobWorker::ThreadLoop(void* self) {
    auto* worker = static_cast<JobWorker*>(self);
    CThread* thread = worker->m_thread;
    while (!thread->IsStopRequested())
        worker->Process();
    worker->m_state.store(JOB_WORKER_FINISHED);
    return 0;
}

void JobWorker::Process() {
    if (m_queued.load() > 0) {
        m_state.store(JOB_WORKER_WORKING);
        if (!RunFirstReadyJob() && m_hasThread) Timing_SleepPrecise(kNotReadyPoll, false);
        return;
    }
    LockBoth();
    // Work or a stop request that came in before the locks were taken is seen here: a signal
    // sent while the worker was not waiting would be lost.
    if (m_queued.load() > 0 || (m_thread && m_thread->IsStopRequested())) {
        UnlockBoth();
        return;
    }
    const int64_t now = Timing_Time();
    if (m_state.load() != JOB_WORKER_IDLE) {
        // Only the first empty pass sets the time, so a wake-up that brings no job does not
        // restart the idle period.
        m_idleSince = now;
        m_state.store(JOB_WORKER_IDLE);
    } else if (m_thread && now - m_idleSince > JOB_WORKER_IDLE_LIMIT - 1) {
        m_state.store(JOB_WORKER_STOPPING);
        m_thread->RequestStop();
        UnlockBoth();
        return;
    }
    // The thread's lock is kept until Wait gives it up in going to sleep, so no signal can fall
    // between the check for work and the sleep.
    m_lock.Unlock();
    if (!m_thread) return;
    if (m_state.load() == JOB_WORKER_IDLE)
        m_thread->Wait(JOB_WORKER_IDLE_LIMIT); // gives up the thread's lock
    else
        m_thread->Unlock();
}

// Only the choice is made under the locks; the job runs outside them, so jobs can be added
// meanwhile. Taking C from A, B, C, D puts A in C's slot and leaves B, A, D, so waiting jobs may
// change order.
bool JobWorker::RunFirstReadyJob() {
    LockBoth();
    Job* job = nullptr;
    for (int32_t k = 0; k < m_queued.load(); ++k) {
        const int32_t slot = (m_readIndex + k) % m_capacity;
        Job* candidate = m_ring[slot];
        if (candidate->dependencyCount == 0 ||
            !m_manager->AnyTokenHeld(candidate->dependencies, candidate->dependencyCount)) {
            job = candidate;
            // The skipped head job takes the ready job's place.
            m_ring[slot] = m_ring[m_readIndex];
            break;
        }
    }
    if (job) {
        m_readIndex = (m_readIndex + 1) % m_capacity;
        m_queued.fetch_sub(1);
    }
    UnlockBoth();
    if (!job) return false;
    m_currentJobId.store(job->id);
    job->function(job->user);
    // Released only after the function returns, so dependent jobs find the work done.
    if (job->token >= 0) m_manager->ReleaseTaskToken(job->token);
    m_currentJobId.store(-1);
    FreeJob(job);
    return true;
}

void JobWorker::ReapFinishedThread() {
    LockBoth();
    CThread* lockedThread = m_thread;
    if (m_state.load() == JOB_WORKER_FINISHED && m_thread) {
        m_thread->WaitForExit();
        m_thread = nullptr;
        m_state.store(JOB_WORKER_NO_THREAD);
    }
    m_lock.Unlock();
    if (lockedThread) {
        lockedThread->Unlock();
        if (lockedThread != m_thread) delete lockedThread;
    }
}

void JobWorker::StopThread() {
    if (!m_thread) return;
    m_thread->RequestStop();
    m_thread->WaitForExit();
    delete m_thread;
    m_thread = nullptr;
    m_state.store(JOB_WORKER_NO_THREAD);
}
