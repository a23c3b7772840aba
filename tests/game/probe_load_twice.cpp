// Scenario "load_twice": the main menu's buttons pressed again in the step in which Load Game
// was. A new game is saved in slot "kept" and quit; back in the menu, Load Game is pressed for
// "kept", again for a slot without a save while the load waits, then the load is taken to its
// end at once (its room is asked for) and Load Game and New Game are pressed once more for other
// slots. It prints the dialogs and players after the presses, and in the loaded world its room,
// the slot and the player's place against the saved one.
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_main_menu.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(SAVE_SLOT)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjDialog = 31;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kPatience = 3000;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

enum Phase { NEW_GAME, SAVE, PRESS, LOADED };
Phase g_phase = NEW_GAME;
int32_t g_frame = 0;
double g_savedX = 0;
double g_savedY = 0;

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("timeout", g_frame);
        Probe_End(self);
        return;
    }
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    const bool menu = room == kRoomMainMenu;
    if (g_phase == NEW_GAME && menu) {
        Game_SetGlobal(v_SAVE_SLOT, "kept");
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = SAVE;
    } else if (g_phase == SAVE && room == kRoomOverworld && ProbeWorld_Ready(self)) {
        g_savedX = Game_GetOf(kObjPlayer, v_x).Real();
        g_savedY = Game_GetOf(kObjPlayer, v_y).Real();
        Game_Script(lfc_Script_scr_save_game, self);
        SaveFile_FinishSave(self);
        Game_Call(self, f_instance_destroy, kObjCamera);
        Game_Call(self, f_instance_destroy, kObjPlayer);
        Game_Call(self, f_room_goto, kRoomMainMenu);
        g_phase = PRESS;
    } else if (g_phase == PRESS && menu) {
        ProbeMenu_Press(self, "Load Game", "kept");
        ProbeMenu_Press(self, "Load Game", "none");
        Print("waiting_slot", Game_GetGlobal(v_SAVE_SLOT));
        SaveFile_FinishEntry(self);
        ProbeMenu_Press(self, "Load Game", "none");
        ProbeMenu_Press(self, "New Game", "fresh");
        Print("dialogs", Game_Call(self, f_instance_number, kObjDialog));
        Print("players", Game_Call(self, f_instance_number, kObjPlayer));
        g_phase = LOADED;
    } else if (g_phase == LOADED && room == kRoomOverworld && ProbeWorld_Ready(self)) {
        Print("room", room);
        Print("slot", Game_GetGlobal(v_SAVE_SLOT));
        Print("dx", Game_GetOf(kObjPlayer, v_x).Real() - g_savedX);
        Print("dy", Game_GetOf(kObjPlayer, v_y).Real() - g_savedY);
        Print("players_loaded", Game_Call(self, f_instance_number, kObjPlayer));
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"load_twice", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
