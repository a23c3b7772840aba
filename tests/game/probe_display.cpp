// Scenarios of the game on a display.
//  "display": the main menu, a new game started by a recorded click, the HUD, a recorded click on
//  an inventory slot, the aim at a recorded pointer with the player shown off the picture's
//  centre, full screen switched as Alt+Enter does, the HUD again, and a recorded click on the
//  pause menu's Settings row (display_frames.h). At each shot the probe leaves the mark
//  file "shot_NAME" and waits for the test to take the screen and answer with "shot_NAME.done";
//  for the HUD's shots a black veil (the brightness setting at its darkest) hides the world.
//  "noon_light": a new world at noon, paused so that nothing moves; the application surface saved
//  with the player's own light (at level 0 without a torch, below the daylight) and again once
//  that light is gone, each on three frames in a row.

#include <string>

#include "game/link/game_script.h"
#include "tests/game/display_frames.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(mouse_x)
GAME_BUILTIN_VAR(mouse_y)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(loading)
GAME_VAR(paused)
GAME_VAR(generating)
GAME_VAR(center)
GAME_VAR(get_tile_at)
GAME_VAR(fade_alpha)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(BRIGHTNESS)
GAME_VAR(POST_PROCESSING)
GAME_VAR(time)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_VAR(current_light_level)
GAME_VAR(light_intensities)
GAME_VAR(current_light_count)
GAME_VAR(following)
GAME_VAR(get_mouse_direction)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(window_get_fullscreen)
GAME_FUNCTION(window_set_fullscreen)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)
GAME_FUNCTION(surface_save)
GAME_FUNCTION(camera_get_view_x)
GAME_FUNCTION(camera_get_view_y)
GAME_BUILTIN_VAR(view_camera)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjGuiSettings = 51;
constexpr int32_t kObjPlayerLight = 102;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kBiomes = 14;
constexpr int32_t kPatience = 1200;
// A brightness whose veil is wholly opaque: (1 - brightness) x 0.8 = 1.
constexpr double kBlackVeil = -0.25;
constexpr int32_t kMiddleSlot = 3;
constexpr int32_t kSlotColumn = 3;
constexpr int32_t kSlotRow = 1;
// The camera stands this far right of the player around the aim, so that the player is shown left
// of the picture's centre.
constexpr double kAimCameraShift = 300;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

int32_t Room(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_room).Int();
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// With empty spawn tables the world holds tiles, walls and water only: nothing walks into the
// picture or sways between two looks at it.
void EmptySpawnTables(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    CValue objects[kBiomes], creatures[kBiomes];
    for (int32_t b = 0; b < kBiomes; ++b) {
        objects[b] = Game_Call(self, f_new_array);
        creatures[b] = Game_Call(self, f_new_array, 0);
    }
    Game_SetGlobal(v_chunk_object_spawn, Game_CallArgs(self, f_new_array, kBiomes, objects));
    Game_SetGlobal(v_chunk_entity_spawn, Game_CallArgs(self, f_new_array, kBiomes, creatures));
}

// The world around the player has been made; the camera is kept on the player and the world's
// fade-in is over at once.
bool WorldReady(VVObjectBase* self) {
    if (Room(self) != kRoomOverworld || !Exists(self, kObjPlayer)) return false;
    if (Exists(self, kObjCamera)) {
        Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
        Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
        Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
    }
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Exists(self, kObjChunkLoader))
        return false;
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_GetOf(kObjPlayer, v_x),
                             Game_GetOf(kObjPlayer, v_y)) != CValue(kNoone);
}

// The last presented frame stays on the screen while the probe waits for the test to take it.
void Shot(VVObjectBase* self, const std::string& name) {
    Print(name + "_window_width", Game_Call(self, f_window_get_width));
    Print(name + "_window_height", Game_Call(self, f_window_get_height));
    Print(name + "_fullscreen", Game_Call(self, f_window_get_fullscreen));
    Print(name + "_taken", Probe_AwaitTest("shot_" + name));
}

void PrintPointer(VVObjectBase* self, const std::string& name) {
    Print(name + "_gui_x", Game_Call(self, f_device_mouse_x_to_gui, 0));
    Print(name + "_gui_y", Game_Call(self, f_device_mouse_y_to_gui, 0));
}

// "display"

int32_t g_frame = 0;
int32_t g_readyFrame = -1;

void DisplayStep(VVObjectBase* self) {
    using namespace DisplayFrames;
    ++g_frame;
    if (g_frame > kPatience) {
        Print("timeout", g_frame);
        Probe_End(self);
        return;
    }
    if (g_frame == kMenuShot) {
        Print("menu_room", Room(self));
        Shot(self, "menu");
    }
    if (g_frame == kNewGame + 3) {
        Print("new_game_room_x", Game_GetBuiltin(self, v_mouse_x));
        Print("new_game_room_y", Game_GetBuiltin(self, v_mouse_y));
    }
    if (g_readyFrame < 0 && WorldReady(self)) {
        g_readyFrame = g_frame;
        Print("ready_frame", g_frame);
        ProbeGui_ClearInventory(self);
        ProbeGui_Put(self, kSlotColumn, kSlotRow, kGuiProbeWood, 5);
    }
    if (g_readyFrame < 0) return;
    WorldReady(self);
    Game_Set(self, v_fade_alpha, 0);
    // The selection frame around the middle slot keeps the hotbar's look symmetric.
    Game_SetOf(kObjPlayer, v_selected_hotbar_slot, kMiddleSlot);
    const bool veiled = (g_frame >= kWorldShot - 2 && g_frame < kWorldShot) ||
                        (g_frame >= kSwitchedShot - 2 && g_frame < kSwitchedShot);
    Game_SetGlobal(v_BRIGHTNESS, veiled ? kBlackVeil : 1);
    if (g_frame == kWorldShot) Shot(self, "world");
    if (g_frame == kSlot + 1) PrintPointer(self, "slot");
    if (g_frame == kHand) Print("hand", ProbeGui_Hand());
    if (g_frame >= kAim - 6 && g_frame <= kAim + 1) {
        Game_SetOf(kObjCamera, v_following, kNoone);
        Game_Call(self, f_variable_instance_set, kObjCamera, "x",
                  Game_GetOf(kObjPlayer, v_x).Real() + kAimCameraShift);
    }
    if (g_frame == kAim + 1) {
        const CValue camera = Game_GetBuiltin(self, v_view_camera);
        Print("aim_player_gui_x", Game_GetOf(kObjPlayer, v_x).Real() -
                                      Game_Call(self, f_camera_get_view_x, camera).Real());
        Print("aim_player_gui_y", Game_GetOf(kObjPlayer, v_y).Real() -
                                      Game_Call(self, f_camera_get_view_y, camera).Real());
        Print("aim_direction", Game_CallMethodOf(self, kObjPlayer, v_get_mouse_direction));
        Game_SetOf(kObjCamera, v_following, kObjPlayer);
    }
    if (g_frame == kSwitch)
        Game_Call(self, f_window_set_fullscreen, !Game_Call(self, f_window_get_fullscreen).Bool());
    if (g_frame == kSwitchedShot) Shot(self, "switched");
    if (g_frame == kSettingsRow + 1) PrintPointer(self, "settings");
    if (g_frame == kSettingsOpen) {
        Print("settings_open", Exists(self, kObjGuiSettings));
        Probe_End(self);
    }
}

// "noon_light"

constexpr double kNoon = 0.35;
constexpr int32_t kSettle = 60;

int32_t g_noonPhase = 0;
int32_t g_steps = 0;
int32_t g_noonReady = -1;

void SavePicture(VVObjectBase* self, const std::string& name) {
    Game_Call(self, f_surface_save, Game_GetBuiltin(self, v_application_surface), name + ".png");
    const CValue camera = Game_GetBuiltin(self, v_view_camera);
    Print(name + "_view_x", Game_Call(self, f_camera_get_view_x, camera));
    Print(name + "_view_y", Game_Call(self, f_camera_get_view_y, camera));
}

// Paused, nothing moves and the player does not light up again what the probe put out. Each
// picture is saved from three frames in a row, so that the test can tell a settled picture from a
// frame the software renderer drew incompletely.
constexpr int32_t kTakes = 3;
constexpr int32_t kWithAt = kSettle + 2;
constexpr int32_t kWithoutAt = kWithAt + kTakes + 2;

void NoonStep(VVObjectBase* self) {
    if (g_noonPhase == 0) {
        if (Room(self) != kRoomMainMenu) return;
        Game_Script(lfc_Script_scr_new_game, self);
        g_noonPhase = 1;
        return;
    }
    if (++g_steps > kPatience) {
        Print("timeout", g_steps);
        Probe_End(self);
        return;
    }
    Game_SetGlobal(v_time, kNoon);
    Game_SetGlobal(v_POST_PROCESSING, false);
    Game_Set(self, v_fade_alpha, 0);
    if (g_noonReady < 0) {
        if (!WorldReady(self)) return;
        g_noonReady = g_steps;
    }
    const int32_t since = g_steps - g_noonReady;
    if (since < kSettle) {
        WorldReady(self);
    } else if (since == kSettle) {
        Game_SetGlobal(v_paused, true);
    } else if (since == kWithAt) {
        Print("player_x", Game_GetOf(kObjPlayer, v_x));
        Print("player_y", Game_GetOf(kObjPlayer, v_y));
        Print("player_lights", Game_Call(self, f_instance_number, kObjPlayerLight));
        Print("player_light_level", Game_GetOf(kObjPlayerLight, v_current_light_level));
        Print("light_count", Game_GetGlobal(v_current_light_count));
        Print("light_intensity", Game_GetGlobal(v_light_intensities)[0]);
    } else if (since == kWithoutAt) {
        Print("player_lights_after", Game_Call(self, f_instance_number, kObjPlayerLight));
        Print("light_count_after", Game_GetGlobal(v_current_light_count));
    }
    if (since >= kWithAt && since < kWithAt + kTakes)
        SavePicture(self, "with_light_" + std::to_string(since - kWithAt));
    if (since == kWithAt + kTakes - 1) Game_Call(self, f_instance_destroy, kObjPlayerLight);
    if (since >= kWithoutAt && since < kWithoutAt + kTakes)
        SavePicture(self, "without_light_" + std::to_string(since - kWithoutAt));
    if (since == kWithoutAt + kTakes - 1) Probe_End(self);
}

const bool g_registered = Probe_Register({"display", EmptySpawnTables, DisplayStep}) &&
                          Probe_Register({"noon_light", EmptySpawnTables, NoonStep});

} // namespace
