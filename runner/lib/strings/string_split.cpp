// string_split and string_split_ext: the pieces of a text between delimiters, as a new array.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The defaults stand for an absent argument: empty pieces are kept, and the limit is too high to
// matter for ordinary texts. mostGiven records that the caller passed a limit.
struct SplitOptions {
    bool removeEmpty = false;
    double mostSplits = 2147483647.0;
    bool mostGiven = false;
};

// Both built-ins take their options at the same positions: 2 for dropping empty pieces and 3 for
// the limit.
SplitOptions ReadOptions(RValue* args, int32_t argc) {
    SplitOptions options;
    if (argc > 2) options.removeEmpty = Arg_GetBool(args, 2);
    if (argc > 3) {
        options.mostSplits = Arg_GetReal(args, 3);
        options.mostGiven = true;
    }
    return options;
}

// Cuts the text where Delimiter(p, left) gives the size of a delimiter matching at p (0 for
// none, -1 when no delimiter fits any more). Each cut counts, dropped empty pieces included.
template <typename Delimiter>
std::vector<std::string_view> Cut(std::string_view text, const SplitOptions& options,
                                  Delimiter delimiter) {
    // The pieces are views into the text and own nothing, so the text must stay alive and
    // unchanged until StorePieces has run.
    std::vector<std::string_view> pieces;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // cut is where the current piece begins, and p is the place being tested for a delimiter.
    const char* cut = begin;
    const char* p = begin;
    double splits = 0;
    // Both ends may be the same place, as between two adjacent delimiters; such an empty piece is
    // kept unless removeEmpty is set.
    auto keep = [&](const char* from, const char* to) {
        if (from != to || !options.removeEmpty)
            pieces.emplace_back(from, static_cast<size_t>(to - from));
    };
    while (p < end) {
        int64_t size = delimiter(p, static_cast<size_t>(end - p));
        // A negative size stops the search early; the rest of the text still becomes the last
        // piece below.
        if (size < 0) break;
        if (size == 0) {
            p = UTF8_Next(p);
            continue;
        }
        keep(cut, p);
        p += size;
        cut = p;
        // With limit 1, "a,b,c" gives "a" and "b,c". The count is compared as a double, so a limit
        // of 1.5 allows two cuts.
        if (++splits >= options.mostSplits) break;
    }
    // The rest is a piece even when it is empty: "a," gives "a" and "". An empty text gives one
    // empty piece, or an empty array with removeEmpty.
    keep(cut, end);
    return pieces;
}

// The array is made at its final size first, then each element is set from the pointer and size of
// its view, since a piece has no terminating zero of its own.
void StorePieces(RValue* result, const std::vector<std::string_view>& pieces) {
    RValueArray* array = ArrayResult_Make(result, static_cast<int32_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i)
        String_SetBytes(array->Item(static_cast<int32_t>(i)), pieces[i].data(), pieces[i].size());
}

// The first argument itself, alone in a new array.
void StoreWhole(RValue* result, const RValue* value) {
    RValueArray* array = ArrayResult_Make(result, 1);
    ArrayResult_Store(array, 0, value);
}

void F_string_split(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    std::string_view delimiter(Arg_GetString(args, 1));
    SplitOptions options = ReadOptions(args, argc);
    // In these cases the first argument is stored as it came, and removeEmpty is not applied: an
    // empty text still gives an array of one element.
    if ((options.mostGiven && options.mostSplits <= 0) || delimiter.empty()) {
        StoreWhole(result, &args[0]);
        return;
    }
    StorePieces(result, Cut(text, options, [&](const char* p, size_t left) -> int64_t {
                    // This test keeps memcmp inside the text. The bytes left only shrink as the
                    // walk goes on, so once the delimiter is too long it stays so, and -1 can end
                    // the search.
                    if (left < delimiter.size()) return -1;
                    return std::memcmp(p, delimiter.data(), delimiter.size()) == 0
                               ? static_cast<int64_t>(delimiter.size())
                               : 0;
                }));
}

// The first delimiter in array order that is not empty, fits and matches makes the cut.
void F_string_split_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    RValueArray* array = Arg_GetArray(args, 1, false);
    // An argument that is not an array ends the call with no result written here. An argument of
    // array kind with a null pointer goes on with no delimiters, and the text stays in one piece.
    if (!array && args[1].Kind() != VALUE_ARRAY) return;
    // The delimiters are owned copies, because the builder that makes each text is gone at the end
    // of its turn. Elements of other kinds are converted to text too.
    std::vector<std::string> delimiters;
    for (int32_t i = 0; array && i < array->length; ++i) {
        CStringBuilder piece(32);
        piece.AppendValue(array->Item(i));
        if (piece.Size() > 0) delimiters.emplace_back(piece.Data(), piece.Size());
    }
    SplitOptions options = ReadOptions(args, argc);
    if (options.mostGiven && options.mostSplits <= 0) {
        StoreWhole(result, &args[0]);
        return;
    }
    StorePieces(result, Cut(text, options, [&](const char* p, size_t left) -> int64_t {
                    bool fits = false;
                    // Array order decides, not length: with "a" before "ab", the text "xaby" is
                    // cut into "x" and "by".
                    for (const std::string& d : delimiters) {
                        if (left < d.size()) continue;
                        fits = true;
                        if (std::memcmp(p, d.data(), d.size()) == 0)
                            return static_cast<int64_t>(d.size());
                    }
                    // The search ends only when every delimiter is longer than the rest; one that
                    // is too long must not stop shorter ones. With no delimiters it ends at the
                    // first call.
                    return fits ? 0 : -1;
                }));
}

// The wrapper is given the two required arguments, and the handlers read the optional ones by
// argc.
const BuiltinFunction kRows[] = {
    {"string_split", Builtin_Fixed<2, F_string_split>, -1},
    {"string_split_ext", Builtin_Fixed<2, F_string_split_ext>, -1},
};

} // namespace

void StringSplit_AddRows() {
    Function_AddRows(kRows);
}
