// String built-ins that edit: string_copy, string_delete, string_insert, string_replace,
// string_replace_all, string_repeat, string_digits, string_letters and string_lettersdigits.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/text/utf8.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <algorithm>
#include <cstring>

namespace {

// Cuts, joins, replaces, repeats and filters strings, building each result apart from the source
// text. Indices and counts are in characters, with 1 as the first, and are turned into byte
// pointers by walking the UTF-8 text; the spans between those pointers are then copied whole. The
// two replace built-ins share one routine and the three filters one template. The table at the end
// names the handlers for registration.
int32_t CountCharacters(const char* text) {
    int32_t n = 0;
    for (; *text; text = UTF8_Next(text))
        ++n;
    return n;
}

// Up to count characters from index (from 1; below 1 means the first).
void F_string_copy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    const char* from = UTF8_Skip(text, index < 1 ? 0 : index - 1);
    // A count of 0 or less leaves both pointers equal, which gives the empty string.
    const char* to = count > 0 ? UTF8_Skip(from, count) : from;
    String_SetBytes(result, from, static_cast<size_t>(to - from));
}

// Negative indices count from the end (-1 the last character); a negative count deletes
// backwards, ending with the character at the index.
void F_string_delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    // Held in 64 bits so that negating the lowest 32-bit count below cannot overflow.
    int64_t index = Arg_GetInt32(args, 1);
    int64_t count = Arg_GetInt32(args, 2);
    int64_t c = CountCharacters(text);
    int64_t s = index > 0 ? index - 1 : index;
    // The start is a character offset from 0, kept within 0 to c. In "hello", where c is 5, index
    // 2 gives 1, index -1 gives 4, index -9 gives 0 and index 9 gives 5.
    int64_t start = s >= 0 ? std::min(s, c) : std::max(c + s, int64_t(0));
    int64_t first, n;
    if (count >= 0) {
        first = start;
        // A start at the end of the text leaves 0 characters to delete, so the text comes back
        // unchanged.
        n = std::min(count, c - start);
    } else {
        // At most start + 1 characters lie at or before the start. In "hello", index 3 and count
        // -2 give start 2, n 2 and first 1, so "el" goes and "hlo" remains.
        n = std::min(-count, start + 1);
        first = start - n + 1;
    }
    const char* from = UTF8_Skip(text, static_cast<int32_t>(first));
    const char* to = UTF8_Skip(from, static_cast<int32_t>(n));
    CStringBuilder out(std::strlen(text) + 1);
    out.Append(text, static_cast<size_t>(from - text));
    out.Append(to);
    out.TakeInto(result);
}

// Before the character at index; at the start below 1, at the end past it.
void F_string_insert(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    int32_t index = Arg_GetInt32(args, 2);
    const char* at = UTF8_Skip(text, index < 1 ? 0 : index - 1);
    CStringBuilder out(std::strlen(text) + std::strlen(sub) + 1);
    out.Append(text, static_cast<size_t>(at - text));
    out.Append(sub);
    out.Append(at);
    out.TakeInto(result);
}

// Matches are tried at every character start, left to right, without overlap.
void String_Replace(RValue* result, RValue* args, bool all) {
    const char* text = Arg_GetString(args, 0);
    const char* old = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    size_t oldSize = std::strlen(old);
    size_t textSize = std::strlen(text);
    // An empty search text would match everywhere without moving p forward, so replacing all would
    // not end.
    if (oldSize == 0) {
        String_SetBytes(result, text, textSize);
        return;
    }
    size_t newSize = std::strlen(replacement);
    CStringBuilder out;
    const char* end = text + textSize;
    const char* mark = text;
    const char* p = text;
    // Comparing the bytes left with oldSize keeps memcmp inside the text.
    while (static_cast<size_t>(end - p) >= oldSize) {
        if (std::memcmp(p, old, oldSize) != 0) {
            p = UTF8_Next(p);
            continue;
        }
        // The text from mark up to p is still uncopied, so it goes out before the replacement.
        out.Append(mark, static_cast<size_t>(p - mark));
        out.Append(replacement, newSize);
        // Jumping over the whole match prevents overlap: replacing "aa" with "b" in "aaa" matches
        // once, leaves one byte and gives "ba".
        p += oldSize;
        mark = p;
        if (!all) break;
    }
    // Copies what follows the last match, or the whole text if there was none.
    out.Append(mark, static_cast<size_t>(end - mark));
    out.TakeInto(result);
}

void F_string_replace(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    String_Replace(result, args, false);
}

void F_string_replace_all(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    String_Replace(result, args, true);
}

void F_string_repeat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    int32_t count = Arg_GetInt32(args, 1);
    size_t size = std::strlen(text);
    // A negative count cast to size_t would ask for a huge block, so the size is worked out only
    // for a count above 0. Otherwise the loop does not run and the result is empty.
    CStringBuilder out(count > 0 ? size * static_cast<size_t>(count) + 1 : 16);
    for (int32_t i = 0; i < count; ++i)
        out.Append(text, size);
    out.TakeInto(result);
}

// The tests cover ASCII only. Bytes of multi-byte characters fall outside these ranges whether
// char is signed or not.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetterOrDigit(char c) {
    return IsDigit(c) || IsLetter(c);
}

// The characters whose first byte passes the test.
template <bool (*Keep)(char)>
void F_filter(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    CStringBuilder out(std::strlen(text) + 1);
    for (const char* p = text; *p;) {
        const char* next = UTF8_Next(p);
        // A character is kept or dropped with all its bytes, so an accented letter in UTF-8 is
        // dropped by each of the three filters.
        if (Keep(*p)) out.Append(p, static_cast<size_t>(next - p));
        p = next;
    }
    out.TakeInto(result);
}

const BuiltinFunction kRows[] = {
    {"string_copy", Builtin_Fixed<3, F_string_copy>, 3},
    {"string_delete", Builtin_Fixed<3, F_string_delete>, 3},
    {"string_insert", Builtin_Fixed<3, F_string_insert>, 3},
    {"string_replace", Builtin_Fixed<3, F_string_replace>, 3},
    {"string_replace_all", Builtin_Fixed<3, F_string_replace_all>, 3},
    {"string_repeat", Builtin_Fixed<2, F_string_repeat>, 2},
    {"string_digits", Builtin_Fixed<1, F_filter<IsDigit>>, 1},
    {"string_letters", Builtin_Fixed<1, F_filter<IsLetter>>, 1},
    {"string_lettersdigits", Builtin_Fixed<1, F_filter<IsLetterOrDigit>>, 1},
};

} // namespace

void StringEdit_AddRows() {
    Function_AddRows(kRows);
}
