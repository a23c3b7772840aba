// Scenarios of the save slot changing while a save or a load is under way.
// "saves_slot_changed": a new game in slot "first" (life 6) is saved while its world file's write
// is held on the worker; meanwhile SAVE_SLOT becomes "second". Once the write is let go and the
// pair has gone in place, the game (life 4) is saved again, into "second".
// "loads_slot_changed": slot "a" is loaded from the main menu; while the load waits for its world
// files the save-slot box is set to "b" and taken as Enter takes it. Once the world is back the game prints its slot ("slot") and the player's life
// ("life") and the world's day clock ("time"), then saves with life 5.
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_VAR(SAVE_SLOT)
GAME_VAR(TEXT)
GAME_VAR(finalize)
GAME_VAR(life)
GAME_VAR(time)
GAME_FUNCTION(instance_exists)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTextbox = 115;
constexpr int32_t kPatience = 3000;
constexpr int32_t kHeldFrames = 5;

int32_t g_frame = 0;
int32_t g_phase = 0;
int32_t g_held = 0;

bool InMenu(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_room) == CValue(kRoomMainMenu);
}

// False (the run ended) once the scenario has waited too long.
bool Patient(VVObjectBase* self) {
    if (++g_frame <= kPatience) return true;
    SaveWriter_Hold(false);
    Probe_Print("timed_out", g_phase);
    Probe_End(self);
    return false;
}

void SlotChangedStep(VVObjectBase* self) {
    if (!Patient(self)) return;
    if (g_phase == 0 && InMenu(self)) {
        Game_SetGlobal(v_SAVE_SLOT, "first");
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = 1;
    } else if (g_phase == 1 && !InMenu(self) && ProbeWorld_Ready(self)) {
        Game_SetOf(kObjPlayer, v_life, 6);
        SaveWriter_Hold(true);
        Game_Script(lfc_Script_scr_save_game, self);
        Game_SetGlobal(v_SAVE_SLOT, "second");
        g_phase = 2;
    } else if (g_phase == 2) {
        if (++g_held == kHeldFrames) SaveWriter_Hold(false);
        if (SaveFile_SaveUnderWay() || SaveWriter_Pending()) return;
        Probe_Print("held_frames", g_held);
        Game_SetOf(kObjPlayer, v_life, 4);
        Game_Script(lfc_Script_scr_save_game, self);
        Probe_Print("saved_again", SaveFile_FinishSave(self));
        Probe_End(self);
    }
}

// Types the slot into the save-slot box and ends the editing as Enter does.
void TypeSlot(VVObjectBase* self, const char* slot) {
    if (!Game_Call(self, f_instance_exists, kObjTextbox).Bool()) return;
    Game_SetOf(kObjTextbox, v_TEXT, slot);
    Game_CallMethodOf(self, kObjTextbox, v_finalize);
}

void LoadChangedStep(VVObjectBase* self) {
    if (!Patient(self)) return;
    if (g_phase == 0 && InMenu(self)) {
        TypeSlot(self, "a");
        Game_Script(lfc_Script_scr_load_game, self);
        g_phase = 1;
    } else if (g_phase == 1 && InMenu(self) && SaveFile_EntryUnderWay()) {
        TypeSlot(self, "b");
        Probe_Print("slot_while_loading", Game_GetGlobal(v_SAVE_SLOT));
        g_phase = 2;
    } else if (g_phase == 2 && !InMenu(self) && ProbeWorld_Ready(self)) {
        Probe_Print("slot", Game_GetGlobal(v_SAVE_SLOT));
        Probe_Print("life", Game_GetOf(kObjPlayer, v_life));
        Probe_Print("time", Game_GetGlobal(v_time));
        Game_SetOf(kObjPlayer, v_life, 5);
        Game_Script(lfc_Script_scr_save_game, self);
        Probe_Print("saved", SaveFile_FinishSave(self));
        Probe_End(self);
    }
}

const bool g_registered =
    Probe_Register({"saves_slot_changed", [](VVObjectBase*, int32_t) {}, SlotChangedStep}) &&
    Probe_Register({"loads_slot_changed", [](VVObjectBase*, int32_t) {}, LoadChangedStep});

} // namespace
