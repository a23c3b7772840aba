// CWeakRef: target bookkeeping and detachment when either side is freed.
#include "runner/core/objects/weak_ref.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/property.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"

namespace {

// The "ref" getter: the target as an object value, undefined once the target is gone.
RValue* ReadTarget(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    // An index argument is accepted only when it is the no-index marker. With a real index the
    // result is returned as the caller left it.
    if (argc > 0 && args[0]->v64 != static_cast<int64_t>(ARRAY_INDEX_NONE)) {
        Error_Report("trying to index a property which is not an array");
        return result;
    }
    // Asking Live rather than reading the field keeps a target the collector has condemned from
    // being handed back to script.
    VVObjectBase* target = static_cast<CWeakRef*>(self)->Live();
    result->pObj = target;
    result->flags = 0;
    result->kind = target ? VALUE_OBJECT : VALUE_UNDEFINED;
    return result;
}

// Removes a weak reference from its target's list; the last entry takes its place.
void Detach(VVObjectBase* target, CWeakRef* weakRef) {
    // The list's order is not kept. With three entries and a match at 0, the count drops to 2 and
    // entry 2 moves into slot 0. A reference that is not listed changes nothing.
    for (uint32_t i = 0; i < target->weakRefCount; ++i) {
        if (target->weakRefs[i] != weakRef) continue;
        target->weakRefs[i] = target->weakRefs[--target->weakRefCount];
        return;
    }
}

}  // namespace

CWeakRef::CWeakRef() : VVObjectBase(g_CodeLink.userVariableTableSize, VALUE_UNSET) {
    RValue self{};
    self.pObj = this;
    self.kind = VALUE_OBJECT;
    Struct_InitObject(&self);
    className = "WeakRef";
    RegisterWithCollector();
    kind = OBJECT_KIND_WEAKREF;
    AddObject("ref", Property_Create(this, ReadTarget, nullptr), 0);
}

CWeakRef::~CWeakRef() = default;

void CWeakRef::SetTarget(VVObjectBase* newTarget) {
    // Setting the same target again keeps its list entry. The new target's list is not touched
    // here; only the pointer is stored.
    if (target && target != newTarget) Detach(target, this);
    target = newTarget;
}

VVObjectBase* CWeakRef::Live() const {
    return GC_IsCondemned(target) ? nullptr : target;
}

void CWeakRef::Free(bool compact) {
    // Detaching comes before the delete, since the target's list would otherwise keep a pointer to
    // freed memory.
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void CWeakRef::ThreadFree(bool compact, GCDecrementList* list) {
    // Unlike Free, this does not call PreFree, so the reference must already have left its
    // target's list by now.
    FreeVariables(compact, list);
    delete this;
}

void CWeakRef::PreFree() {
    if (target) {
        Detach(target, this);
        // Clearing the target makes a second call skip the detach. The base class's own step runs
        // last.
        target = nullptr;
    }
    VVObjectBase::PreFree();
}
