// The game's entry point: the Room Start of obj_init in the init room builds the global state
// and goes to the main menu.
#include "game/saves/save_files.h"
#include "game/link/game_entries.h"
#include "game/link/game_script.h"

GAME_VAR(seed_offset)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(WINDOW_WIDTH)
GAME_VAR(WINDOW_HEIGHT)
GAME_VAR(FULLSCREEN)
GAME_VAR(verify_surfaces)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(window_set_size)
GAME_FUNCTION(window_set_fullscreen)
GAME_FUNCTION(display_set_gui_size)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kObjRoomScripts = 106;
constexpr int32_t kShaderTaa = 11;
constexpr int32_t kShaderBloom = 4;
constexpr int32_t kRoomMainMenu = 1;

} // namespace

GAME_EVENT(obj_init, Other_4) {
    Game_SetGlobal(v_seed_offset, 0);
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPostProcessing);
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjRoomScripts);
    Game_Script(lfc_Script_scr_load_settings, self);
    // A save of the slot cut short by the end of the last run is finished or dropped; a slot
    // that cannot be settled is left as it is and refused when loaded.
    SaveFile_Recover(self, SaveFile_Slot(self));
    Game_Script(lfc_Script_scr_init_data, self);
    // Both stages are slot 0: the chain keeps the bloom pass alone.
    Game_Script(lfc_Script_scr_shader_stack_set_default, self, 0, kShaderTaa);
    Game_Script(lfc_Script_scr_shader_stack_set_default, self, 0, kShaderBloom);
    Game_Script(lfc_Script_scr_init_keybinds, self);
    // The window shows the game's view and its GUI layer, both RES_WIDTH x RES_HEIGHT, scaled to
    // fit with their aspect kept.
    Game_Call(self, f_window_set_size, Game_GetGlobal(v_WINDOW_WIDTH),
              Game_GetGlobal(v_WINDOW_HEIGHT));
    Game_Call(self, f_window_set_fullscreen, Game_GetGlobal(v_FULLSCREEN));
    Game_Call(self, f_display_set_gui_size, Game_GetGlobal(v_RES_WIDTH),
              Game_GetGlobal(v_RES_HEIGHT));
    Game_CallMethodOf(self, kObjPostProcessing, v_verify_surfaces);
    Game_Call(self, f_room_goto, kRoomMainMenu);
}
