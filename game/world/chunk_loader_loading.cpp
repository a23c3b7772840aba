// The chunk loader's start of a world room: restoring a stored world from the slot's world file
// (the struct checked on the way in, when there is one) in time slices, or holding the screen of a
// new world, both behind the loading screen.
#include <string>
#include <utility>
#include <vector>

#include "game/foundation/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/world/chunk_texts.h"
#include "game/world/ladder_places.h"
#include "game/world/world_file_scan.h"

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
GAME_VAR(seed)
GAME_VAR(defined)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(loaded_from_file)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(load)
GAME_VAR(deactivate_objects)
GAME_VAR(continue_generating)
GAME_VAR(fade_alpha)
GAME_FUNCTION(string)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_deactivate_object)
GAME_FUNCTION(array_set)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kObjChunk = 16;
constexpr int32_t kObjPostProcessing = 104;

// The text of the world file being restored and where each cell's tiles lie in it; empty once
// the world is back.
std::string g_fileText;
std::vector<CTextSpan> g_tileSpans;

void ForgetFileText() {
    std::string().swap(g_fileText);
    std::vector<CTextSpan>().swap(g_tileSpans);
}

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

// The chunk of a defined record, restored deactivated in the cell (column, row).
void RestoreChunk(VVObjectBase* self, const CValue& record, double column, double row) {
    const double half = Global(v_chunk_pixel_width) / 2;
    const double side = Global(v_chunk_tile_count) * Global(v_chunk_tile_width);
    const CValue chunk = Game_Call(self, f_instance_create_layer, column * side - half,
                                   row * side - half, "Instances", kObjChunk);
    Game_SetOf(chunk, v_loaded_from_file, true);
    Game_SetOf(chunk, v_defined, true);
    Game_SetOf(chunk, v_tile_data, Game_GetOf(record, v_tile_data));
    Game_SetOf(chunk, v_chunk_x, column);
    Game_SetOf(chunk, v_chunk_y, row);
    Game_SetOf(chunk, v_culled_entities, Game_GetOf(record, v_culled_entities));
    DroppedItem_Restore(self, Game_Call(self, f_struct_get, record, "dropped_items"));
    Game_Call(self, f_array_set, Game_Get(self, v_chunks)[int32_t(column)], int32_t(row),
              Game_Call(self, f_new_object, "chunk", chunk, "activated", false));
    const CValue tiles = Game_GetOf(chunk, v_tile_data);
    // The file's tiles as they are: a save of the chunk before it changes writes them again.
    const size_t cell = size_t(column) * size_t(Global(v_chunk_count_y)) + size_t(row);
    std::string tilesText = cell < g_tileSpans.size() && g_tileSpans[cell].length > 0
                                ? g_fileText.substr(g_tileSpans[cell].at, g_tileSpans[cell].length)
                                : Game_Call(self, f_json_stringify, tiles).Text();
    ChunkTexts_SetDefaults(self, tiles);
    Game_CallMethodOf(self, chunk, v_load);
    LadderPlaces_AddRestored(tiles);
    Game_CallMethodOf(self, chunk, v_deactivate_objects);
    ChunkTexts_StowRestored(self, int32_t(column), int32_t(row), std::move(tilesText), chunk);
    Game_Call(self, f_instance_deactivate_object, chunk);
}

// The world file parsed as it is, for a room entered without its file checked first; its text
// goes to `read`.
CValue ReadWorldFile(VVObjectBase* self, const std::string& name, std::string* read) {
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    const CValue text = Game_Call(self, f_file_text_read_string, file);
    Game_Call(self, f_file_text_close, file);
    *read = text.Text();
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
    // The file checked on the way into the room is not read again.
    std::string text;
    CValue json = SaveFile_TakeWorld(name, &text, &g_tileSpans);
    if (json.IsUndefined()) {
        json = ReadWorldFile(self, name, &text);
        g_tileSpans = WorldFile_Scan(text, int32_t(Global(v_chunk_count_x)),
                                     int32_t(Global(v_chunk_count_y)))
                          .tiles;
    }
    g_fileText = std::move(text);
    Game_Set(self, v_world_json, json);
    Game_SetGlobal(v_world_seed, Game_GetOf(json, v_seed));
    Game_SetGlobal(v_time, Game_GetOf(json, v_time));
    Game_Call(self, f_random_set_seed, Game_GetGlobal(v_world_seed));
    Game_Set(self, v_load_x, 0);
    Game_Set(self, v_load_y, 0);
    Game_Set(self, v_load_count, 0);
    int32_t total = 0;
    const CValue records = Game_GetOf(json, v_chunks);
    for (int32_t c = 0; c < Global(v_chunk_count_x); ++c)
        for (int32_t r = 0; r < Global(v_chunk_count_y); ++r)
            if (Game_GetOf(records[c][r], v_defined).Bool()) ++total;
    Game_Set(self, v_load_total_count, total);
    Game_Set(self, v_gen_delay, 1);
    return CValue();
}

// One slice: restores cells, column by column, until more than max_load_cycle_ms have passed.
GAME_METHOD(obj_chunk_loader, continue_loading) {
    VVObjectBase* self = call.self;
    Fade(self, Number(self, v_load_start_time));
    const double sliceStart = Now(self);
    const CValue records = Game_GetOf(Game_Get(self, v_world_json), v_chunks);
    while (Number(self, v_load_x) < Global(v_chunk_count_x)) {
        while (Number(self, v_load_y) < Global(v_chunk_count_y)) {
            const double column = Number(self, v_load_x);
            const double row = Number(self, v_load_y);
            const CValue record = records[int32_t(column)][int32_t(row)];
            if (Game_GetOf(record, v_defined).Bool()) {
                RestoreChunk(self, record, column, row);
                Game_Set(self, v_load_count, Number(self, v_load_count) + 1);
            }
            Game_Set(self, v_load_y, row + 1);
            if (Now(self) - sliceStart > Number(self, v_max_load_cycle_ms)) return CValue();
        }
        Game_Set(self, v_load_y, 0);
        Game_Set(self, v_load_x, Number(self, v_load_x) + 1);
    }
    const double start = Number(self, v_load_start_time);
    ForgetFileText();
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
