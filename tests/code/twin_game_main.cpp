// The twin game as compiled code: a runner linked with the compiled twin of the twin game's
// bytecode, printing the same lines through show_debug_message.
#include <cstdint>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_binary.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/code/twin_game.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

// A value released when the compiled function leaves.
struct Local {
    RValue v{};
    // Starts undefined, so the destructor has a valid value to free even when no call ever fills
    // it.
    Local() { v.kind = VALUE_UNDEFINED; }
    explicit Local(double d) {
        v.kind = VALUE_REAL;
        v.val = d;
    }
    // The kind is set before the text so that RValue_SetString is handed a valid value that holds
    // nothing yet.
    explicit Local(const char* text) {
        v.kind = VALUE_UNDEFINED;
        RValue_SetString(&v, text);
    }
    // A bitwise copy would make two destructors release the same string.
    Local(const Local&) = delete;
    ~Local() { RValue_Free(&v); }
};

// The runner reaches these references by address through the tables below, and the functions here
// pass the same objects to their calls, so each must stay a single object.
NameRef v_steps = Compiled_VariableRef("steps");
NameRef v_total = Compiled_VariableRef("total");
NameRef v_i = Compiled_VariableRef("i");
NameRef f_show_debug_message = Compiled_FunctionRef("show_debug_message");
NameRef f_game_end = Compiled_FunctionRef("game_end");

NameRef r_fib{kTwinGameCodeNames[TWIN_GAME_FIB], 0};
NameRef r_create{kTwinGameCodeNames[TWIN_GAME_MAIN_CREATE], 0};
NameRef r_step{kTwinGameCodeNames[TWIN_GAME_MAIN_STEP], 0};

// scr_fib(n): n below 2 is itself, else fib(n - 1) + fib(n - 2).
RValue* Fib(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc, RValue** args) {
    // The scope's line is advanced by hand as the function goes on, so a call trace shows how far
    // it got.
    CStackTraceScope trace("lfc_Script_scr_fib", 1);
    const double n = argc > 0 ? RValue_ToReal(args[0]) : 0;
    if (n < 2) {
        // The argument is copied as it is, keeping its kind, and the old result is released first
        // so nothing it held leaks.
        RValue_Free(result);
        RValue_CopyInto(result, args[0]);
        return result;
    }
    trace.line = 2;
    // The arguments live in locals because the recursive calls receive pointers to them. For n =
    // 2, a is 1 and b is 0, so fa + fb gives 1.
    Local a(n - 1), b(n - 2), fa, fb;
    RValue* pa[] = {&a.v};
    RValue* pb[] = {&b.v};
    Fib(self, other, &fa.v, 1, pa);
    Fib(self, other, &fb.v, 1, pb);
    // The result is released just before the sum is written, after both recursive calls have put
    // their answers in separate locals.
    RValue_Free(result);
    RValue_Add(result, &fa.v, &fb.v);
    return result;
}

// Follows the bytecode's Create event step by step, using the same instance variables, so the
// instance ends with the same state as well as the same output.
void Create(VVObjectBase* self, VVObjectBase* other) {
    CStackTraceScope trace("lfc_Object_obj_main_Create_0", 1);
    Game_Set(self, v_steps, 0);
    Local n(15), fib, format("game: fib(15) {0}"), none;
    RValue* pn[] = {&n.v};
    Fib(self, other, &fib.v, 1, pn);
    Compiled_CallBuiltin(self, other, &none.v, f_show_debug_message, &format.v, &fib.v);

    trace.line = 2;
    Game_Set(self, v_total, 0);
    // The counter lives in self.i, as in the bytecode, and is read back on each pass. It ends at
    // 11 with total at 385.
    for (Game_Set(self, v_i, 1); Game_Get(self, v_i) <= 10;
         Game_Set(self, v_i, Game_Get(self, v_i) + 1)) {
        const double i = Game_Get(self, v_i);
        Game_Set(self, v_total, Game_Get(self, v_total) + i * i);
    }
    // 385 / 8 is 48.125, which the twin game's test expects to be printed as 48.12.
    Local total(Game_Get(self, v_total)), eighth(Game_Get(self, v_total) / 8),
        sums("game: squares {0} eighth {1}"), printed;
    Compiled_CallBuiltin(self, other, &printed.v, f_show_debug_message, &sums.v, &total.v,
                         &eighth.v);

    trace.line = 3;
    Local hello("game: hello"), world(" world"), joined, shown;
    RValue_Add(&joined.v, &hello.v, &world.v);
    Compiled_CallBuiltin(self, other, &shown.v, f_show_debug_message, &joined.v);
}

// Counts before printing, so the first step prints 1. On the third, 3 < 3 is false and game_end
// gets exit code 7.
void Step(VVObjectBase* self, VVObjectBase* other) {
    CStackTraceScope trace("lfc_Object_obj_main_Step_0", 1);
    Game_Set(self, v_steps, Game_Get(self, v_steps) + 1);
    Local steps(Game_Get(self, v_steps)), format("game: step {0}"), none;
    Compiled_CallBuiltin(self, other, &none.v, f_show_debug_message, &format.v, &steps.v);
    trace.line = 2;
    if (!(steps.v.val < 3)) Game_Call(self, f_game_end, {7});
}

// Rows must follow TwinGameCode and the data file's code rows. Fib goes in the script member, as
// it takes a result and arguments; the events take just self and other.
CodeEntry g_codeEntries[] = {
    {kTwinGameCodeNames[TWIN_GAME_FIB], {.script = Fib}, &r_fib},
    {kTwinGameCodeNames[TWIN_GAME_MAIN_CREATE], {.event = Create}, &r_create},
    {kTwinGameCodeNames[TWIN_GAME_MAIN_STEP], {.event = Step}, &r_step},
};
// Catches a missing or extra row, but not two rows swapped.
static_assert(sizeof g_codeEntries / sizeof g_codeEntries[0] == TWIN_GAME_CODE_COUNT);

// These two lists end with a null pointer, while the code table is passed with a count.
NameRef* g_variableRefs[] = {&v_steps, &v_total, &v_i, nullptr};
NameRef* g_functionRefs[] = {&f_show_debug_message, &f_game_end, nullptr};

// Stores pointers and copies nothing, so the tables have static lifetime.
int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = TWIN_GAME_CODE_COUNT;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
