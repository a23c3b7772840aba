// weak_ref_create, weak_ref_alive and weak_ref_any_alive.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/maths/maths_rows.h"

namespace {

// Null covers a non-object, a null object and an object of another kind. The kind check is what
// makes the cast valid.
const CWeakRef* WeakRefOf(const RValue* v) {
    if (v->Kind() != VALUE_OBJECT || !v->pObj || v->pObj->kind != OBJECT_KIND_WEAKREF)
        return nullptr;
    return static_cast<const CWeakRef*>(v->pObj);
}

void F_weak_ref_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        Error_Report("incorrect number of arguments to weak_ref_create");
        return;
    }
    if (args[0].Kind() != VALUE_OBJECT || !args[0].pObj) {
        Error_Report("invalid argument passed to weak_ref_create");
        return;
    }
    auto* weak = new CWeakRef();
    weak->SetTarget(args[0].pObj);
    // Linked after SetTarget, so the weak reference already names its target when the target
    // receives it.
    args[0].pObj->AddChild(weak);
    RValue_Free(result);
    RValue_SetObject(result, weak);
}

void F_weak_ref_alive(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        Error_Report("incorrect number of arguments to weak_ref_alive");
        return;
    }
    // Any other value leaves the result untouched, which is distinct from false for a reference
    // whose target is gone.
    if (const CWeakRef* weak = WeakRefOf(&args[0])) Result_SetBool(result, weak->Live() != nullptr);
}

void F_weak_ref_any_alive(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    if (argc < 1 || argc > 3) {
        Error_Report("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (args[0].Kind() != VALUE_ARRAY) {
        Error_Report("first argument to weak_ref_any_alive is not an array");
        return;
    }
    RValueArray* array = args[0].pRefArray;
    if (!array || !array->items) {
        Error_Report("array passed to weak_ref_any_alive is invalid");
        return;
    }
    int32_t n = array->length;
    // Held in 64 bits so that sums of two extreme 32-bit arguments cannot overflow below.
    int64_t start = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    int64_t length = argc > 2 ? Arg_GetInt32(args, 2) : n;
    // A negative start uses up part of the length: start -2 with length 5 becomes start 0 with
    // length 3.
    if (start < 0) {
        length += start;
        start = 0;
    }
    // An empty array also leaves here, since 0 >= 0, with the result unwritten.
    if (start >= n) return;
    // With 10 elements, start 8 and length 5, the range is cut to 2.
    if (length > n - start) length = n - start;
    if (length <= 0) return;
    bool alive = false;
    bool undefined = false;
    // The loop does not stop at the first live reference, because a later element that is no weak
    // reference still withholds the answer.
    for (int64_t i = start; i < start + length; ++i) {
        const CWeakRef* weak = WeakRefOf(array->Item(static_cast<int32_t>(i)));
        if (!weak)
            undefined = true;
        else if (weak->Live())
            alive = true;
    }
    // One such element in the range leaves the result unwritten, even when another reference is
    // alive.
    if (!undefined) Result_SetBool(result, alive);
}

const BuiltinFunction kRows[] = {
    {"weak_ref_create", Builtin_Fixed<1, F_weak_ref_create>, 1},
    {"weak_ref_alive", Builtin_Fixed<1, F_weak_ref_alive>, 1},
    {"weak_ref_any_alive", Builtin_Fixed<1, F_weak_ref_any_alive>, -1},
};

} // namespace

void MathWeakRefs_AddRows() {
    Function_AddRows(kRows);
}
