// A runner linked with the start-up benchmark's compiled game: every object's Create and Step
// events do nothing except object 0's Step, which prints "game: first frame" and ends the game.
#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

NameRef f_gameEnd{"game_end", 0};

void Nothing(VVObjectBase*, VVObjectBase*) {}

void FirstFrame(VVObjectBase* self, VVObjectBase*) {
    Game_Print("first frame");
    Game_Call(self, f_gameEnd, {});
}

// Row 0: the empty event; row 1: the first frame's Step.
CodeEntry g_codeEntries[] = {
    {"lfc_Object_Nothing", {.event = Nothing}, nullptr},
    {"lfc_Object_obj_0_Step_0", {.event = FirstFrame}, nullptr},
};

NameRef* g_variableRefs[] = {nullptr};
NameRef* g_functionRefs[] = {&f_gameEnd, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = 2;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
