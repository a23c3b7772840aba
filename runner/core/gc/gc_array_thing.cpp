// GCArrayThing: holder of an array record; marks, releases and frees its elements.
#include "runner/core/gc/gc_array_thing.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Ties a script array's record to a collected holder that marks its elements and frees them with
// itself. Free leaves the elements to the destructor, while ThreadFree deals with them first and
// can defer strings and arrays to a decrement list. Cells released directly become undefined, so
// they keep no stale pointer.
void SetUndefined(RValue* cell) {
    cell->ptr = nullptr;
    cell->flags = 0;
    cell->kind = VALUE_UNDEFINED;
}

}  // namespace

GCArrayThing::GCArrayThing() : VVObjectBase(0, VALUE_UNSET) {
    // Zero filling gives a new array null items and length 0, which marking and freeing both
    // accept.
    array = static_cast<RValueArray*>(MM_ALLOC(sizeof(RValueArray), true));
    array->owner = this;
    RegisterWithCollector();
    kind = OBJECT_KIND_ARRAY;
}

GCArrayThing::~GCArrayThing() {
    if (!array) return;
    if (array->items) {
        for (int32_t i = 0; i < array->length; ++i) {
            RValue_FreeIfRefcounted(array->Item(i));
            SetUndefined(array->Item(i));
        }
        MM_FREE(array->items);
        array->items = nullptr;
    }
    MM_FREE(array);
    array = nullptr;
}

bool GCArrayThing::Mark(uint32_t* bitmap, int32_t bitCount) {
    // When the base refuses the mark, the elements are not queued.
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
    if (array && array->items) {
        for (int32_t i = 0; i < array->length; ++i) {
            RValue* element = array->Item(i);
            uint32_t k = element->Kind();
            if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
                GCDecrementList_AddValue(list, element, 0);
            } else {
                RValue_FreeIfRefcounted(element);
                SetUndefined(element);
            }
        }
    }
    // Length 0 stops the destructor from releasing the elements again; it still frees the items
    // block.
    if (array) array->length = 0;
    // With a list, the holder outlives this call; without one it is gone on return.
    if (list)
        GCDecrementList_AddArray(list, this);
    else
        delete this;
}
