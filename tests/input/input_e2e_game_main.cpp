// A runner linked with the end-to-end input game: it prints the keys pressed and released, the
// mouse clicks with the window mouse position, the room one (mouse_x, mouse_y) and the desktop
// cursor (display_mouse_get_x, display_mouse_get_y), and the wheel,
// each with the frame it came in, marks its first step with a file holding its process id, ends
// itself when Q is pressed (or after INPUT_E2E_FRAMES frames) and prints what was typed. With
// INPUT_E2E_DIALOG set it asks for a name with get_string_async in its first step, marks its
// thirtieth with the file "asked", and ends on the answer.
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/data/async/async_load.h"
#include "runner/input/io_state.h"
#include "runner/run/events/current_event.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/input/input_e2e_game.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

constexpr int32_t kKeyQ = 81;

NameRef f_gameEnd = Compiled_FunctionRef("game_end");
NameRef f_getStringAsync = Compiled_FunctionRef("get_string_async");
NameRef f_mapFindValue = Compiled_FunctionRef("ds_map_find_value");
NameRef f_displayMouseX = Compiled_FunctionRef("display_mouse_get_x");
NameRef f_displayMouseY = Compiled_FunctionRef("display_mouse_get_y");

int g_frames = 0;

// Calls a built-in with a first argument that is a number or a text and a text second; the
// caller frees the result.
void CallWithText(VVObjectBase* self, const NameRef& function, double number, const char* first,
                  const char* second, RValue& result) {
    RValue args[2]{};
    if (first)
        RValue_InitString(&args[0], first);
    else
        args[0].val = number;
    RValue_InitString(&args[1], second);
    RValue* pointers[2] = {&args[0], &args[1]};
    Builtin_Call(self, self, &result, 2, function.index, pointers);
    RValue_Free(&args[0]);
    RValue_Free(&args[1]);
}

int FrameLimit() {
    const char* limit = std::getenv("INPUT_E2E_FRAMES");
    return limit ? std::atoi(limit) : 1800;
}

// The first step leaves the file "running", holding the process id, in the working folder: input
// from then on is seen.
void Step(VVObjectBase* self, VVObjectBase*) {
    if (++g_frames == 1) std::ofstream("running") << getpid() << '\n';
    if (std::getenv("INPUT_E2E_DIALOG")) {
        if (g_frames == 1) {
            RValue id{};
            CallWithText(self, f_getStringAsync, 0, "Name?", "", id);
            RValue_Free(&id);
        }
        if (g_frames == 30) std::ofstream("asked").close();
    }
    if (g_frames >= FrameLimit()) Game_Call(self, f_gameEnd, {3});
}

void KeyPress(VVObjectBase* self, VVObjectBase*) {
    Game_Print("frame %d press %d", g_frames, g_EventNumber);
    if (g_EventNumber == kKeyQ) Game_Call(self, f_gameEnd, {0});
}

void KeyRelease(VVObjectBase*, VVObjectBase*) {
    Game_Print("frame %d release %d", g_frames, g_EventNumber);
}

// The real value of a built-in called without arguments.
double CallReal(VVObjectBase* self, const NameRef& function) {
    RValue result{};
    Builtin_Call(self, self, &result, 0, function.index, nullptr);
    const double value = result.val;
    RValue_Free(&result);
    return value;
}

void Mouse(VVObjectBase* self, VVObjectBase*) {
    const char* what = g_EventNumber == 53   ? "left down"
                       : g_EventNumber == 56 ? "left up"
                       : g_EventNumber == 60 ? "wheel up"
                                             : "wheel down";
    RValue roomX{}, roomY{};
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("mouse_x"), 0, &roomX);
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("mouse_y"), 0, &roomY);
    Game_Print("frame %d %s at %d,%d room %g,%g desktop %g,%g", g_frames, what, g_IOState.mouseX,
               g_IOState.mouseY, roomX.val, roomY.val, CallReal(self, f_displayMouseX),
               CallReal(self, f_displayMouseY));
}

void Dialog(VVObjectBase* self, VVObjectBase*) {
    RValue status{}, result{};
    CallWithText(self, f_mapFindValue, g_AsyncLoad, nullptr, "status", status);
    CallWithText(self, f_mapFindValue, g_AsyncLoad, nullptr, "result", result);
    const char* text =
        result.Kind() == VALUE_STRING && result.pRefString ? result.pRefString->text : "";
    Game_Print("frame %d dialog status %g result '%s'", g_frames, status.val, text ? text : "");
    RValue_Free(&status);
    RValue_Free(&result);
    Game_Call(self, f_gameEnd, {0});
}

void GameEnd(VVObjectBase*, VVObjectBase*) {
    Game_Print("typed '%s'", IO_GetKeyboardString());
}

CodeEntry g_codeEntries[] = {
    {kInputE2ECodeNames[INPUT_E2E_STEP], {.event = Step}, nullptr},
    {kInputE2ECodeNames[INPUT_E2E_KEY_PRESS], {.event = KeyPress}, nullptr},
    {kInputE2ECodeNames[INPUT_E2E_KEY_RELEASE], {.event = KeyRelease}, nullptr},
    {kInputE2ECodeNames[INPUT_E2E_MOUSE], {.event = Mouse}, nullptr},
    {kInputE2ECodeNames[INPUT_E2E_GAME_END], {.event = GameEnd}, nullptr},
    {kInputE2ECodeNames[INPUT_E2E_DIALOG], {.event = Dialog}, nullptr},
};
static_assert(sizeof g_codeEntries / sizeof g_codeEntries[0] == INPUT_E2E_CODE_COUNT);

NameRef* g_variableRefs[] = {nullptr};
NameRef* g_functionRefs[] = {&f_gameEnd,       &f_getStringAsync, &f_mapFindValue,
                             &f_displayMouseX, &f_displayMouseY,  nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = INPUT_E2E_CODE_COUNT;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
