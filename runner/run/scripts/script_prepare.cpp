// Preparing the scripts at game start, running the global-initialisation code, and freeing
// both at shut-down.
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/loader_state.h"

#include <vector>

namespace {

// Gets the scripts ready at game start and owns the code units that set up the globals.
// Script_Prepare gives scripts that need one a code unit, then runs the global-initialisation
// units in list order with the global object as both self and other. Those units stay in
// g_globalInit until Script_Free deletes them after the script table.
constexpr int32_t kCodeKind = 1;

// The global-initialisation code units, kept for the whole run.
std::vector<CCode*> g_globalInit;

bool PrepareScript(CScript* script) {
    if (g_GameHeader.compiledMode) {
        // A script without a compiled function runs its bytecode, when the data file has some.
        const int32_t row = script->codeIndex & 0x7FFFFFFF;
        // The row is the code index without its top bit, so a constructor script's 0x80000005
        // becomes row 5. A unit is made only for a row that exists and has a length above 0.
        const bool compiled = script->entry && script->entry->function.script;
        if (!compiled && !script->code && size_t(row) < g_Bytecode.codeEntries.size() &&
            g_Bytecode.codeEntries[size_t(row)].length > 0)
            script->code = new CCode(row, kCodeKind);
        return true;
    }
    if (!g_Loader.hasCode) {
        Error_Report("COMPILATION ERROR in Script: %s\n%s", script->name, Script_LastError());
        return false;
    }
    // An existing unit is kept, so preparing twice neither leaks nor replaces it.
    if (!script->code) script->code = new CCode(script->codeIndex, kCodeKind);
    return true;
}

} // namespace

bool Script_Prepare() {
    ScriptRef_MethodPrototype();
    // Empty slots give null and are passed over; the first script that fails ends the preparation
    // before any initialisation code runs.
    for (int32_t i = 0; i < Script_Number(); ++i)
        if (CScript* script = Script_Data(i); script && !PrepareScript(script)) return false;
    for (uint32_t id : g_Loader.globalInit) {
        // An earlier unit may have asked for the game to end; the rest are then skipped, yet the
        // preparation still counts as successful.
        if (PendingRoom == PENDING_ROOM_END_GAME) break;
        auto* code = new CCode(static_cast<int32_t>(id), kCodeKind);
        // Stored before it runs, so Script_Free can delete it whatever the run does.
        g_globalInit.push_back(code);
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Code_ExecuteReportingErrors(g_GlobalObject, g_GlobalObject, code, &result, 0);
        RValue_Free(&result);
    }
    return true;
}

void Script_Free() {
    RunnerConsole->Output("Script_Free called with %d and global %d\n", Script_Number(),
                          static_cast<int32_t>(g_globalInit.size()));
    Script_FreeTable();
    for (CCode* code : g_globalInit)
        delete code;
    // Leaves no deleted pointers behind, so a second call deletes nothing twice.
    g_globalInit.clear();
}
