// The built-ins of other platforms: registered so that games written for several platforms load,
// each answering a fixed value; the tablet tile rows write a notice first.
#include "runner/lib/system/platform_stub_builtins.h"

#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/lib/system/platform_stub_rows.h"

namespace {

// A few shared handlers serve whole tables of names: the tables supply name and argument count,
// and the choice of handler decides the answer. No handler looks at its arguments. Two registrars
// split the rows, one for the silent answers and one for the tile rows that print a notice.
void F_answer_zero(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, 0);
}

void F_answer_minus_one(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, -1);
}

void F_answer_empty_string(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(r, "");
}

void F_win8_tile(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Printed at every call, not just the first.
    RunnerConsole->Output("Windows8 functionality not supported\n");
    Result_SetReal(r, 0);
}

void F_uwp_tile(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RunnerConsole->Output("Windows UWP functionality not supported\n");
    Result_SetReal(r, 0);
}

// The row count N is deduced from the array, so a table can grow without a change here.
template <int32_t N> void AddStubs(const StubRow (&rows)[N], BuiltinHandler handler) {
    for (const StubRow& row : rows)
        Function_Add(row.name, handler, row.count, false);
}

} // namespace

void PlatformStubBuiltins_AddRows() {
    AddStubs(kZeroRows, F_answer_zero);
    // The only name answered with a string, so it is added directly instead of through a table.
    Function_Add("extension_stubfunc_string", F_answer_empty_string, 0, false);
    AddStubs(kMinusOneRows, F_answer_minus_one);
}

void InitWin8Functions() {
    AddStubs(kWin8Rows, F_win8_tile);
    AddStubs(kUwpRows, F_uwp_tile);
}
