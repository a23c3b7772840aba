// Scenarios of the save slots and the control objects: a new game saved in a fresh overworld,
// a saved game loaded and saved again, damaged slots refused, a run killed while a save file is
// open, the per-room lighting and day clock, the music's start, markers and the teleporter.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(visible)
GAME_VAR(SAVE_SLOT)
GAME_VAR(DEBUG)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(time)
GAME_VAR(fade_alpha)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_VAR(sprinting)
GAME_VAR(in_boat)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inv_rows)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_VAR(music)
GAME_VAR(volume)
GAME_VAR(SPAWN_ID)
GAME_VAR(PLAYER)
GAME_VAR(chunk)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(object)
GAME_VAR(owning_tile)
GAME_VAR(break_wall_tile)
GAME_VAR(set_wall_tile)
GAME_VAR(get_tile_at)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_text_open_write)
GAME_FUNCTION(file_text_write_string)
GAME_FUNCTION(asset_get_index)
GAME_FUNCTION(is_array)
GAME_FUNCTION(array_set)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(audio_sound_get_track_position)
GAME_FUNCTION(audio_is_playing)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjLocation = 96;
constexpr int32_t kObjMusic = 99;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kObjScrTeleport = 107;
constexpr int32_t kObjSpawnpoint = 111;
// Steps of play in the new world before it is saved, so that chunks and their contents exist.
constexpr int32_t kPlaySteps = 30;
constexpr int32_t kBiomes = 14;
constexpr int32_t kTile = 64;
constexpr int32_t kSpriteWallStone = 7;
constexpr int32_t kNoone = -4;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool InWorld(VVObjectBase* self) {
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    return room == kRoomOverworld || room == kRoomCaves;
}

bool WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

CValue Struct(VVObjectBase* self) {
    return Game_Call(self, f_new_struct);
}

CValue Stack(VVObjectBase* self, const CValue& item, int32_t amount) {
    return Game_Call(self, f_new_struct, "item_asset", item, "amount", amount, "data",
                     Struct(self));
}

// The saved fields of a player in play: the world's centre, some life and food lost, a stack of
// rocks in the hotbar and the overworld visited.
void FillNewPlayer(VVObjectBase* self) {
    const CValue player = kObjPlayer;
    Game_SetOf(player, v_x, Game_GetGlobal(v_MAX_X).Real() / 2);
    Game_SetOf(player, v_y, Game_GetGlobal(v_MAX_Y).Real() / 2);
    Game_SetOf(player, v_life, 17);
    Game_SetOf(player, v_food, 12.5);
    CValue columns[7];
    for (int32_t c = 0; c < 7; ++c) {
        CValue rows[5];
        for (int32_t r = 0; r < 5; ++r)
            rows[r] = Stack(self, -4, 0);
        if (c == 2) rows[4] = Stack(self, Game_Call(self, f_asset_get_index, "obj_item_rock"), 3);
        columns[c] = Game_CallArgs(self, f_new_array, 5, rows);
    }
    Game_SetOf(player, v_inventory, Game_CallArgs(self, f_new_array, 7, columns));
    Game_SetOf(player, v_visited_worlds, Game_Call(self, f_new_array, 0));
}

// The fields of a player that the world reads and no save file holds.
void FillPlayerState() {
    const CValue player = kObjPlayer;
    Game_SetOf(player, v_sprinting, false);
    Game_SetOf(player, v_in_boat, false);
    Game_SetOf(player, v_selected_tile, -4);
    Game_SetOf(player, v_selected_hotbar_slot, 0);
    Game_SetOf(player, v_inv_rows, 5);
}

// Creatures wander between a load and the next save; without them (and, unless kept, without
// world objects) the world holds what stays where it was put.
void EmptySpawnTables(VVObjectBase* self, bool keepObjects = false) {
    CValue objects[kBiomes], creatures[kBiomes];
    for (int32_t b = 0; b < kBiomes; ++b) {
        objects[b] = Game_Call(self, f_new_array);
        creatures[b] = Game_Call(self, f_new_array, 0);
    }
    if (!keepObjects)
        Game_SetGlobal(v_chunk_object_spawn, Game_CallArgs(self, f_new_array, kBiomes, objects));
    Game_SetGlobal(v_chunk_entity_spawn, Game_CallArgs(self, f_new_array, kBiomes, creatures));
}

CValue TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

std::string Place(const CValue& tile) {
    return Game_GetOf(tile, v_pixel_x).Text() + "," + Game_GetOf(tile, v_pixel_y).Text();
}

// Clears the player's ground, builds two stone walls left of the player and breaks the nearer,
// puts a chest holding wood on the tile two to its right, leaves the tile two below naming a
// destroyed chest and puts a creature beside the player; prints where.
void ChangeTheWorld(VVObjectBase* self) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    // The player's ground is cleared, so that the loaded player stands where it was saved.
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j) {
            const CValue t = TileAt(self, px + i * kTile, py + j * kTile);
            const CValue object = Game_GetOf(t, v_object);
            if (Game_Call(self, f_instance_exists, object).Bool())
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_wall_tile, kNoone);
            Game_SetOf(t, v_water, false);
        }
    for (int32_t i : {-3, -2}) {
        const CValue t = TileAt(self, px + i * kTile, py);
        Game_CallMethodOf(self, Game_GetOf(t, v_chunk), v_set_wall_tile, t,
                          CValue::SpriteAsset(kSpriteWallStone));
    }
    const CValue broken = TileAt(self, px - 2 * kTile, py);
    Game_CallMethodOf(self, Game_GetOf(broken, v_chunk), v_break_wall_tile, broken);
    Print("broken_wall", Place(broken));
    Print("standing_wall", Place(TileAt(self, px - 3 * kTile, py)));
    const CValue tile = TileAt(self, px + 2 * kTile, py);
    const CValue old = Game_GetOf(tile, v_object);
    if (Game_Call(self, f_instance_exists, old).Bool()) Game_Call(self, f_instance_destroy, old);
    const CValue chest = Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                                   Game_GetOf(tile, v_pixel_y), "Instances", kObjChest);
    Game_SetOf(tile, v_object, chest);
    Game_SetOf(tile, v_wall_tile, kNoone);
    Game_SetOf(tile, v_water, false);
    Game_SetOf(chest, v_owning_tile, tile);
    Game_Call(self, f_array_set, Game_GetOf(chest, v_inventory)[1], 2,
              Stack(self, Game_Call(self, f_asset_get_index, "obj_item_wood"), 5));
    Print("chest_tile", Place(tile));
    // A tile whose object was destroyed in this step still names it, as a new oasis pond's
    // tile does until it ticks.
    const CValue stale = TileAt(self, px, py + 2 * kTile);
    const CValue gone = Game_Call(self, f_instance_create_layer, Game_GetOf(stale, v_pixel_x),
                                  Game_GetOf(stale, v_pixel_y), "Instances", kObjChest);
    Game_SetOf(stale, v_object, gone);
    Game_Call(self, f_instance_destroy, gone);
    Print("stale_tile", Place(stale));
    // A wounded creature moved off its tile's centre beside the player.
    const CValue creature =
        Game_Call(self, f_instance_create_layer, px, py, "Instances", kObjEntity);
    Game_SetOf(creature, v_x, px - 50.5);
    Game_SetOf(creature, v_y, py + 70.25);
    Game_SetOf(creature, v_life, 4);
}

void PrintSlotFiles(VVObjectBase* self, const std::string& prefix) {
    const std::string slot = Game_GetGlobal(v_SAVE_SLOT).Text();
    for (const char* file : {"player", "world0_", "world1_"})
        Print(prefix + file, Game_Call(self, f_file_exists, file + slot + ".json"));
}

void PrintArrival(VVObjectBase* self) {
    Print("players", Game_Call(self, f_instance_number, kObjPlayer));
    Print("loading", Game_GetGlobal(v_loading));
    Print("time", Game_GetGlobal(v_time));
    Print("fade_alpha", Game_GetOf(kObjPostProcessing, v_fade_alpha));
}

// "saves_new": a new game in a slot that held files, played for a moment and saved.
int32_t g_playSteps = 0;

// The menu starts games from its steps, as its buttons do.
bool g_menuStart = false;

void NewRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        EmptySpawnTables(self, true);
        g_menuStart = true;
    } else if (room == kRoomOverworld) {
        Print("arrived", room);
        PrintArrival(self);
        FillPlayerState();
    }
}

void NewStep(VVObjectBase* self) {
    if (g_menuStart) {
        g_menuStart = false;
        PrintSlotFiles(self, "before_");
        Game_Script(lfc_Script_scr_new_game, self);
        PrintSlotFiles(self, "after_");
        PrintArrival(self);
    }
    if (!InWorld(self) || WorldBusy() || ++g_playSteps < kPlaySteps) return;
    // Filled right before saving: the player loses food and may be pushed while it plays.
    FillNewPlayer(self);
    ChangeTheWorld(self);
    Game_Script(lfc_Script_scr_save_game, self);
    SaveFile_FinishSave(self);
    PrintSlotFiles(self, "saved_");
    Print("creatures_after_save", Game_Call(self, f_instance_number, kObjEntity));
    Probe_End(self);
}

// "saves_load": the slot loaded from the main menu, then saved as soon as its world is back.
void LoadRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        EmptySpawnTables(self, true);
        g_menuStart = true;
        return;
    }
    FillPlayerState();
    const CValue player = kObjPlayer;
    Print("arrived", room);
    Print("player_x", Game_GetOf(player, v_x));
    Print("player_y", Game_GetOf(player, v_y));
    Print("player_life", Game_GetOf(player, v_life));
    const CValue visited = Game_GetOf(player, v_visited_worlds);
    Print("visited_is_array", Game_Call(self, f_is_array, visited));
    Print("visited_length", visited.Length());
}

bool g_savedWhileLoading = false;

void LoadStep(VVObjectBase* self) {
    if (g_menuStart) {
        g_menuStart = false;
        Game_Script(lfc_Script_scr_load_game, self);
        SaveFile_FinishEntry(self);
        PrintArrival(self);
    }
    if (!InWorld(self)) return;
    // A world saved while it is still being restored, in a slot of its own: no file.
    if (Game_GetGlobal(v_loading).Bool() && !g_savedWhileLoading) {
        g_savedWhileLoading = true;
        const CValue slot = Game_GetGlobal(v_SAVE_SLOT);
        Game_SetGlobal(v_SAVE_SLOT, "loading");
        Game_Script(lfc_Script_scr_save_world, self);
        Print("saved_while_loading", Game_Call(self, f_file_exists, "world0_loading.json"));
        Game_SetGlobal(v_SAVE_SLOT, slot);
    }
    if (WorldBusy()) return;
    Game_Script(lfc_Script_scr_save_game, self);
    Print("saved", 1);
    Probe_End(self);
}

// "saves_refused": each slot named in GAME_PROBE_SLOTS (comma-separated) is offered to the
// loader in turn; none may create a player, start loading, fade or change the room.
int32_t g_refusedSteps = 0;

void RefusedRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) {
        Print("left_menu_for", room);
        Probe_End(self);
        return;
    }
    const char* slots = std::getenv("GAME_PROBE_SLOTS");
    std::istringstream list(slots ? slots : "");
    for (std::string slot; std::getline(list, slot, ',');) {
        Game_SetOf(kObjPostProcessing, v_fade_alpha, 0.25);
        Game_SetGlobal(v_SAVE_SLOT, slot);
        Game_Script(lfc_Script_scr_load_game, self);
        SaveFile_FinishEntry(self);
        const bool untouched = Game_Call(self, f_instance_number, kObjPlayer).Int() == 0 &&
                               !Game_GetGlobal(v_loading).Bool() &&
                               Game_GetOf(kObjPostProcessing, v_fade_alpha).Real() == 0.25;
        Print("refused_" + slot, untouched);
    }
}

void RefusedStep(VVObjectBase* self) {
    // Without a player there is nothing to save, and the slot's files stay.
    if (g_refusedSteps == 0) Game_Script(lfc_Script_scr_save_game, self);
    if (++g_refusedSteps < 3) return;
    Print("room", Game_GetBuiltin(self, v_room));
    Probe_End(self);
}

// "saves_killed": the run ends by a kill while the slot's player file is open for writing.
void KilledRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    const std::string name = "player" + Game_GetGlobal(v_SAVE_SLOT).Text() + ".json";
    const CValue file = Game_Call(self, f_file_text_open_write, name);
    Game_Call(self, f_file_text_write_string, file, "{\"rm\":");
    std::raise(SIGKILL);
}

// "controls": the lighting and day clock of every room, made again only when missing; the
// music's start in the overworld; then the caves.
int32_t g_musicSteps = 0;
CValue g_music;
std::chrono::steady_clock::time_point g_overworldStart;

void PrintRoomObjects(VVObjectBase* self, const std::string& suffix) {
    Print("lighting_" + suffix, Game_Call(self, f_instance_number, kObjLighting));
    Print("clock_" + suffix, Game_Call(self, f_instance_number, kObjDayNightCycle));
}

void ControlsRoom(VVObjectBase* self, int32_t room) {
    PrintRoomObjects(self, std::to_string(room));
    if (room == kRoomMainMenu) {
        Game_Call(self, f_instance_destroy, CValue(kObjDayNightCycle));
        lfc_Object_obj_room_scripts_Other_4(self, self);
        PrintRoomObjects(self, "again");
        EmptySpawnTables(self);
        Game_Script(lfc_Script_scr_new_game, self);
        Game_SetGlobal(v_time, 0.5);
    } else if (room == kRoomOverworld) {
        g_overworldStart = std::chrono::steady_clock::now();
        FillNewPlayer(self);
        FillPlayerState();
        Print("music_objects", Game_Call(self, f_instance_number, kObjMusic));
    } else if (room == kRoomCaves) {
        Print("music_playing_in_caves", Game_Call(self, f_audio_is_playing, g_music));
        Probe_End(self);
    }
}

// The streamed track reports its position from the second step on.
void ControlsStep(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room).Int() != kRoomOverworld || ++g_musicSteps != 3) return;
    g_music = Game_GetOf(kObjMusic, v_music);
    Print("music_position", Game_Call(self, f_audio_sound_get_track_position, g_music));
    // The track plays on the real clock, however long the steps took (the game's clock follows
    // its frames).
    const std::chrono::duration<double> elapsed =
        std::chrono::steady_clock::now() - g_overworldStart;
    Print("music_elapsed", elapsed.count());
    Print("music_volume", Game_GetOf(kObjMusic, v_volume));
    Game_Call(self, f_room_goto, kRoomCaves);
}

// "teleport": spawn points and teleporters made in the main menu, checked a few steps later.
int32_t g_teleportSteps = 0;
CValue g_traveller, g_stayer, g_marker;

CValue Make(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

void Teleporter(VVObjectBase* self, double spawnId, const CValue& player) {
    const CValue teleporter = Make(self, kObjScrTeleport, 0, 0);
    Game_SetOf(teleporter, v_SPAWN_ID, spawnId);
    Game_SetOf(teleporter, v_PLAYER, player);
}

void TeleportRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    for (auto [id, x, y] : {std::tuple{7, 100, 200}, {7, 300, 400}, {8, 500, 600}})
        Game_SetOf(Make(self, kObjSpawnpoint, x, y), v_SPAWN_ID, id);
    g_traveller = Make(self, kObjLocation, 1, 2);
    g_stayer = Make(self, kObjLocation, 3, 4);
    g_marker = g_stayer;
    Teleporter(self, 7, g_traveller);
    Teleporter(self, 9, g_stayer);
    Teleporter(self, 8, -4);
    Print("teleporters", Game_Call(self, f_instance_number, kObjScrTeleport));
}

void TeleportStep(VVObjectBase* self) {
    switch (++g_teleportSteps) {
    case 1:
        Print("teleporters_after", Game_Call(self, f_instance_number, kObjScrTeleport));
        Print("traveller_x", Game_GetOf(g_traveller, v_x));
        Print("traveller_y", Game_GetOf(g_traveller, v_y));
        Print("stayer_x", Game_GetOf(g_stayer, v_x));
        Print("marker_visible", Game_GetOf(g_marker, v_visible));
        Game_SetGlobal(v_DEBUG, 1);
        break;
    case 3:
        Print("marker_visible_debug", Game_GetOf(g_marker, v_visible));
        g_traveller = g_stayer = g_marker = CValue();
        Probe_End(self);
        break;
    default:
        break;
    }
}

const bool g_registered = Probe_Register({"saves_new", NewRoom, NewStep}) &&
                          Probe_Register({"saves_load", LoadRoom, LoadStep}) &&
                          Probe_Register({"saves_refused", RefusedRoom, RefusedStep}) &&
                          Probe_Register({"saves_killed", KilledRoom, nullptr}) &&
                          Probe_Register({"controls", ControlsRoom, ControlsStep}) &&
                          Probe_Register({"teleport", TeleportRoom, TeleportStep});

} // namespace
