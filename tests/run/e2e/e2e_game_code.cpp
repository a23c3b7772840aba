// The compiled test games' access to variables and built-ins.
#include "tests/run/e2e/e2e_game_code.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "runner/code/builtins/builtin_call.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"

namespace {

// Carries plain doubles across to the runner's RValue calls and back, so event code never handles
// an RValue itself. The setters and Game_Call wrap numbers with SetReal, while Game_Get converts
// what it reads and frees it. A NameRef must be bound before it is passed here, as its index alone
// selects the variable or built-in.
constexpr size_t kMaxArguments = 8;

void SetReal(RValue* v, double d) {
    v->kind = VALUE_REAL;
    v->flags = 0;
    v->val = d;
}

} // namespace

void Game_Set(VVObjectBase* self, const NameRef& variable, double value) {
    Game_SetElement(self, variable, ARRAY_INDEX_NONE, value);
}

void Game_SetElement(VVObjectBase* self, const NameRef& variable, int32_t index, double value) {
    RValue v{};
    SetReal(&v, value);
    Variable_SetOnObject(self, variable.index, index, &v);
}

double Game_Get(VVObjectBase* self, const NameRef& variable) {
    RValue out{};
    if (!Variable_GetFromObject(self, variable.index, ARRAY_INDEX_NONE, &out, false, false))
        return std::nan("");
    const double d = RValue_ToReal(&out);
    RValue_Free(&out);
    return d;
}

void Game_Call(VVObjectBase* self, const NameRef& function, std::initializer_list<double> args) {
    RValue values[kMaxArguments]{};
    RValue* pointers[kMaxArguments]{};
    size_t count = 0;
    for (double d : args) {
        // Arguments past the eighth are dropped, which keeps both arrays within bounds.
        if (count == kMaxArguments) break;
        SetReal(&values[count], d);
        pointers[count] = &values[count];
        ++count;
    }
    RValue result{};
    // self is passed as other too; the argument pointers lead into this function's own array and
    // end with it.
    Builtin_Call(self, self, &result, static_cast<int32_t>(count), function.index, pointers);
    RValue_Free(&result);
}

void Game_Print(const char* format, ...) {
    std::fputs("game: ", stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    // Into a pipe stdout is fully buffered: flushing each line keeps it if the process then ends
    // abruptly, and holds its place among stderr output.
    std::fflush(stdout);
}
