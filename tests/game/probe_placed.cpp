// The "placed_world" scenario: a new game with a chest, crops, trees, structures, a torch and a
// hole driller placed around the player as the player's placing does. The chest is filled, the
// hole drilled and the game saved (slot 1); the chest is emptied, the crops harvested, the tree
// felled, a wall piece and the torch broken, and the hole entered, which saves again (slot 2);
// once the caves have built their ladder it is climbed, which saves the caves in the same slot as
// a player's game does, so that the overworld loads from its file. A swaying plant's flick after
// a hit is followed and the plant and its shadows are drawn into a surface. The probe calls
// activate and damage itself; the driller's arm animations are ended as the animation player
// would end them.
#include <map>
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_objects.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(SAVE_SLOT)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(tilled)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(sprite_id)
GAME_VAR(drilling)
GAME_VAR(drill_ticks)
GAME_VAR(stage)
GAME_VAR(life)
GAME_VAR(wobble_time)
GAME_VAR(damage_wobble)
GAME_VAR(wobble_strength)
GAME_VAR(draw_current)
GAME_VAR(draw_frame_shadow)
GAME_VAR(light)
GAME_VAR(fading)
GAME_VAR(activate)
GAME_VAR(damage)
GAME_VAR(max_age)
GAME_VAR(animation_end)
GAME_VAR(add_item)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(object_get_name)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(buffer_create)
GAME_FUNCTION(buffer_get_surface)
GAME_FUNCTION(buffer_save)
GAME_FUNCTION(buffer_delete)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjCropGarlic = 23;
constexpr int32_t kObjDiscoPlant = 33;
constexpr int32_t kObjFlowerBlue = 38;
constexpr int32_t kObjCropWheat = 24;
constexpr int32_t kObjForestTree = 42;
constexpr int32_t kObjHoleDriller = 56;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTorch = 118;
constexpr int32_t kObjWoodFence = 122;
constexpr int32_t kObjWoodWalls = 123;

int32_t g_phase = 0;
int32_t g_wait = 0;
CProbeArea g_area;

// A swaying plant hit once: its flick over the next sway steps, and the idle sway's advance.
void FoliageFlick(VVObjectBase* self) {
    const CValue plant = g_area.Place(self, -2, 2, kObjDiscoPlant);
    const double phase = Game_GetOf(plant, v_wobble_time).Real();
    Game_CallMethodOf(self, plant, v_damage);
    std::string flick;
    for (int32_t i = 0; i < 21; ++i) {
        ProbeObjects_Steps(plant, 1);
        flick += ProbeObjects_Number(Game_GetOf(plant, v_damage_wobble).Real()) + ";";
    }
    Probe_Print("foliage_flick", flick);
    Probe_Print("foliage_phase_advance", Game_GetOf(plant, v_wobble_time).Real() - phase);
    Probe_Print("foliage_life", Game_GetOf(plant, v_life));
}

// A swaying plant drawn into a surface, five panels of 128 x 128 with the plant's origin at
// (64, 64) of each: plain, with a hit offset of 20, and its shadow at 180, 270 and 90 degrees;
// the pixels are saved (RGBA, rows top first) as "foliage_draw.bin".
void FoliageDraw(VVObjectBase* self) {
    constexpr int32_t kPanel = 128;
    const CValue plant =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjFlowerBlue);
    Game_SetOf(plant, v_wobble_strength, 0);
    Game_SetOf(plant, v_y, kPanel / 2);
    const CValue surface = Game_Call(self, f_surface_create, 5 * kPanel, kPanel);
    Game_Call(self, f_surface_set_target, surface);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    const auto at = [&](int32_t panel) { Game_SetOf(plant, v_x, panel * kPanel + kPanel / 2); };
    at(0);
    Game_CallMethodOf(self, plant, v_draw_current);
    at(1);
    Game_SetOf(plant, v_damage_wobble, 20);
    Game_CallMethodOf(self, plant, v_draw_current);
    const double angles[] = {180, 270, 90};
    for (int32_t k = 0; k < 3; ++k) {
        at(2 + k);
        Game_CallMethodOf(self, plant, v_draw_frame_shadow, 0, angles[k], 1);
    }
    Game_Call(self, f_surface_reset_target);
    const CValue buffer = Game_Call(self, f_buffer_create, 5 * kPanel * kPanel * 4, 0, 1);
    Game_Call(self, f_buffer_get_surface, buffer, surface, 0);
    Game_Call(self, f_buffer_save, buffer, "foliage_draw.bin");
    Game_Call(self, f_buffer_delete, buffer);
    Game_Call(self, f_surface_free, surface);
    Game_Call(self, f_instance_destroy, plant);
}

struct CPlaced {
    const char* name;
    int32_t i, j, object;
};

const CPlaced kPlaced[] = {
    {"fence_w", -1, -3, kObjWoodFence}, {"fence_e", 0, -3, kObjWoodFence},
    {"wall_x", 1, -3, kObjWoodWalls},   {"wall_n", 3, -3, kObjWoodWalls},
    {"wall_m", 3, -2, kObjWoodWalls},   {"wall_s", 3, -1, kObjWoodWalls},
    {"wall_far", -3, 2, kObjWoodWalls}, {"wall_far_s", -3, 3, kObjWoodWalls},
    {"chest", -2, -1, kObjChest},       {"driller", 1, -1, kObjHoleDriller},
    {"torch", -3, 0, kObjTorch},        {"garlic", -1, 1, kObjCropGarlic},
    {"wheat", 0, 1, kObjCropWheat},     {"sapling", 1, 1, kObjForestTree},
    {"tree", 2, 1, kObjForestTree},
};

std::map<std::string, CValue> g_objects;
CValue g_hole;

void PrintTile(VVObjectBase* self, const std::string& name, int32_t i, int32_t j) {
    const CValue tile = g_area.Tile(self, i, j);
    Probe_Print("tile_" + name, ProbeObjects_Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                                    ProbeObjects_Number(Game_GetOf(tile, v_pixel_y).Real()));
}

void Save(VVObjectBase* self, int32_t slot) {
    Game_SetGlobal(v_SAVE_SLOT, slot);
    Game_Script(lfc_Script_scr_save_game, self);
}

// Places everything, fills the chest, plants and drills.
void BuildWorld(VVObjectBase* self) {
    g_area.Clear(self, 4);
    for (const CPlaced& placed : kPlaced) {
        if (placed.object == kObjCropGarlic || placed.object == kObjCropWheat)
            Game_SetOf(g_area.Tile(self, placed.i, placed.j), v_tilled, true);
        g_objects[placed.name] = g_area.Place(self, placed.i, placed.j, placed.object);
        PrintTile(self, placed.name, placed.i, placed.j);
    }
    PrintTile(self, "hole", 2, -1);
    const CValue chest = g_objects["chest"];
    ProbeObjects_SetSlot(self, chest, 0, 0, ProbeObjects_Stack(self, 88, 5));
    ProbeObjects_SetSlot(self, chest, 2, 1, ProbeObjects_Stack(self, 75, 3));
    ProbeObjects_SetSlot(self, chest, 1, 2, ProbeObjects_Stack(self, 71, 1));
    Game_CallMethodOf(self, g_objects["wheat"], v_max_age);
    Game_CallMethodOf(self, g_objects["tree"], v_max_age);

    const CValue driller = g_objects["driller"];
    Game_CallMethodOf(self, driller, v_activate);
    Probe_Print("driller_activated", Game_GetOf(driller, v_sprite_id));
    Game_CallMethodOf(self, driller, v_animation_end);
    Probe_Print("driller_extended", Game_GetOf(driller, v_sprite_id));
    Game_CallMethodOf(self, driller, v_activate);
    Probe_Print("driller_again", Game_GetOf(driller, v_sprite_id));
    ProbeObjects_Steps(driller, 1);
    Probe_Print("driller_ticks_1", Game_GetOf(driller, v_drill_ticks));
    ProbeObjects_Steps(driller, 298);
    Probe_Print("driller_hole_at_299", Game_GetOf(g_area.Tile(self, 2, -1), v_object));
    ProbeObjects_Steps(driller, 1);
    g_hole = Game_GetOf(g_area.Tile(self, 2, -1), v_object);
    Probe_Print("driller_hole",
                Game_Call(self, f_object_get_name, Game_GetOf(g_hole, v_object_index)));
    Probe_Print("driller_retracting", Game_GetOf(driller, v_sprite_id));
    Probe_Print("driller_drilling", Game_GetOf(driller, v_drilling));
    Game_CallMethodOf(self, driller, v_animation_end);
    Probe_Print("driller_idle", Game_GetOf(driller, v_sprite_id));
    Game_CallMethodOf(self, driller, v_activate);
    Probe_Print("driller_blocked", Game_GetOf(driller, v_sprite_id));
}

void PrintBuilt(VVObjectBase* self) {
    for (const char* piece :
         {"fence_w", "fence_e", "wall_x", "wall_n", "wall_m", "wall_s", "wall_far"})
        Probe_Print(std::string("frame_") + piece, Game_GetOf(g_objects[piece], v_image_index));
    const CValue torch = g_objects["torch"];
    const CValue light = Game_GetOf(torch, v_light);
    Probe_Print("torch_light_dx", Game_GetOf(light, v_x).Real() - Game_GetOf(torch, v_x).Real());
    Probe_Print("torch_light_dy", Game_GetOf(light, v_y).Real() - Game_GetOf(torch, v_y).Real());
    const CValue tile = g_area.Tile(self, 2, -1);
    Probe_Print("hole_dx", Game_GetOf(g_hole, v_x).Real() - Game_GetOf(tile, v_pixel_x).Real());
    Probe_Print("hole_dy", Game_GetOf(g_hole, v_y).Real() - Game_GetOf(tile, v_pixel_y).Real());
    for (const char* crop : {"garlic", "wheat", "sapling", "tree"})
        Probe_Print(std::string("stage_") + crop, Game_GetOf(g_objects[crop], v_stage));
}

// Empties the chest into the player, harvests, fells and breaks, as the player's hands would.
void Harvest(VVObjectBase* self) {
    ProbeObjects_SetInventory(self, "");
    const CValue chest = g_objects["chest"];
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r) {
            const CValue stack = Game_GetOf(chest, v_inventory)[c][r];
            if (ProbeObjects_IsNoone(Game_GetOf(stack, v_item_asset))) continue;
            Game_CallMethodOf(self, kObjPlayer, v_add_item, stack);
            ProbeObjects_SetSlot(self, chest, c, r, ProbeObjects_Stack(self, kNoone, 0));
        }
    Probe_Print("chest_emptied", ProbeObjects_InventoryText(chest, kNoone));
    Probe_Print("player_after_chest", ProbeObjects_InventoryText(kObjPlayer, kNoone));
    const struct {
        const char* name;
        int32_t hits;
    } cuts[] = {{"garlic", 1}, {"wheat", 1}, {"tree", 3}, {"wall_m", 3}, {"torch", 1}};
    // A piece gone without a refresh leaves its neighbour's join; only a change within 200
    // pixels would refresh it.
    Game_Call(self, f_instance_destroy, g_objects["wall_far_s"]);
    const CValue light = Game_GetOf(g_objects["torch"], v_light);
    for (const auto& cut : cuts) {
        ProbeObjects_DestroyAll(self, kObjItem);
        for (int32_t hit = 0; hit < cut.hits; ++hit)
            Game_CallMethodOf(self, g_objects[cut.name], v_damage);
        Probe_Print(std::string("drops_") + cut.name, ProbeObjects_DroppedCounts(self));
        Probe_Print(std::string("gone_") + cut.name,
                    !ProbeObjects_Exists(self, g_objects[cut.name]));
    }
    Probe_Print("torch_light_alive", ProbeObjects_Exists(self, light));
    Probe_Print("torch_light_fading", Game_GetOf(light, v_fading));
    Probe_Print("frame_wall_n_after", Game_GetOf(g_objects["wall_n"], v_image_index));
    Probe_Print("frame_wall_s_after", Game_GetOf(g_objects["wall_s"], v_image_index));
    Probe_Print("frame_wall_far_after", Game_GetOf(g_objects["wall_far"], v_image_index));
    ProbeObjects_DestroyAll(self, kObjItem);
}

void WorldStep(VVObjectBase* self) {
    if (!ProbeObjects_Start(self, &g_phase)) return;
    const CValue room = Game_GetBuiltin(self, v_room);
    switch (g_phase) {
    case 1:
        if (room != CValue(kRoomOverworld) || !ProbeObjects_AreaReady(self, &g_area)) return;
        BuildWorld(self);
        g_phase = 2;
        return;
    case 2:
        if (++g_wait < 4) return;
        PrintBuilt(self);
        Save(self, 1);
        Harvest(self);
        FoliageFlick(self);
        FoliageDraw(self);
        g_wait = 0;
        g_phase = 3;
        return;
    case 3:
        if (++g_wait < 3) return;
        // Entering the hole saves the world as it is now.
        Game_SetGlobal(v_SAVE_SLOT, 2);
        Game_CallMethodOf(self, g_hole, v_activate);
        g_phase = 4;
        return;
    case 4: {
        if (room != CValue(kRoomCaves) || ProbeObjects_WorldBusy()) return;
        const CValue tile =
            ProbeObjects_TileAt(self, Game_GetOf(kObjPlayer, v_ladder_spawn_x).Real(),
                                Game_GetOf(kObjPlayer, v_ladder_spawn_y).Real());
        if (ProbeObjects_IsNoone(tile)) return;
        const CValue ladder = Game_GetOf(tile, v_object);
        if (ProbeObjects_IsNoone(ladder) || !ProbeObjects_Exists(self, ladder) ||
            Game_GetOf(ladder, v_object_index) != CValue(kObjLadder))
            return;
        Probe_Print("ladder_tile", ProbeObjects_Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                                       ProbeObjects_Number(Game_GetOf(tile, v_pixel_y).Real()));
        Probe_Print("ladder_x", Game_GetOf(ladder, v_x));
        Probe_Print("ladder_y", Game_GetOf(ladder, v_y));
        Game_CallMethodOf(self, ladder, v_activate);
        g_phase = 5;
        return;
    }
    case 5:
        if (room != CValue(kRoomOverworld) || ProbeObjects_WorldBusy()) return;
        Probe_Print("climbed_x", Game_GetOf(kObjPlayer, v_x));
        Probe_Print("climbed_y", Game_GetOf(kObjPlayer, v_y));
        Probe_End(self);
        return;
    }
}

const bool g_registered = Probe_Register({"placed_world", nullptr, WorldStep});

} // namespace
