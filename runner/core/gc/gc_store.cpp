// Stores into collected objects, each followed by the write barrier.
#include "runner/core/gc/gc_store.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"

void GC_WriteBarrierValue(VVObjectBase* container, const RValue* value) {
    switch (value->Kind()) {
    case VALUE_ARRAY:
        // The barrier needs a collected object, and an array record is not one: its owner, the
        // GCArrayThing that holds it, stands in.
        if (value->pRefArray) GC_WriteBarrier(container, value->pRefArray->owner);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        GC_WriteBarrier(container, value->pObj);
        break;
    default:
        break;
    }
}

void GC_StoreValue(VVObjectBase* container, RValue* cell, const RValue* value) {
    // Arrays copied or made by the copy take the container as their owner.
    GCOwner_Push(container);
    *cell = *value;
    GCOwner_Pop(1);
    // The barrier reads the cell and not value: the copy may have made a new array, whose owner
    // then differs from that of the source.
    GC_WriteBarrierValue(container, cell);
}

void GC_StoreMember(VVObjectBase* container, int32_t slotId, const RValue* value) {
    GC_StoreValue(container, container->GetSlot(slotId), value);
}

void GC_StoreObject(VVObjectBase* container, RValue* cell, VVObjectBase* object) {
    // The old content must go first, while the cell still names it; once pObj is overwritten its
    // count could not be given back.
    RValue_FreeIfRefcounted(cell);
    cell->pObj = object;
    cell->flags = 0;
    cell->kind = object ? VALUE_OBJECT : VALUE_UNDEFINED;
    GC_WriteBarrier(container, object);
}
