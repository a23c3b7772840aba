// The sequence model's base object, its change stamps, and the evaluation context stack.
#include "runner/sequence/sequence_base.h"

// Stamps objects from one rising counter, so that caches can tell whether something changed, and
// keeps the stack of pointers that is copied into a ContextPath. A cache keeps a stamp and later
// passes it to IsChangedSince, which refreshes the object only if the counter has moved since its
// last refresh. Pushes and pops must balance, or later paths won't match stored ones.
int32_t SequenceChangeCounter = 1;

namespace {

std::vector<const void*> g_contextStack;

} // namespace

size_t ContextPathHash::operator()(const ContextPath& path) const {
    uint32_t hash = 0;
    for (size_t k = 0; k < path.entries.size(); ++k) {
        const auto w = uint32_t(reinterpret_cast<uintptr_t>(path.entries[k]));
        // Depends on the position, so order affects the hash. The remainder keeps both shifts
        // between 0 and 31; k = 25 gives 0.
        const uint32_t d = uint32_t(k + 7) % 32;
        hash ^= (w << (31 - d)) | (w >> d);
    }
    return hash & 0x7FFFFFFF;
}

void Sequence_PushContext(const void* entry) {
    g_contextStack.push_back(entry);
}

void Sequence_PopContext() {
    if (!g_contextStack.empty()) g_contextStack.pop_back();
}

ContextPath Sequence_CurrentPath() {
    return ContextPath{g_contextStack};
}

int32_t Sequence_ContextDepth() {
    return int32_t(g_contextStack.size());
}

CSequenceBaseClass::CSequenceBaseClass() : VVObjectBase(0, VALUE_UNSET) {
    RegisterWithCollector();
    changeStamp = refreshStamp = SequenceChangeCounter++;
    kind = OBJECT_KIND_STRUCT;
}

bool CSequenceBaseClass::IsChangedSince(int32_t stamp) {
    if (refreshStamp < SequenceChangeCounter) {
        RefreshCache();
        refreshStamp = SequenceChangeCounter;
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged() {
    // Raising the counter makes every object refresh once at its next query.
    changeStamp = SequenceChangeCounter++;
}

void CSequenceBaseClass::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void CSequenceBaseClass::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}
