// The archive object's life: creation, and the buffers it owns at its end.
#include "runner/data/zip_file.h"

#include "runner/core/lock_guard.h"
#include "runner/data/buffer.h"
#include "runner/data/buffer_table.h"

// Registers a new archive object with the collector and tags its kind. Both ways of freeing it
// clear its variables and delete it, and the destructor then releases the entry, input and output
// buffers.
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

// Negative means no buffer. One hold of the mutex covers lookup, count test and deletion; a
// positive refCount keeps the buffer.
void ZipFile_DeleteBuffer(int32_t index) {
    if (index < 0) return;
    LockGuard guard(Buffer_AllocMutex());
    IBuffer* buffer = Buffer_Get(index);
    if (buffer && buffer->refCount <= 0) Buffer_Delete(index);
}
