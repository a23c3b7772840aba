// string_join, string_join_ext, string_concat and string_concat_ext: value texts one after the
// other, with or without a delimiter.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/arrays/sequence_range.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>

namespace {

// The texts of the range of the array's elements, each followed by the delimiter when there is
// one; the last delimiter is dropped.
void AppendRange(CStringBuilder& out, RValueArray* array, const SequenceRange& range,
                 const char* delimiter) {
    // A null delimiter counts as size 0, so the same loop and the final cut serve
    // string_concat_ext.
    size_t delimiterSize = delimiter ? std::strlen(delimiter) : 0;
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t i = range.At(k);
        // An index outside the array ends the walk; the elements after it in the range are not
        // tried.
        if (i < 0 || i >= array->length) break;
        out.AppendValue(array->Item(i));
        out.Append(delimiter ? delimiter : "", delimiterSize);
    }
    // The loop may stop before anything was appended. The size test then keeps the unsigned
    // subtraction from wrapping below zero.
    if (range.count > 0 && out.Size() >= delimiterSize) out.Truncate(out.Size() - delimiterSize);
}

// With fewer than two arguments there is nothing to join, and the result is the text of an empty
// builder.
void F_string_join(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CStringBuilder out;
    if (argc >= 2) {
        const char* delimiter = Arg_GetString(args, 0);
        size_t delimiterSize = std::strlen(delimiter);
        for (int32_t i = 1; i < argc; ++i) {
            out.AppendValue(&args[i]);
            out.Append(delimiter, delimiterSize);
        }
        // argc is at least 2 here, so the loop ran and the output ends with a delimiter. For ("-",
        // 1, 2) it holds "1-2-" and is cut to "1-2".
        out.Truncate(out.Size() - delimiterSize);
    }
    out.TakeInto(result);
}

// The arguments from position 2 on choose the range of elements. With fewer than two arguments the
// result is empty text, but a second argument that is not an array is an error and leaves the
// result unwritten.
void F_string_join_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CStringBuilder out;
    if (argc >= 2) {
        const char* delimiter = Arg_GetString(args, 0);
        if (args[1].Kind() != VALUE_ARRAY) {
            Error_Report("string_build_ext :: argument 1 is not an array");
            return;
        }
        // The kind can be array while the pointer is null; that gives empty text and no error.
        RValueArray* array = args[1].pRefArray;
        if (array)
            AppendRange(out, array, SequenceRange_Read(args, argc, 2, array->length), delimiter);
    }
    out.TakeInto(result);
}

// Each argument is converted by AppendValue, so the values need not be strings. The count is
// checked here because the row registers the handler without a Builtin_Fixed wrapper.
void F_string_concat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) {
        Error_Report("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    CStringBuilder out;
    for (int32_t i = 0; i < argc; ++i)
        out.AppendValue(&args[i]);
    out.TakeInto(result);
}

// The array is the first argument here, so the range is read from position 1, not 2 as in
// string_join_ext. The count test comes first because args[0] may only be read when there is an
// argument.
void F_string_concat_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1 || args[0].Kind() != VALUE_ARRAY) {
        Error_Report("string_build_ext :: argument 0 is not an array");
        return;
    }
    CStringBuilder out;
    RValueArray* array = args[0].pRefArray;
    if (array) AppendRange(out, array, SequenceRange_Read(args, argc, 1, array->length), nullptr);
    out.TakeInto(result);
}

// These handlers are registered bare and look at argc themselves, so a new one must do the same
// before it reads args.
const BuiltinFunction kRows[] = {
    {"string_join", F_string_join, -1},
    {"string_join_ext", F_string_join_ext, -1},
    {"string_concat", F_string_concat, -1},
    {"string_concat_ext", F_string_concat_ext, -1},
};

} // namespace

void StringJoin_AddRows() {
    Function_AddRows(kRows);
}
