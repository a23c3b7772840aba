// method_call, method_get_index and method_get_self, registered with method.
#include <algorithm>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/maths/maths_rows.h"

namespace {

// Null for anything but a non-null script reference; the two getters below then leave their result
// untouched.
const CScriptRef* MethodOf(const RValue* v) {
    if (v->Kind() != VALUE_OBJECT || !v->pObj || v->pObj->kind != OBJECT_KIND_SCRIPTREF)
        return nullptr;
    return static_cast<const CScriptRef*>(v->pObj);
}

// Arguments are the method, an array and optionally an offset and a count. The chosen elements
// become the call's arguments; a negative count walks backwards from the offset.
void F_method_call(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                   RValue* args) {
    if (argc < 2) return;
    if (args[1].kind != VALUE_ARRAY) {
        Error_Report("method_call : argument 1 must be an array");
        return;
    }
    RValueArray* array = args[1].pRefArray;
    // An array value without storage counts as empty, so the method is then called with no
    // arguments.
    int32_t n = array ? array->length : 0;
    int32_t offset = argc > 2 ? Arg_GetInt32(args, 2) : 0;
    int32_t count = argc > 3 ? Arg_GetInt32(args, 3) : n;
    // A negative offset counts from the end: -2 with 5 elements starts at 3. The sum is made in 64
    // bits so that it can't overflow, then held within 0 to n.
    int64_t start = offset < 0 ? int64_t{offset} + n : offset;
    start = std::clamp<int64_t>(start, 0, n);
    std::vector<RValue*> walked;
    if (count >= 0) {
        // The count is cut to what is left: start 3 of 5 elements with a count of 10 ends at 5.
        int64_t last = start + std::min<int64_t>(count, n - start);
        for (int64_t i = start; i < last; ++i)
            walked.push_back(array->Item(static_cast<int32_t>(i)));
    } else {
        // The backward walk stops at element 0. From start 4 a count of -2 passes elements 4 and
        // 3, while -9 would run below 0 and is cut to start + 1 = 5 elements.
        int64_t length = count + start < 0 ? start + 1 : -int64_t{count};
        // A walk that would begin one past the last element begins at the last.
        for (int64_t i = start, k = 0; k < length && i >= 0; --i, ++k)
            if (i < n) walked.push_back(array->Item(static_cast<int32_t>(i)));
    }
    // The pointers obtained from the array are passed on directly, in walking order, with the
    // caller's self and other.
    Method_Call(self, other, result, static_cast<int32_t>(walked.size()), &args[0], walked.data());
}

void F_method_get_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CScriptRef* m = MethodOf(&args[0]);
    if (!m) return;
    RValue_SetRef(result, REF_TAG_SCRIPT, Method_GetFunctionIndex(m));
}

// A bound instance is returned as its numeric id, another bound object as the object itself.
// Without a bound object the result is left as it was.
void F_method_get_self(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CScriptRef* m = MethodOf(&args[0]);
    if (!m || m->boundSelf.Kind() != VALUE_OBJECT || !m->boundSelf.pObj) return;
    VVObjectBase* bound = m->boundSelf.pObj;
    if (bound->kind == OBJECT_KIND_INSTANCE) {
        Result_SetReal(result, static_cast<CInstance*>(bound)->id);
        return;
    }
    RValue_Free(result);
    RValue_SetObject(result, bound);
}

// method_call has -1 in place of a fixed count, as its offset and count are optional and its
// handler reads argc.
const BuiltinFunction kRows[] = {
    {"method", Builtin_Fixed<2, method>, 2},
    {"method_call", Builtin_Fixed<2, F_method_call>, -1},
    {"method_get_index", Builtin_Fixed<1, F_method_get_index>, 1},
    {"method_get_self", Builtin_Fixed<1, F_method_get_self>, 1},
};

} // namespace

void MathMethods_AddRows() {
    Function_AddRows(kRows);
}
