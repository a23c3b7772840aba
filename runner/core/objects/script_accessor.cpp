// Accessor objects and the calls of their getter and setter.
#include "runner/core/objects/script_accessor.h"

#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/handler_call.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Creates two-slot accessor objects and runs the function in one of the slots when a member is
// read or written. Both call paths fetch the slot, test that it holds a function and pass it to
// Run, which picks one of three ways to call it. A value that holds no accessor object ends the
// call with nothing changed.
constexpr int32_t kGetterSlot = 0;
constexpr int32_t kSetterSlot = 1;

// A native function reached through the member "[[Call_Cpp_Builtin]]": (object, 0, value).
using CppBuiltinAccessor = void (*)(VVObjectBase* object, int32_t unused, RValue* value);

// Excludes the two empty kinds instead of asking for one particular kind, because functions are
// stored here with kind accessor, not object.
bool HasFunction(const RValue* slot) {
    return slot->Kind() != VALUE_UNSET && slot->Kind() != VALUE_UNDEFINED && slot->pObj;
}

// The accessor's function in the slot, or null when the value holds no accessor object.
const RValue* Slot(const RValue* accessor, int32_t slot) {
    if (!RValue_IsAccessor(accessor) || !accessor->pObj->slots) return nullptr;
    return &accessor->pObj->slots[slot];
}

// Runs the function of the slot with object as self and other; argc is 0 or 1.
void Run(VVObjectBase* object, VVObjectBase* function, RValue* result, int32_t argc,
         RValue* value) {
    COwnerScope owner(object);
    auto* f = static_cast<CScriptRef*>(function);
    // The first way found wins: native handler, then compiled entry, then the builtin member. With
    // none of them, the result stays as the caller set it.
    if (f->nativeHandler) {
        Handler_Call(f->nativeHandler, f->nativeCount, result, object, object, argc, value);
        return;
    }
    if (f->compiledEntry) {
        RValue* pointers[1] = {value};
        f->compiledEntry(object, object, result, argc, pointers);
        return;
    }
    // The builtin takes a single value pointer, so a read passes the result to fill and a write
    // passes the value to store.
    int32_t id = Variable_FindSlot("[[Call_Cpp_Builtin]]");
    RValue* member = id >= 0 ? f->FindOwnVar(id) : nullptr;
    if (member && member->Kind() == VALUE_PTR && member->ptr)
        reinterpret_cast<CppBuiltinAccessor>(member->ptr)(object, 0, argc ? value : result);
}

} // namespace

VVObjectBase* Accessor_Create() {
    VVObjectBase* accessor = VVObjectBase::Alloc(2, VALUE_UNSET, OBJECT_KIND_SCRIPT_ACCESSOR, true);
    for (int32_t i = 0; i < 2; ++i)
        RValue_InitUnset(&accessor->slots[i]);
    return accessor;
}

bool Accessor_HasSetter(const VVObjectBase* accessor) {
    return accessor->slots && HasFunction(&accessor->slots[kSetterSlot]);
}

void Accessor_CallGetter(VVObjectBase* object, RValue* result, RValue* accessor) {
    const RValue* getter = Slot(accessor, kGetterSlot);
    if (!getter) return;
    if (!HasFunction(getter)) {
        // Releases what the result held before overwriting it, so the caller must pass an
        // initialised value.
        RValue_Free(result);
        result->v64 = 0;
        result->kind = VALUE_UNDEFINED;
        return;
    }
    Run(object, getter->pObj, result, 0, nullptr);
}

void Accessor_CallSetter(VVObjectBase* object, const RValue* value, RValue* accessor) {
    const RValue* setter = Slot(accessor, kSetterSlot);
    if (!setter) return;
    if (!HasFunction(setter)) {
        accessor->v64 = 0;
        accessor->kind = VALUE_UNDEFINED;
        return;
    }
    // A setter's return value has no receiver; it lands here and is released after the call.
    RValue scratch{};
    scratch.kind = VALUE_UNDEFINED;
    Run(object, setter->pObj, &scratch, 1, const_cast<RValue*>(value));
    RValue_Free(&scratch);
}
