// The verification pass after marking. Every object the collection keeps (marked, older than
// the collected generations, or made while marking) has its references walked with the
// object's own Mark, whose pushes are diverted here; a referenced object the sweep would free
// means a store that skipped the write barrier.
#include "runner/core/gc/gc_verify.h"

#include <cstdlib>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/system/console.h"

void (*g_GCMarkVisitor)(VVObjectBase* object) = nullptr;

namespace {

#ifdef NDEBUG
GCVerifyMode g_mode = GC_VERIFY_OFF;
#else
GCVerifyMode g_mode = GC_VERIFY_ABORT;
#endif
int32_t g_failures = 0;

struct VerifyRun {
    VVObjectBase* holder;
    uint32_t epoch;
    int32_t generation;
    int32_t found;
};
VerifyRun g_run;

bool InRange(int32_t slot) {
    return slot >= g_GC.collectRangeStart && slot < g_GC.collectRangeEnd;
}

void Visit(VVObjectBase* child) {
    // The holder's own epoch is the walk's while its references are read.
    if (!child || child == g_run.holder || !InRange(child->gcSlot) ||
        child->generation > g_run.generation)
        return;
    if (child->markEpoch == g_run.epoch) return;
    ++g_run.found;
    const VVObjectBase* h = g_run.holder;
    RunnerConsole->Output("GC: missed write barrier: object %p (kind %d, generation %d, slot %d) "
                          "refers to unmarked %p (kind %d, "
                          "generation %d, slot %d)\n",
                          static_cast<const void*>(h), h->kind, h->generation, h->gcSlot,
                          static_cast<const void*>(child), child->kind, child->generation,
                          child->gcSlot);
}

// Walks the object's references without marking anything.
void WalkReferences(VVObjectBase* o) {
    uint32_t savedEpoch = o->markEpoch;
    uint32_t savedFlags = o->flags;
    g_run.holder = o;
    g_GC.currentEpoch = g_run.epoch + 1;
    g_GC.forceMark = 1;
    uint32_t unused = 0;
    o->Mark(&unused, 0);
    o->markEpoch = savedEpoch;
    o->flags = savedFlags;
}

} // namespace

void GC_SetVerifyMode(GCVerifyMode mode) {
    g_mode = mode;
}
int32_t GC_VerifyFailures() {
    return g_failures;
}

int32_t GCVerify_AfterMarking(int32_t generation) {
    if (g_mode == GC_VERIFY_OFF) return 0;
    const uint32_t epoch = g_GC.currentEpoch;
    const uint8_t forceMark = g_GC.forceMark;
    const int32_t markedCount = g_GC.markedCount;
    g_run = VerifyRun{nullptr, epoch, generation, 0};
    g_GCMarkVisitor = Visit;
    for (int32_t slot = 0; slot < g_GCObjectTable.capacity; ++slot) {
        VVObjectBase* o = g_GCObjectTable.slots[slot];
        if (!o) continue;
        bool kept = o->markEpoch == g_run.epoch || o->generation > generation || !InRange(slot);
        if (kept) WalkReferences(o);
    }
    g_GCMarkVisitor = nullptr;
    g_GC.currentEpoch = epoch;
    g_GC.forceMark = forceMark;
    g_GC.markedCount = markedCount;
    g_failures += g_run.found;
    if (g_run.found && g_mode == GC_VERIFY_ABORT) std::abort();
    return g_run.found;
}
