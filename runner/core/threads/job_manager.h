// JobManager: background jobs on a pool of worker threads, plus one worker that the main thread
// serves inside the frame's budget. Jobs may wait for task tokens (reference-counted numbers)
// to be released before they run.
#pragma once

#include "runner/core/threads/mutex.h"
#include "runner/core/util/open_hash_map.h"

#include <atomic>
#include <cstdint>

class CThread;

using JobFunction = void (*)(void* user);

struct Job {
    int64_t id;
    JobFunction function;
    void* user;
    void* second;  // kept for the caller; the workers do not use it
    int32_t token; // released once the job has run; -1 none
    int32_t* dependencies;
    int32_t dependencyCount;
};

// Worker states.
enum JobWorkerState : int32_t {
    JOB_WORKER_NO_THREAD = 0,
    JOB_WORKER_WORKING = 1,
    JOB_WORKER_IDLE = 2,
    JOB_WORKER_STOPPING = 3,
    JOB_WORKER_FINISHED = 4,
};

// A worker's thread stops after this long idle (microseconds).
constexpr int64_t JOB_WORKER_IDLE_LIMIT = 10000000;

class JobManager;

class JobWorker {
  public:
    JobWorker(JobManager* manager, int32_t index, bool hasThread);
    ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // Queues a job; its id, or -1 for a null function.
    int64_t AddJob(JobFunction function, void* user, void* second, int32_t token,
                   const int32_t* dependencies, int32_t dependencyCount);
    // One step: runs the first ready job, or goes idle (a pool worker waits for work, and stops
    // its thread after JOB_WORKER_IDLE_LIMIT idle).
    void Process();
    // Joins and frees a thread that has left its loop; the state becomes 0.
    void ReapFinishedThread();
    // Stops and joins the thread (shut-down).
    void StopThread();

    int32_t QueuedCount() const { return m_queued.load(); }
    int32_t State() const { return m_state.load(); }
    int64_t CurrentJobId() const { return m_currentJobId.load(); }
    int32_t Capacity() const { return m_capacity; }
    int32_t HighWaterMark() const { return m_highWater; }
    int32_t Index() const { return m_index; }
    bool HasThread() const { return m_hasThread; }
    // The microseconds the last thread start took.
    int64_t StartTime() const { return m_startTime; }

  private:
    static int64_t ThreadLoop(void* self);
    void Enqueue(Job* job);
    void StartThread();
    // Runs the first job whose dependencies are all released; false when none is ready.
    bool RunFirstReadyJob();
    void LockBoth();
    void UnlockBoth();

    JobManager* m_manager;
    bool m_hasThread;
    CThread* m_thread = nullptr;
    Job** m_ring = nullptr;
    int32_t m_readIndex = 0;
    int32_t m_writeIndex = 0;
    std::atomic<int32_t> m_queued{0};
    int32_t m_capacity = 8;
    int32_t m_highWater = 0;
    int32_t m_index;
    std::atomic<int32_t> m_state{JOB_WORKER_NO_THREAD};
    std::atomic<int64_t> m_currentJobId{-1};
    Mutex m_lock{"JobWorker"};
    int64_t m_idleSince = 0;
    int64_t m_startTime = 0;
};

class JobManager {
  public:
    JobManager();
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // One pool worker per hardware thread beyond two (at least one), and the main-thread
    // worker; no thread starts here.
    void Init();
    void Init(int32_t hardwareThreads);
    // Queues a job on the main-thread worker (when asked or without pool workers), else on the
    // emptiest of up to 8 pool workers. The job id, or -1.
    int64_t AddJob(JobFunction function, void* user, void* second, int32_t token,
                   const int32_t* dependencies, int32_t dependencyCount, bool mainThread);
    // A new token with a reference count of 1.
    int32_t CreateTaskToken();
    // Raises the token's count (a job holds it until it has run).
    void AcquireTaskToken(int32_t token);
    // Lowers the token's count; the token is gone at 0.
    void ReleaseTaskToken(int32_t token);
    // Whether any of the tokens is still held.
    bool AnyTokenHeld(const int32_t* tokens, int32_t count);
    // Runs main-thread jobs within the budget (microseconds; at least one step) and reaps the
    // finished thread of the pool worker the frame counter picks; the budget left.
    int64_t Update(int64_t budget);

    int32_t WorkerCount() const { return m_workerCount; }
    JobWorker* Worker(int32_t index) const { return m_workers[index]; }
    JobWorker* MainThreadWorker() const { return m_mainWorker; }

  private:
    JobWorker* ChooseWorker();

    JobWorker** m_workers = nullptr;
    int32_t m_workerCount = 0;
    JobWorker* m_mainWorker = nullptr;
    int32_t m_nextToken = 0;
    COpenHashMap<IntKey, uint32_t> m_tokens{8};
    Mutex m_lock{"JobManager"};
};

// The runner's job manager, made at start-up (null before).
extern JobManager* g_JobManager;
