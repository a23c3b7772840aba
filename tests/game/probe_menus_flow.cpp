// Scenarios of the menus in the running game. The main menu is played by recordings (the test
// writes them); the probe watches the rooms and, in the world, works the pause and settings
// windows as the window manager delivers their input.
//  "menus_new_save_load": New Game by mouse, save and quit through the pause menu, Load Game.
//  "menus_confirm": the confirmation room's No and Yes, and the Debug checkboxes.
//  "menus_keys": the main menu by keyboard alone: a typed slot name, then New Game.
//  "menus_keys_saved": the same, then the pause menu's Save Game in the new world.
//  "menus_settings": the settings window steps the volumes and stores them.
//  "menus_settings_read": the settings as a new start reads them.
//  "menus_pause_keys": the windows and volumes seen while keys alone work the pause menu and
//  the settings window in a new game; the run ends when the main menu comes back.
#include <cstdio>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_menus_windows.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(mouse_x)
GAME_BUILTIN_VAR(mouse_y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(paused)
GAME_VAR(get_tile_at)
GAME_VAR(center)
GAME_VAR(SAVE_SLOT)
GAME_VAR(DEBUG)
GAME_VAR(ACTIVATED)
GAME_VAR(TEXT)
GAME_VAR(VOLUME)
GAME_VAR(MUSIC_VOLUME)
GAME_VAR(SFX_VOLUME)
GAME_VAR(FULLSCREEN)
GAME_VAR(BRIGHTNESS)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(WINDOW_WIDTH)
GAME_VAR(WINDOW_HEIGHT)
GAME_VAR(selected)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(window_get_fullscreen)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomAreYouSure = 4;
constexpr int32_t kObjCheckbox = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjGuiSettings = 51;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTextbox = 115;
constexpr int32_t kObjUiControls = 120;
constexpr int32_t kInputLeftPress = 0;
constexpr int32_t kInputLeftHeld = 1;
constexpr int32_t kInputRightPress = 2;
constexpr int32_t kInputConfirm = 4;
enum PauseRow { CLOSE, SAVE, LOAD, SETTINGS, QUIT };
constexpr int32_t kPatience = 1500;
constexpr double kMoved = 128;
constexpr int32_t kBiomes = 14;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

CValue Room(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_room);
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// The world around the player has been made or loaded; the camera is kept on the player.
bool WorldReady(VVObjectBase* self) {
    if (Room(self) != CValue(kRoomOverworld) || !Exists(self, kObjPlayer)) return false;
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

void PrintRoomStart(VVObjectBase* self, int32_t room) {
    Print("room", room);
    if (room != kRoomMainMenu && room != kRoomAreYouSure) return;
    Print("debug", Game_GetGlobal(v_DEBUG).Bool());
    Print("checkbox",
          Game_GetOf(Game_Call(self, f_instance_find, kObjCheckbox, 0), v_ACTIVATED).Bool());
    if (room == kRoomMainMenu)
        Print("slot_box", Game_GetOf(Game_Call(self, f_instance_find, kObjTextbox, 0), v_TEXT));
}

// Ends a run that never got where it should.
bool OutOfTime(VVObjectBase* self, int32_t frame) {
    if (frame < kPatience) return false;
    Print("timeout", frame);
    Probe_End(self);
    return true;
}

// Not every world object and creature has its code yet: with empty spawn tables the world holds
// tiles, walls and water only, so that it always saves.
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

// "menus_new_save_load"

int32_t g_frame = 0;
int32_t g_phase = 0;
int32_t g_wait = 0;

void NewSaveLoadStep(VVObjectBase* self) {
    ++g_frame;
    if (OutOfTime(self, g_frame)) return;
    // The pointer rests on New Game from frame 22; the button goes down two frames later.
    if (g_frame == 24) {
        Print("mouse_x", Game_GetBuiltin(self, v_mouse_x));
        Print("mouse_y", Game_GetBuiltin(self, v_mouse_y));
    }
    switch (g_phase) {
    case 0:
        if (!WorldReady(self) || !MenusProbe_ManagerReady(self)) return;
        Print("ready_frame", g_frame);
        Print("slot", Game_GetGlobal(v_SAVE_SLOT));
        Print("saved_x", Game_GetOf(kObjPlayer, v_x));
        Print("saved_y", Game_GetOf(kObjPlayer, v_y));
        {
            const CValue menu = MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu);
            Print("pause_paused", Game_GetGlobal(v_paused));
            MenusProbe_Press(self, menu, 0, SAVE, kInputRightPress);
            Print("right_press_kept_menu", Exists(self, menu));
            MenusProbe_Press(self, menu, 0, SAVE, kInputConfirm);
            Print("save_closed_menu", !Exists(self, menu));
            Print("save_paused", Game_GetGlobal(v_paused));
        }
        Game_SetOf(kObjPlayer, v_x, Game_GetOf(kObjPlayer, v_x).Real() + kMoved);
        g_phase = 1;
        return;
    case 1:
        // The manager opens nothing for a few steps after it closed its windows.
        if (++g_wait < 10) return;
        MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0, QUIT,
                         kInputLeftPress);
        Print("quit_player_gone", !Exists(self, kObjPlayer));
        Print("quit_camera_gone", !Exists(self, kObjCamera));
        g_phase = 2;
        return;
    case 2:
        if (Room(self) != CValue(kRoomMainMenu)) return;
        Print("menu_again_frame", g_frame);
        g_phase = 3;
        return;
    default:
        if (!WorldReady(self)) return;
        Print("loaded_x", Game_GetOf(kObjPlayer, v_x));
        Print("loaded_y", Game_GetOf(kObjPlayer, v_y));
        Probe_End(self);
    }
}

// "menus_confirm" and "menus_keys": the rooms are watched as they start; the run ends when the
// world's room starts.

int32_t g_menuFrame = 0;
std::string g_boxText;
bool g_boxSelected = false;

void MenuRoomStart(VVObjectBase* self, int32_t room) {
    PrintRoomStart(self, room);
    if (room != kRoomOverworld) return;
    Print("slot", Game_GetGlobal(v_SAVE_SLOT));
    Probe_End(self);
}

void MenuStep(VVObjectBase* self) {
    ++g_menuFrame;
    if (OutOfTime(self, g_menuFrame)) return;
    if (Room(self) != CValue(kRoomMainMenu) || !Exists(self, kObjUiControls)) return;
    const CValue box = Game_Call(self, f_instance_find, kObjTextbox, 0);
    const std::string text = Game_GetOf(box, v_TEXT).Text();
    if (text != g_boxText) Print("box_text", text);
    g_boxText = text;
    const bool selected = Game_GetOf(kObjUiControls, v_selected) == box;
    if (selected && !g_boxSelected) Print("box_selected_frame", g_menuFrame);
    g_boxSelected = selected;
}

// "menus_keys_saved"

void KeysSavedRoomStart(VVObjectBase* self, int32_t room) {
    EmptySpawnTables(self, room);
    PrintRoomStart(self, room);
    if (room == kRoomOverworld) Print("slot", Game_GetGlobal(v_SAVE_SLOT));
}

void KeysSavedStep(VVObjectBase* self) {
    MenuStep(self);
    if (!WorldReady(self) || !MenusProbe_ManagerReady(self)) return;
    MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0, SAVE,
                     kInputConfirm);
    Probe_End(self);
}

// "menus_settings"

int32_t g_settingsFrame = 0;
int32_t g_settingsPhase = 0;
int32_t g_settingsWait = 0;

void PrintVolumes(const std::string& prefix) {
    Print(prefix + "volume", Game_GetGlobal(v_VOLUME));
    Print(prefix + "music_volume", Game_GetGlobal(v_MUSIC_VOLUME));
    Print(prefix + "sfx_volume", Game_GetGlobal(v_SFX_VOLUME));
}

void SettingsStep(VVObjectBase* self) {
    ++g_settingsFrame;
    if (OutOfTime(self, g_settingsFrame)) return;
    if (g_settingsPhase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        g_settingsPhase = 1;
        return;
    }
    if (g_settingsPhase == 1) {
        if (!WorldReady(self) || !MenusProbe_ManagerReady(self)) return;
        PrintVolumes("file_");
        const CValue pause = MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu);
        MenusProbe_Press(self, pause, 0, SETTINGS, kInputConfirm);
        Print("pause_replaced", !Exists(self, pause));
        PrintVolumes("open_");
        const CValue settings = MenusProbe_Window(self, kObjGuiSettings);
        // Before the window settles, input does nothing.
        MenusProbe_Press(self, settings, 0, 2, kInputConfirm);
        Print("unsettled_volume", Game_GetGlobal(v_VOLUME));
        g_settingsPhase = 2;
        return;
    }
    const CValue settings = MenusProbe_Window(self, kObjGuiSettings);
    if (g_settingsPhase == 2) {
        if (++g_settingsWait < 12) return;
        Print("settings_paused", Game_GetGlobal(v_paused));
        MenusProbe_Press(self, settings, 0, 2, kInputConfirm);
        MenusProbe_Press(self, settings, 3, 3, kInputConfirm);
        MenusProbe_Press(self, settings, 0, 4, kInputConfirm);
        MenusProbe_Press(self, settings, 0, 0, kInputConfirm);
        MenusProbe_Press(self, settings, 3, 2, kInputRightPress);
        PrintVolumes("stepped_");
        // The pointer (the desktop's, at its corner here) left of the track gives 0.
        MenusProbe_Press(self, settings, 1, 4, kInputLeftHeld);
        Print("dragged_sfx_volume", Game_GetGlobal(v_SFX_VOLUME));
        MenusProbe_Press(self, settings, 2, 5, kInputConfirm);
        Print("stored_closed", !Exists(self, settings));
        const CValue pause = MenusProbe_Window(self, kObjGuiPauseMenu);
        Print("pause_back", Exists(self, pause));
        MenusProbe_Press(self, pause, 0, SETTINGS, kInputLeftPress);
        g_settingsWait = 0;
        g_settingsPhase = 3;
        return;
    }
    if (++g_settingsWait < 12) return;
    if (g_settingsPhase == 3) {
        // Changed, then reloaded: the stored values come back; then the pause menu closes.
        for (int32_t i = 0; i < 3; ++i)
            MenusProbe_Press(self, settings, 0, 2, kInputConfirm);
        Print("changed_volume", Game_GetGlobal(v_VOLUME));
        // The reload leaves the slot of the game in play, whatever slot the file names.
        Game_SetGlobal(v_SAVE_SLOT, "typed");
        MenusProbe_Press(self, settings, 1, 5, kInputLeftPress);
        Print("reloaded_volume", Game_GetGlobal(v_VOLUME));
        Print("reloaded_slot", Game_GetGlobal(v_SAVE_SLOT));
        Game_SetGlobal(v_SAVE_SLOT, "0");
        const CValue pause = MenusProbe_Window(self, kObjGuiPauseMenu);
        MenusProbe_Press(self, pause, 0, CLOSE, kInputConfirm);
        Print("closed", !Exists(self, pause));
        Print("closed_paused", Game_GetGlobal(v_paused));
        g_settingsWait = 0;
        g_settingsPhase = 4;
    } else if (g_settingsPhase == 4) {
        // Load Save goes back to the saved game: the world's room, loading the slot's world.
        Game_Script(lfc_Script_scr_save_game, self);
        MenusProbe_Press(self, MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu), 0, LOAD,
                         kInputConfirm);
        SaveFile_FinishEntry(self);
        Print("load_save_loading", Game_GetGlobal(v_loading));
        Print("load_save_paused", Game_GetGlobal(v_paused));
        g_settingsPhase = 5;
    }
}

// The world's room starts again after Load Save.
void SettingsRoomStart(VVObjectBase* self, int32_t room) {
    EmptySpawnTables(self, room);
    if (g_settingsPhase != 5 || room != kRoomOverworld) return;
    Print("load_save_room", room);
    Probe_End(self);
}

// "menus_settings_read"

void SettingsReadRoomStart(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    PrintVolumes("");
    Print("fullscreen", Game_GetGlobal(v_FULLSCREEN));
    Print("brightness", Game_GetGlobal(v_BRIGHTNESS));
    Print("res_width", Game_GetGlobal(v_RES_WIDTH));
    Print("res_height", Game_GetGlobal(v_RES_HEIGHT));
    Print("window_setting_width", Game_GetGlobal(v_WINDOW_WIDTH));
    Print("window_setting_height", Game_GetGlobal(v_WINDOW_HEIGHT));
    Print("window_fullscreen", Game_Call(self, f_window_get_fullscreen).Bool());
    Print("window_width", Game_Call(self, f_window_get_width));
    Probe_End(self);
}

// "menus_pause_keys"

int32_t g_keysFrame = 0;
bool g_keysWorld = false;
std::string g_keysSeen;

void PauseKeysRoomStart(VVObjectBase* self, int32_t room) {
    EmptySpawnTables(self, room);
    if (!g_keysWorld || room != kRoomMainMenu) return;
    Print("menu_again_frame", g_keysFrame);
    Probe_End(self);
}

// Prints "frame|window|paused|volumes" whenever the window shown, the pause or a volume changes.
void PauseKeysStep(VVObjectBase* self) {
    ++g_keysFrame;
    if (OutOfTime(self, g_keysFrame)) return;
    if (!g_keysWorld) {
        if (!WorldReady(self)) return;
        g_keysWorld = true;
        Print("ready_frame", g_keysFrame);
    }
    if (Room(self) != CValue(kRoomOverworld)) return;
    const char* window = Exists(self, kObjGuiSettings) ? "settings" : "none";
    if (Exists(self, kObjGuiPauseMenu)) window = Exists(self, kObjGuiSettings) ? "both" : "pause";
    char volumes[64];
    std::snprintf(volumes, sizeof volumes, "%g,%g,%g", Game_GetGlobal(v_VOLUME).Real(),
                  Game_GetGlobal(v_MUSIC_VOLUME).Real(), Game_GetGlobal(v_SFX_VOLUME).Real());
    const std::string seen =
        std::string(window) + "|" + Game_GetGlobal(v_paused).Text() + "|" + volumes;
    if (seen != g_keysSeen) Print("seen", std::to_string(g_keysFrame) + "|" + seen);
    g_keysSeen = seen;
}

const bool g_registered =
    Probe_Register({"menus_new_save_load", EmptySpawnTables, NewSaveLoadStep}) &&
    Probe_Register({"menus_confirm", MenuRoomStart, MenuStep}) &&
    Probe_Register({"menus_keys", MenuRoomStart, MenuStep}) &&
    Probe_Register({"menus_keys_saved", KeysSavedRoomStart, KeysSavedStep}) &&
    Probe_Register({"menus_settings", SettingsRoomStart, SettingsStep}) &&
    Probe_Register({"menus_settings_read", SettingsReadRoomStart, nullptr}) &&
    Probe_Register({"menus_pause_keys", PauseKeysRoomStart, PauseKeysStep});

} // namespace
