// Helpers of the object tests: plain objects and their release outside a collection.
#pragma once

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_names.h"

// Leaves the object table and the remembered sets and deletes, as the collector's release would.
inline void DestroyObject(VVObjectBase* o) {
    GC_RemoveFromRememberedSets(o);
    g_GCObjectTable.Vacate(o->gcSlot);
    delete o;
}

// Names start afresh, as for a new game; the shared prototypes, which hold their members under
// the old names, are made again on first use. Without names an error is shown, not thrown.
inline void NamesAfresh() {
    Variable_FreeNameTables();
    Struct_ForgetPrototype();
    ScriptRef_ForgetMethodPrototype();
    g_ObjectPrototype = nullptr;
    g_FunctionPrototype = nullptr;
}
