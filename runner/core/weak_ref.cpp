// CWeakRef: target bookkeeping and detachment when either side is freed.
#include "runner/core/weak_ref.h"

#include "runner/core/memory_manager.h"

CWeakRef::CWeakRef() : VVObjectBase(0, VALUE_UNSET) {
    RegisterWithCollector();
    kind = OBJECT_KIND_WEAKREF;
}

CWeakRef::~CWeakRef() = default;

namespace {

// Removes a weak reference from its target's list; the last entry takes its place.
void Detach(VVObjectBase* target, CWeakRef* weakRef) {
    for (uint32_t i = 0; i < target->weakRefCount; ++i) {
        if (target->weakRefs[i] != weakRef) continue;
        target->weakRefs[i] = target->weakRefs[--target->weakRefCount];
        return;
    }
}

}  // namespace

void CWeakRef::SetTarget(VVObjectBase* newTarget) {
    if (target && target != newTarget) Detach(target, this);
    target = newTarget;
}

void CWeakRef::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void CWeakRef::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void CWeakRef::PreFree() {
    if (target) {
        Detach(target, this);
        target = nullptr;
    }
    VVObjectBase::PreFree();
}
