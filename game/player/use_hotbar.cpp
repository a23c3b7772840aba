// use_hotbar: the use action of the held item on the selected tile: leave or board the boat,
// place, plant, lay a floor, till, eat, fish, throw or recall the lasso, or activate the tile's
// object.
#include "game/link/game_script.h"
#include "game/player/inventory.h"

// Carries out the use action through one short-lived CUse object per call. Its constructor reads
// the selected tile and the held item's record, and Run picks a single action from those values.
// Place, Plant, Till, Eat, Fish and Board first try to activate the tile's object and stop if
// there is one, so the object takes precedence over the item; laying a floor and the lasso skip
// that attempt. Actions that use up an item take it from the hotbar before they have their effect.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(selected_tile)
GAME_VAR(in_boat)
GAME_VAR(food)
GAME_VAR(max_food)
GAME_VAR(using_controller)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(lasso)
GAME_VAR(throw_dir)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(floor_tile)
GAME_VAR(sprite)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(chunk)
GAME_VAR(item_action)
GAME_VAR(world_object)
GAME_VAR(food_amount)
GAME_VAR(COLLIDEABLE)
GAME_VAR(chunk_tile_width)
GAME_VAR(get_hotbar_item_data)
GAME_VAR(get_mouse_direction)
GAME_VAR(remove_hotbar_item)
GAME_VAR(change_state)
GAME_VAR(activate)
GAME_VAR(place)
GAME_VAR(redraw_surface)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjBoat = 58;
constexpr int32_t kObjLasso = 93;
constexpr int32_t kSoundBoat = 1;
constexpr int32_t kSoundTill = 8;
constexpr int32_t kSoundEat = 9;
constexpr int32_t kSoundLasso = 12;

// The numbers come from the item records, so this order has to agree with them and with the same
// list in tile_selection.cpp.
enum ItemAction { PLACE, PLANT, FLOOR, TILL, MINE, FISH, EAT, WEAPON, BOAT, LASSO, NONE };

// The floor sprites a hoe tills.
constexpr int32_t kTillableFloors[] = {39, 38};

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

// One playing of a sound; with pitch it varies from 0.9 to 1.1.
void Play(VVObjectBase* self, int32_t sound, bool pitch) {
    const CValue gain = Game_Script(lfc_Script_scr_get_sfx_volume, self);
    if (pitch)
        Game_Call(self, f_audio_play_sound, sound, 0, false, gain, 0,
                  Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    else
        Game_Call(self, f_audio_play_sound, sound, 0, false, gain);
}

bool IsNoone(const CValue& value) {
    return value == CValue(kNoone);
}

class CUse {
  public:
    // Members are initialised in the order they are declared, which puts m_tile ahead of m_object
    // and m_water, and m_record ahead of m_action. The tile must not be kNoone, since its fields
    // are read here.
    CUse(VVObjectBase* self)
        : m_self(self), m_tile(Game_Get(self, v_selected_tile)),
          m_record(Call(self, v_get_hotbar_item_data)),
          m_action(Game_GetOf(m_record, v_item_action).Int()),
          m_object(Game_GetOf(m_tile, v_object)), m_water(Game_GetOf(m_tile, v_water).Bool()) {}

    void Run() {
        // Leaving the boat is checked before the held item, so it works with anything in hand. A
        // collideable object on the land tile rules it out, because the player is moved to the
        // middle of that tile.
        if (Game_Get(m_self, v_in_boat).Bool() && !m_water &&
            (IsNoone(m_object) || !Game_GetOf(m_object, v_COLLIDEABLE).Bool()))
            return LeaveBoat();
        // On water PLACE, FLOOR and TILL fall through to the last line, as MINE, WEAPON and NONE
        // do anywhere, and can still activate an object there.
        if (m_action == PLACE && !m_water) return Place();
        if (m_action == PLANT) return Plant();
        if (m_action == FLOOR && !m_water) return LayFloor();
        if (m_action == TILL && !m_water) return Till();
        if (m_action == EAT) return Eat();
        if (m_action == FISH) return Fish();
        if (m_action == LASSO) return Lasso();
        if (m_action == BOAT) return Board();
        ActivateObject();
    }

  private:
    // Activates the tile's object; false when there is none.
    bool ActivateObject() {
        if (IsNoone(m_object)) return false;
        Game_CallMethodOf(m_self, m_object, v_activate);
        return true;
    }

    void StepOntoTile() {
        // Aims for the middle of the tile: with a tile width of 64 and pixel_x at 640, the player
        // is put at 672.
        const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
        Game_Set(m_self, v_x, Game_GetOf(m_tile, v_pixel_x).Real() + half);
        Game_Set(m_self, v_y, Game_GetOf(m_tile, v_pixel_y).Real() + half);
    }

    // The boat goes back into the inventory, or lies beside the player on the land tile.
    void LeaveBoat() {
        Play(m_self, kSoundBoat, true);
        Game_Set(m_self, v_in_boat, false);
        StepOntoTile();
        Inventory_Give(m_self, Game_Script(lfc_Script_scr_create_itemstack, m_self, kObjBoat, 1));
    }

    void CreateObject() {
        // m_record was read when CUse was built, so the object to create is still known after the
        // last unit leaves the slot.
        Call(m_self, v_remove_hotbar_item, 1);
        const CValue made = Game_Call(m_self, f_instance_create_layer,
                                      Game_GetOf(m_tile, v_pixel_x), Game_GetOf(m_tile, v_pixel_y),
                                      "Instances", Game_GetOf(m_record, v_world_object));
        // The tile refers to the new instance before Place or Plant calls its place method, so the
        // link already exists when that method runs.
        Game_SetOf(m_tile, v_object, made);
        m_made = made;
    }

    void Place() {
        if (ActivateObject() || !IsNoone(Game_GetOf(m_tile, v_wall_tile))) return;
        CreateObject();
        Game_SetOf(m_tile, v_tilled, false);
        Game_CallMethodOf(m_self, m_made, v_place);
    }

    void Plant() {
        if (ActivateObject() || !Game_GetOf(m_tile, v_tilled).Bool()) return;
        CreateObject();
        Game_CallMethodOf(m_self, m_made, v_place);
    }

    void Redraw() { Game_CallMethodOf(m_self, Game_GetOf(m_tile, v_chunk), v_redraw_surface); }

    void LayFloor() {
        const CValue floor = Game_GetOf(m_record, v_floor_tile);
        // Laying the floor that is already there would use up an item for no change.
        if (Game_GetOf(m_tile, v_floor_tile) == floor) return;
        Call(m_self, v_remove_hotbar_item, 1);
        Game_SetOf(m_tile, v_tilled, false);
        Game_SetOf(m_tile, v_floor_tile, floor);
        Redraw();
    }

    void Till() {
        if (ActivateObject()) return;
        const bool tilled = Game_GetOf(m_tile, v_tilled).Bool();
        bool tillable = false;
        for (int32_t floor : kTillableFloors)
            tillable = tillable || Game_GetOf(m_tile, v_sprite) == CValue(floor);
        // Works as a switch: tillable ground without a laid floor becomes tilled with a sound, and
        // tilled ground goes back silently, whatever its sprite.
        if (!tilled && IsNoone(Game_GetOf(m_tile, v_floor_tile)) && tillable) {
            Game_SetOf(m_tile, v_tilled, true);
            Redraw();
            Play(m_self, kSoundTill, false);
        } else if (tilled) {
            Game_SetOf(m_tile, v_tilled, false);
            Redraw();
        }
    }

    void Eat() {
        if (ActivateObject()) return;
        Call(m_self, v_remove_hotbar_item, 1);
        // The gain stops at max_food: with a maximum of 100, food at 90 and 20 from the item give
        // 100.
        Game_Set(m_self, v_food,
                 Game_Script(lfc_Script_scr_approach, m_self, Game_Get(m_self, v_food),
                             Game_Get(m_self, v_max_food), Game_GetOf(m_record, v_food_amount)));
        Play(m_self, kSoundEat, false);
    }

    void Fish() {
        if (ActivateObject() || !m_water) return;
        Call(m_self, v_change_state, "FISHING");
    }

    void Lasso() {
        // A lasso already out turns the action into a recall, so a new one is thrown only when
        // none exists.
        if (Game_Call(m_self, f_instance_exists, kObjLasso).Bool()) {
            Game_Call(m_self, f_instance_destroy, kObjLasso);
            return;
        }
        Play(m_self, kSoundLasso, true);
        const CValue lasso = Game_Call(m_self, f_instance_create_layer, Game_Get(m_self, v_x),
                                       Game_Get(m_self, v_y), "Instances", kObjLasso);
        Game_Set(m_self, v_lasso, lasso);
        CValue dir;
        if (!Game_Get(m_self, v_using_controller).Bool())
            dir = Call(m_self, v_get_mouse_direction);
        else
            dir = Game_Call(m_self, f_point_direction, 0, 0, Game_Get(m_self, v_last_move_x),
                            Game_Get(m_self, v_last_move_y));
        // The lasso's Create event has already run by now, so the direction is available to it
        // only in later events.
        Game_SetOf(lasso, v_throw_dir, dir);
    }

    void Board() {
        // A player already in the boat stops here, before another boat item is taken from the
        // hotbar.
        if (ActivateObject() || !m_water || Game_Get(m_self, v_in_boat).Bool()) return;
        Call(m_self, v_remove_hotbar_item, 1);
        Game_Set(m_self, v_in_boat, true);
        Play(m_self, kSoundBoat, true);
        StepOntoTile();
    }

    VVObjectBase* m_self;
    CValue m_tile;
    CValue m_record;
    int32_t m_action;
    // Read at construction and not updated by CreateObject, which keeps the new instance in m_made
    // instead.
    CValue m_object;
    bool m_water;
    CValue m_made;
};

} // namespace

// Nothing happens while no tile is selected.
GAME_METHOD(obj_player, use_hotbar) {
    // The test has to come before CUse is built, because the constructor reads the tile's fields.
    if (Game_Get(call.self, v_selected_tile) == CValue(kNoone)) return CValue();
    CUse(call.self).Run();
    return CValue();
}
