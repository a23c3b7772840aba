// Scenario "json_text": values of every kind a tile can hold (fractions, large, tiny and negative
// numbers, 64-bit integers, texts with quotes, backslashes, slashes, control characters and other
// scripts, asset references, the infinite, booleans, nested structs and arrays) are set on tiles
// of the chunk the player stands in; the game is saved, then the chunk's tiles are written by the
// JSON writer to "tiles_reference.json" in the save area. Prints the chunk's cell
// ("chunk_x", "chunk_y") and the world file's name ("world").
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(tile_data)
GAME_VAR(get_chunk_coords)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(int64)
GAME_FUNCTION(variable_struct_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSpriteWallStone = 7;
constexpr int32_t kPatience = 4000;

int32_t g_frame = 0;
bool g_started = false;

CValue Array(VVObjectBase* self, std::vector<CValue> items) {
    return Game_CallArgs(self, f_new_array, int32_t(items.size()), items.data());
}

// The odd values, each set on a tile of its own and all of them nested in one more.
void SetOddValues(VVObjectBase* self, const CValue& tiles) {
    const std::vector<CValue> values = {
        0.1 + 0.2,
        -123456789.125,
        1e300,
        -2.5e-300,
        5e-324,
        12345678901234567890.0,
        1e15,
        -999999999999999.0,
        -0.0,
        Game_Call(self, f_int64, 7),
        Game_Call(self, f_int64, 4294967296.0),
        Game_Call(self, f_int64, 9007199254740993.0),
        "quote \" backslash \\ slash / tab \t line \n back \b feed \f return \r bell \x07 del \x7f",
        "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e",
        "",
        CValue::ObjectAsset(kObjChunkLoader),
        CValue::SpriteAsset(kSpriteWallStone),
        1.0 / 0.0,
        true,
        false,
        CValue(),
    };
    const int32_t count = tiles.Length();
    for (size_t k = 0; k < values.size(); ++k) {
        const CValue tile = tiles[int32_t(k) % count][int32_t(k) / count];
        Game_Call(self, f_variable_struct_set, tile, "odd_value", values[k]);
    }
    const CValue inner = Game_Call(self, f_new_struct, "values", Array(self, values), "empty",
                                   Array(self, {}), "\"odd key\"", 1.5);
    const CValue nested =
        Game_Call(self, f_new_struct, "object", CValue::ObjectAsset(kObjPlayer), "state", inner,
                  "stacks", Array(self, {inner, Array(self, {2.75, "a/b"})}));
    Game_Call(self, f_variable_struct_set, tiles[count - 1][count - 1], "odd_nested", nested);
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Probe_Print("no_world", 1);
        Probe_End(self);
        return;
    }
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (!g_started) {
        if (room != kRoomMainMenu) return;
        g_started = true;
        Game_Script(lfc_Script_scr_new_game, self);
        return;
    }
    if (room != kRoomOverworld || !ProbeWorld_Ready(self)) return;
    const CValue coords =
        Game_CallMethodOf(self, kObjChunkLoader, v_get_chunk_coords, Game_GetOf(kObjPlayer, v_x),
                          Game_GetOf(kObjPlayer, v_y));
    const int32_t i = coords[0].Int(), j = coords[1].Int();
    const CValue chunk = Game_GetOf(Game_GetOf(kObjChunkLoader, v_chunks)[i][j], v_chunk);
    const CValue tiles = Game_GetOf(chunk, v_tile_data);
    SetOddValues(self, tiles);
    Game_Script(lfc_Script_scr_save_game, self);
    SaveFile_FinishSave(self);
    SaveFile_Write(self, "tiles_reference.json", Game_Call(self, f_json_stringify, tiles));
    Probe_Print("chunk_x", i);
    Probe_Print("chunk_y", j);
    Probe_Print("world", SaveFile_WorldName(self, 0));
    Probe_End(self);
}

const bool g_registered = Probe_Register({"json_text", nullptr, Step});

} // namespace
