// The job manager: the workers, the choice of a worker for each job, the task tokens and the
// frame's service of the main-thread worker.
#include "runner/core/threads/job_manager.h"

#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/frame_counter.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/threads/thread.h"
#include "runner/core/threads/timing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Spreads jobs over pool workers and one worker that the main thread serves. AddJob only picks a
// worker and passes the job on. Tokens live in one map under m_lock, and a token is held as long
// as its entry exists, which is what AnyTokenHeld tests. Init must come before AddJob and Update,
// since it creates the workers; the frame then calls Update to run main-thread jobs.
JobManager* g_JobManager = nullptr;

namespace {

constexpr int32_t kMainThreadWorkerIndex = -1;
constexpr int32_t kMostCandidates = 8;

// Token errors go to the error display on the main thread and to the runner console on a
// worker. They are never thrown as script exceptions: that would unwind through the job
// manager (or out of a worker thread) and lose the job.
void ReportTokenError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportTokenError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!Runner_IsMainThread())
        RunnerConsole->Output("%s", text);
    else if (g_ErrorSwallow)
        g_ErrorSeen = true;
    else
        Error_Display(text, true, true);
}

} // namespace

JobManager::JobManager() = default;

// The token map and its lock are members, destroyed after this body, so they still exist while the
// workers are deleted.
JobManager::~JobManager() {
    for (int32_t i = 0; i < m_workerCount; ++i)
        delete m_workers[i];
    delete[] m_workers;
    delete m_mainWorker;
}

void JobManager::Init() {
    Init(Thread_HardwareConcurrency());
}

void JobManager::Init(int32_t hardwareThreads) {
    // Eight hardware threads give six workers; one, two or three give one.
    m_workerCount = std::max(hardwareThreads - 2, 1);
    m_workers = new JobWorker*[m_workerCount];
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[i] = new JobWorker(this, i, true);
    m_mainWorker = new JobWorker(this, kMainThreadWorkerIndex, false);
    m_nextToken = 0;
}

// Up to 8 workers are looked at in order; a larger pool gets 8 random draws, which may repeat.
// Queue counts are read without a lock and can change at once, so the choice is a good guess, not
// a guarantee.
JobWorker* JobManager::ChooseWorker() {
    JobWorker* best = nullptr;
    for (int32_t k = 0; k < std::min(m_workerCount, kMostCandidates); ++k) {
        JobWorker* w =
            m_workers[m_workerCount <= kMostCandidates ? k : std::rand() % m_workerCount];
        // An idle worker with an empty queue wins at once. One without a thread is not idle, but
        // can still win on its count; ties go to the first seen.
        if (w->QueuedCount() == 0 && w->State() == JOB_WORKER_IDLE) return w;
        if (!best || w->QueuedCount() < best->QueuedCount()) best = w;
    }
    return best;
}

int64_t JobManager::AddJob(JobFunction function, void* user, void* second, int32_t token,
                           const int32_t* dependencies, int32_t dependencyCount, bool mainThread) {
    JobWorker* worker = mainThread || m_workerCount == 0 ? m_mainWorker : ChooseWorker();
    return worker->AddJob(function, user, second, token, dependencies, dependencyCount);
}

int32_t JobManager::CreateTaskToken() {
    m_lock.Lock();
    int32_t token = m_nextToken;
    // Wrapping to 0 keeps tokens from going negative, as -1 means no token in a job.
    m_nextToken = token == INT32_MAX ? 0 : token + 1;
    m_tokens.InsertInt(token, 1);
    m_lock.Unlock();
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    m_lock.Lock();
    uint32_t* count = m_tokens.FindInt(token);
    if (count) ++*count;
    m_lock.Unlock();
    // Reported after unlocking, so the error display never runs under m_lock. The pointer is only
    // tested here, because the entry may already have changed.
    if (!count)
        ReportTokenError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token) {
    m_lock.Lock();
    uint32_t* found = m_tokens.FindInt(token);
    if (!found) {
        m_lock.Unlock();
        ReportTokenError("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
        return;
    }
    uint32_t count = *found;
    // The last release deletes the entry instead of storing 0, which is what frees waiting jobs.
    if (count == 1) {
        m_tokens.DeleteInt(token);
    } else if (count != 0 && count <= 0x80000000u) {
        *found = count - 1;
    } else {
        // Reached for a count of 0 or above 0x80000000; the entry is left as it was.
        m_lock.Unlock();
        ReportTokenError("JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have "
                         "you missed an acquire?\n",
                         token, static_cast<int32_t>(count - 1));
        return;
    }
    m_lock.Unlock();
}

bool JobManager::AnyTokenHeld(const int32_t* tokens, int32_t count) {
    m_lock.Lock();
    bool held = false;
    for (int32_t i = 0; i < count && !held; ++i)
        held = m_tokens.FindInt(tokens[i]) != nullptr;
    m_lock.Unlock();
    return held;
}

int64_t JobManager::Update(int64_t budget) {
    const int64_t deadline = Timing_Time() + budget;
    // Runs one step even with no budget. A queued job still waiting for a token keeps the loop
    // going until the deadline.
    do {
        m_mainWorker->Process();
    } while (m_mainWorker->QueuedCount() > 0 && Timing_Time() < deadline);
    // One pool worker a frame, in turn.
    if (m_workerCount > 0)
        m_workers[g_FrameCounter % uint64_t(m_workerCount)]->ReapFinishedThread();
    // A job is not cut off at the deadline, so the remainder can be negative and is raised to 0.
    return std::max<int64_t>(deadline - Timing_Time(), 0);
}
