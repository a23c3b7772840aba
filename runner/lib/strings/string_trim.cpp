// string_trim, string_trim_start and string_trim_end: white space, or the strings of an array,
// dropped from the ends.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The values are bits: TRIM_BOTH is 1 | 2, so Trim tests each end with & and handles both in one
// call.
enum TrimEnds { TRIM_START = 1, TRIM_END = 2, TRIM_BOTH = 3 };

// The messages that differ between the three built-ins, handed to the shared Trim: one for a wrong
// argument count, one for an element that is not a string.
struct TrimRow {
    const char* countError;
    const char* elementError;
};

// The terminating zero stops the walk, so a text of white space alone gives its end.
const char* SkipWhitespace(const char* p) {
    while (*p && String_IsWhitespace(p))
        p = UTF8_Next(p);
    return p;
}

// Just past the last character that is not white space.
const char* LastNonWhitespaceEnd(const char* p, const char* end) {
    // The text is read forward, since UTF8_Next only steps that way, and keep remembers the end of
    // the latest character worth keeping. If there is none, keep stays at the start and the kept
    // part is empty.
    const char* keep = p;
    while (p < end) {
        const char* next = UTF8_Next(p);
        if (!String_IsWhitespace(p)) keep = next;
        p = next;
    }
    return keep;
}

// The first element (in array order) that matches at the cursor is skipped, and the tries start
// again. Empty elements never match, so the trim always ends.
std::string_view String_TrimStartSet(std::string_view text,
                                     const std::vector<std::string_view>& set) {
    // With the set "a", "ab" the text "abab" loses "a" and becomes "bab", where nothing matches;
    // "ab" is never reached because "a" comes first.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::string_view element : set) {
            if (element.empty() || !text.starts_with(element)) continue;
            text.remove_prefix(element.size());
            moved = true;
            break;
        }
    }
    return text;
}

std::string_view String_TrimEndSet(std::string_view text,
                                   const std::vector<std::string_view>& set) {
    // For "file.txt.bak" and the set ".txt", ".bak", the first pass drops ".bak", the second drops
    // ".txt", and the third finds nothing and ends with "file". Each removal shortens the text,
    // which bounds the passes.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::string_view element : set) {
            if (element.empty() || !text.ends_with(element)) continue;
            text.remove_suffix(element.size());
            moved = true;
            break;
        }
    }
    return text;
}

// The texts of an array whose elements must all be strings; false after the error.
bool ReadSet(RValue* args, const TrimRow& row, std::vector<std::string_view>* set) {
    // A null array returns false with no message from here, and Trim then leaves the result
    // unwritten.
    RValueArray* array = Arg_GetArray(args, 1, false);
    if (!array) return false;
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue* element = array->Item(i);
        if (element->Kind() != VALUE_STRING) {
            Error_Report("%s", row.elementError);
            return false;
        }
        // The views point at the bytes of the array's own strings, so the array must not change
        // while the set is in use. A null text becomes an empty element, which the trims pass
        // over.
        const char* text = RValue_GetText(element);
        set->emplace_back(text ? text : "");
    }
    return true;
}

// The count is checked before any argument is read. One argument means white space, two mean the
// strings of an array; kept is narrowed as a view, and the result is written once at the end.
void Trim(RValue* result, int32_t argc, RValue* args, TrimEnds ends, const TrimRow& row) {
    if (argc != 1 && argc != 2) {
        Error_Report("%s", row.countError);
        return;
    }
    const char* text = Arg_GetString(args, 0);
    std::string_view kept(text);
    if (argc == 1) {
        // The start is found first and the end is searched from there, so to is never before from.
        // For three spaces both stand at the end and the result is empty.
        const char* from = (ends & TRIM_START) ? SkipWhitespace(text) : text;
        const char* end = text + kept.size();
        const char* to = (ends & TRIM_END) ? LastNonWhitespaceEnd(from, end) : end;
        kept = std::string_view(from, static_cast<size_t>(to - from));
    } else {
        std::vector<std::string_view> set;
        if (!ReadSet(args, row, &set)) return;
        // The end trim sees only what the start trim left, so the order can change the result:
        // "aab" with the set "aa", "ab" gives "b", while trimming the end first would give "a".
        if (ends & TRIM_START) kept = String_TrimStartSet(kept, set);
        if (ends & TRIM_END) kept = String_TrimEndSet(kept, set);
    }
    // kept may stop in the middle of the argument's text, so its size has to be passed along with
    // the pointer.
    String_SetBytes(result, kept.data(), kept.size());
}

void F_string_trim(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Trim(result, argc, args, TRIM_BOTH,
         {"string_trim :: function expects either 1 or 2 arguments",
          "string_trim :: argument1 should be an array of strings"});
}

void F_string_trim_start(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Trim(result, argc, args, TRIM_START,
         {"string_trim_start:: function expects either 1 or 2 arguments",
          "string_trim_start :: argument1 should be an array of strings"});
}

void F_string_trim_end(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Trim(result, argc, args, TRIM_END,
         {"string_trim_end :: function expects either 1 or 2 arguments",
          "string_trim_end :: argument1 should be an array of strings"});
}

// The handlers are registered without a count wrapper, because Trim reports a wrong count with its
// own message.
const BuiltinFunction kRows[] = {
    {"string_trim", F_string_trim, -1},
    {"string_trim_start", F_string_trim_start, -1},
    {"string_trim_end", F_string_trim_end, -1},
};

} // namespace

void StringTrim_AddRows() {
    Function_AddRows(kRows);
}
