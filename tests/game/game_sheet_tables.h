// The game's asset tables as its data file must hold them: objects, sprites, sounds, fonts,
// shaders, curves and rooms by index. Data only; game_sheet_test.cpp reads the built file back
// and compares.
#pragma once

#include <cstdint>
#include <vector>

namespace sheet {

// An object: parent and sprite (-1 for none), its persistent flag, and the events it defines
// itself, as the suffixes of their code entries.
struct Object {
    const char* name;
    // An index into this same table that may point forward, so a chain needs the whole table at
    // hand. obj_dark_forest_tree goes to 119 (obj_tree), 25 (obj_crop), 124 (obj_world_object) and
    // 98 (obj_master2d), which has -1.
    int32_t parent;
    // An index into kSprites and the object's own setting: obj_crop has -1 while its child
    // obj_crop_garlic has 18.
    int32_t sprite;
    // Given per object, not taken from the parent: obj_player has it set, its parent obj_master2d
    // does not.
    bool persistent;
    // Suffixes are parted by single spaces; underscores belong to the suffix, as in
    // Collision_obj_player. Events of a parent are not repeated: obj_button_checkbox lists no Step
    // although obj_button does.
    const char* events;
};

// The position of a row is the object's index, 0 to 124. Inserting, removing or sorting rows
// shifts the parent numbers here and the object numbers in kRooms, and obj_unused_11 keeps index
// 11 taken for the same reason. The fence and wall items reuse sprites 47 and 49 of the placed
// obj_wood_fence and obj_wood_walls, while the other children of obj_item have sprites from 99 up.
inline const Object kObjects[] = {
    {"obj_attack", -1, 1, false, "Create Other_7 Draw"},
    {"obj_bat", 36, 2, false, "PreCreate Create Step"},
    {"obj_button", 121, -1, false, "PreCreate Create Step"},
    {"obj_button_checkbox", 2, -1, false, "PreCreate Create"},
    {"obj_button_radio", 3, -1, false, "PreCreate Create Step Draw"},
    {"obj_camera", -1, -1, false, "PreCreate Create Other_4 Step Draw Draw_64"},
    {"obj_capybeara_night", 36, 3, false, "PreCreate Create Step"},
    {"obj_capybeara", 36, 3, false, "PreCreate Create Step"},
    {"obj_cave_hole", 124, 6, false, "PreCreate Create Step"},
    {"obj_chest", 19, 8, false, "PreCreate"},
    {"obj_chicken", 36, 12, false, "PreCreate Create Step"},
    {"obj_unused_11", -1, -1, false, ""},
    {"obj_chunk_loader_caves", 14, -1, false, "PreCreate Create"},
    {"obj_chunk_loader_overworld", 14, -1, false, "PreCreate Create Step"},
    {"obj_chunk_loader", -1, -1, false, "PreCreate Create Step Other_4 Other_5 Draw_64"},
    {"obj_chunk_renderer", -1, -1, false, "Create Draw"},
    {"obj_chunk", -1, -1, false, "Create Step Draw"},
    {"obj_collider", 98, 24, false, "PreCreate Step"},
    {"obj_collision_event", -1, 24, false, "PreCreate Create Step"},
    {"obj_container", 124, -1, false, "PreCreate Create"},
    {"obj_cooking_light", 94, -1, false, "PreCreate"},
    {"obj_cooking_station", 112, 16, false, "PreCreate Create Step Draw CleanUp"},
    {"obj_crafting_station", 112, 13, false, "PreCreate Create"},
    {"obj_crop_garlic", 25, 18, false, "PreCreate Create"},
    {"obj_crop_wheat", 25, 20, false, "PreCreate Create"},
    {"obj_crop", 124, -1, false, "PreCreate Create Step"},
    {"obj_dark_forest_tree", 119, 21, false, "PreCreate"},
    {"obj_day_night_cycle", -1, -1, false, "Create Step"},
    {"obj_death_particles", -1, 23, false, "Create Other_7"},
    {"obj_desert_cactus", 124, 4, false, "PreCreate"},
    {"obj_desert_grass", 40, 25, false, "PreCreate"},
    {"obj_dialog", -1, -1, false, "PreCreate Create Step Draw_64"},
    {"obj_disco_chicken", 36, 12, false, "PreCreate Create Step"},
    {"obj_disco_plant", 40, 26, false, "PreCreate"},
    {"obj_dropdown", 2, -1, false, "PreCreate Create Step CleanUp"},
    {"obj_entity_attack", -1, 27, false, "Create Other_7 Draw"},
    {"obj_entity", 98, -1, false, "PreCreate Create Step"},
    {"obj_float_text", -1, -1, false, "PreCreate Create Step Draw"},
    {"obj_flower_blue", 40, 28, false, "PreCreate"},
    {"obj_flower_sunflower", 40, 31, false, "PreCreate"},
    {"obj_foliage", 124, -1, false, "PreCreate Create Step"},
    {"obj_forest_grass", 40, 32, false, "PreCreate Create"},
    {"obj_forest_tree", 119, 33, false, "PreCreate"},
    {"obj_gui_cooking", 54, -1, false, "Create"},
    {"obj_gui_crafting", 54, -1, false, "Create"},
    {"obj_gui_creative", 46, -1, false, "Create"},
    {"obj_gui_inventory", 54, -1, false, "Create"},
    {"obj_gui_manager", -1, -1, false, "Create Alarm_0 Step Draw_64"},
    {"obj_gui_pause_menu", 54, -1, false, "Create Step Destroy CleanUp"},
    {"obj_gui_player_crafting", 54, -1, false, "Create"},
    {"obj_gui_player_inventory", 46, -1, false, "Create"},
    {"obj_gui_settings", 54, -1, false, "Create Step Destroy CleanUp"},
    {"obj_gui_smelting", 54, -1, false, "Create"},
    {"obj_gui_talent_tree", 54, -1, false, "Create"},
    {"obj_gui", -1, -1, false, "Create"},
    {"obj_headstone", 124, 35, false, "PreCreate Create"},
    {"obj_hole_driller", 124, 41, false, "PreCreate Create Step CleanUp"},
    {"obj_init", -1, -1, false, "Other_4"},
    {"obj_item_boat", 89, 99, false, ""},
    {"obj_item_bread", 89, 100, false, ""},
    {"obj_item_chest", 89, 101, false, ""},
    {"obj_item_cooking_station", 89, 102, false, ""},
    {"obj_item_crafting_station", 89, 103, false, ""},
    {"obj_item_dark_sapling", 89, 104, false, "Create"},
    {"obj_item_disco_plant", 89, 105, false, ""},
    {"obj_item_fishing_pole", 89, 106, false, ""},
    {"obj_item_floor_wood", 89, 107, false, ""},
    {"obj_item_flower_blue", 89, 108, false, ""},
    {"obj_item_flower_sunflower", 89, 109, false, ""},
    {"obj_item_garlic_bread", 89, 110, false, ""},
    {"obj_item_garlic_soup", 89, 111, false, ""},
    {"obj_item_garlic", 89, 112, false, ""},
    {"obj_item_hole_drill", 89, 113, false, ""},
    {"obj_item_lasso", 89, 114, false, ""},
    {"obj_item_pine_sapling", 89, 115, false, "Create"},
    {"obj_item_rock", 89, 116, false, ""},
    {"obj_item_sapling", 89, 117, false, "Create"},
    {"obj_item_smelting_station", 89, 118, false, ""},
    {"obj_item_torch", 89, 119, false, ""},
    {"obj_item_wheat_seed", 89, 120, false, ""},
    {"obj_item_wheat", 89, 121, false, ""},
    {"obj_item_wild_garlic", 89, 122, false, ""},
    {"obj_item_wood_bowl", 89, 123, false, ""},
    {"obj_item_wood_fence", 89, 47, false, "Create"},
    {"obj_item_wood_pickaxe", 89, 125, false, ""},
    {"obj_item_wood_sword", 89, 126, false, ""},
    {"obj_item_wood_till", 89, 127, false, ""},
    {"obj_item_wood_wall", 89, 49, false, "Create"},
    {"obj_item_wood", 89, 129, false, ""},
    {"obj_item", -1, -1, false, "Create Step Collision_obj_player Draw"},
    {"obj_ladder", 124, 37, false, "PreCreate Create"},
    {"obj_laser_light", 94, -1, false, "PreCreate"},
    {"obj_laser_red", -1, 40, false, "Create Step Collision_obj_player Destroy"},
    {"obj_lasso", -1, 48, false, "Create Step Draw"},
    {"obj_light", -1, -1, false, "PreCreate Create Step Destroy"},
    {"obj_lighting", -1, -1, false, "Create"},
    {"obj_location", -1, 42, false, "PreCreate Step"},
    {"obj_logette", 36, 63, false, "PreCreate Create Step"},
    {"obj_master2d", -1, -1, false, "PreCreate Create Step Draw Draw_73 CleanUp"},
    {"obj_music", -1, -1, false, "Create Other_4 Other_5 Step"},
    {"obj_pine_tree", 119, 43, false, "PreCreate Create Alarm_0"},
    {"obj_plains_grass", 40, 44, false, "Create"},
    {"obj_player_light", 94, -1, false, "PreCreate Step"},
    {"obj_player", 98, 72, true, "PreCreate Create Step Alarm_0 Other_4 Draw Draw_64"},
    {"obj_post_processing", -1, -1, true, "Create Step Draw_64"},
    {"obj_rock", 124, 45, false, "PreCreate Create"},
    {"obj_room_scripts", -1, -1, true, "Other_4"},
    {"obj_scr_teleport", -1, -1, true, "PreCreate Create Alarm_0"},
    {"obj_slider", 121, -1, false, "PreCreate Create Step Draw"},
    {"obj_smelting_light", 94, -1, false, "PreCreate"},
    {"obj_smelting_station", 112, 81, false, "PreCreate Create Step Draw CleanUp"},
    {"obj_spawnpoint", -1, 42, false, "PreCreate Step"},
    {"obj_station", 124, -1, false, "PreCreate Create"},
    {"obj_stone_golem", 36, 84, false, "PreCreate Create Step Draw"},
    {"obj_structure", 124, -1, false, "PreCreate Create Alarm_0"},
    {"obj_textbox", 121, -1, false, "PreCreate Create Step Draw"},
    {"obj_title", 121, -1, false, "PreCreate"},
    {"obj_torch_light", 94, -1, false, "PreCreate"},
    {"obj_torch", 124, 46, false, "PreCreate Create Step Alarm_0 Destroy"},
    {"obj_tree", 25, -1, false, "PreCreate Create"},
    {"obj_ui_controls", -1, -1, false, "PreCreate Create Alarm_0 Step"},
    {"obj_ui_element", -1, -1, false, "PreCreate Create Step Draw"},
    {"obj_wood_fence", 114, 47, false, "PreCreate"},
    {"obj_wood_walls", 114, 49, false, "PreCreate"},
    {"obj_world_object", 98, -1, false, "PreCreate Create Step"},
};

// A collision box with inclusive edges; left -1 for the whole frame.
struct Box {
    // Since right and bottom belong to the box, its width is right - left + 1: {10, 22, 21, 31}
    // covers 12 by 10 pixels. Coordinates count from the frame's top left corner, not from the
    // origin, so {8, 24, 55, 63} reaches the last row of a 64 x 64 frame.
    int32_t left, top, right, bottom;
};
// Left alone marks the case and the other three values are filler. The explicit boxes in kSprites
// have a left edge of 0 or more, so none can be mistaken for it.
inline constexpr Box kFullFrame{-1, -1, -1, -1};

// A sprite; no name for an empty slot, origin -1 for a nine-slice sprite whose origin is ignored.
struct Sprite {
    // Null in an empty slot, because {} zeroes the whole struct. Look at the name before the mask:
    // an empty slot's mask is {0, 0, 0, 0}, which would read as a box of one pixel, not as
    // kFullFrame.
    const char* name;
    // Width and height are those of a single frame. The origin need not be the centre: the 64 x 96
    // trees have it at (32, 64), 32 pixels above the bottom edge.
    int32_t width, height, frames, xOrigin, yOrigin;
    // One box serves the sprite whatever its frame count. spr_wood_fence spells out {0, 0, 63,
    // 63}, which covers the same pixels as kFullFrame but does not hold the same values.
    Box mask;
};

// The position of a row is the sprite's index, 0 to 129, and kObjects, kSpriteSpeeds and
// kNineSlices count on it. Empty rows hold their place: without the thirteen after spr_wood_wall
// (49), spr_logette would move from 63 to 50 and obj_logette would point at another sprite. The
// mask of spr_hole_driller covers just the left 64 of its 128 pixels, with the origin in the
// middle of that half.
inline const Sprite kSprites[] = {
    {"spr_wall_soft", 64, 64, 16, 8, 8, kFullFrame},
    {"spr_attack_swing", 48, 48, 4, 24, 24, kFullFrame},
    {"spr_bat", 32, 32, 3, 16, 28, {10, 22, 21, 31}},
    {"spr_capybeara", 64, 48, 13, 32, 44, {20, 34, 43, 47}},
    {"spr_desert_cactus", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_floor_cave", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_cave_hole", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_wall_stone", 64, 64, 16, 8, 8, kFullFrame},
    {"spr_chest", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_chicken_disco_1", 32, 32, 5, 16, 28, {10, 22, 21, 31}},
    {"spr_chicken_disco_2", 32, 32, 5, 16, 28, {10, 22, 21, 31}},
    {"spr_chicken_disco_3", 32, 32, 5, 16, 28, {10, 22, 21, 31}},
    {"spr_chicken", 32, 32, 5, 16, 28, {10, 22, 21, 31}},
    {"spr_crafting_station", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_key_hints", 32, 32, 4, 16, 16, kFullFrame},
    {"spr_progress_bar", 160, 16, 2, 80, 8, kFullFrame},
    {"spr_cooking_station", 64, 64, 5, 32, 32, {8, 24, 55, 63}},
    {"spr_gui_station_bg", 376, 392, 1, 188, 196, kFullFrame},
    {"spr_crop_garlic", 64, 64, 4, 32, 32, {8, 24, 55, 63}},
    {"spr_gui_crafting_bg", 376, 392, 1, 188, 196, kFullFrame},
    {"spr_crop_wheat", 64, 64, 4, 32, 32, {8, 24, 55, 63}},
    {"spr_dark_forest_tree", 64, 96, 3, 32, 64, {20, 56, 43, 95}},
    {"spr_floor_dark_forest", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_death_burst", 64, 64, 8, 32, 32, kFullFrame},
    {"spr_debug_box", 64, 64, 1, 0, 0, kFullFrame},
    {"spr_desert_grass", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_disco_plant", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_entity_swing", 48, 48, 4, 24, 24, kFullFrame},
    {"spr_flower_blue", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_fishing_bar", 16, 96, 1, 8, 96, kFullFrame},
    {"spr_fishing_marker", 20, 8, 1, 10, 4, kFullFrame},
    {"spr_flower_sunflower", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_forest_grass", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_forest_tree", 64, 96, 3, 32, 64, {20, 56, 43, 95}},
    {"spr_floor_spare", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_headstone", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_loading_globe", 128, 128, 1, 64, 64, kFullFrame},
    {"spr_ladder", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_floor_forest", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_floor_plains", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_laser_red", 32, 8, 1, 16, 4, kFullFrame},
    {"spr_hole_driller", 128, 64, 19, 32, 32, {0, 0, 63, 63}},
    {"spr_marker", 32, 32, 1, 16, 32, kFullFrame},
    {"spr_pine_tree", 64, 96, 6, 32, 64, {20, 56, 43, 95}},
    {"spr_plains_grass", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_rock", 64, 64, 1, 32, 32, {8, 24, 55, 63}},
    {"spr_torch", 32, 64, 4, 16, 48, {8, 40, 23, 63}},
    {"spr_wood_fence", 64, 64, 16, 32, 32, {0, 0, 63, 63}},
    {"spr_lasso", 16, 16, 1, 8, 8, kFullFrame},
    {"spr_wood_wall", 64, 64, 16, 32, 32, {0, 0, 63, 63}},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {"spr_logette", 32, 32, 5, 16, 28, {10, 22, 21, 31}},
    {"spr_dialog_box", 96, 96, 1, -1, -1, kFullFrame},
    {"spr_gui_cursor", 32, 32, 1, -1, -1, kFullFrame},
    {},
    {"spr_gui_pause", 192, 488, 1, 96, 244, kFullFrame},
    {},
    {},
    {"spr_tab_crafting", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_tab_talents", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_player", 64, 64, 13, 32, 56, {22, 48, 41, 63}},
    {"spr_radio_off", 24, 24, 1, 12, 12, kFullFrame},
    {"spr_radio_on", 24, 24, 1, 12, 12, kFullFrame},
    {"spr_floor_sand", 64, 64, 1, 8, 8, kFullFrame},
    {"spr_gui_settings", 400, 464, 1, 200, 232, kFullFrame},
    {"spr_slider_handle", 16, 32, 1, 8, 16, kFullFrame},
    {"spr_slider_left", 8, 16, 1, 4, 8, kFullFrame},
    {"spr_slider_right", 8, 16, 1, 4, 8, kFullFrame},
    {"spr_slot", 72, 72, 1, 36, 36, kFullFrame},
    {"spr_smelting_station", 64, 64, 5, 32, 32, {8, 24, 55, 63}},
    {"spr_floor_snow", 64, 64, 1, 8, 8, kFullFrame},
    {},
    {"spr_stone_golem", 128, 128, 31, 64, 120, {40, 100, 87, 127}},
    {"spr_gui_talents", 376, 520, 1, 188, 260, kFullFrame},
    {"spr_wall_cracks", 64, 64, 2, 8, 8, kFullFrame},
    {},
    {"spr_selector", 80, 80, 1, 8, 8, kFullFrame},
    {"spr_floor_wood", 64, 64, 10, 8, 8, kFullFrame},
    {"spr_floor_tilled", 64, 64, 1, 8, 8, kFullFrame},
    {},
    {"spr_gui_frame", 48, 48, 1, -1, -1, kFullFrame},
    {"spr_water_a", 64, 64, 47, 8, 8, kFullFrame},
    {},
    {"spr_water_b", 64, 64, 47, 8, 8, kFullFrame},
    {},
    {},
    {"spr_cross", 48, 48, 1, 24, 24, kFullFrame},
    {"spr_icon_boat", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_bread", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_chest", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_cooking_station", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_crafting_station", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_dark_sapling", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_disco_plant", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_fishing_pole", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_floor_wood", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_flower_blue", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_flower_sunflower", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_garlic_bread", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_garlic_soup", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_garlic", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_hole_drill", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_lasso", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_pine_sapling", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_rock", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_sapling", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_smelting_station", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_torch", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wheat_seed", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wheat", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wild_garlic", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wood_bowl", 64, 64, 1, 32, 32, kFullFrame},
    {},
    {"spr_icon_wood_pickaxe", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wood_sword", 64, 64, 1, 32, 32, kFullFrame},
    {"spr_icon_wood_till", 64, 64, 1, 32, 32, kFullFrame},
    {},
    {"spr_icon_wood", 64, 64, 1, 32, 32, kFullFrame},
};

// The only animated sprites, in frames per second; every other sprite plays at 0.
struct SpriteSpeed {
    // An index into kSprites. A sprite without a row here has speed 0 even if it has many frames,
    // like spr_stone_golem with 31.
    int32_t sprite;
    float fps;
};
// In order these are spr_attack_swing, spr_entity_swing, spr_death_burst and spr_torch; the rows
// are not sorted by index. One pass takes frames / fps seconds: 4 / 20 = 0.2 for the swings, 8 /
// 15 = about 0.53 for the burst and 4 / 8 = 0.5 for the torch.
inline const SpriteSpeed kSpriteSpeeds[] = {{1, 20}, {27, 20}, {23, 15}, {46, 8}};

// Stretched sprites and their border on every side.
struct NineSlice {
    int32_t sprite;
    // In pixels of the unstretched sprite, and below half its side so that a centre is left:
    // spr_gui_cursor keeps 32 - 2 * 6 = 20.
    int32_t border;
};
// These are spr_dialog_box, spr_gui_cursor and spr_gui_frame, the same three that have origin -1
// in kSprites. The two tables must agree, so a row added here needs -1 for both origins there.
inline const NineSlice kNineSlices[] = {{64, 16}, {65, 6}, {92, 16}};

// A sound and its length in seconds (for the music, the least it may last).
struct Sound {
    const char* name;
    double seconds;
};
// Indices run along each line before going down: snd_boat is 1, snd_drill_start 2, snd_cook 3.
// Reflowing the lines is harmless, reordering the entries is not.
inline const Sound kSounds[] = {
    {"snd_music", 614},       {"snd_boat", 0.4},        {"snd_drill_start", 0.6},
    {"snd_cook", 0.6},        {"snd_drill_loop", 1.5},  {"snd_drill_stop", 0.6},
    {"snd_step_cave", 0.12},  {"snd_step_grass", 0.15}, {"snd_hit_soft", 0.2},
    {"snd_pickup", 0.12},     {"snd_hit_stone", 0.25},  {"snd_roll", 0.3},
    {"snd_swing", 0.25},      {"snd_hit_wood", 0.2},    {"snd_click", 0.05},
    {"snd_place_wood", 0.25},
};
// Must stay the index of snd_music in kSounds. If the sounds move and this does not, another sound
// gets the lower bound and the music's 614 seconds count as an exact length.
inline constexpr int32_t kMusic = 0;

// A font and its size in pixels; every font holds ASCII 32-126.
struct Font {
    const char* name;
    float size;
};
// The index follows the order of rows, not size or name: fnt_main, the smallest, is 3. The range
// 32-126 makes 95 characters per font.
inline const Font kFonts[] = {
    {"fnt_dialog", 28}, {"fnt_menu", 32}, {"fnt_title", 36}, {"fnt_main", 18}};

// Uniform::shader counts into this list, so adding a shader anywhere but at the end renumbers rows
// there. Shaders 8, 9 and 12 (shd_greyscale, shd_invert, shd_sepia) have no rows in kUniforms.
inline const char* const kShaders[] = {
    "shd_shadow",    "shd_lighting", "shd_glow",    "shd_outline",   "shd_bloom",
    "shd_chromatic", "shd_crt",      "shd_palette", "shd_greyscale", "shd_invert",
    "shd_pixelate",  "shd_taa",      "shd_sepia",   "shd_vignette"};

// A uniform the game sets: its vector size, its array size (0 for none) and whether it is an
// integer.
struct Uniform {
    int32_t shader;
    // Spelling differs between shaders: u_texelSize in 0 and 3, u_texel_size in 2, u_texel in 11.
    // The name alone is no key either, as size has three components in shader 7 and two in shader
    // 10.
    const char* name;
    // Counted per array element, so u_lightColors holds 3 * 32 = 96 numbers.
    int32_t components;
    // 0 marks a plain uniform and must not be used as a factor: u_time holds one number, not none.
    int32_t elements;
    bool integer;
};
// Rows are grouped by rising shader index, and a pair of shader and name occurs once. u_lightCount
// is the sole integer. The four light arrays have the same 32 elements, together 64 + 32 + 32 + 96
// = 224 floats.
inline const Uniform kUniforms[] = {
    {0, "u_texelSize", 2, 0, false},
    {1, "u_lightCount", 1, 0, true},
    {1, "u_lightPositions", 2, 32, false},
    {1, "u_lightIntensities", 1, 32, false},
    {1, "u_lightRadii", 1, 32, false},
    {1, "u_lightColors", 3, 32, false},
    {1, "u_ambientLight", 3, 0, false},
    {2, "u_time", 1, 0, false},
    {2, "u_texel_size", 2, 0, false},
    {2, "u_glow_strength", 1, 0, false},
    {2, "u_glow_size", 1, 0, false},
    {3, "u_texelSize", 2, 0, false},
    {3, "u_outlineColor", 4, 0, false},
    {3, "u_outlineWidth", 1, 0, false},
    {4, "blurSize", 1, 0, false},
    {4, "intensity", 1, 0, false},
    {5, "u_resolution", 2, 0, false},
    {5, "u_aberration_strength", 1, 0, false},
    {6, "u_time", 1, 0, false},
    {6, "u_resolution", 2, 0, false},
    {6, "u_scanline_intensity", 1, 0, false},
    {6, "u_curvature", 1, 0, false},
    {6, "u_brightness", 1, 0, false},
    {6, "u_contrast", 1, 0, false},
    {6, "u_color_shift", 3, 0, false},
    {7, "size", 3, 0, false},
    {10, "size", 2, 0, false},
    {11, "u_texel", 2, 0, false},
    {11, "u_strength", 1, 0, false},
    {13, "u_vignette_strength", 1, 0, false},
    {13, "u_vignette_radius", 1, 0, false},
    {13, "u_vignette_softness", 1, 0, false},
    {13, "u_vignette_color", 3, 0, false},
};

// A curve's channel 0: linear or smooth, and its points.
struct Point {
    // In the curves below x stays within 0 to 1, while y may leave that range: ac_foliage_sway
    // goes down to -1.
    float x, y;
};
struct Curve {
    const char* name;
    // When false, values between two points lie on a straight line: ac_daylight at x 0.5 is
    // halfway between 0.6 at 0.35 and 0.1 at 0.65, so 0.35.
    bool smooth;
    // Kept in rising x, with the first point at 0 and the last at 1, so the whole span lies
    // between points.
    std::vector<Point> points;
};
// The three ambient curves share their x positions, meet at 0.40 when x is 0.35, and end on the
// value they begin with, so going from 1 back to 0 makes no jump. ac_daylight does not close like
// this: it ends at 0 and begins at 0.1. ac_golem_jump and ac_item_bob have equal points but are
// separate entries, 5 and 7.
inline const Curve kCurves[] = {
    {"ac_ambient_blue",
     false,
     {{0, 0.30f}, {0.35f, 0.40f}, {0.7f, 0.30f}, {0.85f, 0.25f}, {1, 0.30f}}},
    {"ac_ambient_green",
     false,
     {{0, 0.20f}, {0.35f, 0.40f}, {0.7f, 0.20f}, {0.85f, 0.12f}, {1, 0.20f}}},
    {"ac_ambient_red",
     false,
     {{0, 0.25f}, {0.35f, 0.40f}, {0.7f, 0.25f}, {0.85f, 0.10f}, {1, 0.25f}}},
    {"ac_daylight", false, {{0, 0.1f}, {0.35f, 0.6f}, {0.65f, 0.1f}, {0.7f, 0}, {1, 0}}},
    {"ac_ui_ease", true, {{0, 0}, {0.5f, 0.8f}, {1, 1}}},
    {"ac_golem_jump", true, {{0, 0}, {0.5f, 1}, {1, 0}}},
    {"ac_foliage_sway", true, {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}}},
    {"ac_item_bob", true, {{0, 0}, {0.5f, 1}, {1, 0}}},
};

struct Layer {
    const char* name;
    int32_t depth;
};
// A placed instance: its layer, object and position, and the numbers of its room code entries
// (-1 for none).
struct Instance {
    // Must equal the name of a layer in the same room: "GUI" exists in rm_overworld and rm_caves,
    // but not in MainMenu.
    const char* layer;
    // An index into kObjects, so 13 is obj_chunk_loader_overworld and 47 is obj_gui_manager.
    int32_t object;
    int32_t x, y;
    // Numbers start at 0 in each room and follow the instances, create ahead of preCreate. In
    // AreYouSure the two obj_title rows have no create code, so they use one number each, 4 and 5,
    // and the button after them goes on with 6 and 7.
    int32_t create, preCreate;
};
// A room: its size, whether view 0 shows a 1920 x 1080 camera, its layers and its instances in
// creation order.
struct Room {
    const char* name;
    int32_t width, height;
    // True for the two 42752 x 42752 rooms, which are far larger than the camera; the other three
    // are themselves 1920 x 1080.
    bool view;
    std::vector<Layer> layers;
    // Moving a row changes the creation order, and the code entry numbers that follow it have to
    // move along.
    std::vector<Instance> instances;
};

// Must stay above kRooms, which copies it during its own initialization: these vectors are built
// at run time, in the order the header defines them. Each world room gets its own copy of the
// list.
inline const std::vector<Layer> kWorldLayers = {
    {"Instances", 0}, {"Renderer", -1}, {"GUI", -100000}};

// rm_overworld and rm_caves differ in their loader, object 13 against 12, and in obj_music (99),
// which is placed in the overworld alone. The two buttons of AreYouSure stand at x 860 and 1060,
// 100 to either side of the middle at 960.
inline const Room kRooms[] = {
    {"rm_init", 1920, 1080, false, {{"Instances", 0}}, {{"Instances", 57, 0, 0, -1, -1}}},
    {"MainMenu",
     1920,
     1080,
     false,
     {{"Instances", 0}},
     {{"Instances", 120, 0, 0, -1, -1},
      {"Instances", 2, 960, 420, 0, 1},
      {"Instances", 2, 960, 500, 2, 3},
      {"Instances", 2, 960, 580, 4, 5},
      {"Instances", 3, 60, 1010, 6, 7},
      {"Instances", 115, 960, 680, 8, 9}}},
    {"rm_overworld",
     42752,
     42752,
     true,
     kWorldLayers,
     {{"Instances", 13, 0, 0, -1, -1},
      {"Instances", 99, 0, 0, -1, -1},
      {"Instances", 5, 0, 0, -1, -1},
      {"Renderer", 15, 0, 0, -1, -1},
      {"GUI", 47, 0, 0, -1, -1}}},
    {"rm_caves",
     42752,
     42752,
     true,
     kWorldLayers,
     {{"Instances", 12, 0, 0, -1, -1},
      {"Instances", 5, 0, 0, -1, -1},
      {"Renderer", 15, 0, 0, -1, -1},
      {"GUI", 47, 0, 0, -1, -1}}},
    {"AreYouSure",
     1920,
     1080,
     false,
     {{"Instances", 0}},
     {{"Instances", 120, 0, 0, -1, -1},
      {"Instances", 2, 860, 520, 0, 1},
      {"Instances", 3, 60, 1010, 2, 3},
      {"Instances", 116, 960, 360, -1, 4},
      {"Instances", 116, 960, 420, -1, 5},
      {"Instances", 2, 1060, 520, 6, 7}}},
};

} // namespace sheet
