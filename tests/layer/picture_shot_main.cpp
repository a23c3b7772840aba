// A runner linked with the picture game's one compiled event: Draw GUI End saves the screen as
// "shot.png" and ends the game.
#include <iterator>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/layer/layer_game.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

// Index 0 is only the initial value; the ref is handed over through g_functionRefs, and
// CameraGuiEnd reads the index when it makes the call.
NameRef f_screenSave{"screen_save", 0};
NameRef f_gameEnd{"game_end", 0};

// Saving comes first because game_end ends the run. Both values are freed once the save returns,
// before that last call.
void CameraGuiEnd(VVObjectBase* self, VVObjectBase*) {
    RValue name{};
    RValue_SetString(&name, "shot.png");
    RValue* args[1] = {&name};
    RValue result{};
    Builtin_Call(self, self, &result, 1, f_screenSave.index, args);
    RValue_Free(&result);
    RValue_Free(&name);
    Game_Call(self, f_gameEnd, {});
}

// The first two entries carry the layer game's code names with null functions, so only the third
// has code to run.
CodeEntry g_codeEntries[] = {
    {kLayerGameCodeNames[0], {.event = nullptr}, nullptr},
    {kLayerGameCodeNames[1], {.script = nullptr}, nullptr},
    {kPictureShotCodeName, {.event = CameraGuiEnd}, nullptr},
};

// Both lists end in nullptr because Fill passes no count for them, unlike the code entries.
NameRef* g_variableRefs[] = {nullptr};
NameRef* g_functionRefs[] = {&f_screenSave, &f_gameEnd, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = int32_t(std::size(g_codeEntries));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
