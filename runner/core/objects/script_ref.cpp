// CScriptRef: construction under the shared "[[Method]]" prototype, its text form, and release.
#include "runner/core/objects/script_ref.h"

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"

#include <string>

namespace {

// Builds callable values and the one "[[Method]]" prototype they share. Each CScriptRef fetches
// that prototype in its constructor, and the first one made creates it. The prototype's own
// toString is a CScriptRef too, so creation re-enters ScriptRef_MethodPrototype and relies on the
// pointer being set by then.
VVObjectBase* g_methodPrototype = nullptr;

void InitUnset(RValue* value) {
    value->ptr = nullptr;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// The method root's toString: the text of the method it is called on.
void MethodToString(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    const bool method = self && self->kind == OBJECT_KIND_SCRIPTREF;
    // Called on anything but a method, the null passed here yields plain "function".
    Function_ToText(result, method ? static_cast<CScriptRef*>(self) : nullptr);
}

}  // namespace

void Function_ToText(RValue* result, const CScriptRef* function) {
    std::string text = "function";
    if (function && function->name && *function->name) text.append(" ").append(function->name);
    RValue_SetString(result, text.c_str());
}

VVObjectBase* ScriptRef_MethodPrototype() {
    if (g_methodPrototype) return g_methodPrototype;
    VVObjectBase* p = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    p->className = "[[Method]]";
    p->getOwnProperty = JS_DefaultGetOwnProperty;
    g_methodPrototype = p;
    // Made after the prototype is published: the function object is itself a method.
    p->AddObject("toString", JS_CreateBuiltinFunction(MethodToString, 0, false), 6);
    ObjectContainer_Add(p);
    return p;
}

void ScriptRef_ForgetMethodPrototype() { g_methodPrototype = nullptr; }

CScriptRef::CScriptRef(int32_t slotCount, int32_t defaultKind) : VVObjectBase(slotCount, defaultKind) {
    prototype = ScriptRef_MethodPrototype();
    InitUnset(&staticScope);
    InitUnset(&boundSelf);
    RegisterWithCollector();
    kind = OBJECT_KIND_SCRIPTREF;
    // The prototype was stored directly in the field, so the collector is told once the object is
    // registered and has its kind.
    GC_WriteBarrier(this, prototype);
}

CScriptRef::~CScriptRef() = default;

// Both release paths end in delete, so the object must not be touched afterwards. This one runs
// PreFree first; ThreadFree skips it and passes the caller's list to FreeVariables.
void CScriptRef::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void CScriptRef::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}
