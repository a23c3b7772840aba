// scr_save_game: the slot's player file, then the current world's file and the settings.
#include "game/foundation/save_files.h"
#include "game/link/game_entries.h"
#include "game/link/game_script.h"
#include "game/player/inventory.h"

GAME_VAR(SAVE_SLOT)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(string)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kObjPlayer = 103;

} // namespace

GAME_SCRIPT(scr_save_game) {
    VVObjectBase* self = call.self;
    // Without a player there is no game to save, and an empty file would replace a good one.
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return CValue();
    // A stack still held on the pointer is saved with the inventory.
    Inventory_StowHand(self);
    const CValue player = kObjPlayer;
    const std::string name =
        "player" + Game_Call(self, f_string, Game_GetGlobal(v_SAVE_SLOT)).Text() + ".json";
    const CValue data = Game_Call(self, f_new_struct, "rm", Game_GetBuiltin(self, v_room), "x",
                                  Game_GetOf(player, v_x), "y", Game_GetOf(player, v_y), "life",
                                  Game_GetOf(player, v_life), "food", Game_GetOf(player, v_food),
                                  "inventory", Game_GetOf(player, v_inventory), "visited_worlds",
                                  Game_GetOf(player, v_visited_worlds));
    // The world is written only over a player file that was written.
    if (!SaveFile_Write(self, name, Game_Call(self, f_json_stringify, data))) return CValue();
    Game_Script(lfc_Script_scr_save_world, self);
    Game_Script(lfc_Script_scr_save_settings, self);
    return CValue();
}
