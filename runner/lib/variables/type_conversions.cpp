// The conversions bool, real, int64 and ptr, and handle_parse of "ref <type> <index>" texts.
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/lib/assets/ref_exists.h"
#include "runner/lib/maths/maths_rows.h"

namespace {

void F_bool(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, RValue_ToBool(&args[0]));
}

// A value that is already a real is taken as it is; other kinds go through the general conversion.
void F_real(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, args[0].Kind() == VALUE_REAL ? args[0].val : RValue_ToReal(&args[0]));
}

void F_int64(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The argument is converted before the old result is released and overwritten; F_ptr keeps the
    // same order.
    int64_t n = RValue_ToInt64(&args[0]);
    RValue_Free(result);
    result->v64 = n;
    result->flags = 0;
    result->kind = VALUE_INT64;
}

void F_ptr(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    void* p = RValue_ToPointer(&args[0]);
    RValue_Free(result);
    result->ptr = p;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// "ref sprite 12" splits into the type name "sprite" and the index 12. On any mismatch the handler
// returns with the result untouched.
void F_handle_parse(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    if (std::strncmp(text, "ref ", 4) != 0) return;
    const char* name = text + 4;
    const char* space = std::strchr(name, ' ');
    if (!space) return;
    // The type name ends at a space and not at a NUL, so it is copied out; the temporary string
    // lives until the call has returned.
    uint32_t tag = RefType_FromName(std::string(name, space).c_str());
    // strtol stops at the first character that is not a digit and gives 0 when there are no
    // digits, so trailing text after the index is ignored.
    auto index = static_cast<int32_t>(std::strtol(space + 1, nullptr, 10));
    // The parsed pair becomes a reference only if it names something that exists at this moment.
    if (!Ref_Exists(tag, index)) return;
    RValue_SetRef(result, tag, index);
}

const BuiltinFunction kRows[] = {
    {"bool", Builtin_Fixed<1, F_bool>, 1},
    {"real", Builtin_Fixed<1, F_real>, 1},
    {"int64", Builtin_Fixed<1, F_int64>, 1},
    {"ptr", Builtin_Fixed<1, F_ptr>, 1},
    {"handle_parse", Builtin_Fixed<1, F_handle_parse>, 1},
};

} // namespace

void MathConversions_AddRows() {
    Function_AddRows(kRows);
}
