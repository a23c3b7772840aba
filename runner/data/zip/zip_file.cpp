// The archive object's life: creation, and the buffers it owns at its end; and the hand-off of
// a main-thread step to the asynchronous stage.
#include "runner/data/zip/zip_file.h"

#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"

namespace {

struct StageStep {
    void (*step)(void* user);
    void* user;
};

// The process callback of the hand-off record: runs the step; no event of its own.
int32_t RunStep(HTTP_REQ_CONTEXT* record, void* user, int32_t*) {
    auto* handed = static_cast<StageStep*>(user);
    handed->step(handed->user);
    delete handed;
    record->userData = nullptr;
    return 0;
}

} // namespace

VVZipFile::VVZipFile(int32_t level) : VVObjectBase(0, VALUE_UNSET), compressionLevel(level) {
    RegisterWithCollector();
    kind = OBJECT_KIND_ZIP_FILE;
}

VVZipFile::~VVZipFile() {
    for (const Entry& entry : entries)
        ZipFile_DeleteBuffer(entry.buffer);
    ZipFile_DeleteBuffer(inputBuffer);
    ZipFile_DeleteBuffer(outputBuffer);
}

void VVZipFile::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void VVZipFile::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void ZipFile_DeleteBuffer(int32_t index) {
    if (index < 0) return;
    LockGuard guard(Buffer_AllocMutex());
    IBuffer* buffer = Buffer_Get(index);
    if (buffer && buffer->refCount <= 0) Buffer_Delete(index);
}

void ZipFile_RunInStage(void (*step)(void* user), void* user) {
    LockGuard http(HttpMutex_Get());
    auto* record =
        new HTTP_REQ_CONTEXT(nullptr, 0, RunStep, nullptr, new StageStep{step, user}, true);
    record->status = REQUEST_COMPLETE;
}
