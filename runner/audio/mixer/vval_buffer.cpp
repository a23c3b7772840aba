// The audio layer's buffers: records that describe sample data the caller keeps.
#include "runner/audio/mixer/vval.h"

#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_list.h"

#include <new>

// Keeps the current context's list of buffer records, which sources play and queue by pointer
// while outside callers use numeric ids. The functions that touch a record first take the context
// lock and then find it by a linear walk of the list. A new buffer gets an id and a list place,
// and vvalBufferData then points it at samples that are not copied, so the memory must outlive its
// use. Deletion unlinks the record, detaches it from the sources and only then frees it.
VVAL_Buffer* VVAL_FindBuffer(VVAL_Context* context, uint32_t id) {
    for (VVAL_Buffer* b = context->bufferHead; b; b = b->next)
        if (b->id == id) return b;
    return nullptr;
}

namespace {

// Narrower than VVAL_FormatBytes: the multichannel formats have a size there but are refused here.
// Each format accepted has a nonzero sample size and channel count, which vvalBufferData needs for
// its division.
bool IsDataFormat(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return true;
    default:
        return false;
    }
}

// Takes a buffer about to be freed out of every source that plays or queues it, so no source is
// left pointing at freed memory.
void DetachBuffer(VVAL_Context* c, VVAL_Buffer* b) {
    for (VVAL_Source* s = c->sourceHead; s; s = s->next) {
        if (s->currentBuffer == b) s->currentBuffer = nullptr;
        bool queued = false;
        // A buffer has a single pair of queue links, so membership has to be proved by walking
        // this source's queue; unlinking it from a queue it is not in would damage the list.
        for (VVAL_Buffer* q = s->queueHead; q && !queued; q = q->queueNext)
            queued = q == b;
        if (!queued) continue;
        VVAL_ListUnlink<VVAL_Buffer, &VVAL_Buffer::queuePrev, &VVAL_Buffer::queueNext>(
            s->queueHead, s->queueTail, b);
        --s->buffersQueued;
        // Keeps processed at or below queued: with 2 queued and 2 processed, removing one leaves 1
        // and 1.
        if (s->buffersProcessed > s->buffersQueued) s->buffersProcessed = s->buffersQueued;
    }
}

} // namespace

// Ids come from a counter that starts at 1, which leaves 0 to mean no buffer. If an allocation
// fails, the remaining entries of ids stay unwritten.
void vvalGenBuffers(int32_t count, uint32_t* ids) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    for (int32_t i = 0; i < count; ++i) {
        auto* b = new (std::nothrow) VVAL_Buffer;
        if (!b) return;
        b->id = c->nextBufferId++;
        VVAL_ListAppend<VVAL_Buffer, &VVAL_Buffer::prev, &VVAL_Buffer::next>(c->bufferHead,
                                                                             c->bufferTail, b);
        ids[i] = b->id;
    }
}

void vvalDeleteBuffers(int32_t count, const uint32_t* ids) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    VVAL_Buffer* b = c->bufferHead;
    while (b) {
        // Ids that match no buffer are passed over without an error.
        if (!VVAL_IdListed(ids, count, b->id)) {
            b = b->next;
            continue;
        }
        VVAL_ListUnlink<VVAL_Buffer, &VVAL_Buffer::prev, &VVAL_Buffer::next>(c->bufferHead,
                                                                             c->bufferTail, b);
        DetachBuffer(c, b);
        if (b->flags & VVAL_BUFFER_OWNS_DATA) VVAL_Free(const_cast<void*>(b->data));
        delete b;
        // The deleted record's link cannot be followed any more, so the scan starts again from the
        // head; the records kept so far are simply checked once more.
        b = c->bufferHead;
    }
}

// All checks come before the first write, so a refused call leaves the buffer as it was.
void vvalBufferData(uint32_t id, int32_t format, const void* data, int32_t size,
                    int32_t frequency) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    VVAL_Buffer* b = id ? VVAL_FindBuffer(c, id) : nullptr;
    if (!b || size <= 0) {
        VVAL_SetError(AL_INVALID_VALUE);
        return;
    }
    if (!IsDataFormat(format)) {
        VVAL_SetError(AL_INVALID_ENUM);
        return;
    }
    int32_t frameBytes = VVAL_FormatBytes(format) * VVAL_FormatChannels(format);
    // Only whole frames are accepted. 16-bit stereo has 2 * 2 = 4 bytes a frame: 4096 bytes give a
    // length of 1024 frames, while 4098 leave a remainder of 2 and are refused.
    if (size % frameBytes != 0) {
        VVAL_SetError(AL_INVALID_VALUE);
        return;
    }
    b->data = data;
    b->size = size;
    b->format = format;
    b->frequency = frequency;
    b->length = uint32_t(size / frameBytes);
    // The loop range counts frames and is reset to the whole buffer by each successful call.
    b->loopStart = 0;
    b->loopEnd = b->length;
}

// From here on the data is released with VVAL_Free along with the buffer, so it must come from the
// matching allocator and the caller must not free it. An unknown id is ignored.
void vvalBufferOwnData(uint32_t id) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    if (VVAL_Buffer* b = VVAL_FindBuffer(c, id)) b->flags |= VVAL_BUFFER_OWNS_DATA;
}

bool vvalIsBuffer(uint32_t id) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c || id == 0) return false;
    VVAL_ContextLock lock(c);
    return VVAL_FindBuffer(c, id) != nullptr;
}

// On any error *out is left untouched. A buffer that has had no data yet reports 0 for each of the
// four parameters.
void vvalGetBufferi(uint32_t id, int32_t param, int32_t* out) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    if (!out) {
        VVAL_SetError(AL_INVALID_VALUE);
        return;
    }
    VVAL_Buffer* b = id ? VVAL_FindBuffer(c, id) : nullptr;
    if (!b) {
        VVAL_SetError(AL_INVALID_NAME);
        return;
    }
    switch (param) {
    case AL_FREQUENCY:
        *out = b->frequency;
        break;
    case AL_BITS:
        *out = 8 * VVAL_FormatBytes(b->format);
        break;
    case AL_CHANNELS:
        *out = VVAL_FormatChannels(b->format);
        break;
    case AL_SIZE:
        *out = b->size;
        break;
    default:
        VVAL_SetError(AL_INVALID_ENUM);
        break;
    }
}

void vvalSetBufferName(uint32_t id, const char* text) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c || id == 0) return;
    VVAL_ContextLock lock(c);
    // Null is replaced because a std::string must not be assigned a null pointer.
    if (VVAL_Buffer* b = VVAL_FindBuffer(c, id)) b->name = text ? text : "";
}
