// The code of the widgets placed in the MainMenu and AreYouSure rooms: their labels and fonts,
// and the hooks that start, load or quit the game and keep DEBUG and SAVE_SLOT.
#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "runner/run/frame/run_state.h"

GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXTBOX_PROMPT)
GAME_VAR(CHARACTER_LIMIT)
GAME_VAR(ACTIVATED)
GAME_VAR(DEBUG)
GAME_VAR(SAVE_SLOT)
GAME_VAR(activate)
GAME_VAR(finalize)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(game_end)

#define ROOM_CODE(room, n, kind)                                                                   \
    GAME_ENTRY_EVENT(lfc_RoomCC_##room##_##n##_##kind, #room "_" #n "_" #kind)
#define ROOM_METHOD(room, n, name)                                                                 \
    GAME_ENTRY_SCRIPT(lfc_Script_##name##_AT_lfc_RoomCC_##room##_##n##_Create,                     \
                      #room "_" #n "." #name)
#define ROOM_METHOD_SYMBOL(room, n, name) lfc_Script_##name##_AT_lfc_RoomCC_##room##_##n##_Create

namespace {

constexpr int32_t kFontMenu = 1;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomAreYouSure = 4;
constexpr int32_t kObjTextbox = 115;

// A centred button label in the menu font.
void ButtonLabel(VVObjectBase* self, const char* text) {
    Game_Set(self, v_TEXT, text);
    Game_Set(self, v_FONT, kFontMenu);
    Game_Set(self, v_TEXT_CENTERED_X, true);
}

void DebugLabel(VVObjectBase* self) {
    Game_Set(self, v_TEXT, "Debug");
    Game_Set(self, v_FONT, kFontMenu);
}

// The slot named in the save-slot box, however its editing ended or whether it still goes on,
// is taken as Enter takes it, so that the slot used is the one shown.
void TakeSlotName(VVObjectBase* self) {
    if (Game_Call(self, f_instance_exists, kObjTextbox).Bool())
        Game_CallMethodOf(self, kObjTextbox, v_finalize);
}

// Once a room is asked for in this step (a load accepted, a new game begun) the room being left
// runs the Create of no object made in it, a dialog's included: a press of New Game or Load
// Game is not taken then, nor one of Load Game while a load waits, its slot name neither. The
// first press stands.
bool PressTaken(bool load) {
    return PendingRoom == PENDING_ROOM_NONE && !(load && SaveFile_EntryUnderWay());
}

CValue DebugFromCheckbox(VVObjectBase* self) {
    Game_SetGlobal(v_DEBUG, Game_Get(self, v_ACTIVATED));
    return CValue();
}

void DebugCheckbox(VVObjectBase* self, ScriptFunction hook) {
    Game_Set(self, v_ACTIVATED, Game_GetGlobal(v_DEBUG));
    Game_BindMethod(self, v_activate, hook);
}

} // namespace

ROOM_CODE(MainMenu, 1, PreCreate) {
    ButtonLabel(self, "New Game");
}

ROOM_CODE(MainMenu, 0, Create) {
    Game_BindMethod(self, v_activate, ROOM_METHOD_SYMBOL(MainMenu, 0, activate));
}

// A slot that already has a save asks first.
ROOM_METHOD(MainMenu, 0, activate) {
    if (!PressTaken(false)) return CValue();
    TakeSlotName(call.self);
    if (SaveFile_SlotSaved(call.self))
        Game_Call(call.self, f_room_goto, kRoomAreYouSure);
    else
        Game_Script(lfc_Script_scr_new_game, call.self);
    return CValue();
}

ROOM_CODE(MainMenu, 3, PreCreate) {
    ButtonLabel(self, "Load Game");
}

ROOM_CODE(MainMenu, 2, Create) {
    Game_BindMethod(self, v_activate, ROOM_METHOD_SYMBOL(MainMenu, 2, activate));
}

// The load tells the player when the slot holds no save or a damaged one.
ROOM_METHOD(MainMenu, 2, activate) {
    if (!PressTaken(true)) return CValue();
    TakeSlotName(call.self);
    Game_Script(lfc_Script_scr_load_game, call.self);
    return CValue();
}

ROOM_CODE(MainMenu, 5, PreCreate) {
    ButtonLabel(self, "Quit");
}

ROOM_CODE(MainMenu, 4, Create) {
    Game_BindMethod(self, v_activate, ROOM_METHOD_SYMBOL(MainMenu, 4, activate));
}

ROOM_METHOD(MainMenu, 4, activate) {
    Game_Call(call.self, f_game_end, 0);
    return CValue();
}

ROOM_CODE(MainMenu, 7, PreCreate) {
    DebugLabel(self);
}

ROOM_CODE(MainMenu, 6, Create) {
    DebugCheckbox(self, ROOM_METHOD_SYMBOL(MainMenu, 6, activate));
}

ROOM_METHOD(MainMenu, 6, activate) {
    return DebugFromCheckbox(call.self);
}

ROOM_CODE(MainMenu, 9, PreCreate) {
    Game_Set(self, v_TEXTBOX_PROMPT, "Save Slot: ");
    Game_Set(self, v_TEXT, "Player");
    Game_Set(self, v_CHARACTER_LIMIT, 10);
    Game_Set(self, v_TEXT_CENTERED_X, true);
    Game_Set(self, v_FONT, kFontMenu);
}

ROOM_CODE(MainMenu, 8, Create) {
    Game_Set(self, v_TEXT, Game_GetGlobal(v_SAVE_SLOT));
    Game_BindMethod(self, v_finalize, ROOM_METHOD_SYMBOL(MainMenu, 8, finalize));
}

ROOM_METHOD(MainMenu, 8, finalize) {
    Game_SetGlobal(v_SAVE_SLOT, Game_Get(call.self, v_TEXT));
    return CValue();
}

ROOM_CODE(AreYouSure, 1, PreCreate) {
    ButtonLabel(self, "Yes");
}

ROOM_CODE(AreYouSure, 0, Create) {
    Game_BindMethod(self, v_activate, ROOM_METHOD_SYMBOL(AreYouSure, 0, activate));
}

ROOM_METHOD(AreYouSure, 0, activate) {
    Game_Script(lfc_Script_scr_new_game, call.self);
    return CValue();
}

ROOM_CODE(AreYouSure, 3, PreCreate) {
    DebugLabel(self);
}

ROOM_CODE(AreYouSure, 2, Create) {
    DebugCheckbox(self, ROOM_METHOD_SYMBOL(AreYouSure, 2, activate));
}

ROOM_METHOD(AreYouSure, 2, activate) {
    return DebugFromCheckbox(call.self);
}

ROOM_CODE(AreYouSure, 4, PreCreate) {
    Game_Set(self, v_TEXT, "Are you sure?");
}

ROOM_CODE(AreYouSure, 5, PreCreate) {
    Game_Set(self, v_FONT, kFontMenu);
    Game_Set(self, v_TEXT, "This will delete your other save file.");
}

ROOM_CODE(AreYouSure, 7, PreCreate) {
    ButtonLabel(self, "No");
}

ROOM_CODE(AreYouSure, 6, Create) {
    Game_BindMethod(self, v_activate, ROOM_METHOD_SYMBOL(AreYouSure, 6, activate));
}

ROOM_METHOD(AreYouSure, 6, activate) {
    Game_Call(call.self, f_room_goto, kRoomMainMenu);
    return CValue();
}
