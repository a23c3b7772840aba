// string_foreach: calls a function with each character of a range and its position.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/text/utf8.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_rows.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The position p (from 1; 0 the first; negative from the end) and the signed length L give the
// first character and the number of calls; a backward walk never starts past the last one.
void ForeachRange(double p, double length, int32_t n, int32_t* start, int32_t* count) {
    double first = p > 0 ? p - 1 : (p == 0 ? 0 : std::fmax(n + p, 0.0));
    if (!(first <= n)) first = n;
    *start = static_cast<int32_t>(first);
    double calls;
    if (length >= 0) {
        calls = std::fmin(length, double(n - *start));
    } else {
        if (*start > n - 1) *start = n - 1;
        calls = std::fmin(-length, double(*start + 1));
    }
    *count = calls > 0 ? static_cast<int32_t>(calls) : 0;
}

void F_string_foreach(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                      RValue* args) {
    // A copy: the function may release the string it was given.
    std::string copy(Arg_GetString(args, 0));
    const char* text = copy.c_str();
    RValue* function = Arg_GetMethod(args, 1, self, other);
    if (!function) return;
    std::vector<const char*> characters;
    for (const char* p = text; *p; p = UTF8_Next(p))
        characters.push_back(p);
    characters.push_back(UTF8_Next(characters.empty() ? text : characters.back()));
    auto n = static_cast<int32_t>(characters.size()) - 1;
    double position = argc > 2 ? Arg_GetReal(args, 2) : 1.0;
    double length = argc > 3 ? Arg_GetReal(args, 3) : double(n);
    int32_t start, count;
    ForeachRange(position, length, n, &start, &count);
    int32_t step = length >= 0 ? 1 : -1;
    for (int32_t k = 0; k < count; ++k) {
        int32_t i = start + step * k;
        const char* from = characters[static_cast<size_t>(i)];
        CHeldValue character;
        String_SetBytes(character.Get(), from,
                        static_cast<size_t>(characters[size_t(i) + 1] - from));
        RValue index{};
        index.val = i + 1;
        RValue* callArgs[2] = {character.Get(), &index};
        CHeldValue called;
        if (Method_CallIfCallable(self, called.Get(), function, 2, callArgs) != 0) break;
    }
    Result_SetUndefined(result);
}

const BuiltinFunction kRows[] = {
    {"string_foreach", Builtin_Fixed<2, F_string_foreach>, -1},
};

} // namespace

void StringForeach_AddRows() {
    Function_AddRows(kRows);
}
