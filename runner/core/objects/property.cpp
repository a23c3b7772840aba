// Property objects: three ptr slots (bound self, getter, setter) on a plain script object.
#include "runner/core/objects/property.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"

// Builds property objects and checks the index their getters and setters are called with. Creation
// takes a plain object with three slots, fills them, links the shared object prototype and reports
// that link to the write barrier. The index helpers turn a missing argument into the
// whole-variable index, which is the one value that is not refused.
VVObjectBase* Property_Create(VVObjectBase* boundSelf, ScriptFunction getter, ScriptFunction setter) {
    VVObjectBase* p = VVObjectBase::Alloc(3, VALUE_PTR, OBJECT_KIND_PROPERTY, true);
    p->className = "Property";
    p->flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(p);
    p->slots[0].ptr = boundSelf;
    p->slots[1].ptr = reinterpret_cast<void*>(getter);
    p->slots[2].ptr = reinterpret_cast<void*>(setter);
    p->prototype = JS_CreateObjectPrototype();
    GC_WriteBarrier(p, p->prototype);
    return p;
}

int32_t Property_ArrayIndex(int32_t argc, RValue** args, int32_t at) {
    return argc > 0 && args[at] ? int32_t(args[at]->v64) : ARRAY_INDEX_NONE;
}

bool Property_RefuseIndex(int32_t index) {
    if (index == ARRAY_INDEX_NONE) return false;
    Error_Report("trying to index a property which is not an array");
    return true;
}
