// A runner linked with a small compiled game of scripts: its global-initialisation script sets
// a global, and its one instance's Create event runs a script through script_execute, builds a
// struct with the constructor Point, calls a method made from a script, names the script and
// ends the game with game_end(5). The events print "game: ..." lines.
#include <cstdint>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/e2e/e2e_game_code.h"
#include "tests/run/e2e/e2e_script_game.h"

namespace {

// A value released when the compiled function leaves.
struct Local {
    RValue v{};
    // Starting as undefined gives the destructor a valid kind to release even when no call filled
    // the value.
    Local() { v.kind = VALUE_UNDEFINED; }
    // A copy would hold the same payload, and both destructors would release it.
    Local(const Local&) = delete;
    ~Local() { RValue_Free(&v); }
};

// The variable and function references are also listed in g_variableRefs and g_functionRefs; a new
// one must be added there too, because those lists are what Fill hands to the runner.
NameRef v_x = Compiled_VariableRef("x");
NameRef v_y = Compiled_VariableRef("y");
NameRef v_greeting = Compiled_VariableRef("greeting");
NameRef f_global = Compiled_FunctionRef("@@Global@@");
NameRef f_new_object = Compiled_FunctionRef("@@NewLFCObject@@");
NameRef f_script_execute = Compiled_FunctionRef("script_execute");
NameRef f_method = Compiled_FunctionRef("method");
NameRef f_script_get_name = Compiled_FunctionRef("script_get_name");
NameRef f_game_end = Compiled_FunctionRef("game_end");

// The code entries' references: the loader gives a script's row its FunctionIndex.
NameRef r_init{kScriptGameCodeNames[SCRIPT_GAME_INIT], 0};
// MainCreate reads the index when it runs, so it sees the loader's number and not this initial 0.
NameRef r_twice{kScriptGameCodeNames[SCRIPT_GAME_TWICE], 0};
NameRef r_point{kScriptGameCodeNames[SCRIPT_GAME_POINT], 0};
NameRef r_main{kScriptGameCodeNames[SCRIPT_GAME_MAIN_CREATE], 0};

// A result that is not a string prints as a visible marker, so a failing call shows up in the
// compared output line.
const char* Text(const RValue* v) {
    return v->Kind() == VALUE_STRING && v->pRefString && v->pRefString->text ? v->pRefString->text
                                                                             : "<no text>";
}

// greeting = 7 on the global object.
RValue* Init(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    CStackTraceScope trace("lfc_GlobalScript_init", 1);
    Game_Set(self, v_greeting, 7);
    return result;
}

// scr_twice(n): n * 2.
RValue* Twice(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    CStackTraceScope trace("lfc_Script_scr_twice", 1);
    // The caller's slot may already hold a value, so it is released before kind and val are
    // overwritten. An argument of 21 gives 42; a call without arguments gives 0.
    RValue_Free(result);
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = argc > 0 ? 2 * RValue_ToReal(args[0]) : 0;
    return result;
}

// constructor Point(x, y)
RValue* Point(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    // As a constructor, self is the struct being built, so the arguments become its own x and y. A
    // missing argument leaves its variable unset.
    CStackTraceScope trace("lfc_Script_Point", 1);
    if (argc > 0) Compiled_SetVariable(self, v_x, args[0]);
    trace.line = 2;
    if (argc > 1) Compiled_SetVariable(self, v_y, args[1]);
    return result;
}

// Each block tries one way of reaching a script and prints one line that the test compares word
// for word, so the formats and their order are part of the test.
void MainCreate(VVObjectBase* self, VVObjectBase* other) {
    CStackTraceScope trace("lfc_Object_obj_main_Create_0", 1);
    Local global, greeting;
    Compiled_CallBuiltin(self, other, &global.v, f_global);
    // Shows 7 only if Init ran before the room's instance was created.
    Compiled_GetVariable(global.v.pObj, v_greeting, &greeting.v);
    Game_Print("global.greeting %g", RValue_ToReal(&greeting.v));

    trace.line = 2;
    Local twice, n, doubled;
    // The script is passed to script_execute as a plain number, its index, followed by its
    // argument.
    RValue_SetReal(&twice.v, r_twice.index);
    RValue_SetReal(&n.v, 21);
    Compiled_CallBuiltin(self, other, &doubled.v, f_script_execute, &twice.v, &n.v);
    Game_Print("script_execute(scr_twice, 21) %g", RValue_ToReal(&doubled.v));

    trace.line = 3;
    Local point, px, py, made, x, y;
    RValue_SetReal(&point.v, r_point.index);
    RValue_SetReal(&px.v, 3);
    RValue_SetReal(&py.v, 4);
    // The constructor's index comes first and its own arguments after it, so Point receives 3 and
    // 4 with argc 2.
    Compiled_CallBuiltin(self, other, &made.v, f_new_object, &point.v, &px.v, &py.v);
    Compiled_GetVariable(made.v.pObj, v_x, &x.v);
    Compiled_GetVariable(made.v.pObj, v_y, &y.v);
    Game_Print("new Point(3, 4) %g,%g", RValue_ToReal(&x.v), RValue_ToReal(&y.v));

    trace.line = 4;
    Local none, method, five, called, name;
    // none is left undefined on purpose: it is the first argument of method(undefined, scr_twice).
    // The call below then passes 5 and gets 10.
    Compiled_CallBuiltin(self, other, &method.v, f_method, &none.v, &twice.v);
    RValue_SetReal(&five.v, 5);
    Compiled_CallMethod(self, other, &called.v, &method.v, &five.v);
    // The printed name comes from the runner, so the expected line also checks that the index maps
    // back to scr_twice.
    Compiled_CallBuiltin(self, other, &name.v, f_script_get_name, &twice.v);
    Game_Print("method(undefined, %s)(5) %g", Text(&name.v), RValue_ToReal(&called.v));

    trace.line = 5;
    // The 5 becomes the process's exit code, which the test checks.
    Game_Call(self, f_game_end, {5});
}

// The rows must stand in enum order, the order in which the data file names its code. Scripts fill
// the union's script member; the Create event, with its two-parameter signature, fills event.
CodeEntry g_codeEntries[] = {
    {kScriptGameCodeNames[SCRIPT_GAME_INIT], {.script = Init}, &r_init},
    {kScriptGameCodeNames[SCRIPT_GAME_TWICE], {.script = Twice}, &r_twice},
    {kScriptGameCodeNames[SCRIPT_GAME_POINT], {.script = Point}, &r_point},
    {kScriptGameCodeNames[SCRIPT_GAME_MAIN_CREATE], {.event = MainCreate}, &r_main},
};
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof g_codeEntries / sizeof g_codeEntries[0] == SCRIPT_GAME_CODE_COUNT);

// Both reference lists end with a null pointer because Fill passes no count for them, unlike the
// code entries.
NameRef* g_variableRefs[] = {&v_x, &v_y, &v_greeting, nullptr};
NameRef* g_functionRefs[] = {&f_global, &f_new_object,      &f_script_execute,
                             &f_method, &f_script_get_name, &f_game_end,
                             nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = SCRIPT_GAME_CODE_COUNT;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
