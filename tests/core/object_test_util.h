// Helpers of the object tests: plain objects and their release outside a collection.
#pragma once

#include "runner/core/gc/gc_object_table.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue.h"

// Leaves the object table and deletes, as the collector's release would.
inline void DestroyObject(VVObjectBase* o) {
    g_GCObjectTable.Vacate(o->gcSlot);
    delete o;
}
