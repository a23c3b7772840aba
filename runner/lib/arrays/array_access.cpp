// Array built-ins of creation and one-dimensional access: array_create, array_create_ext, the
// lengths, array_get, array_set and its pre and post forms, array_first, array_last and the
// owner stamp; Array_GetDirect.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/arrays/array_direct.h"
#include "runner/lib/arrays/array_rows.h"

namespace {

// Script arrays are created, measured, read and written here through a few shared helpers. Reads
// go through GetElement, which array_get and Array_GetDirect share; array_set and array_set_pre
// check their target with SetterArray and then store with SetElement. An RValue of array kind may
// have a null pRefArray, so the code tests for that before it touches the elements, and LengthOf
// counts such a value as length 0. Most refusals report an error and leave the result as it was.
int32_t LengthOf(const RValue* value) {
    return value->Kind() == VALUE_ARRAY && value->pRefArray ? value->pRefArray->length : 0;
}

// Size 0 or below gives an empty array; the cells hold copies of the value or the number 0.
void F_array_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t size = Arg_GetInt32(args, 0);
    RValueArray* array = ArrayResult_Make(result, size);
    // Without a value the cells stay as ArrayResult_Make left them.
    if (argc < 2) return;
    for (int32_t i = 0; i < size; ++i)
        ArrayResult_Store(array, i, &args[1]);
}

// Element i is the function's result for i, from 0 upwards.
void F_array_create_ext(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                        RValue* args) {
    int32_t size = Arg_GetInt32(args, 0);
    RValue* function = Arg_GetMethod(args, 1, self, other);
    // The function is resolved before the array is made, so a refused function leaves the result
    // untouched.
    if (!function) return;
    RValueArray* array = ArrayResult_Make(result, size);
    for (int32_t i = 0; i < size; ++i) {
        RValue index{};
        index.val = i;
        RValue* callArgs[1] = {&index};
        // A fresh holder for each turn keeps one call's result out of the next.
        CHeldValue called;
        // A failed call ends the filling, but the array keeps its full size: if the call for 2
        // fails in an array of 5, only cells 0 and 1 hold function results.
        if (Method_CallIfCallable(self, called.Get(), function, 1, callArgs) != 0) break;
        ArrayResult_Store(array, i, called.Get());
    }
}

// A value that is not an array has length 0, without an error.
void F_array_length(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, LengthOf(&args[0]));
}

void F_array_length_2d(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = Arg_GetInt32(args, 1);
    int32_t length = 0;
    // The bound test also guards the pointer: LengthOf is 0 for a non-array or a null record, so
    // no index passes and Item is not reached.
    if (index >= 0 && index < LengthOf(&args[0])) length = LengthOf(args[0].pRefArray->Item(index));
    Result_SetReal(result, length);
}

// The height is the outer array's own length, counting its rows.
void F_array_height_2d(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, argc == 1 ? LengthOf(&args[0]) : 0);
}

// The element's copy, or with the flag a ptr to its cell (made an array when it is not one).
// False when the array or the index is refused; report says whether that is an error.
bool GetElement(RValue* result, VVObjectBase* self, RValue* value, int32_t index, bool flag,
                bool report) {
    // A reference is followed first, so the kind test sees the value it leads to.
    RValue* cell = Array_FollowRef(value);
    if (cell->Kind() != VALUE_ARRAY) {
        // Only this error depends on report; the two below are raised for Array_GetDirect as well.
        if (report)
            Error_Report("array_get :: argument 0 is not an array %d(%08x)",
                         static_cast<int>(cell->Kind()), static_cast<unsigned>(cell->Kind()));
        return false;
    }
    if (!cell->pRefArray) {
        Error_Report("array_get :: takes 2 arguments");
        return false;
    }
    int32_t length = cell->pRefArray->length;
    if (index < 0 || index >= length) {
        Error_Report("array_get :: Index [%d] out of range [%d]", index, length);
        return false;
    }
    RValue_GetIndexed(result, cell, self, index, flag, false);
    return true;
}

void F_array_get(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t index = Arg_GetInt32(args, 1);
    bool flag = argc > 2 && Arg_GetBool(args, 2);
    GetElement(result, self, &args[0], index, flag, true);
}

// The array cell of the first argument for the setters, or null after the row's error.
RValue* SetterArray(int32_t argc, RValue* args, const char* countError, const char* kindError,
                    bool kindFirst) {
    // The count is tested before args[0] is read.
    RValue* cell = argc > 0 ? Array_FollowRef(&args[0]) : nullptr;
    bool isArray = cell && cell->Kind() == VALUE_ARRAY;
    // With kindFirst a wrong kind is reported ahead of a wrong count.
    if (kindFirst && argc > 0 && !isArray) {
        Error_Report("%s", kindError);
        return nullptr;
    }
    // Without kindFirst one test covers count, kind and record, and the text is chosen afterwards:
    // array_set(5, 0) gets the kind error, array_set(a, 0) on an array the count error.
    if (argc != 3 || !isArray || !cell->pRefArray) {
        bool givenArray = argc > 0 && args[0].Kind() == VALUE_ARRAY;
        Error_Report("%s", givenArray || kindFirst ? countError : kindError);
        return nullptr;
    }
    // This comes last because it needs a record that is not null.
    if (Array_RefuseImmutable(cell->pRefArray)) return nullptr;
    return cell;
}

// Stores the value at the index, growing the array; false after a negative index's error.
bool SetElement(RValue* cell, RValue* value, VVObjectBase* self, int32_t index, const char* name) {
    // There is no upper limit to test: index 5 on an array of length 3 is passed on to be grown.
    if (index < 0) {
        Error_Report("%s :: variable Index [%d] out of range [%d]", name, index,
                     cell->pRefArray->length);
        return false;
    }
    Array_SetElement(cell, value, self, index);
    return true;
}

void F_array_set(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    RValue* cell = SetterArray(argc, args, "array_set :: takes 3 arguments",
                               "array_set :: argument 0 is not an array", false);
    if (!cell) return;
    SetElement(cell, &args[2], self, Arg_GetInt32(args, 1), "array_set");
}

void F_array_set_pre(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                     RValue* args) {
    RValue* cell = SetterArray(argc, args, "array_set_pre :: takes 3 arguments",
                               "array_set_pre :: argument 0 is not an array", true);
    if (!cell) return;
    // The result is the new value, and it is set only once the store went through.
    if (SetElement(cell, &args[2], self, Arg_GetInt32(args, 1), "array_set_pre"))
        RValue_Copy(result, &args[2]);
}

// The old element is the result; the index must exist already.
void F_array_set_post(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    RValue* cell = Array_FollowRef(&args[0]);
    if (cell->Kind() != VALUE_ARRAY) {
        Error_Report("trying to index a variable which is not an array");
        return;
    }
    int32_t index = Arg_GetInt32(args, 1);
    int32_t length = LengthOf(cell);
    // A null record has length 0, so every index is refused here and the lines below can use
    // pRefArray directly.
    if (index < 0 || index >= length) {
        Error_Report("array_set_post :: variable Index [%d] out of range [%d]", index, length);
        return;
    }
    if (Array_RefuseImmutable(cell->pRefArray)) return;
    // The old element must be copied out before the store replaces it.
    RValue_Copy(result, cell->pRefArray->Item(index));
    Array_SetElement(cell, &args[2], self, index);
}

void F_array_first(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    // An empty array leaves the result untouched, without an error from here.
    if (array && array->length > 0) RValue_Copy(result, array->Item(0));
}

void F_array_last(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    // The length test also keeps the index from becoming -1.
    if (array && array->length > 0) RValue_Copy(result, array->Item(array->length - 1));
}

void F_array_set_owner(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The stamp is global, so it outlasts this call and is not tied to one array.
    g_ArrayOwnerStamp = Arg_GetInt64(args, 0);
}

// array_set and array_set_pre are entered without Builtin_Fixed, and SetterArray checks their
// argument count.
const BuiltinFunction kRows[] = {
    {"array_create", Builtin_Fixed<1, F_array_create>, -1},
    {"array_create_ext", Builtin_Fixed<2, F_array_create_ext>, 2},
    {"array_length", Builtin_Fixed<1, F_array_length>, 1},
    {"array_length_1d", Builtin_Fixed<1, F_array_length>, 1},
    {"array_length_2d", Builtin_Fixed<2, F_array_length_2d>, 2},
    {"array_height_2d", Builtin_Fixed<1, F_array_height_2d>, 1},
    {"array_get", Builtin_Fixed<2, F_array_get>, 2},
    {"array_set", F_array_set, 3},
    {"array_set_pre", F_array_set_pre, 3},
    {"array_set_post", Builtin_Fixed<3, F_array_set_post>, 3},
    {"array_first", Builtin_Fixed<1, F_array_first>, 1},
    {"array_last", Builtin_Fixed<1, F_array_last>, 1},
    {"@@array_set_owner@@", Builtin_Fixed<1, F_array_set_owner>, 1},
};

} // namespace

// The result must already hold a valid value, because it is freed first, and it must not be the
// same cell as array, which is read afterwards. Setting it to undefined before the lookup gives a
// refused array or index a defined answer.
RValue* Array_GetDirect(RValue* result, RValue* array, int32_t index, bool flag) {
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    GetElement(result, nullptr, array, index, flag, false);
    return result;
}

void ArrayAccess_AddRows() {
    Function_AddRows(kRows);
}
