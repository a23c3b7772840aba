// The chunk loader's start of a world room: restoring a stored world from the slot's world file
// (the struct checked on the way in, when there is one) in time slices, or holding the screen of a
// new world, both behind the loading screen.
#include <algorithm>
#include <memory>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/world/chunk_texts.h"
#include "game/world/ladder_places.h"
#include "game/world/load_slice.h"

GAME_BUILTIN_VAR(current_time)
GAME_VAR(WORLD_NUM)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(world_seed)
GAME_VAR(time)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(load_fade)
GAME_VAR(min_load_time)
GAME_VAR(max_load_cycle_ms)
GAME_VAR(load_start_time)
GAME_VAR(world_json)
GAME_VAR(load_x)
GAME_VAR(load_y)
GAME_VAR(load_count)
GAME_VAR(load_total_count)
GAME_VAR(gen_delay)
GAME_VAR(gen_start_time)
GAME_VAR(chunks)
GAME_VAR(defined)
GAME_VAR(loaded_from_file)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(continue_generating)
GAME_VAR(fade_alpha)
GAME_VAR(entity_object)
GAME_VAR(load_data)
GAME_FUNCTION(string)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_deactivate_object)
GAME_FUNCTION(array_set)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjChunk = 16;
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjPostProcessing = 104;

// Restores a slice of this many chunks while the clock follows the frames: about what the
// slice's time holds.
constexpr int32_t kChunksPerSlice = 64;

// The checked world being restored; gone once the world is back.
std::unique_ptr<CCheckedWorld> g_world;

double Now(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_current_time).Real();
}

double Number(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

double Global(const NameRef& variable) {
    return Game_GetGlobal(variable).Real();
}

// The cover fades out until the screen's minimum time has passed, then back in.
void Fade(VVObjectBase* self, double since) {
    const bool early = Now(self) - since < Number(self, v_min_load_time);
    Game_Set(self, v_load_fade,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_load_fade), early ? 0 : 1,
                         early ? 1.0 / 90 : 1.0 / 60));
}

// True once the minimum time has passed and the cover is back.
bool ScreenDone(VVObjectBase* self, double since) {
    return Now(self) - since > Number(self, v_min_load_time) &&
           Game_Get(self, v_load_fade) == CValue(1);
}

// A boss among a chunk's creatures is not culled with it: it is made at once, as the chunk's
// restore would make it, and the text of the others is kept.
std::shared_ptr<const std::string> MakeBosses(VVObjectBase* self, const std::string& creatures) {
    const CValue records = Game_Call(self, f_json_parse, creatures);
    const CValue kept = Game_Call(self, f_new_array);
    int32_t count = 0;
    for (int32_t k = 0; k < records.Length(); ++k) {
        const CValue object = Game_GetOf(records[k], v_entity_object);
        if (object == CValue(kObjStoneGolem) ||
            Game_Call(self, f_object_is_ancestor, object, kObjStoneGolem).Bool()) {
            const CValue boss = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", object);
            Game_CallMethodOf(self, boss, v_load_data, records[k]);
        } else {
            Game_Call(self, f_array_set, kept, count++, records[k]);
        }
    }
    return std::make_shared<const std::string>(Game_Call(self, f_json_stringify, kept).Text());
}

// The chunk of a stored cell, restored deactivated in the cell (column, row). It holds its
// records as the texts of the file, which become values only when it comes into view, is handed
// to a script or is looked into (game/world/chunk_texts.h).
void RestoreChunk(VVObjectBase* self, const CCheckedCell& cell, int32_t column, int32_t row) {
    const double half = Global(v_chunk_pixel_width) / 2;
    const double side = Global(v_chunk_tile_count) * Global(v_chunk_tile_width);
    const CValue chunk = Game_Call(self, f_instance_create_layer, column * side - half,
                                   row * side - half, "Instances", kObjChunk);
    Game_SetOf(chunk, v_loaded_from_file, true);
    Game_SetOf(chunk, v_defined, true);
    Game_SetOf(chunk, v_chunk_x, column);
    Game_SetOf(chunk, v_chunk_y, row);
    if (cell.items != "[]")
        DroppedItem_Restore(self, Game_Call(self, f_json_parse, cell.items));
    Game_Call(self, f_array_set, Game_Get(self, v_chunks)[column], row,
              Game_Call(self, f_new_object, "chunk", chunk, "activated", false));
    ChunkTexts_StowRestored(column, row,
                            {cell.boss ? MakeBosses(self, *cell.creatures) : cell.creatures,
                             cell.tiles},
                            chunk);
    for (const auto& [x, y] : cell.ladders)
        LadderPlaces_Add(x, y);
    Game_Call(self, f_instance_deactivate_object, chunk);
}

// The world file parsed as it stands, for a room entered without its file checked first; text
// that is no JSON stops the game with the JSON reader's error.
CValue ReadWorldFile(VVObjectBase* self, const std::string& name) {
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    const CValue text = Game_Call(self, f_file_text_read_string, file);
    Game_Call(self, f_file_text_close, file);
    return Game_Call(self, f_json_parse, text);
}

} // namespace

GAME_METHOD(obj_chunk_loader, start_loading) {
    VVObjectBase* self = call.self;
    const std::string name = SaveFile_WorldName(self, Game_Get(self, v_WORLD_NUM).Int());
    if (!Game_Call(self, f_file_exists, name).Bool()) {
        SaveFile_DropWorld();
        Game_SetGlobal(v_loading, false);
        return CValue();
    }
    Game_Set(self, v_load_start_time, Now(self));
    Game_SetGlobal(v_loading, true);
    // The file checked on the way into the room is not read again; a room entered without that
    // check reads it as it stands.
    g_world = SaveFile_TakeWorld(name);
    if (!g_world)
        g_world = CheckedWorld_FromValue(self, ReadWorldFile(self, name),
                                         int32_t(Global(v_chunk_count_x)),
                                         int32_t(Global(v_chunk_count_y)));
    Game_Set(self, v_world_json,
             Game_Call(self, f_new_object, "seed", g_world->seed, "time", g_world->time));
    Game_SetGlobal(v_world_seed, g_world->seed);
    Game_SetGlobal(v_time, g_world->time);
    Game_Call(self, f_random_set_seed, Game_GetGlobal(v_world_seed));
    Game_Set(self, v_load_x, 0);
    Game_Set(self, v_load_y, 0);
    Game_Set(self, v_load_count, 0);
    Game_Set(self, v_load_total_count,
             double(std::count_if(g_world->cells.begin(), g_world->cells.end(),
                                  [](const CCheckedCell& cell) { return cell.defined; })));
    Game_Set(self, v_gen_delay, 1);
    return CValue();
}

// One slice: restores cells, column by column, until the slice is spent.
GAME_METHOD(obj_chunk_loader, continue_loading) {
    VVObjectBase* self = call.self;
    Fade(self, Number(self, v_load_start_time));
    CLoadSlice slice(self, Number(self, v_max_load_cycle_ms), kChunksPerSlice);
    const int32_t countX = int32_t(Global(v_chunk_count_x));
    const int32_t countY = int32_t(Global(v_chunk_count_y));
    int32_t column = int32_t(Number(self, v_load_x));
    int32_t row = int32_t(Number(self, v_load_y));
    int32_t restored = int32_t(Number(self, v_load_count));
    const auto keep = [&] {
        Game_Set(self, v_load_x, column);
        Game_Set(self, v_load_y, row);
        Game_Set(self, v_load_count, restored);
    };
    while (g_world && column < countX) {
        while (row < countY) {
            const size_t at = size_t(column) * size_t(countY) + size_t(row);
            const bool stored = at < g_world->cells.size() && g_world->cells[at].defined;
            if (stored) {
                RestoreChunk(self, g_world->cells[at], column, row);
                ++restored;
            }
            ++row;
            if (stored && slice.Spent()) {
                keep();
                return CValue();
            }
        }
        row = 0;
        ++column;
    }
    keep();
    g_world.reset();
    const double start = Number(self, v_load_start_time);
    if (!ScreenDone(self, start)) return CValue();
    Game_SetGlobal(v_loading, false);
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    const CValue seconds = Game_Call(self, f_string, (Now(self) - start) / 1000);
    Game_Call(self, f_show_debug_message,
              "Load Time: " + seconds.Text() + "s - Chunks: " +
                  Game_Call(self, f_string, Game_Get(self, v_load_total_count)).Text());
    return CValue();
}

GAME_METHOD(obj_chunk_loader, start_generating) {
    VVObjectBase* self = call.self;
    SaveFile_DropWorld();
    Game_SetGlobal(v_generating, true);
    Game_Set(self, v_gen_start_time, Now(self));
    Game_CallMethodOf(self, CValue::Object(self), v_continue_generating);
    return CValue();
}

GAME_METHOD(obj_chunk_loader, continue_generating) {
    VVObjectBase* self = call.self;
    const double start = Number(self, v_gen_start_time);
    Fade(self, start);
    if (!ScreenDone(self, start)) return CValue();
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    Game_SetGlobal(v_generating, false);
    return CValue();
}
