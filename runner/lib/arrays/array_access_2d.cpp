// Array built-ins of two-dimensional access: array_get_2D and array_set_2D with its pre and
// post forms. The row is fetched with the array's own stamp as the current owner, so the
// writes never copy the array.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/arrays/array_rows.h"

namespace {

void F_array_get_2D(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 3) {
        bool givenArray = argc > 0 && args[0].Kind() == VALUE_ARRAY;
        Error_Report(givenArray ? "array_get_2D :: takes 3 arguments"
                                : "array_get_2D :: argument 0 is not an array");
        return;
    }
    RValue* cell = Array_FollowRef(&args[0]);
    if (cell->Kind() != VALUE_ARRAY) {
        Error_Report("array_get_2D :: argument 0 is not an array");
        return;
    }
    int32_t i = Arg_GetInt32(args, 1);
    int32_t j = Arg_GetInt32(args, 2);
    CHeldValue held;
    RValue* row = held.Get();
    {
        CArrayOwnerScope owner(cell->pRefArray ? cell->pRefArray->ownerStamp : 0);
        RValue_GetIndexed(row, cell, self, i, false, false);
    }
    if (row->Kind() != VALUE_ARRAY || !row->pRefArray) {
        Error_Report("array_get_2D :: first referenced entry is not an array");
        return;
    }
    int32_t length = row->pRefArray->length;
    if (j < 0 || j >= length) {
        Error_Report("array_get_2d :: variable Index [%d] out of range [%d]", j, length);
        return;
    }
    RValue_Copy(result, row->pRefArray->Item(j));
}

struct Set2DRow {
    const char* countError;   // "... :: takes 4 arguments"
    const char* kindError;    // "... :: argument 0 is not an array"
    const char* entryError;   // "... :: first referenced entry is not an array"
    const char* indexError;   // "... :: variable Index [%d] out of range [%d]"
    bool silentWithoutRecord; // array_set_2D ends quietly on an array without record
};

// The row cell (element i made an array, the outer array grown), or null after the error.
RValue* FetchRow(VVObjectBase* self, int32_t argc, RValue* args, const Set2DRow& row) {
    if (argc != 4) {
        Error_Report("%s", row.countError);
        return nullptr;
    }
    RValue* cell = Array_FollowRef(&args[0]);
    if (cell->Kind() != VALUE_ARRAY) {
        Error_Report("%s", row.kindError);
        return nullptr;
    }
    if (!cell->pRefArray) {
        if (!row.silentWithoutRecord) Error_Report("%s", row.countError);
        return nullptr;
    }
    if (Array_RefuseImmutable(cell->pRefArray)) return nullptr;
    int32_t i = Arg_GetInt32(args, 1);
    RValue reference{};
    {
        CArrayOwnerScope owner(cell->pRefArray->ownerStamp);
        RValue_GetIndexed(&reference, cell, self, i, true, true);
    }
    if (reference.Kind() != VALUE_PTR || !reference.ptr) {
        Error_Report("%s", row.entryError);
        return nullptr;
    }
    auto* rowCell = static_cast<RValue*>(reference.ptr);
    if (rowCell->pRefArray && Array_RefuseImmutable(rowCell->pRefArray)) return nullptr;
    return rowCell;
}

// Stores the value at j of the row; false after a negative j's error.
bool StoreInRow(RValue* rowCell, RValue* value, VVObjectBase* self, int32_t j,
                const Set2DRow& row) {
    if (j < 0) {
        Error_Report(row.indexError, j, rowCell->pRefArray ? rowCell->pRefArray->length : 0);
        return false;
    }
    Array_SetElement(rowCell, value, self, j);
    return true;
}

const Set2DRow kSet2D = {"array_set_2d :: takes 4 arguments",
                         "array_set_2d :: argument 0 is not an array",
                         "array_set_2D :: first referenced entry is not an array",
                         "array_set_2d :: variable Index [%d] out of range [%d]", true};
const Set2DRow kSet2DPre = {"array_set_2d_pre :: takes 4 arguments",
                            "array_set_2d_pre :: argument 0 is not an array",
                            "array_set_2D_pre :: first referenced entry is not an array",
                            "array_set_2d_pre :: variable Index [%d] out of range [%d]", false};
const Set2DRow kSet2DPost = {"array_set_2d_post :: takes 4 arguments",
                             "array_set_2d_post :: argument 0 is not an array",
                             "array_set_2D_post :: first referenced entry is not an array",
                             "array_set_2d_post :: variable Index [%d] out of range [%d]", false};

void F_array_set_2D(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    RValue* rowCell = FetchRow(self, argc, args, kSet2D);
    if (!rowCell) return;
    StoreInRow(rowCell, &args[3], self, Arg_GetInt32(args, 2), kSet2D);
}

void F_array_set_2D_pre(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                        RValue* args) {
    RValue* rowCell = FetchRow(self, argc, args, kSet2DPre);
    if (!rowCell) return;
    if (StoreInRow(rowCell, &args[3], self, Arg_GetInt32(args, 2), kSet2DPre))
        RValue_Copy(result, &args[3]);
}

// The old element j (0 past the row's end) is read, the value written, and only then is an
// out-of-range read or write reported; the row has grown by then.
void F_array_set_2D_post(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                         RValue* args) {
    RValue* rowCell = FetchRow(self, argc, args, kSet2DPost);
    if (!rowCell) return;
    int32_t j = Arg_GetInt32(args, 2);
    bool inRange = RValue_GetIndexed(result, rowCell, self, j, false, false);
    IndexErrorRecord record = VariableIndexOutOfRange;
    if (j >= 0) Array_SetElement(rowCell, &args[3], self, j);
    if (!inRange) Error_Report(kSet2DPost.indexError, record.index, record.length);
}

const BuiltinFunction kRows[] = {
    {"array_get_2D", F_array_get_2D, 3},
    {"array_set_2D", F_array_set_2D, 4},
    {"array_set_2D_pre", F_array_set_2D_pre, 4},
    {"array_set_2D_post", F_array_set_2D_post, 4},
};

} // namespace

void ArrayAccess2D_AddRows() {
    Function_AddRows(kRows);
}
