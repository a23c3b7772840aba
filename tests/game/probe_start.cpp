// The start-up scenarios of the game probe: "start" prints the facts of the game's state in
// MainMenu; "scripts" also runs the shared scripts on tables of cases (the input actions over
// the next steps), then ends the game.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

// Prints named values of the running game, one name at a time, so that a run's output can be
// compared with expected figures. Both scenarios wait for the room event of MainMenu and print the
// same state first; "start" ends there. "scripts" then calls the shared scripts directly, still
// inside the room event, and hands over to its step handler through g_probeInput. The key presses
// need that hand-over, because a press can only be read back in a later step. The order of calls
// matters: the script cases change the seed offset, the instance's position, the flags and the
// list of destroyed instances.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(SAVE_SLOT)
GAME_VAR(DEBUG)
GAME_VAR(FULLSCREEN)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(WINDOW_WIDTH)
GAME_VAR(WINDOW_HEIGHT)
GAME_VAR(BRIGHTNESS)
GAME_VAR(POST_PROCESSING)
GAME_VAR(VOLUME)
GAME_VAR(MUSIC_VOLUME)
GAME_VAR(SFX_VOLUME)
GAME_VAR(seed_offset)
GAME_VAR(shaders)
GAME_VAR(shader_uniforms)
GAME_VAR(keybinds)
GAME_VAR(FLAGS)
GAME_VAR(DESTROYED_INSTANCES)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)
GAME_FUNCTION(window_get_fullscreen)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_global_get)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(keyboard_key_release)

namespace {

constexpr int32_t kRoomMainMenu = 1;
// Raised at the end of ScriptsRoom; until then ScriptsStep does nothing, so the input cases cannot
// start before the other output is complete.
bool g_probeInput = false;

// Taking a CValue lets callers pass numbers, booleans and strings alike through implicit
// conversion.
void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

void PrintState(VVObjectBase* self) {
    Print("room", Game_GetBuiltin(self, v_room));
    Print("post_processing", Game_Call(self, f_instance_number, 104));
    Print("room_scripts", Game_Call(self, f_instance_number, 106));
    Print("window_width", Game_Call(self, f_window_get_width));
    Print("window_height", Game_Call(self, f_window_get_height));
    Print("window_fullscreen", Game_Call(self, f_window_get_fullscreen).Bool());
    Print("FULLSCREEN", Game_GetGlobal(v_FULLSCREEN));
    Print("RES_WIDTH", Game_GetGlobal(v_RES_WIDTH));
    Print("RES_HEIGHT", Game_GetGlobal(v_RES_HEIGHT));
    Print("WINDOW_WIDTH", Game_GetGlobal(v_WINDOW_WIDTH));
    Print("WINDOW_HEIGHT", Game_GetGlobal(v_WINDOW_HEIGHT));
    Print("BRIGHTNESS", Game_GetGlobal(v_BRIGHTNESS));
    Print("POST_PROCESSING", Game_GetGlobal(v_POST_PROCESSING));
    Print("SAVE_SLOT", Game_GetGlobal(v_SAVE_SLOT));
    Print("DEBUG", Game_GetGlobal(v_DEBUG));
    Print("VOLUME", Game_GetGlobal(v_VOLUME));
    Print("MUSIC_VOLUME", Game_GetGlobal(v_MUSIC_VOLUME));
    Print("SFX_VOLUME", Game_GetGlobal(v_SFX_VOLUME));
    // An object index serves as the target here: 104 is the same object that was counted as
    // post_processing above.
    const CValue post = 104;
    const CValue shaders = Game_GetOf(post, v_shaders);
    const CValue setters = Game_GetOf(post, v_shader_uniforms);
    Print("chain_length", Game_Call(self, f_ds_list_size, shaders));
    Print("chain_shader_0", Game_Call(self, f_ds_list_find_value, shaders, 0));
    Print("chain_setter_0_is_method",
          Game_Call(self, f_is_method, Game_Call(self, f_ds_list_find_value, setters, 0)).Bool());
    // Each script file's initialiser left a method of its script in the global of its name.
    Print("global_scr_save_game_is_method",
          Game_Call(self, f_is_method, Game_Call(self, f_variable_global_get, "scr_save_game"))
              .Bool());
    const CValue keybinds = Game_GetGlobal(v_keybinds);
    Print("keybinds_length", keybinds.Length());
    // The outer index is the action's number and the inner array holds its key codes. An action
    // bound to 87 and 38 prints as "87,38"; one without keys prints an empty text.
    for (int32_t action = 0; action < keybinds.Length(); ++action) {
        std::string keys;
        for (int32_t k = 0; k < keybinds[action].Length(); ++k)
            keys += (k ? "," : "") + std::to_string(keybinds[action][k].Int());
        Print("keybinds_" + std::to_string(action), keys);
    }
}

// Draws of the seeded random scripts at chosen positions, printed to full precision.
void ProbeRandom(VVObjectBase* self) {
    // Starting from offset 0 makes the draws repeatable. The second draw follows without a reset,
    // so it shows what the first one did to the offset.
    Game_SetGlobal(v_seed_offset, 0);
    Print("random_0_0_first", Game_Script(lfc_Script_scr_random, self));
    Print("random_0_0_second", Game_Script(lfc_Script_scr_random, self));
    // Back to 0, so that only the position separates this draw from random_0_0_first.
    Game_SetGlobal(v_seed_offset, 0);
    Game_Set(self, v_x, 512);
    Game_Set(self, v_y, 512);
    Print("random_512_512_first", Game_Script(lfc_Script_scr_random, self));
    // A fractional and partly negative position. The offset is not reset, so these four draws go
    // on from wherever the draw at (512, 512) left it.
    Game_Set(self, v_x, 37.3);
    Game_Set(self, v_y, -1200.6);
    for (int32_t i = 0; i < 4; ++i)
        Print("random_37_3_m1200_6_" + std::to_string(i), Game_Script(lfc_Script_scr_random, self));
    Game_Set(self, v_x, 0);
    Game_Set(self, v_y, 0);
    // Remembered so that the advance of a single range draw can be printed. It has to be printed
    // before the next range draw, which could move the offset further.
    const CValue before = Game_GetGlobal(v_seed_offset);
    Print("random_range_5_5", Game_Script(lfc_Script_scr_random_range, self, 5, 5));
    Print("random_range_advance", Game_GetGlobal(v_seed_offset).Real() - before.Real());
    // The bounds are passed in falling order on purpose, as a case of its own.
    Print("random_range_10_0", Game_Script(lfc_Script_scr_random_range, self, 10, 0));
}

void ProbeUtilities(VVObjectBase* self) {
    // Each row is the script's three arguments. The first two lie further apart than the third (0,
    // 10, 3), closer than it (9, 10, 3), both again in the falling direction, then equal, then a
    // millionth apart. All results print under one name, so the order of rows identifies them.
    const double approach[][3] = {{0, 10, 3}, {9, 10, 3}, {10, 0, 3},
                                  {1, 0, 3},  {5, 5, 3},  {5, 5.000001, 3}};
    for (const auto& c : approach)
        Print("approach", Game_Script(lfc_Script_scr_approach, self, c[0], c[1], c[2]));
    // Just past either bound, more than a full turn past one (600 - 180 = 420), well inside, and
    // exactly on the bound.
    for (double v : {190.0, -190.0, 600.0, 45.0, 180.0})
        Print("direction_clamp", Game_Script(lfc_Script_scr_direction_clamp, self, v, 180, -180));
    // obj_chest (9) under obj_container (19) under obj_world_object (124).
    const CValue chest = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", 9);
    // The chest's own object and its two ancestors, then 5, which is not in that chain.
    for (int32_t type : {9, 19, 124, 5})
        Print("is_type_chest_" + std::to_string(type),
              Game_Script(lfc_Script_scr_is_type, self, chest, type));
    // Read before anything sets it, then again after it is set to 0, to compare a missing flag
    // with one that holds 0.
    Print("flag_unset", Game_Script(lfc_Script_scr_flag_get, self, "probe"));
    Game_Script(lfc_Script_scr_flag_set, self, "probe", 0);
    Print("flag_zero", Game_Script(lfc_Script_scr_flag_get, self, "probe"));
    // Added twice, so that the list's size shows how a duplicate is treated; 78 is never added and
    // gives the opposite case.
    Game_Script(lfc_Script_scr_instance_add_destroyed, self, 77);
    Game_Script(lfc_Script_scr_instance_add_destroyed, self, 77);
    Print("destroyed_size", Game_Call(self, f_ds_list_size, Game_GetGlobal(v_DESTROYED_INSTANCES)));
    Print("destroyed_77", Game_Script(lfc_Script_scr_instance_is_destroyed, self, 77));
    Print("destroyed_78", Game_Script(lfc_Script_scr_instance_is_destroyed, self, 78));
    Print("music_volume", Game_Script(lfc_Script_scr_get_music_volume, self));
    Print("sfx_volume", Game_Script(lfc_Script_scr_get_sfx_volume, self));
    // Both ends of the curve's range and three points between them.
    for (double at : {0.0, 0.35, 0.5, 0.7, 1.0})
        Print("daylight", Game_Script(lfc_Script_scr_animcurve_get_at, self, 3, at));
}

// Keys pressed through the keyboard built-ins take effect in the next step: each step of the
// post-processing object checks what the last one pressed, then presses more.
int g_inputStep = 0;

// Reads the two-element result of the movement script. The argument stays 10 in every step, so
// differences in the output come from the keys alone.
void PrintMovement(VVObjectBase* self, const char* name) {
    const CValue v = Game_Script(lfc_Script_scr_input_get_movement, self, 10);
    Print(std::string(name) + "_x", v[0]);
    Print(std::string(name) + "_y", v[1]);
}

// The counter is raised as it is read, so the first call runs case 0. Steps that still arrive
// after case 3 fall to the default and do nothing.
void ProbeInputStep(VVObjectBase* self) {
    switch (g_inputStep++) {
    case 0:
        PrintMovement(self, "rest");
        // 87 is W and 68 is D. No key is released during the run, so the held keys add up from
        // step to step.
        Game_Call(self, f_keyboard_key_press, 87);
        Game_Call(self, f_keyboard_key_press, 68);
        break;
    case 1:
        PrintMovement(self, "w_d");
        // 65 is A, the opposite of D, which is still down; 38 is the up arrow, joining W; 32 is
        // Space.
        Game_Call(self, f_keyboard_key_press, 65);
        Game_Call(self, f_keyboard_key_press, 38);
        Game_Call(self, f_keyboard_key_press, 32);
        break;
    case 2:
        PrintMovement(self, "w_a_d");
        Print("up_held", Game_Script(lfc_Script_scr_check_action, self, 0));
        Print("sprint_held", Game_Script(lfc_Script_scr_check_action, self, 4));
        // Space has been held since the last step; Enter goes down now.
        Game_Call(self, f_keyboard_key_press, 13);
        break;
    case 3:
        // Asked one step after Enter went down and while Space is still held, so it tests a new
        // press beside an older hold.
        Print("use_pressed", Game_Script(lfc_Script_scr_check_action_pressed, self, 8));
        Probe_End(self);
        break;
    default:
        break;
    }
}

// The start-up facts in MainMenu; "scripts" goes on with the shared scripts.
void StartRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    PrintState(self);
    Probe_End(self);
}

// The state is printed first, before the script cases alter the globals and the instance's
// position. Probe_End is left to the last input step.
void ScriptsRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    PrintState(self);
    ProbeRandom(self);
    ProbeUtilities(self);
    g_probeInput = true;
}

void ScriptsStep(VVObjectBase* self) {
    if (g_probeInput) ProbeInputStep(self);
}

// The initialiser of this constant does the registering when the program starts; the second
// scenario is registered only if the first call gives true.
const bool g_registered = Probe_Register({"start", StartRoom, nullptr}) &&
                          Probe_Register({"scripts", ScriptsRoom, ScriptsStep});

} // namespace
