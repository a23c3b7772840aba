// The save of an archive object: its files load in the asynchronous stage, a worker builds the
// archive, the main thread writes it, and one Save-Load event {"id", "status"} reports the end.
// Buffer references and the object container are only touched on the main thread.
#include "runner/data/zip/zip_file.h"

#include "runner/core/errors/error.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/job_manager.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/zip/zip_archive.h"

namespace {

// What the worker needs, resolved on the main thread before it starts.
struct BuildJob {
    // Stays in the object container for the whole save: ZipFile_Save adds it, and the step that
    // ends the save removes it.
    VVZipFile* archive;
    // Kept by the reference that ZipFile_Save took, since ZipFile_DeleteBuffer passes over a
    // buffer whose count is above 0.
    IBuffer* output;
    // Points into the entries' name strings and the loaded buffers without copying, so neither may
    // change or go before Zip_Build returns.
    std::vector<ZipSource> sources;
};

// Gives up one reference but deletes nothing. The buffer stays until the next save of the archive
// or its destructor calls ZipFile_DeleteBuffer.
void Release(int32_t index) {
    if (IBuffer* buffer = Buffer_Get(index)) --buffer->refCount;
}

void ReleaseEntries(VVZipFile* archive) {
    for (const VVZipFile::Entry& entry : archive->entries)
        Release(entry.buffer);
}

void PostEnd(VVZipFile* archive, int32_t status) {
    // The id is that of the first load started, the same value ZipFile_Save returned, so a script
    // can match the event to its call.
    int32_t map = DsMap_Create(2, "id", static_cast<double>(archive->requestId), nullptr, "status",
                               static_cast<double>(status), nullptr);
    Async_PostEvent(map, ASYNC_EVENT_SAVE_LOAD);
}

// The end of a save that failed before its archive was written.
void EndFailed(VVZipFile* archive, bool entriesHeld) {
    PostEnd(archive, archive->status);
    Release(archive->inputBuffer);
    Release(archive->outputBuffer);
    // AfterBuild has already released the entries and passes false, while FileLoaded passes true;
    // releasing them twice would take the counts too low.
    if (entriesHeld) ReleaseEntries(archive);
    archive->saving = false;
    // The removal comes last because the archive is not touched after it.
    ObjectContainer_Remove(archive);
}

VVZipFile* ArchiveOf(HTTP_REQ_CONTEXT* request, AsyncFileEntry** entry) {
    *entry = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->entries;
    // The archive travels as the user data of the request's first entry. A request without entries
    // gives null for both, so callers test the entry before using it.
    return *entry ? static_cast<VVZipFile*>((*entry)->userData) : nullptr;
}

int32_t Written(HTTP_REQ_CONTEXT* request, void*, int32_t*) {
    AsyncFileEntry* entry;
    VVZipFile* archive = ArchiveOf(request, &entry);
    bool failed = false;
    if (entry) {
        bool written = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->result == 1;
        bool exists = Buffer_Get(entry->buffer) != nullptr;
        if (written && !exists) {
            RunnerConsole->Output("File %s written, but buffer %d no longer exists\n",
                                  entry->fileName, entry->buffer);
        } else if (!written) {
            if (exists)
                RunnerConsole->Output("Couldn't write file: %s\n", entry->fileName);
            else
                RunnerConsole->Output("Couldn't write file: %s - buffer %d no longer exists\n",
                                      entry->fileName, entry->buffer);
        }
        // Done before the early return below, so the output's reference is dropped even when no
        // archive came with the entry.
        Release(entry->buffer);
        // A buffer that disappeared during the write counts as a failure even if the file was
        // written.
        failed = !written || !exists;
    }
    if (!entry || !archive) return 0;
    if (failed) archive->status = -1;
    PostEnd(archive, archive->status);
    archive->saving = false;
    ObjectContainer_Remove(archive);
    return 0;
}

// Main thread, after the worker: the entries are done with; a built archive is written.
void AfterBuild(void* user) {
    auto* archive = static_cast<VVZipFile*>(user);
    ReleaseEntries(archive);
    if (archive->status >= 0) {
        Release(archive->inputBuffer);
        // Once the write has started, the output's reference and the end of the save belong to
        // Written. If it does not start, Written will not run, so the lines below do its work:
        // event, release, flag and container.
        if (BufferAsync_Save(archive->outputBuffer, archive->outputPath.c_str(), 0, -1, Written,
                             archive, nullptr, false, "") >= 0)
            return;
        archive->status = -1;
        PostEnd(archive, -1);
        Release(archive->outputBuffer);
        archive->saving = false;
        ObjectContainer_Remove(archive);
        return;
    }
    EndFailed(archive, false);
}

void Build(void* user) {
    auto* job = static_cast<BuildJob*>(user);
    VVZipFile* archive = job->archive;
    switch (Zip_Build(job->sources, job->output)) {
    case ZIP_BUILT:
        break;
    case ZIP_NOT_STARTED:
        RunnerConsole->Output("Couldn't start creation of zip: %s\n", archive->outputPath.c_str());
        archive->status = -1;
        break;
    case ZIP_NOT_FINISHED:
        RunnerConsole->Output("Couldn't finish creation of zip: %s\n",
                              archive->outputPath.c_str());
        archive->status = -1;
        break;
    }
    delete job;
    // After the job is accepted the archive must be left alone here, as AfterBuild may already be
    // running on the main thread.
    if (g_JobManager->AddJob(AfterBuild, archive, nullptr, -1, nullptr, 0, true) >= 0) return;
    RunnerConsole->Output("Unable to start job to write zip file %s\n",
                          archive->outputPath.c_str());
    // Marks the save failed even if the archive was built, so AfterBuild takes its failure path
    // and writes nothing.
    archive->status = -1;
    ZipFile_RunInStage(AfterBuild, archive);
}

// Resolves the buffers and hands the build to a worker; false when it could not start.
bool StartBuild(VVZipFile* archive) {
    IBuffer* input = Buffer_Get(archive->inputBuffer);
    IBuffer* output = Buffer_Get(archive->outputBuffer);
    if (!input || !output) {
        RunnerConsole->Output("Couldn't save buffers for zip: %s\n", archive->outputPath.c_str());
        return false;
    }
    auto* job = new BuildJob{archive, output, {}};
    for (const VVZipFile::Entry& entry : archive->entries) {
        // An entry without a buffer is left out of the archive instead of stopping the build.
        if (IBuffer* buffer = Buffer_Get(entry.buffer))
            job->sources.push_back({entry.name.c_str(), buffer->data, buffer->usedSize});
    }
    if (!g_JobManager || g_JobManager->AddJob(Build, job, nullptr, -1, nullptr, 0, false) < 0) {
        // Build deletes the job at its end, but a job that was not accepted never gets there.
        delete job;
        return false;
    }
    return true;
}

int32_t FileLoaded(HTTP_REQ_CONTEXT* request, void*, int32_t*) {
    AsyncFileEntry* entry;
    VVZipFile* archive = ArchiveOf(request, &entry);
    if (!entry) {
        RunnerConsole->Output("Couldn't load file <unknown> to add to zip\n");
        return 0;
    }
    bool loaded = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->result == 1;
    bool exists = Buffer_Get(entry->buffer) != nullptr;
    if (!loaded) {
        if (archive)
            RunnerConsole->Output("Couldn't load file: %s to add to zip: %s\n", entry->fileName,
                                  archive->outputPath.c_str());
        else
            RunnerConsole->Output("Couldn't load file: %s to add to zip\n", entry->fileName);
    }
    if (!exists)
        RunnerConsole->Output("Couldn't load file: %s, as buffer %d no longer exists\n",
                              entry->fileName, entry->buffer);
    if (!archive) return 0;
    if (!loaded || !exists) archive->status = -1;
    // The last load to finish decides; a failed one only marks the status, so no buffer is
    // released while other loads are still running. With three entries of which one could not
    // start, the count goes from 3 to 2 in ZipFile_Save, and the two callbacks take it to 1 and
    // then 0.
    if (--archive->pendingLoads > 0) return 0;
    if (archive->status >= 0 && StartBuild(archive)) return 0;
    // Needed when StartBuild fails after clean loads: the status is still 0 then, and the event
    // must report -1.
    archive->status = -1;
    EndFailed(archive, true);
    return 0;
}

} // namespace

int32_t ZipFile_Save(VVZipFile* archive, const char* path) {
    // Starts a chain that runs on through callbacks: FileLoaded for each load, Build on a worker,
    // AfterBuild on the main thread, then Written. Each way out of the chain has to clear the
    // saving flag and take the archive out of the container again.
    ObjectContainer_Add(archive);
    archive->outputPath = path;
    archive->saving = true;
    // A new save starts afresh: an earlier failure does not fail it.
    archive->status = 0;
    ZipFile_DeleteBuffer(archive->inputBuffer);
    ZipFile_DeleteBuffer(archive->outputBuffer);
    archive->inputBuffer = Buffer_Create(0, BUFFER_GROW, 1);
    archive->outputBuffer = Buffer_Create(0, BUFFER_GROW, 1);
    if (archive->inputBuffer < 0 || archive->outputBuffer < 0) {
        archive->saving = false;
        ObjectContainer_Remove(archive);
        Error_Report("zip_save() - couldn't create buffer for output zip");
        return -1;
    }
    for (VVZipFile::Entry& entry : archive->entries) {
        ZipFile_DeleteBuffer(entry.buffer);
        entry.buffer = -1;
    }
    // These references hold both buffers across the asynchronous steps; the step that ends the
    // save gives them up.
    ++Buffer_Get(archive->inputBuffer)->refCount;
    ++Buffer_Get(archive->outputBuffer)->refCount;
    // Set to the full count before the first load starts, so a callback cannot see it reach 0
    // early. A load that does not start takes its share back below.
    archive->pendingLoads = static_cast<int32_t>(archive->entries.size());
    archive->requestId = -1;
    for (VVZipFile::Entry& entry : archive->entries) {
        entry.buffer = Buffer_Create(0, BUFFER_GROW, 1);
        int32_t id = entry.buffer < 0 ? -1
                                      : BufferAsync_Load(entry.buffer, entry.source.c_str(), 0, -1,
                                                         FileLoaded, archive, nullptr, false, "");
        if (id < 0) {
            --archive->pendingLoads;
            ZipFile_DeleteBuffer(entry.buffer);
            entry.buffer = -1;
        } else if (archive->requestId < 0) {
            archive->requestId = id;
        }
    }
    // One started load is enough to go on, and FileLoaded takes over from here.
    if (archive->requestId >= 0) return archive->requestId;
    // Reached when the archive has no entries or no load could start. No callback will come, so
    // everything is undone here and no event is posted.
    archive->saving = false;
    Release(archive->inputBuffer);
    Release(archive->outputBuffer);
    ObjectContainer_Remove(archive);
    return -1;
}
