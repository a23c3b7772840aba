// The audio layer's sources: creation, recycling, state changes, parameters and buffer queues.
#include "runner/audio/mixer/vval.h"

#include "runner/audio/mixer/vval_list.h"

#include <algorithm>
#include <cmath>
#include <new>

// Keeps the context's live sources in a linked list and turns calls made by id into changes of
// their fields. Nearly all calls go through WithSource or ReadSource, which take the current
// context, lock it, walk the list for the id and run a small body on the source found; without a
// context they do nothing. Deleted sources wait on a free list for vvalGenSources to reuse. Queued
// buffers are chained through links of their own, with buffersProcessed limiting how many may be
// taken off again.
VVAL_Source* VVAL_FindSource(VVAL_Context* context, uint32_t id) {
    for (VVAL_Source* s = context->sourceHead; s; s = s->next)
        if (s->id == id) return s;
    return nullptr;
}

namespace {

void AppendSource(VVAL_Context* c, VVAL_Source* s) {
    VVAL_ListAppend<VVAL_Source, &VVAL_Source::prev, &VVAL_Source::next>(c->sourceHead,
                                                                         c->sourceTail, s);
}

void UnlinkSource(VVAL_Context* c, VVAL_Source* s) {
    VVAL_ListUnlink<VVAL_Source, &VVAL_Source::prev, &VVAL_Source::next>(c->sourceHead,
                                                                         c->sourceTail, s);
    // The next link is left to the caller, which reuses it for the free list.
    s->prev = nullptr;
}

// Runs the body on the live source of that id under the context lock; silent when absent.
template <typename Body> void WithSource(uint32_t id, Body body) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    // Held over both the lookup and the body, so vvalDeleteSources cannot unlink the source
    // between the two.
    VVAL_ContextLock lock(c);
    if (VVAL_Source* s = VVAL_FindSource(c, id)) body(c, s);
}

// Runs the body on the source of that id under the context lock, for a getter: an invalid
// value without an out pointer, an invalid name without the source.
template <typename Out, typename Body> void ReadSource(uint32_t id, Out* out, Body body) {
    VVAL_Context* c = vvalcGetCurrentContext();
    // Without a context no error is raised and the out value stays as it was.
    if (!c) return;
    VVAL_ContextLock lock(c);
    if (!out) {
        VVAL_SetError(AL_INVALID_VALUE);
        return;
    }
    VVAL_Source* s = VVAL_FindSource(c, id);
    if (!s) {
        VVAL_SetError(AL_INVALID_NAME);
        return;
    }
    body(s);
}

// The float field of the distance and cone parameters both getters read; null for another.
const float* DistanceField(const VVAL_Source* s, int32_t param) {
    switch (param) {
    case AL_CONE_INNER_ANGLE:
        return &s->coneInnerAngle;
    case AL_CONE_OUTER_ANGLE:
        return &s->coneOuterAngle;
    case AL_REFERENCE_DISTANCE:
        return &s->referenceDistance;
    case AL_ROLLOFF_FACTOR:
        return &s->rolloffFactor;
    case AL_MAX_DISTANCE:
        return &s->maxDistance;
    case AL_DOPPLER_FACTOR:
        return &s->dopplerFactor;
    default:
        return nullptr;
    }
}

bool InRange(float v, float lo, float hi) {
    // NaN fails both comparisons and so counts as out of range; NonNegative rejects it the same
    // way.
    return v >= lo && v <= hi;
}

bool NonNegative(float v) {
    return v >= 0.0f;
}

bool IsPlayingOrPaused(const VVAL_Source* s) {
    return s->state == AL_PLAYING || s->state == AL_PAUSED;
}

} // namespace

void vvalGenSources(int32_t count, uint32_t* ids) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    for (int32_t i = 0; i < count; ++i) {
        VVAL_Source* s = c->freeSources;
        if (s) {
            // The free list and the live list share the next link, so the head must step on before
            // the source is appended.
            c->freeSources = s->next;
        } else {
            s = new (std::nothrow) VVAL_Source;
            // Ids already written stay valid; the remaining entries of the array are left
            // untouched.
            if (!s) return;
            // Only a new source draws a number; a recycled one keeps the id it was first given.
            s->id = c->nextSourceId++;
        }
        AppendSource(c, s);
        ids[i] = s->id;
    }
}

void vvalDeleteSources(int32_t count, const uint32_t* ids) {
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return;
    VVAL_ContextLock lock(c);
    // The walk is over live sources rather than over the ids, so unknown and repeated ids have no
    // effect.
    VVAL_Source* s = c->sourceHead;
    while (s) {
        if (!VVAL_IdListed(ids, count, s->id)) {
            s = s->next;
            continue;
        }
        UnlinkSource(c, s);
        // Pushed at the front, so the source deleted last is the first to be reused.
        s->next = c->freeSources;
        c->freeSources = s;
        // The source's next link now leads into the free list, so the scan has to start again from
        // the live head.
        s = c->sourceHead;
    }
}

void vvalSourcePlayMasked(uint32_t id, uint32_t mask) {
    // The sample offset and current buffer are not touched here, so playing a paused source does
    // not itself rewind it.
    WithSource(id, [mask](VVAL_Context*, VVAL_Source* s) {
        s->state = AL_PLAYING;
        s->listenerMask = mask;
        s->playStamp = g_VVAL_UpdateTime.load();
        s->freshStart = 1;
        s->firstPeriodFrames = 0;
    });
}

void vvalSourcePlay(uint32_t id) {
    // The context's mask is copied at this moment; later changes to it do not reach the source
    // until it is played again.
    if (VVAL_Context* c = vvalcGetCurrentContext())
        vvalSourcePlayMasked(id, c->listenerMask.load());
}

void vvalSourcePause(uint32_t id) {
    WithSource(id, [](VVAL_Context*, VVAL_Source* s) { s->state = AL_PAUSED; });
}

void vvalSourceStop(uint32_t id) {
    WithSource(id, [](VVAL_Context*, VVAL_Source* s) {
        s->state = AL_STOPPED;
        // Counts the whole queue as processed so that it can be unqueued: with 3 queued and 1
        // processed, a stop allows all 3 to be taken.
        s->buffersProcessed = s->buffersQueued;
    });
}

void vvalSourcei(uint32_t id, int32_t param, int32_t value) {
    WithSource(id, [&](VVAL_Context* c, VVAL_Source* s) {
        switch (param) {
        case AL_SOURCE_RELATIVE:
        case AL_LOOPING:
            if (value != 0 && value != 1) {
                VVAL_SetError(AL_INVALID_VALUE);
                return;
            }
            (param == AL_LOOPING ? s->looping : s->relative) = uint8_t(value);
            return;
        case AL_BUFFER: {
            // The buffer may be swapped only before the first play or after a stop; a playing or
            // paused source keeps its own and the call reports an error.
            if (s->state != AL_INITIAL && s->state != AL_STOPPED) {
                VVAL_SetError(AL_INVALID_VALUE);
                return;
            }
            s->sampleOffset = 0;
            if (value == 0) {
                s->currentBuffer = nullptr;
                s->buffersProcessed = 0;
                return;
            }
            // An id that matches no buffer raises no error and ends as value 0 does, with no
            // current buffer and nothing processed.
            s->currentBuffer = VVAL_FindBuffer(c, uint32_t(value));
            if (!s->currentBuffer) s->buffersProcessed = 0;
            return;
        }
        case AL_DISTANCE_MODEL:
            s->distanceModel = value;
            return;
        case VVAL_NON_SPATIAL:
            s->nonSpatial = value != 0;
            return;
        default:
            VVAL_SetError(AL_INVALID_ENUM);
            return;
        }
    });
}

void vvalSourcef(uint32_t id, int32_t param, float value) {
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) {
        // Most cases only choose a field and judge the value, leaving the store to the shared end.
        // A case that breaks with the field still null reports an invalid value there; the cases
        // that return have finished their own work.
        float* field = nullptr;
        bool ok = false;
        switch (param) {
        case AL_CONE_INNER_ANGLE:
            field = &s->coneInnerAngle;
            ok = InRange(value, 0.0f, 360.0f);
            break;
        case AL_CONE_OUTER_ANGLE:
            field = &s->coneOuterAngle;
            ok = InRange(value, 0.0f, 360.0f);
            break;
        case AL_PITCH:
            if (!NonNegative(value)) break;
            // Zero is accepted but stored as 0.001, so the pitch set here is never zero.
            s->pitch = std::fmax(value, 0.001f);
            return;
        case AL_GAIN:
            field = &s->gain;
            // Gain has no upper limit here, unlike the minimum and maximum gains, which stop at 1.
            ok = NonNegative(value);
            break;
        case AL_MIN_GAIN:
            field = &s->minGain;
            ok = InRange(value, 0.0f, 1.0f);
            break;
        case AL_MAX_GAIN:
            field = &s->maxGain;
            ok = InRange(value, 0.0f, 1.0f);
            break;
        case AL_CONE_OUTER_GAIN:
            field = &s->coneOuterGain;
            ok = InRange(value, 0.0f, 1.0f);
            break;
        case AL_DOPPLER_FACTOR:
            field = &s->dopplerFactor;
            ok = InRange(value, 0.0f, 1.0f);
            break;
        case AL_REFERENCE_DISTANCE:
            field = &s->referenceDistance;
            ok = NonNegative(value);
            break;
        case AL_ROLLOFF_FACTOR:
            field = &s->rolloffFactor;
            ok = NonNegative(value);
            break;
        case AL_MAX_DISTANCE:
            field = &s->maxDistance;
            ok = NonNegative(value);
            break;
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET:
            if (!NonNegative(value)) break;
            // Without a current buffer the offset is dropped without an error.
            if (VVAL_Buffer* b = s->currentBuffer) {
                // Seconds become frames at the buffer's own rate: 0.5 s at 44100 Hz is frame
                // 22050.
                double frames =
                    param == AL_SEC_OFFSET ? double(value) * b->frequency : double(value);
                double whole = std::trunc(frames);
                // Compared as doubles before the cast, because converting a value too large for 32
                // bits is undefined. Frame 1500 in a buffer of 1000 becomes 1000, the end.
                s->sampleOffset = whole >= double(b->length) ? b->length : uint32_t(whole);
            }
            return;
        // A byte offset is checked for sign and then ignored; the getters answer 0 for it.
        case AL_BYTE_OFFSET:
            if (!NonNegative(value)) break;
            return;
        default:
            VVAL_SetError(AL_INVALID_ENUM);
            return;
        }
        if (!field || !ok) {
            VVAL_SetError(AL_INVALID_VALUE);
            return;
        }
        *field = value;
    });
}

void vvalSource3f(uint32_t id, int32_t param, float x, float y, float z) {
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) {
        // Position, direction and velocity are stored as given, without a range check; any other
        // parameter is an invalid enum.
        float* v = param == AL_POSITION    ? s->position
                   : param == AL_DIRECTION ? s->direction
                   : param == AL_VELOCITY  ? s->velocity
                                           : nullptr;
        if (!v) {
            VVAL_SetError(AL_INVALID_ENUM);
            return;
        }
        v[0] = x;
        v[1] = y;
        v[2] = z;
    });
}

void vvalSourced(uint32_t id, int32_t param, double seconds) {
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) {
        if (param != VVAL_LOOP_START && param != VVAL_LOOP_END) {
            VVAL_SetError(AL_INVALID_ENUM);
            return;
        }
        // Loop points are kept on the buffer, not the source, so every source using that buffer
        // shares them.
        VVAL_Buffer* b = s->currentBuffer;
        if (!b) return;
        double frames = std::trunc(double(b->frequency) * seconds);
        // Negative and NaN times become frame 0 and huge ones the largest 32-bit value, which
        // keeps the cast defined.
        uint32_t a = frames >= 0.0 ? (frames < 4294967295.0 ? uint32_t(frames) : UINT32_MAX) : 0;
        if (param == VVAL_LOOP_START) {
            // A loopEnd of 0 stands for the end of the buffer.
            uint32_t e = b->loopEnd ? b->loopEnd : b->length;
            // The start stays at least one frame before the end: with the end at 200, asking for
            // 300 gives 199. To move a loop from 100..200 to 300..400, set the end first, or the
            // start is held at 199.
            uint32_t last = e >= 2 ? e - 1 : 0;
            b->loopStart = a < last ? a : last;
        } else {
            // Frame 0 as an end means the whole buffer.
            if (a == 0) a = b->length;
            // The end stays past the start and within the buffer: with the start at 500 and a
            // length of 1000, asking for 300 gives 501 and asking for 2000 gives 1000.
            uint32_t lower = std::min(b->length, b->loopStart + 1);
            b->loopEnd = std::min(b->length, std::max(lower, a));
        }
    });
}

void vvalGetSourcei(uint32_t id, int32_t param, int32_t* out) {
    ReadSource(id, out, [&](VVAL_Source* s) {
        // Float fields read as integers truncate; values beyond 32 bits saturate.
        auto asInt = [](float v) -> int32_t {
            if (std::isnan(v)) return 0;
            // As a float this constant rounds up to 2147483648, the first value that no longer
            // fits, so everything below it casts cleanly.
            if (v >= 2147483647.0f) return INT32_MAX;
            if (v <= -2147483648.0f) return INT32_MIN;
            return int32_t(v);
        };
        // Tried first, so the distance and cone parameters need no cases in the switch below.
        if (const float* field = DistanceField(s, param)) {
            *out = asInt(*field);
            return;
        }
        switch (param) {
        case AL_SOURCE_RELATIVE:
            *out = s->relative;
            break;
        case AL_LOOPING:
            *out = s->looping;
            break;
        // Tells only whether a buffer is set, as 1 or 0, not which one.
        case AL_BUFFER:
            *out = s->currentBuffer ? 1 : 0;
            break;
        case AL_SOURCE_STATE:
            *out = int32_t(s->state);
            break;
        case AL_BUFFERS_QUEUED:
            *out = int32_t(s->buffersQueued);
            break;
        case AL_BUFFERS_PROCESSED:
            *out = int32_t(s->buffersProcessed);
            break;
        // Whole seconds, rounded down: frame 66150 at 44100 Hz reads as 1. The frequency test also
        // guards the division, and a source neither playing nor paused reads 0.
        case AL_SEC_OFFSET:
            *out = IsPlayingOrPaused(s) && s->currentBuffer && s->currentBuffer->frequency > 0
                       ? int32_t(s->sampleOffset / uint32_t(s->currentBuffer->frequency))
                       : 0;
            break;
        case AL_SAMPLE_OFFSET:
            *out = IsPlayingOrPaused(s) ? int32_t(s->sampleOffset) : 0;
            break;
        case AL_BYTE_OFFSET:
            *out = 0;
            break;
        case AL_SOURCE_TYPE:
            *out = s->sourceType;
            break;
        case AL_DISTANCE_MODEL:
            *out = s->distanceModel;
            break;
        default:
            VVAL_SetError(AL_INVALID_ENUM);
            break;
        }
    });
}

void vvalGetSourcef(uint32_t id, int32_t param, float* out) {
    ReadSource(id, out, [&](VVAL_Source* s) {
        if (const float* field = DistanceField(s, param)) {
            *out = *field;
            return;
        }
        switch (param) {
        case AL_PITCH:
            *out = s->pitch;
            break;
        case AL_MIN_GAIN:
            *out = s->minGain;
            break;
        case AL_MAX_GAIN:
            *out = s->maxGain;
            break;
        case AL_CONE_OUTER_GAIN:
            *out = s->coneOuterGain;
            break;
        // Reads appliedGain rather than the gain vvalSourcef stores, so setting AL_GAIN does not
        // by itself change this answer.
        case AL_GAIN:
            *out = s->appliedGain;
            break;
        // Keeps the fraction that the integer getter drops: frame 66150 at 44100 Hz reads as 1.5.
        case AL_SEC_OFFSET:
            *out = IsPlayingOrPaused(s) && s->currentBuffer && s->currentBuffer->frequency > 0
                       ? float(s->sampleOffset) / float(s->currentBuffer->frequency)
                       : 0.0f;
            break;
        case AL_SAMPLE_OFFSET:
            *out = IsPlayingOrPaused(s) ? float(s->sampleOffset) : 0.0f;
            break;
        case AL_BYTE_OFFSET:
            *out = 0.0f;
            break;
        default:
            VVAL_SetError(AL_INVALID_ENUM);
            break;
        }
    });
}

void vvalSourceQueueBuffers(uint32_t id, int32_t count, const uint32_t* buffers) {
    WithSource(id, [&](VVAL_Context* c, VVAL_Source* s) {
        for (int32_t i = 0; i < count; ++i) {
            // Id 0 and unknown ids are passed over without an error, so buffersQueued counts only
            // buffers really linked. The links sit in the buffer itself, so a buffer can be in one
            // queue at a time.
            if (buffers[i] == 0) continue;
            VVAL_Buffer* b = VVAL_FindBuffer(c, buffers[i]);
            if (!b) continue;
            VVAL_ListAppend<VVAL_Buffer, &VVAL_Buffer::queuePrev, &VVAL_Buffer::queueNext>(
                s->queueHead, s->queueTail, b);
            ++s->buffersQueued;
        }
        // A source with no current buffer starts at the head of the queue; one that has a buffer
        // keeps its place.
        if (!s->currentBuffer) s->currentBuffer = s->queueHead;
    });
}

void vvalSourceUnqueueBuffers(uint32_t id, int32_t count, uint32_t* buffers) {
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) {
        // The call is refused as a whole before anything is removed. The sign is tested first
        // because a negative count would turn into a huge unsigned one.
        if (count < 0 || s->buffersProcessed < uint32_t(count)) {
            VVAL_SetError(AL_INVALID_VALUE);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            // Buffers leave from the head, oldest first, and their ids are written in that order.
            // With 4 queued and 2 processed, taking 2 leaves 2 queued and none processed.
            VVAL_Buffer* b = s->queueHead;
            if (!b) break;
            buffers[i] = b->id;
            s->queueHead = b->queueNext;
            if (s->queueHead)
                s->queueHead->queuePrev = nullptr;
            else
                s->queueTail = nullptr;
            // Cleared so that the buffer holds no link into this queue when it is queued again.
            b->queueNext = b->queuePrev = nullptr;
            // With the current buffer gone, the next vvalSourceQueueBuffers call sets it to the
            // queue's head.
            if (s->currentBuffer == b) s->currentBuffer = nullptr;
            --s->buffersQueued;
            --s->buffersProcessed;
        }
    });
}

void vvalSetSourceBus(uint32_t id, MixBus* bus) {
    // Only the pointer is stored; ownership of the bus stays with the caller.
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) { s->bus = bus; });
}

void vvalSetSourceListenerMask(uint32_t id, uint32_t mask) {
    // Lasts until the next play, which writes the mask anew.
    WithSource(id, [&](VVAL_Context*, VVAL_Source* s) { s->listenerMask = mask; });
}
