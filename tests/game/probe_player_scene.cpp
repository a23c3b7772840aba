// The player probes' scene: new game, camera and a cleared patch of tiles.
#include "tests/game/probe_player_scene.h"

#include "game/link/game_script.h"
#include "tests/game/probe_block.h"

// Brings the game to a known state for the player probes and gives them tiles and items to work
// with. PlayerScene_Ready is polled once a step until it returns true. PlayerScene_Clear must come
// next, because it stores the centre from which PlayerScene_Tile and the two centre getters
// answer.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(center)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(floor_tile)
GAME_VAR(sprite)
GAME_VAR(inventory)
GAME_VAR(inv_rows)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(array_set)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(collision_rectangle_list)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kGrass = 39;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjFamily = 98;

// Never reset, so one run of the program starts a single new game.
bool g_started = false;
// Zero until PlayerScene_Clear sets them. A tile asked for earlier would be looked up around the
// world's origin.
double g_cx = 0;
double g_cy = 0;

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Takes the place of the camera's center method and does nothing, so the camera stays where
// FollowPlayer puts it.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// Does nothing while the player or the camera is absent.
void FollowPlayer(VVObjectBase* self) {
    if (!Exists(self, kPlayerObject) || !Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kPlayerObject, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kPlayerObject, v_y));
}

} // namespace

bool PlayerScene_Ready(VVObjectBase* self) {
    if (!g_started) {
        Game_Script(lfc_Script_scr_new_game, self);
        g_started = true;
    }
    // The room may still be the menu in the steps after the new game was asked for.
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return false;
    FollowPlayer(self);
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Exists(self, kObjChunkLoader))
        return false;
    // The flags alone are not enough: PlayerScene_Clear reads the tile under the player without
    // checking for noone.
    return ProbeBlock_TileAt(self, Game_GetOf(kPlayerObject, v_x).Real(),
                             Game_GetOf(kPlayerObject, v_y).Real()) != CValue(kNoone);
}

void PlayerScene_Clear(VVObjectBase* self, int32_t radius) {
    const CValue own = ProbeBlock_TileAt(self, Game_GetOf(kPlayerObject, v_x).Real(),
                                         Game_GetOf(kPlayerObject, v_y).Real());
    // pixel_x is the tile's left edge, so a tile at 640 has its centre at 672. The centre must be
    // set before the loop, which finds its tiles from it.
    g_cx = Game_GetOf(own, v_pixel_x).Real() + kTile / 2;
    g_cy = Game_GetOf(own, v_pixel_y).Real() + kTile / 2;
    for (int32_t i = -radius; i <= radius; ++i)
        for (int32_t j = -radius; j <= radius; ++j) {
            const CValue t = PlayerScene_Tile(self, i, j);
            const CValue object = Game_GetOf(t, v_object);
            // The field may hold the id of an instance that is already gone.
            if (object != CValue(kNoone) && Exists(self, object))
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_water, false);
            Game_SetOf(t, v_wall_tile, kNoone);
            Game_SetOf(t, v_floor_tile, kNoone);
            Game_SetOf(t, v_tilled, false);
            Game_SetOf(t, v_sprite, kGrass);
        }
    // The half tile takes the rectangle to the patch's outer edge: radius 3 reaches 3.5 x 64 = 224
    // pixels each way.
    const double reach = (radius + 0.5) * kTile;
    const CValue list = Game_Call(self, f_ds_list_create);
    Game_Call(self, f_collision_rectangle_list, g_cx - reach, g_cy - reach, g_cx + reach,
              g_cy + reach, kObjFamily, false, true, list, false);
    for (int32_t i = 0; i < Game_Call(self, f_ds_list_size, list).Int(); ++i) {
        const CValue found = Game_Call(self, f_ds_list_find_value, list, i);
        // The player stands inside the rectangle and must survive the sweep.
        if (Game_GetOf(found, v_object_index) != CValue(kPlayerObject))
            Game_Call(self, f_instance_destroy, found);
    }
    Game_Call(self, f_ds_list_destroy, list);
    Game_SetOf(kPlayerObject, v_x, g_cx);
    Game_SetOf(kPlayerObject, v_y, g_cy);
}

CValue PlayerScene_Tile(VVObjectBase* self, int32_t dx, int32_t dy) {
    return ProbeBlock_TileAt(self, g_cx + dx * kTile, g_cy + dy * kTile);
}

double PlayerScene_CentreX() {
    return g_cx;
}

double PlayerScene_CentreY() {
    return g_cy;
}

// The inventory is indexed by column, then row, and the hotbar is the last row: with 5 rows the
// stack goes to row 4. It replaces what was there.
void PlayerScene_Give(VVObjectBase* self, int32_t column, int32_t item, int32_t amount) {
    const CValue stack =
        Game_Script(lfc_Script_scr_create_itemstack, self, amount > 0 ? item : kNoone, amount);
    const CValue inventory = Game_GetOf(kPlayerObject, v_inventory);
    Game_Call(self, f_array_set, inventory[column], Game_GetOf(kPlayerObject, v_inv_rows).Int() - 1,
              stack);
}
