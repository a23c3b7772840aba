// A runner linked with a one-script compiled game whose global-initialisation script prints
// whether an interpreter breakpoint is armed, arms one on its own loaded bytecode and ends the
// game. Run with -exit, the process prints once more as it exits, after the second pass.
#include <cstdint>
#include <cstdlib>

#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

NameRef f_game_end = Compiled_FunctionRef("game_end");
NameRef r_init{"lfc_GlobalScript_restart", 0};

void PrintAtExit() {
    Game_Print("at exit: breakpoints armed %d", VM_BreakpointsArmed() ? 1 : 0);
}

RValue* Init(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    CStackTraceScope trace("lfc_GlobalScript_restart", 1);
    Game_Print("breakpoints armed %d", VM_BreakpointsArmed() ? 1 : 0);
    VM_SetBreakpoint(g_Bytecode.codeEntries[0].bytecode);
    static const int registered = std::atexit(PrintAtExit);
    (void)registered;
    Game_Call(self, f_game_end, {});
    return result;
}

CodeEntry g_codeEntries[] = {{"lfc_GlobalScript_restart", {.script = Init}, &r_init}};
NameRef* g_variableRefs[] = {nullptr};
NameRef* g_functionRefs[] = {&f_game_end, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = 1;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
