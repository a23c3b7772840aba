// Script objects: root prototypes, the struct prototype, function objects and own-member reads.
#include "runner/code/script_object.h"

#include <cstring>

#include "runner/code/code_link.h"
#include "runner/core/gc.h"
#include "runner/core/object_base.h"
#include "runner/core/object_container.h"
#include "runner/core/open_hash_map.h"
#include "runner/core/script_ref.h"
#include "runner/core/variable_names.h"

// Creates script objects and the prototypes they share, and reads properties along the prototype
// chain. The prototypes are made on first request and kept in globals. Reading goes through the
// getOwnProperty hook, which JS_SetDefaultHooks points at JS_DefaultGetOwnProperty, and a result
// of kind unset means "not found". A struct takes two calls in order: Struct_CreateValue, then
// Struct_InitObject.
VVObjectBase* g_ObjectPrototype = nullptr;
VVObjectBase* g_FunctionPrototype = nullptr;

namespace {

// Member attributes: configurable and writable.
constexpr uint32_t kMethodMemberAttributes = 6;

VVObjectBase* g_structPrototype = nullptr;

// Overwrites the value without freeing what it held.
void SetObjectValue(RValue* value, VVObjectBase* object) {
    value->pObj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

VVObjectBase* StructPrototype() {
    if (g_structPrototype) return g_structPrototype;
    VVObjectBase* p = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    p->className = "___struct___";
    g_structPrototype = p;
    p->AddObject("toString", JS_CreateBuiltinFunction(nullptr, 0, false), kMethodMemberAttributes);
    ObjectContainer_Add(p);
    return p;
}

}  // namespace

void JS_SetDefaultHooks(VVObjectBase* object) { object->getOwnProperty = JS_DefaultGetOwnProperty; }

VVObjectBase* JS_CreateObjectPrototype() {
    if (g_ObjectPrototype) return g_ObjectPrototype;
    VVObjectBase* o = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    o->className = "Object";
    JS_SetDefaultHooks(o);
    g_ObjectPrototype = o;
    // The function prototype is made together with the object prototype, and the same function
    // object also becomes the toString member below.
    auto* f = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    f->className = "Function";
    JS_SetDefaultHooks(f);
    f->prototype = nullptr;
    f->AddReal("length", 0.0, 0);
    g_FunctionPrototype = f;
    o->AddObject("toString", f, kMethodMemberAttributes);
    return o;
}

VVObjectBase* JS_CreateBuiltinFunction(BuiltinHandler handler, int32_t length, bool) {
    auto* f = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    f->className = "Function";
    JS_SetDefaultHooks(f);
    f->nativeHandler = handler;
    f->AddReal("length", static_cast<double>(length), 0);
    return f;
}

void JS_DefaultGetOwnProperty(VVObjectBase* object, RValue* result, const char* name) {
    int32_t id = Variable_GetIdOrAdd(name);
    const RValue* cell = object->FindOwnVar(id);
    if (cell) {
        // A bitwise copy takes no reference: result borrows the cell's payload, so the caller must
        // not free it.
        std::memcpy(static_cast<void*>(result), cell, sizeof(RValue));
        return;
    }
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = VALUE_UNSET;
}

uint32_t JS_GetProperty(VVObjectBase* object, RValue* result, const char* name) {
    result->ptr = nullptr;
    result->flags = 0;
    result->kind = VALUE_UNSET;
    // The nearest object wins, so an own member hides one of the same name further up.
    for (VVObjectBase* o = object; o; o = o->prototype) {
        GetOwnPropertyHook hook = nullptr;
        // An object without a hook uses the first one found above it, but the hook is still called
        // with o and so reads o's own members.
        for (VVObjectBase* p = o; p && !hook; p = p->prototype) hook = p->getOwnProperty;
        // No hook from o upwards means none for the remaining objects either, so the walk can
        // stop.
        if (!hook) break;
        hook(o, result, name);
        // A member whose stored kind is unset counts as absent, and the search goes on.
        if (result->Kind() != VALUE_UNSET) return result->Kind();
    }
    return VALUE_UNSET;
}

// Allocates only; the class name, hooks and struct prototype come from Struct_InitObject.
VVObjectBase* Struct_CreateValue(RValue* value) {
    VVObjectBase* o = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    SetObjectValue(value, o);
    return o;
}

void Struct_InitObject(RValue* value) {
    // The value must already hold an object, since its kind is not tested.
    VVObjectBase* o = value->pObj;
    o->flags |= OBJECT_FLAG_EXTENSIBLE;
    o->className = "Object";
    JS_SetDefaultHooks(o);
    o->prototype = StructPrototype();
    GC_WriteBarrier(o, o->prototype);
}

// Makes a bare function object: unlike JS_CreateBuiltinFunction, it sets no class name, hooks or
// length.
void ScriptRef_CreateValue(RValue* value) {
    SetObjectValue(value, new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET));
}
