// "player_hud": in a loaded overworld, with the player held in its menu state so that its own
// steps leave the fields alone, the probe calls the player's tile selection and action label
// for chosen tiles, items and aims and prints the results, then draws the player's Draw and
// Draw GUI into surfaces saved as raw pixels (<name>.bin in the save area) for the test.
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_player_scene.h"

// Waits through a bounded number of steps for the scene, then runs the whole probe within one
// step: tile selection, action labels, GUI drawings and world drawings, in that order. The parts
// share the one player and the tile to the right of the cleared centre. So each part sets the
// fields its cases depend on and undoes its changes to the tiles before the next part starts.
// Printed names are built from a case's name plus a prefix or suffix, and the captures use the
// case name as file name.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(id)
GAME_VAR(loading)
GAME_VAR(state)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(using_controller)
GAME_VAR(use_mouse_delay)
GAME_VAR(previous_mouse_x)
GAME_VAR(previous_mouse_y)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(in_boat)
GAME_VAR(sprinting)
GAME_VAR(fish_bar_percent)
GAME_VAR(fade_alpha)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(sprite)
GAME_VAR(step_tile_selection)
GAME_VAR(get_activate_action_text)
GAME_VAR(get_mouse_direction)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(draw_get_alpha)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(buffer_create)
GAME_FUNCTION(buffer_get_surface)
GAME_FUNCTION(buffer_save)
GAME_FUNCTION(buffer_delete)

namespace {

// The engine's noone value. The code below uses it for an absent tile, object or wall and for an
// empty hand.
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
// Walls, objects and items are given by number, so these values must stay in step with the game's
// own numbering.
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kItemBoat = 58;
constexpr int32_t kItemBread = 59;
constexpr int32_t kItemChest = 60;
constexpr int32_t kItemPole = 65;
constexpr int32_t kItemFloor = 66;
constexpr int32_t kItemLasso = 73;
constexpr int32_t kItemSeed = 79;
constexpr int32_t kItemPickaxe = 84;
constexpr int32_t kItemSword = 85;
constexpr int32_t kItemHoe = 86;
constexpr int32_t kGrass = 39;
constexpr int32_t kSand = 40;
constexpr int32_t kGuiWidth = 1920;
constexpr int32_t kGuiHeight = 1080;
// The world drawings use a square surface, and the player is put at half this side, (200, 200).
constexpr int32_t kWorldSide = 400;
// The longest wait in steps. Step 1001 gives up, even if the world became ready in that same step.
constexpr int32_t kPatience = 1000;

// Field access goes through the player's object index. The draw events need the instance itself,
// which HudStep looks up by id.
const CValue kPlayer(kPlayerObject);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// Tile selection

double g_mouseDirection = 0;

// Replaces the player's get_mouse_direction during the mouse cases. It ignores its arguments and
// returns g_mouseDirection, so a case can choose an exact angle without moving a real mouse.
RValue* FixedDirection(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    *result = *CValue(g_mouseDirection).Raw();
    return result;
}

// One call stands for one step of selection, which is what lets ProbeSelection count still steps
// by calling it in a loop.
void Select(VVObjectBase* self) {
    Game_CallMethodOf(self, kPlayer, v_step_tile_selection);
}

// Prints the selection as whole-tile offsets, so that results don't depend on where the new game
// put the player. A tile 64 pixels right of the centre tile prints _dx 1 and _dy 0. Without a
// selection it prints "noone" and returns early, because there is no tile whose pixel position
// could be read.
void PrintSelected(VVObjectBase* self, const std::string& name) {
    const CValue tile = Game_GetOf(kPlayer, v_selected_tile);
    if (tile == CValue(kNoone)) {
        Print(name, "noone");
        return;
    }
    // Offsets count from the centre of the cleared patch, not from the player's present position.
    const CValue own = PlayerScene_Tile(self, 0, 0);
    Print(name + "_dx",
          (Game_GetOf(tile, v_pixel_x).Real() - Game_GetOf(own, v_pixel_x).Real()) / kTile);
    Print(name + "_dy",
          (Game_GetOf(tile, v_pixel_y).Real() - Game_GetOf(own, v_pixel_y).Real()) / kTile);
}

// The mouse stays where it is, so the movement aims.
void KeepMouse(VVObjectBase* self) {
    Game_SetOf(kPlayer, v_previous_mouse_x, Game_Call(self, f_device_mouse_x_to_gui, 0));
    Game_SetOf(kPlayer, v_previous_mouse_y, Game_Call(self, f_device_mouse_y_to_gui, 0));
}

// The cases build on one another: first the mouse is held still so movement aims, then an object
// is put on the player's own tile, then the mouse aims, and finally the mouse rests until movement
// takes over. Moving the rest loop ahead of the mouse cases would leave it nothing to count down
// from.
void ProbeSelection(VVObjectBase* self) {
    KeepMouse(self);
    // Pixels moved per axis, with positive y pointing down. The set covers no movement, single
    // axes, a diagonal and a movement of less than one pixel.
    const struct {
        const char* name;
        double moveX, moveY;
    } kMoves[] = {{"still", 0, 0},
                  {"right", 2.5, 0},
                  {"up_left", -1.75, -1.75},
                  {"down", 0, 5.5},
                  {"slight", 0.3, 0}};
    for (const auto& m : kMoves) {
        Game_SetOf(kPlayer, v_last_move_x, m.moveX);
        Game_SetOf(kPlayer, v_last_move_y, m.moveY);
        Select(self);
        PrintSelected(self, std::string("move_") + m.name);
    }
    // An object on the player's own tile claims the cursor.
    const CValue own = PlayerScene_Tile(self, 0, 0);
    // The chest is created at the tile's corner and its id is then written into the tile's object
    // field, so that the instance and the tile agree.
    const CValue chest = Game_Call(self, f_instance_create_layer, Game_GetOf(own, v_pixel_x),
                                   Game_GetOf(own, v_pixel_y), "Instances", kObjChest);
    Game_SetOf(own, v_object, chest);
    Game_SetOf(kPlayer, v_last_move_x, 2.5);
    Game_SetOf(kPlayer, v_last_move_y, 0);
    Select(self);
    PrintSelected(self, "claimed");
    // The field is cleared along with the chest, or the mouse cases would run with the id of a
    // destroyed instance on the player's tile.
    Game_Call(self, f_instance_destroy, chest);
    Game_SetOf(own, v_object, kNoone);

    // The mouse aims at fixed directions once it has moved; after 60 still steps the movement
    // aims again.
    const CValue saved = Game_GetOf(kPlayer, v_get_mouse_direction);
    // The real method waits in saved until the rest loop is done. Leaving the replacement in place
    // would keep the player aiming at the last fixed angle.
    Game_SetOf(kPlayer, v_get_mouse_direction, Game_MakeMethod(FixedDirection, self));
    // Multiples of 45 degrees are mixed with angles off them. 29 and 31 lie close together, so a
    // boundary between them would show as two different tiles.
    for (int32_t direction : {0, 29, 31, 45, 90, 135, 180, 200, 270, 315}) {
        g_mouseDirection = direction;
        // No real mouse position is expected at -1, so the stored x differs from the current one
        // and the next selection sees a moved mouse.
        Game_SetOf(kPlayer, v_previous_mouse_x, -1);
        Select(self);
        PrintSelected(self, "mouse_" + std::to_string(direction));
    }
    Print("mouse_controller", Game_GetOf(kPlayer, v_using_controller));
    Print("mouse_delay", Game_GetOf(kPlayer, v_use_mouse_delay));
    // Nothing here writes the previous mouse position any more, so these are consecutive still
    // steps. Only 59 and 60 are printed, to show the value just before the change and at it.
    for (int32_t still = 1; still <= 60; ++still) {
        Select(self);
        if (still >= 59)
            Print("rest_" + std::to_string(still), Game_GetOf(kPlayer, v_using_controller));
    }
    PrintSelected(self, "rested");
    Game_SetOf(kPlayer, v_get_mouse_direction, saved);

    // Outside every chunk nothing is selected.
    Game_SetOf(kPlayer, v_x, 100);
    Game_SetOf(kPlayer, v_y, 100);
    Select(self);
    PrintSelected(self, "outside");
    // Tiles are looked up from the cleared centre, so only the player's own position has to be put
    // back.
    Game_SetOf(kPlayer, v_x, PlayerScene_CentreX());
    Game_SetOf(kPlayer, v_y, PlayerScene_CentreY());
}

// Action labels

enum TileObject { NO_OBJECT, CHEST, GONE_CHEST };

// One row describes the stack in hotbar column 0 and the state of the tile to the right of the
// centre. With noTile that tile is still prepared, but the player's selection is set to noone.
struct LabelCase {
    const char* name;
    int32_t item;
    bool water;
    bool tilled;
    int32_t sprite;
    // GONE_CHEST differs from NO_OBJECT: the tile keeps the id of a chest that has already been
    // destroyed, so the label method meets a stale id.
    TileObject object;
    bool inBoat;
    bool noTile;
};

// Many rows form pairs that differ in one field, such as pole_water and pole_land, so a changed
// label can be traced to that field. The pole_water row puts one pole in column 0, sets water on
// the tile and prints label_pole_water.
const LabelCase kLabels[] = {
    {"empty", kNoone, false, false, kGrass, NO_OBJECT, false, false},
    {"bread", kItemBread, false, false, kGrass, NO_OBJECT, false, false},
    {"lasso", kItemLasso, false, false, kGrass, NO_OBJECT, false, false},
    {"boat_water", kItemBoat, true, false, kGrass, NO_OBJECT, false, false},
    {"boat_land", kItemBoat, false, false, kGrass, NO_OBJECT, false, false},
    {"chest_land", kItemChest, false, false, kGrass, NO_OBJECT, false, false},
    {"chest_water", kItemChest, true, false, kGrass, NO_OBJECT, false, false},
    {"floor", kItemFloor, false, false, kGrass, NO_OBJECT, false, false},
    {"hoe_grass", kItemHoe, false, false, kGrass, NO_OBJECT, false, false},
    {"hoe_sand", kItemHoe, false, false, kSand, NO_OBJECT, false, false},
    {"pole_water", kItemPole, true, false, kGrass, NO_OBJECT, false, false},
    {"pole_land", kItemPole, false, false, kGrass, NO_OBJECT, false, false},
    {"seed_tilled", kItemSeed, false, true, kGrass, NO_OBJECT, false, false},
    {"seed_untilled", kItemSeed, false, false, kGrass, NO_OBJECT, false, false},
    {"sword", kItemSword, false, false, kGrass, NO_OBJECT, false, false},
    {"pickaxe", kItemPickaxe, false, false, kGrass, NO_OBJECT, false, false},
    {"bread_chest", kItemBread, false, false, kGrass, CHEST, false, false},
    {"bread_gone_chest", kItemBread, false, false, kGrass, GONE_CHEST, false, false},
    {"boat_exit", kItemSword, false, false, kGrass, NO_OBJECT, true, false},
    {"boat_exit_empty", kNoone, false, false, kGrass, NO_OBJECT, true, false},
    {"boat_on_water", kNoone, true, false, kGrass, NO_OBJECT, true, false},
    {"boat_chest", kItemBread, false, false, kGrass, CHEST, true, false},
    {"no_tile", kItemBread, false, false, kGrass, NO_OBJECT, false, true},
};

// Every row writes all the fields it uses, so no case inherits a value from the row before and
// rows may be reordered.
void ProbeLabels(VVObjectBase* self) {
    const CValue tile = PlayerScene_Tile(self, 1, 0);
    Game_SetOf(kPlayer, v_selected_hotbar_slot, 0);
    for (const LabelCase& c : kLabels) {
        // An empty hand is asked for with amount 0, which PlayerScene_Give turns into an empty
        // stack.
        PlayerScene_Give(self, 0, c.item, c.item == kNoone ? 0 : 1);
        Game_SetOf(tile, v_water, c.water);
        Game_SetOf(tile, v_tilled, c.tilled);
        Game_SetOf(tile, v_sprite, c.sprite);
        CValue chest(kNoone);
        if (c.object != NO_OBJECT)
            chest = Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                              Game_GetOf(tile, v_pixel_y), "Instances", kObjChest);
        // Destroyed before its id is stored, which is what makes the stale id of this case.
        if (c.object == GONE_CHEST) Game_Call(self, f_instance_destroy, chest);
        Game_SetOf(tile, v_object, chest);
        Game_SetOf(kPlayer, v_in_boat, c.inBoat);
        Game_SetOf(kPlayer, v_selected_tile, c.noTile ? CValue(kNoone) : tile);
        Print(std::string("label_") + c.name,
              Game_CallMethodOf(self, kPlayer, v_get_activate_action_text));
        // The GONE_CHEST instance was destroyed above, so only a living chest is removed here.
        if (c.object == CHEST) Game_Call(self, f_instance_destroy, chest);
        Game_SetOf(tile, v_object, kNoone);
    }
    // Resets the shared tile whatever the last row was, because the drawings that follow select
    // this same tile.
    Game_SetOf(kPlayer, v_in_boat, false);
    Game_SetOf(tile, v_water, false);
    Game_SetOf(tile, v_tilled, false);
    Game_SetOf(tile, v_sprite, kGrass);
}

// Drawings

// Runs the drawing into a cleared surface and saves its pixels as name.bin.
template <class F>
void Capture(VVObjectBase* self, const std::string& name, int32_t w, int32_t h, F draw) {
    const CValue surface = Game_Call(self, f_surface_create, w, h);
    Game_Call(self, f_surface_set_target, surface);
    // A new surface has undefined contents. Clearing to colour 0 and alpha 0 makes untouched
    // pixels come out as zero bytes, so the saved files can be compared.
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    draw();
    // Drawing must go back to the previous target before this surface is read and freed.
    Game_Call(self, f_surface_reset_target);
    // Four bytes a pixel in a fixed-size buffer: 1920 x 1080 gives 8,294,400 bytes, and 400 x 400
    // gives 640,000.
    const CValue buffer = Game_Call(self, f_buffer_create, w * h * 4, 0, 1);
    Game_Call(self, f_buffer_get_surface, buffer, surface, 0);
    Game_Call(self, f_buffer_save, buffer, name + ".bin");
    // Buffers and surfaces are not collected by the engine, so both are released here after every
    // capture.
    Game_Call(self, f_buffer_delete, buffer);
    Game_Call(self, f_surface_free, surface);
}

// The slot is a hotbar column. ProbeHud fills columns 0 and 2 only, so slot 4 shows whatever the
// new game left there.
struct HudCase {
    const char* name;
    int32_t slot;
    bool wall;
    bool sprinting;
    bool noTile;
    double fade;
    bool loading;
};

// The first row is the plain case. The others vary it, mostly by one field; hud_break changes both
// the slot and the wall.
const HudCase kHuds[] = {
    {"hud_eat", 2, false, false, false, 0, false},
    {"hud_break", 4, true, false, false, 0, false},
    {"hud_sprint", 2, false, true, false, 0, false},
    {"hud_no_tile", 2, false, false, true, 0, false},
    {"hud_faded", 2, false, false, false, 1, false},
    {"hud_loading", 2, false, false, false, 0, true},
};

// Calls the Draw GUI event function directly, with the player as both self and other, once per
// row.
void ProbeHud(VVObjectBase* self, VVObjectBase* player) {
    const CValue tile = PlayerScene_Tile(self, 1, 0);
    PlayerScene_Give(self, 0, kItemSword, 1);
    PlayerScene_Give(self, 2, kItemBread, 1);
    for (const HudCase& c : kHuds) {
        Game_SetOf(kPlayer, v_selected_hotbar_slot, c.slot);
        Game_SetOf(tile, v_wall_tile, c.wall ? kWallStone : kNoone);
        Game_SetOf(kPlayer, v_sprinting, c.sprinting);
        Game_SetOf(kPlayer, v_selected_tile, c.noTile ? CValue(kNoone) : tile);
        Game_SetOf(kObjPostProcessing, v_fade_alpha, c.fade);
        Game_SetGlobal(v_loading, c.loading);
        Capture(self, c.name, kGuiWidth, kGuiHeight,
                [&] { lfc_Object_obj_player_Draw_64(player, player); });
        // Lowered straight after the capture, so the loading flag is up only while the case is
        // drawn.
        Game_SetGlobal(v_loading, false);
        // Draw alpha is global drawing state that Capture doesn't reset, so a value the event left
        // behind would carry over into the next drawing.
        Print(std::string(c.name) + "_alpha_after", Game_Call(self, f_draw_get_alpha));
    }
    Game_SetOf(tile, v_wall_tile, kNoone);
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 0);
    Game_SetOf(kPlayer, v_sprinting, false);
}

// The amount is the bread in column 2, where 0 empties the slot. Facing goes into image_xscale,
// where -1 mirrors the player.
struct WorldCase {
    const char* name;
    int32_t amount;
    bool fishing;
    int32_t facing;
    bool loading;
};

const WorldCase kWorlds[] = {
    {"held_none", 0, false, 1, false}, {"held_one", 1, false, 1, false},
    {"held_two", 2, false, 1, false},  {"fish_right", 0, true, 1, false},
    {"fish_left", 0, true, -1, false}, {"world_loading", 2, true, 1, true},
};

// The player at the middle of a small surface.
void ProbeWorldDraw(VVObjectBase* self, VVObjectBase* player) {
    // Must be the column that PlayerScene_Give fills below, or the held item would not be the
    // case's bread.
    Game_SetOf(kPlayer, v_selected_hotbar_slot, 2);
    Game_SetOf(kPlayer, v_fish_bar_percent, 0);
    // The surface covers coordinates 0 to 400, so the player is moved into its middle for these
    // drawings.
    Game_SetOf(kPlayer, v_x, kWorldSide / 2);
    Game_SetOf(kPlayer, v_y, kWorldSide / 2);
    for (const WorldCase& c : kWorlds) {
        PlayerScene_Give(self, 2, kItemBread, c.amount);
        Game_SetOf(kPlayer, v_state, c.fishing ? "FISHING" : "IN_MENU");
        Game_SetOf(kPlayer, v_image_xscale, c.facing);
        Game_SetGlobal(v_loading, c.loading);
        Capture(self, c.name, kWorldSide, kWorldSide, [&] {
            // Text alignment is also global drawing state. Setting it inside the capture gives
            // every case the same start, whatever was drawn before.
            Game_Call(self, f_draw_set_halign, 0);
            Game_Call(self, f_draw_set_valign, 0);
            lfc_Object_obj_player_Draw_0(player, player);
        });
        Game_SetGlobal(v_loading, false);
    }
    // Ends the fishing state of the last row and returns the player to the patch.
    Game_SetOf(kPlayer, v_state, "IN_MENU");
    Game_SetOf(kPlayer, v_x, PlayerScene_CentreX());
    Game_SetOf(kPlayer, v_y, PlayerScene_CentreY());
}

int32_t g_frame = 0;

// PlayerScene_Ready comes before the patience check because its first call starts the new game.
// Steps spent waiting count towards the limit, and a run that never becomes ready prints no_world
// and still ends the probe.
void HudStep(VVObjectBase* self) {
    const bool ready = PlayerScene_Ready(self);
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (!ready) return;
    // Radius 3 clears 7 x 7 tiles, which covers the neighbours that the cases select.
    PlayerScene_Clear(self, 3);
    Game_SetOf(kPlayer, v_state, "IN_MENU");
    ProbeSelection(self);
    ProbeLabels(self);
    VVObjectBase* player = Instance_FindById(Game_GetOf(kPlayer, v_id).Int());
    ProbeHud(self, player);
    ProbeWorldDraw(self, player);
    Probe_End(self);
}

// Registration happens while globals are initialised, and the variable exists only to run it. The
// set-up callback is empty because HudStep does all the work.
const bool g_registered = Probe_Register({"player_hud", [](VVObjectBase*, int32_t) {}, HudStep});

} // namespace
