// Reading a bundle file on a job-manager worker.
#include "runner/data/files/load_save.h"

#include "runner/core/threads/job_manager.h"

#include <string>

namespace {

// Carries a bundle read to a worker in a heap object with its own copy of the name, since the
// caller's text may be gone by then.
struct ReadJob {
    std::string name;
    LoadSaveReadCallback callback;
    void* argument;
};

void RunReadJob(void* user) {
    auto* job = static_cast<ReadJob*>(user);
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadBundleFile(job->name.c_str(), &size);
    job->callback(data, data ? size : 0, job->argument);
    delete job;
}

} // namespace

bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback, void* argument) {
    if (!name || !callback || !g_JobManager) return false;
    auto* job = new ReadJob{name, callback, argument};
    // Once accepted, the job belongs to the worker, which deletes it after the callback; a refused
    // job is deleted here.
    if (g_JobManager->AddJob(RunReadJob, job, nullptr, -1, nullptr, 0, false) >= 0) return true;
    delete job;
    return false;
}
