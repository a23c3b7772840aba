// The buffer table: a growable array of buffers, slots taken under "Buffer_Alloc".
#include "runner/data/buffers/buffer_table.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/data/buffers/buffer.h"

// Hands out buffers by small integer index. An entry goes from null to a placeholder when it is
// taken, to the buffer when that is stored, and back to null on deletion, after which the index is
// used again. Taking, storing and deleting run under the "Buffer_Alloc" lock, while the
// construction of a buffer happens outside it. Lookups read the table without that lock.
Mutex* g_pBufferMutex = nullptr;

namespace {

IBuffer** g_buffers = nullptr;
int32_t g_bufferCount = 0;

// Marks an entry taken before its buffer exists.
char g_placeholderTag;
// An address that no buffer can have. It is compared but must never be dereferenced or deleted.
IBuffer* const kPlaceholder = reinterpret_cast<IBuffer*>(&g_placeholderTag);

// The test for a usable entry: in range, not empty and not merely reserved.
bool Live(int32_t index) {
    return index >= 0 && index < g_bufferCount && g_buffers[index] &&
           g_buffers[index] != kPlaceholder;
}

} // namespace

Mutex* Buffer_AllocMutex() {
    // Built on the first call, so it does not depend on the initialization order of other globals.
    static Mutex mutex("Buffer_Alloc");
    return &mutex;
}

int32_t Buffer_AllocIndex() {
    LockGuard guard(Buffer_AllocMutex());
    for (int32_t i = 0; i < g_bufferCount; ++i) {
        if (!g_buffers[i]) {
            g_buffers[i] = kPlaceholder;
            return i;
        }
    }
    // A full table of 32 entries grows to 64: index 32 is returned and 33 to 63 stay free.
    int32_t index = g_bufferCount;
    int32_t grown = g_bufferCount == 0 ? 32 : g_bufferCount * 2;
    g_buffers = static_cast<IBuffer**>(
        MM_REALLOC(g_buffers, static_cast<uint64_t>(grown) * sizeof(IBuffer*)));
    // The search above takes null for free, so the new tail has to be cleared before it can be
    // searched.
    for (int32_t i = g_bufferCount; i < grown; ++i)
        g_buffers[i] = nullptr;
    g_bufferCount = grown;
    g_buffers[index] = kPlaceholder;
    return index;
}

void Buffer_Store(int32_t index, IBuffer* buffer) {
    LockGuard guard(Buffer_AllocMutex());
    if (index >= 0 && index < g_bufferCount) g_buffers[index] = buffer;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) {
        Error_Report("Unknown buffer type, should be one of buffer_fixed, buffer_grow, "
                     "buffer_wrap, buffer_fast, buffer_vbuffer");
        return -1;
    }
    // The placeholder keeps other callers of Buffer_AllocIndex off this entry while the buffer is
    // being built.
    int32_t index = Buffer_AllocIndex();
    IBuffer* buffer = type == BUFFER_FAST
                          ? static_cast<IBuffer*>(new Buffer_Fast(size))
                          : static_cast<IBuffer*>(new Buffer_Standard(size, type, alignment));
    Buffer_Store(index, buffer);
    return index;
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, int32_t type, int32_t alignment,
                                bool owns) {
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) return -1;
    IBuffer* buffer;
    if (type == BUFFER_FAST) {
        buffer = new Buffer_Fast(size);
        // Buffer_Fast has its own storage, so the bytes go in through an ordinary array write.
        buffer->WriteArray(BUFFER_U8, static_cast<const uint8_t*>(bytes), size);
        // The bytes were copied; a block handed over is not needed any more.
        if (owns) MM_FREE(bytes);
    } else {
        auto* standard = new Buffer_Standard();
        standard->InitFromMemory(bytes, size, type, alignment, owns);
        buffer = standard;
    }
    buffer->usedSize = buffer->size;
    // The buffer is complete by now, so the entry holds its placeholder just until the next line.
    int32_t index = Buffer_AllocIndex();
    Buffer_Store(index, buffer);
    return index;
}

IBuffer* Buffer_Get(int32_t index) {
    return Live(index) ? g_buffers[index] : nullptr;
}

void Buffer_Delete(int32_t index) {
    LockGuard guard(Buffer_AllocMutex());
    // An entry that is still reserved does not count as live, so it is left to whoever took it.
    if (!Live(index)) return;
    delete g_buffers[index];
    g_buffers[index] = nullptr;
}

void Buffer_FreeAll() {
    LockGuard guard(Buffer_AllocMutex());
    for (int32_t i = 0; i < g_bufferCount; ++i) {
        // Deleting null does nothing, but the placeholder is no object and must be skipped.
        if (g_buffers[i] != kPlaceholder) delete g_buffers[i];
        // The table keeps its length, and its entries can be taken again.
        g_buffers[i] = nullptr;
    }
}

int32_t Buffer_WriteArrayAt(int32_t index, const uint8_t* bytes, int32_t count) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(BUFFER_U8, bytes, count);
}

int32_t Buffer_WriteValueAt(int32_t index, int32_t dataType, const RValue* value) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(dataType, value);
}

int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* tableLength) {
    int32_t live = 0, last = -1;
    // Entries 0 and 2 live in a table of 32 give a count of 2, a last index of 2 and a length of
    // 32. Reserved entries are not counted.
    for (int32_t i = 0; i < g_bufferCount; ++i) {
        if (Live(i)) {
            ++live;
            last = i;
        }
    }
    if (lastIndex) *lastIndex = last;
    if (tableLength) *tableLength = g_bufferCount;
    return live;
}

int32_t Buffer_TableLength() {
    return g_bufferCount;
}
