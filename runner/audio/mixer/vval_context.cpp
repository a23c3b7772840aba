// The audio layer's context, listener and last error.
#include "runner/audio/mixer/vval.h"

#include "runner/audio/mixer/vval_hooks.h"
#include "runner/core/threads/clock.h"

#include <cmath>
#include <new>

namespace {

// Read by the device threads while the main thread may replace it.
std::atomic<VVAL_Context*> g_current{nullptr};
// One error slot for the whole process, shared by all threads and contexts.
std::atomic<int32_t> g_lastError{AL_NO_ERROR};

} // namespace

std::atomic<int64_t> g_VVAL_UpdateTime{0};
std::atomic<int64_t> g_VVAL_MixerClock{0};

// The clock counts in microseconds: a reading of 2500000 becomes 2500000000 ns.
int64_t VVAL_NowNs() {
    return Clock_Get()->Now() * 1000;
}

// The size of one channel's sample, not of a frame. A 16-bit 5.1 frame is 2 * 6 = 12 bytes, with
// the 6 from VVAL_FormatChannels.
int32_t VVAL_FormatBytes(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_QUAD8_LOKI:
        return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_QUAD16_LOKI:
        return 2;
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_51CHN32:
    case AL_FORMAT_61CHN32:
    case AL_FORMAT_71CHN32:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
        return 4;
    case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 8;
    // The rear formats end up here too, as they do in VVAL_FormatChannels, so a caller must rule
    // out 0 before dividing by a frame size.
    default:
        return 0;
    }
}

int32_t VVAL_FormatChannels(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE_EXT:
        return 1;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 2;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI:
        return 4;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return 6;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return 7;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return 8;
    default:
        return 0;
    }
}

// The context must outlive this object, since the destructor unlocks through the same pointer.
// Scopes nest on one thread, as in vvalListenerfv, so the lock has to be recursive.
VVAL_ContextLock::VVAL_ContextLock(VVAL_Context* context) : m_context(context) {
    if (m_context) VVAL_MutexLock(&m_context->lock);
}

VVAL_ContextLock::~VVAL_ContextLock() {
    if (m_context) VVAL_MutexUnlock(&m_context->lock);
}

void VVAL_SetError(int32_t code) {
    g_lastError.store(code);
}

int32_t Audio_GetALError() {
    // Reading and clearing are one atomic step, so an error stored by another thread in between is
    // not lost.
    return g_lastError.exchange(AL_NO_ERROR);
}

// The new context is not made current, and the device is only referenced: vvalcDestroyContext does
// not delete it.
VVAL_Context* vvalcCreateContext(ALCdevice_struct* device) {
    auto* context = new (std::nothrow) VVAL_Context;
    if (!context) return nullptr;
    context->device = device;
    VVAL_MutexCreate(&context->lock);
    return context;
}

// The records still listed go with the context: nothing else can reach them.
void vvalcDestroyContext(VVAL_Context* context) {
    // No lock is taken and the current pointer is not cleared. Before the call, the context must
    // no longer be current and no other thread may still be using it.
    if (!context) return;
    for (VVAL_Source* s = context->sourceHead; s;) {
        // The link is read before the delete, because it lies in the record being freed.
        VVAL_Source* next = s->next;
        delete s;
        s = next;
    }
    // Spare sources are chained through the same next link but from their own head, so the loop
    // above does not reach them.
    for (VVAL_Source* s = context->freeSources; s;) {
        VVAL_Source* next = s->next;
        delete s;
        s = next;
    }
    for (VVAL_Buffer* b = context->bufferHead; b;) {
        VVAL_Buffer* next = b->next;
        // The same ownership rule as in vvalDeleteBuffers: data without the flag stays with the
        // caller.
        if (b->flags & VVAL_BUFFER_OWNS_DATA) VVAL_Free(const_cast<void*>(b->data));
        delete b;
        b = next;
    }
    VVAL_MutexDestroy(&context->lock);
    delete context;
}

// Null is accepted and leaves no context current, which turns the listener and buffer calls into
// no-ops. The previous context is neither locked nor destroyed.
bool vvalcMakeContextCurrent(VVAL_Context* context) {
    g_current.store(context);
    return true;
}

VVAL_Context* vvalcGetCurrentContext() {
    return g_current.load();
}

ALCdevice_struct* vvalcGetContextsDevice(VVAL_Context* context) {
    return context ? context->device : nullptr;
}

void vvalcSetContextsDevice(VVAL_Context* context, ALCdevice_struct* device) {
    if (context) context->device = device;
}

// Works without the context lock because the mask is atomic; a play that has already taken its
// mask is not affected.
void vvalSetListenerMask(uint32_t mask) {
    if (VVAL_Context* c = g_current.load()) c->listenerMask.store(mask);
}

void vvalDistanceModel(int32_t model) {
    if (model != 0 && (model < AL_INVERSE_DISTANCE || model > VVAL_EXPONENT_DISTANCE_FADE))
        VVAL_SetError(AL_INVALID_VALUE);
}

// Takes position and velocity only; orientation needs six values and goes through vvalListenerfv.
void vvalListener3f(int32_t param, float x, float y, float z) {
    VVAL_Context* c = g_current.load();
    if (!c) return;
    VVAL_ContextLock lock(c);
    float* target = param == AL_POSITION   ? c->listenerPosition
                    : param == AL_VELOCITY ? c->listenerVelocity
                                           : nullptr;
    if (!target) {
        VVAL_SetError(AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void vvalListenerf(int32_t param, float value) {
    VVAL_Context* c = g_current.load();
    if (!c) return;
    VVAL_ContextLock lock(c);
    if (param != AL_GAIN) {
        VVAL_SetError(AL_INVALID_ENUM);
        return;
    }
    // Written as >= so that a NaN fails the comparison and is refused along with negative values.
    if (value >= 0.0f)
        c->listenerGain = value;
    else
        VVAL_SetError(AL_INVALID_VALUE);
}

// The caller must supply as many floats as the parameter reads: three for position or velocity,
// one for gain, six for orientation.
void vvalListenerfv(int32_t param, const float* values) {
    VVAL_Context* c = g_current.load();
    if (!c) return;
    VVAL_ContextLock lock(c);
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
        // This call takes the context lock a second time on the same thread, which works only with
        // a recursive mutex.
        vvalListener3f(param, values[0], values[1], values[2]);
        break;
    case AL_GAIN:
        vvalListenerf(param, values[0]);
        break;
    case AL_ORIENTATION:
        // The first three floats are the forward vector and the next three the up vector. They are
        // stored as given, without normalising.
        for (int i = 0; i < 3; ++i) {
            c->listenerAt[i] = values[i];
            c->listenerUp[i] = values[3 + i];
        }
        break;
    default:
        VVAL_SetError(AL_INVALID_ENUM);
        break;
    }
}
