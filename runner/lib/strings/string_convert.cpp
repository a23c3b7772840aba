// String built-ins that make text: string, string_format, string_ext, chr, ansi_char, ord and
// string_hash_to_newline.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_format.h"
#include "runner/lib/strings/string_rows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The texts of n values, as string() writes them.
std::vector<std::string> ValueTexts(const RValue* values, int32_t n) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        CStringBuilder text(64);
        text.AppendValue(&values[i]);
        // The bytes are copied out because the builder frees its block at the end of each pass.
        texts.emplace_back(text.Data(), text.Size());
    }
    return texts;
}

// Fills the placeholders of the format with the texts of n values. The old result is released only
// in TakeInto, after the format and the values have been read.
void FormatInto(RValue* result, const char* format, const RValue* values, int32_t n) {
    std::vector<std::string> texts = ValueTexts(values, n);
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    // The pointers lead into the strings of texts, so that vector must stay unchanged and alive
    // until the formatting is done.
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    CStringBuilder out;
    String_FormatPlaceholders(out, format, n, pointers.data());
    out.TakeInto(result);
}

// Without arguments the result is the empty string.
void F_string(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc <= 0) {
        String_SetBytes(result, "", 0);
        return;
    }
    // A lone string is returned as its own text, without placeholder handling. If the first
    // argument is not a string, the arguments after it are ignored.
    if (argc == 1 || args[0].Kind() != VALUE_STRING) {
        CStringBuilder out(64);
        out.AppendValue(&args[0]);
        out.TakeInto(result);
        return;
    }
    const char* format = RValue_GetText(&args[0]);
    FormatInto(result, format ? format : "", &args[1], argc - 1);
}

// total counts the places before the decimal point; W = total + D (+1 for the point).
void F_string_format(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (args[0].Kind() == VALUE_STRING) {
        RValue_Copy(result, &args[0]);
        return;
    }
    double x = Arg_GetReal(args, 0);
    int32_t total = Arg_GetInt32(args, 1);
    int32_t decimals = Arg_GetInt32(args, 2);
    int32_t d = decimals > 0 ? decimals : 0;
    // With total 5 and decimals 2 the width is 5 + 2 + 1 = 8 and the format is "%8.2f", so 3.14159
    // comes out as "3.14" with four spaces before it. Negative counts are taken as 0.
    int32_t w = (total > 0 ? total : 0) + d + (decimals > 0 ? 1 : 0);
    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%df", static_cast<int>(w), static_cast<int>(d));
    // The first call only measures, since a large number can need far more room than the width
    // asks for. A negative return, meaning failure, leaves the text empty.
    int n = std::snprintf(nullptr, 0, format, x);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, x);
    String_SetBytes(result, text.data(), text.size());
}

void F_string_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (args[0].Kind() != VALUE_STRING) {
        Error_Report("string_ext :: argument 0 is not a string");
        return;
    }
    if (args[1].Kind() != VALUE_ARRAY) {
        Error_Report("string_ext :: argument 1 is not an array");
        return;
    }
    const char* format = RValue_GetText(&args[0]);
    RValueArray* values = args[1].pRefArray;
    // An array value without a record counts as empty. The null item pointer passed below is then
    // not read, because n is 0.
    int32_t n = values ? values->length : 0;
    FormatInto(result, format ? format : "", values ? values->items : nullptr, n);
}

void F_chr(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    auto c = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    CStringBuilder out(8);
    // Code 0 appends nothing, so the result is the empty string.
    if (c != 0) out.AppendChar(c);
    out.TakeInto(result);
}

void F_ansi_char(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    char byte = static_cast<char>(Arg_GetInt32(args, 0) & 0xFF);
    // The byte goes in as it is, without UTF-8 encoding. Only the low eight bits count: 321 gives
    // 65, the letter "A", and 256 gives 0 and so the empty string.
    String_SetBytes(result, &byte, byte ? 1 : 0);
}

void F_ord(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Only the first character counts; the empty string gives 0.
    Result_SetReal(result, UTF8_PeekChar(Arg_GetString(args, 0)));
}

// "#" becomes CR LF; a "#" right after a backslash replaces that backslash with "#".
void F_string_hash_to_newline(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* p = Arg_GetString(args, 0);
    CStringBuilder out;
    bool afterBackslash = false;
    while (*p) {
        const char* next = UTF8_Next(p);
        if (*p == '#') {
            if (afterBackslash) {
                // The flag is set only right after a backslash was appended, so the byte dropped
                // here is that backslash.
                out.Truncate(out.Size() - 1);
                out.Append("#", 1);
            } else {
                out.Append("\r\n", 2);
            }
            // Clearing the flag limits a backslash to one "#": a backslash followed by "##" gives
            // "#" and then CR LF.
            afterBackslash = false;
        } else {
            out.Append(p, static_cast<size_t>(next - p));
            // Testing the first byte is enough, as no byte of a multi-byte UTF-8 character equals
            // a backslash.
            afterBackslash = *p == '\\';
        }
        p = next;
    }
    out.TakeInto(result);
}

// F_string reads argc itself, so its row goes without the fixed-count wrapper and holds -1 where
// the others hold a count.
const BuiltinFunction kRows[] = {
    {"string", F_string, -1},
    {"string_format", Builtin_Fixed<3, F_string_format>, 3},
    {"string_ext", Builtin_Fixed<2, F_string_ext>, 2},
    {"chr", Builtin_Fixed<1, F_chr>, 1},
    {"ansi_char", Builtin_Fixed<1, F_ansi_char>, 1},
    {"ord", Builtin_Fixed<1, F_ord>, 1},
    {"string_hash_to_newline", Builtin_Fixed<1, F_string_hash_to_newline>, 1},
};

} // namespace

void StringConvert_AddRows() {
    Function_AddRows(kRows);
}
