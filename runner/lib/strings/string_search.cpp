// String built-ins that search: string_pos, string_pos_ext, string_last_pos,
// string_last_pos_ext, string_count, string_starts_with and string_ends_with. Matches are
// byte comparisons at character starts; an empty substring matches at every position.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/text/utf8.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>
#include <vector>

namespace {

struct Text {
    const char* bytes;
    size_t size;
};

Text ReadText(RValue* args, int32_t position) {
    const char* bytes = Arg_GetString(args, position);
    return {bytes, std::strlen(bytes)};
}

bool MatchesAt(const Text& text, size_t offset, const Text& sub) {
    return text.size - offset >= sub.size &&
           std::memcmp(text.bytes + offset, sub.bytes, sub.size) == 0;
}

// The first match at or after character position start (from 1); a start past the end stands
// one past the last character. 0 when there is none.
int32_t FindForward(const Text& sub, const Text& text, int32_t start) {
    if (text.size < sub.size) return 0;
    const char* p = text.bytes;
    int32_t position = 1;
    while (position < start && *p) {
        p = UTF8_Next(p);
        ++position;
    }
    for (;;) {
        auto offset = static_cast<size_t>(p - text.bytes);
        if (text.size - offset < sub.size) return 0;
        if (MatchesAt(text, offset, sub)) return position;
        if (!*p) return 0;
        p = UTF8_Next(p);
        ++position;
    }
}

// The character starts of the text, and its size as the position one past the last.
std::vector<size_t> CharacterStarts(const Text& text) {
    std::vector<size_t> starts;
    for (const char* p = text.bytes; *p; p = UTF8_Next(p))
        starts.push_back(static_cast<size_t>(p - text.bytes));
    starts.push_back(text.size);
    return starts;
}

// The last match beginning at or before character position start (from 1), walking back a
// character at a time; 0 when there is none.
int32_t FindBackward(const Text& sub, const Text& text, int32_t start) {
    if (start <= 0 || text.size == 0 || text.size < sub.size) return 0;
    std::vector<size_t> starts = CharacterStarts(text);
    auto last = static_cast<int32_t>(starts.size()) - 1; // one past the last character
    int32_t i = start - 1 < last ? start - 1 : last;
    for (; i >= 0; --i)
        if (MatchesAt(text, starts[static_cast<size_t>(i)], sub)) return i + 1;
    return 0;
}

void F_string_pos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text sub = ReadText(args, 0);
    Text text = ReadText(args, 1);
    Result_SetReal(result, FindForward(sub, text, 1));
}

// A start below 0 finds nothing; 0 counts as 1.
void F_string_pos_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text sub = ReadText(args, 0);
    Text text = ReadText(args, 1);
    int32_t start = Arg_GetInt32(args, 2);
    Result_SetReal(result, start < 0 ? 0 : FindForward(sub, text, start < 1 ? 1 : start));
}

void F_string_last_pos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text sub = ReadText(args, 0);
    Text text = ReadText(args, 1);
    Result_SetReal(result, FindBackward(sub, text, UTF8_Length(text.bytes)));
}

void F_string_last_pos_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text sub = ReadText(args, 0);
    Text text = ReadText(args, 1);
    int32_t start = Arg_GetInt32(args, 2);
    Result_SetReal(result, FindBackward(sub, text, start));
}

// Overlapping matches count; an empty substring counts every character.
void F_string_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text sub = ReadText(args, 0);
    Text text = ReadText(args, 1);
    int32_t count = 0;
    if (text.size >= sub.size)
        for (const char* p = text.bytes; *p; p = UTF8_Next(p))
            if (MatchesAt(text, static_cast<size_t>(p - text.bytes), sub)) ++count;
    Result_SetReal(result, count);
}

void F_string_starts_with(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text text = ReadText(args, 0);
    Text prefix = ReadText(args, 1);
    Result_SetBool(result, text.size >= prefix.size && MatchesAt(text, 0, prefix));
}

void F_string_ends_with(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Text text = ReadText(args, 0);
    Text suffix = ReadText(args, 1);
    Result_SetBool(result,
                   text.size >= suffix.size && MatchesAt(text, text.size - suffix.size, suffix));
}

const BuiltinFunction kRows[] = {
    {"string_pos", Builtin_Fixed<2, F_string_pos>, 2},
    {"string_pos_ext", Builtin_Fixed<3, F_string_pos_ext>, 3},
    {"string_last_pos", Builtin_Fixed<2, F_string_last_pos>, 2},
    {"string_last_pos_ext", Builtin_Fixed<3, F_string_last_pos_ext>, 3},
    {"string_count", Builtin_Fixed<2, F_string_count>, 2},
    {"string_starts_with", Builtin_Fixed<2, F_string_starts_with>, 2},
    {"string_ends_with", Builtin_Fixed<2, F_string_ends_with>, 2},
};

} // namespace

void StringSearch_AddRows() {
    Function_AddRows(kRows);
}
