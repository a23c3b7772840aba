// VVZipFile: the archive object of zip_create, zip_add_file and zip_save, and its save.
#pragma once

#include "runner/core/objects/object_base.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class VVZipFile : public VVObjectBase {
  public:
    // One file to put in the archive.
    struct Entry {
        std::string name;
        std::string source;
        // The optional fourth argument of zip_add_file; kept, not used.
        int32_t extra;
        // The buffer the file was loaded into by the last save, -1 when none.
        int32_t buffer;
    };

    // An archive with the compression level (kept, not used by the writer); registered with the
    // collector.
    explicit VVZipFile(int32_t level);
    // Deletes the entries' and the save's buffers that nothing else uses.
    ~VVZipFile() override;

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;

    // The id of the running or last save (its first file load's id), -1 before any.
    int32_t requestId = -1;
    int32_t compressionLevel;
    std::atomic<int32_t> pendingLoads{0};
    std::atomic<bool> saving{false};
    std::string outputPath;
    int32_t inputBuffer = -1;
    int32_t outputBuffer = -1;
    // 0, or -1 once any step of a save failed.
    std::atomic<int32_t> status{0};
    std::vector<Entry> entries;
};

// Starts the save of the archive to the path: the files load in the asynchronous stage, the
// archive is built on a worker and written in the stage, and one Save-Load event {"id",
// "status"} ends it. The save's id, or -1 when no file load was started. Raises the zip_save
// error when its buffers cannot be made.
int32_t ZipFile_Save(VVZipFile* archive, const char* path);

// Deletes the buffer of the index when it exists and nothing uses it.
void ZipFile_DeleteBuffer(int32_t index);

// Runs the step with the user value in the next asynchronous stage, on the main thread: the way
// a worker hands on its main-thread step when that job could not be queued. Any thread.
void ZipFile_RunInStage(void (*step)(void* user), void* user);
