// string_lower and string_upper through the wide-character case table; a character's UTF-8
// form may change length.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/text/utf8.h"
#include "runner/core/text/wide_case.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>

namespace {

// Converts case by decoding each character, mapping it only if it passes the IsFrom test, and
// encoding it again into a builder that becomes the result. Both built-ins are instances of this
// one template, each pairing the test for one case with the mapping to the other.
template <bool (*IsFrom)(uint32_t), uint32_t (*Map)(uint32_t)>
void F_case(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* p = Arg_GetString(args, 0);
    CStringBuilder out(std::strlen(p) + 1);
    while (*p) {
        // The call also moves p past the character, so the loop has no step of its own.
        uint32_t c = UTF8_GetChar(&p);
        out.AppendChar(IsFrom(c) ? Map(c) : c);
    }
    out.TakeInto(result);
}

const BuiltinFunction kRows[] = {
    {"string_lower", Builtin_Fixed<1, F_case<WideChar_IsUpper, WideChar_ToLower>>, 1},
    {"string_upper", Builtin_Fixed<1, F_case<WideChar_IsLower, WideChar_ToUpper>>, 1},
};

} // namespace

void StringCase_AddRows() {
    Function_AddRows(kRows);
}
