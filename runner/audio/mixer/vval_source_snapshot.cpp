// A copy of every source of the current context for the overlay's audio window.
#include "runner/audio/mixer/vval.h"

#include <string>

// Walks the current context's source list while holding its lock and copies each source into a
// row, which the caller can read after the lock is released. Without a current context the result
// is empty, and a source with no buffer leaves its buffer fields at their defaults.
std::vector<VVAL_SourceInfo> VVAL_SourceSnapshot() {
    std::vector<VVAL_SourceInfo> rows;
    VVAL_Context* c = vvalcGetCurrentContext();
    if (!c) return rows;
    VVAL_ContextLock lock(c);
    for (const VVAL_Source* s = c->sourceHead; s; s = s->next) {
        VVAL_SourceInfo row;
        row.source = s->id;
        if (const VVAL_Buffer* b = s->currentBuffer) {
            row.buffer = int32_t(b->id);
            if (!b->name.empty()) row.name = b->name;
            if (b->length > 0) row.fraction = float(s->sampleOffset) / float(b->length);
        }
        row.processed = int32_t(s->buffersProcessed);
        row.queued = int32_t(s->buffersQueued);
        // A gain of 1.0 becomes 65535 and 0.5 becomes 32767.
        row.gain = int32_t(s->gain * 65535.0f);
        row.position = s->sampleOffset;
        row.state = s->state == AL_PLAYING   ? 1
                    : s->state == AL_PAUSED  ? 2
                    : s->state == AL_STOPPED ? 3
                                             : 0;
        rows.push_back(std::move(row));
    }
    return rows;
}
