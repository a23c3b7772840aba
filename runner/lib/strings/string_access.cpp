// String built-ins of length and access: string_length, string_byte_length, string_char_at,
// string_ord_at, string_byte_at and string_set_byte_at.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/text/utf8.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>
#include <string>

namespace {

// Measures strings, reads single characters or bytes from them and makes copies with one byte
// changed. Positions count from 1. Character positions are found by walking the UTF-8 text from
// its start, while byte positions index it directly. Each handler reads its arguments, then writes
// a real or a new string to the result, and the table at the end ties the handlers to their names
// for registration.
void F_string_length(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, UTF8_Length(Arg_GetString(args, 0)));
}

void F_string_byte_length(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

// Index below 1: the first character; past the end: the empty string.
void F_string_char_at(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    const char* at = UTF8_Skip(text, index < 1 ? 0 : index - 1);
    // Past the end, both pointers have to stay on the terminator, so that the span is 0 bytes
    // long.
    String_SetBytes(result, at, static_cast<size_t>(UTF8_Next(at) - at));
}

// 0 just after the last character, -1 further on.
void F_string_ord_at(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t skip = index < 1 ? 0 : index - 1;
    const char* p = text;
    for (; skip > 0; --skip) {
        // The terminator is tested only before a further skip. In "ab", index 3 skips twice and
        // lands on the terminator, which gives 0, while index 4 meets it here and gives -1.
        if (!*p) {
            Result_SetReal(result, -1);
            return;
        }
        p = UTF8_Next(p);
    }
    Result_SetReal(result, UTF8_PeekChar(p));
}

// The index is limited to 1 .. byte length; the empty string gives 0.
void F_string_byte_at(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    auto length = static_cast<int64_t>(std::strlen(text));
    int64_t index = Arg_GetInt32(args, 1);
    // The upper limit comes first, so that an empty string ends with index 1 and not 0. In "abc",
    // index 9 becomes 3 and index -2 becomes 1.
    if (index > length) index = length;
    if (index < 1) index = 1;
    uint8_t byte = length == 0 ? 0 : static_cast<uint8_t>(text[index - 1]);
    Result_SetReal(result, byte);
}

void F_string_set_byte_at(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t value = Arg_GetInt32(args, 2);
    size_t length = std::strlen(text);
    if (index < 1 || static_cast<size_t>(index) > length) {
        Error_Report("string_set_byte_at : index beyond end of string");
        return;
    }
    std::string copy(text, length);
    copy[static_cast<size_t>(index - 1)] = static_cast<char>(value & 0xFF);
    // The length is measured again because a zero byte ends the string: "abc" with index 2 and
    // value 256 stores 0 and gives "a".
    String_SetBytes(result, copy.data(), std::strlen(copy.c_str()));
}

const BuiltinFunction kRows[] = {
    {"string_length", Builtin_Fixed<1, F_string_length>, 1},
    {"string_byte_length", Builtin_Fixed<1, F_string_byte_length>, 1},
    {"string_char_at", Builtin_Fixed<2, F_string_char_at>, 2},
    {"string_ord_at", Builtin_Fixed<2, F_string_ord_at>, 2},
    {"string_byte_at", Builtin_Fixed<2, F_string_byte_at>, 2},
    {"string_set_byte_at", Builtin_Fixed<3, F_string_set_byte_at>, 3},
};

} // namespace

void StringAccess_AddRows() {
    Function_AddRows(kRows);
}
