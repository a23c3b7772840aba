// obj_chunk_renderer: draws the cached tile surfaces of every loaded chunk, then their wall
// surfaces, inside the lighting, and then the selector over the player's selected tile when the
// held item can act on it. Surfaces that miss the view or were painted blank are left out.
#include "game/camera_lighting/screen_still.h"
#include "game/link/game_script.h"
#include "game/world/chunk_surfaces.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(view_enabled)
GAME_BUILTIN_VAR(view_camera)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(item_data)
GAME_VAR(draw_selector)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_area)
GAME_VAR(lighting_end)
GAME_VAR(loaded_chunks)
GAME_VAR(tile_surface)
GAME_VAR(wall_surface)
GAME_VAR(sprinting)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inv_rows)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(item_action)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(sprite)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(draw_surface)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(camera_get_view_x)
GAME_FUNCTION(camera_get_view_y)
GAME_FUNCTION(camera_get_view_width)
GAME_FUNCTION(camera_get_view_height)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kChunkLoader = 14;
constexpr int32_t kLighting = 95;
constexpr int32_t kPlayer = 103;
constexpr int32_t kSpriteSelector = 88;

// Item actions the selector rules name; an empty hand acts as "none".
enum ItemAction {
    ACTION_PLACE = 0,
    ACTION_PLANT = 1,
    ACTION_FLOOR = 2,
    ACTION_TILL = 3,
    ACTION_MINE = 4,
    ACTION_FISH = 5,
    ACTION_BOAT = 8,
    ACTION_NONE = 10
};
// Floors that can be tilled.
constexpr int32_t kTillableFloors[] = {39, 38, 34};

bool IsNoone(const CValue& value) {
    return value == CValue(kNoone);
}

void CallLighting(VVObjectBase* self, const NameRef& method) {
    if (Game_Call(self, f_instance_exists, kLighting).Bool())
        Game_CallMethodOf(self, CValue(kLighting), method);
}

// A margin around the view, so that no rounding of the view's edges leaves a picture out.
constexpr double kViewMargin = 64;

// The room rectangle the drawing may show: left, top, right, bottom; without a view, all of it.
struct CShown {
    bool all = true;
    double edge[4] = {};

    bool Meets(double x, double y, double width, double height) const {
        return all || (x < edge[2] && x + width > edge[0] && y < edge[3] && y + height > edge[1]);
    }
};

CShown ShownArea(VVObjectBase* self) {
    CShown shown;
    if (!Game_GetBuiltin(self, v_view_enabled).Bool()) return shown;
    const CValue camera = Game_GetBuiltin(self, v_view_camera);
    const double x = Game_Call(self, f_camera_get_view_x, camera).Real();
    const double y = Game_Call(self, f_camera_get_view_y, camera).Real();
    shown.all = false;
    shown.edge[0] = x - kViewMargin;
    shown.edge[1] = y - kViewMargin;
    shown.edge[2] = x + Game_Call(self, f_camera_get_view_width, camera).Real() + kViewMargin;
    shown.edge[3] = y + Game_Call(self, f_camera_get_view_height, camera).Real() + kViewMargin;
    return shown;
}

// The chunk's picture drawn lit only by the lights that reach its rectangle. A picture that
// misses the view, or that was painted blank, would change no pixel and is left out.
void DrawLit(VVObjectBase* self, bool lit, const CShown& shown, const CValue& surface,
             const CValue& x, const CValue& y) {
    const CValue width = Game_Call(self, f_surface_get_width, surface);
    const CValue height = Game_Call(self, f_surface_get_height, surface);
    // A missing surface has no size; draw_surface reports it.
    if (width > CValue(0) && (ChunkSurfaces_Blank(surface) ||
                              !shown.Meets(x.Real(), y.Real(), width.Real(), height.Real())))
        return;
    if (lit) Game_CallMethodOf(self, CValue(kLighting), v_lighting_area, x, y, width, height);
    Game_Call(self, f_draw_surface, surface, x, y);
}

// The action of the item in the player's selected hotbar slot.
CValue HeldAction() {
    const CValue player = kPlayer;
    const CValue stack =
        Game_GetOf(player, v_inventory)[Game_GetOf(player, v_selected_hotbar_slot).Int()]
                                       [Game_GetOf(player, v_inv_rows).Int() - 1];
    const CValue item = Game_GetOf(stack, v_item_asset);
    if (IsNoone(item)) return int32_t(ACTION_NONE);
    return Game_GetOf(Game_GetGlobal(v_item_data)[item.Int()], v_item_action);
}

// Whether the held item's action (or an object standing there) makes the tile selectable.
bool Selectable(const CValue& tile, const CValue& action) {
    const auto is = [&action](ItemAction a) { return action == CValue(int32_t(a)); };
    if (!IsNoone(Game_GetOf(tile, v_object))) return true;
    if (is(ACTION_MINE) && !IsNoone(Game_GetOf(tile, v_wall_tile))) return true;
    if ((is(ACTION_FISH) || is(ACTION_BOAT)) && Game_GetOf(tile, v_water).Bool()) return true;
    if (is(ACTION_PLACE) && IsNoone(Game_GetOf(tile, v_object))) return true;
    if (is(ACTION_PLANT) && Game_GetOf(tile, v_tilled).Bool()) return true;
    if (is(ACTION_FLOOR)) return true;
    if (is(ACTION_TILL)) {
        const CValue floor = Game_GetOf(tile, v_sprite);
        for (int32_t tillable : kTillableFloors)
            if (floor == CValue(tillable)) return true;
    }
    return false;
}

} // namespace

GAME_EVENT(obj_chunk_renderer, Create_0) {
    Game_BindMethod(self, v_draw_selector, GAME_METHOD_SYMBOL(obj_chunk_renderer, draw_selector));
}

GAME_EVENT(obj_chunk_renderer, Draw_0) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    // The world stands still while a road into a saved world waits: its kept picture is shown.
    if (ScreenStill_Shown(self)) return;
    CallLighting(self, v_lighting_begin);
    const bool lit = Game_Call(self, f_instance_exists, kLighting).Bool();
    const CShown shown = ShownArea(self);
    const CValue chunks = Game_GetOf(CValue(kChunkLoader), v_loaded_chunks);
    const int32_t n = Game_Call(self, f_ds_list_size, chunks).Int();
    // Every floor first, then every wall, so no floor covers a neighbour's wall.
    for (const NameRef* surface : {&v_tile_surface, &v_wall_surface}) {
        for (int32_t i = 0; i < n; ++i) {
            const CValue chunk = Game_Call(self, f_ds_list_find_value, chunks, i);
            DrawLit(self, lit, shown, Game_GetOf(chunk, *surface), Game_GetOf(chunk, v_x),
                    Game_GetOf(chunk, v_y));
        }
    }
    CallLighting(self, v_lighting_end);

    if (!Game_Call(self, f_instance_exists, kPlayer).Bool()) return;
    const CValue player = kPlayer;
    if (Game_GetOf(player, v_sprinting).Bool()) return;
    const CValue tile = Game_GetOf(player, v_selected_tile);
    if (IsNoone(tile)) return;
    if (Selectable(tile, HeldAction()))
        Game_CallMethodOf(self, CValue::Object(self), v_draw_selector, tile);
}

GAME_METHOD(obj_chunk_renderer, draw_selector) {
    const CValue tile = call.Arg(0);
    Game_Call(call.self, f_draw_sprite, kSpriteSelector, 0, Game_GetOf(tile, v_pixel_x),
              Game_GetOf(tile, v_pixel_y));
    return CValue();
}
