// GCArrayThing: holder of an array record; marks, releases and frees its elements.
#include "runner/core/gc_array_thing.h"

#include "runner/core/gc.h"
#include "runner/core/gc_decrement_list.h"
#include "runner/core/memory_manager.h"
#include "runner/core/rvalue_array.h"

GCArrayThing::GCArrayThing() : VVObjectBase(0, VALUE_UNSET) {
    array = static_cast<RValueArray*>(MM_ALLOC(sizeof(RValueArray), true));
    // GC_WriteBarrierValue finds the holder through this back pointer.
    array->owner = this;
    RegisterWithCollector();
    kind = OBJECT_KIND_ARRAY;
}

GCArrayThing::~GCArrayThing() {
    // Only the memory of the items and of the record goes here; FreeVariables has to run before,
    // as both release paths do.
    if (array) {
        MM_FREE(array->items);
        MM_FREE(array);
        array = nullptr;
    }
}

bool GCArrayThing::Mark(uint32_t* bitmap, int32_t bitCount) {
    // When the base returns false the elements are not walked, and the caller gets the same
    // answer.
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (array && array->items)
        for (int32_t i = 0; i < array->length; ++i) GC_MarkRValue(array->Item(i));
    return true;
}

void GCArrayThing::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void GCArrayThing::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    if (list) {
        // With a list the holder is handed over undeleted, its record still in place; without one
        // it is deleted at once.
        GCDecrementList_AddArray(list, this);
    } else {
        delete this;
    }
}
