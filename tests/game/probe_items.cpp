// The "items" scenario of the game probe: in MainMenu it prints the item database and the
// world tables as start-up left them, then runs scr_init_data again on an instance of its own
// (over changed flags) and prints what that call set and bound, then ends the game.
#include <cstdio>
#include <set>
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Turns game globals into lines of key and text, so that two states of the same data can be
// compared by their output. Values pass from the globals through Describe, with Member filling in
// absent struct members as undefined, to Probe_Print. ItemsRoom drives the steps, and their order
// matters: the start-up tables and constants are read first because RunAgain overwrites flags,
// constants and an entry of the item array. The state shared between the steps is the game's own
// globals; the code keeps none beyond fixed name lists and the registration result.
GAME_VAR(item_data)
GAME_VAR(item_action)
GAME_VAR(world_object)
GAME_VAR(stackable)
GAME_VAR(mining_level)
GAME_VAR(max_stack_size)
GAME_VAR(default_data)
GAME_VAR(floor_tile)
GAME_VAR(food_amount)
GAME_VAR(name)
GAME_VAR(durability)
GAME_VAR(damage)
GAME_VAR(tool_data)
GAME_VAR(weapon_data)
GAME_VAR(tile_data)
GAME_VAR(food_data)
GAME_VAR(object_data)
GAME_VAR(crop_data)
GAME_VAR(biome_name)
GAME_VAR(biome_tiles)
GAME_VAR(biome_wall_data)
GAME_VAR(chunk_entity_spawn)
GAME_VAR(chunk_object_spawn)
GAME_VAR(wall_tile_data)
GAME_VAR(bitmask_to_16_tile)
GAME_VAR(bitmask_to_47_tile)
GAME_VAR(tile_data_save_exclusions)
GAME_VAR(default_tile_load_data)
GAME_VAR(FLAGS)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(time)
GAME_VAR(temp_scale)
GAME_VAR(elevation_scale)
GAME_VAR(rarity_scale)
GAME_VAR(wall_scale)
GAME_VAR(world_scale)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_pixel_offset)
GAME_VAR(chunk_draw_x_range)
GAME_VAR(chunk_draw_y_range)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(is_array)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get_names)
GAME_FUNCTION(ds_map_find_value)
GAME_FUNCTION(ds_map_size)
GAME_FUNCTION(ds_map_set)
GAME_FUNCTION(ds_map_create)
GAME_FUNCTION(instance_create_depth)

namespace {

constexpr int32_t kRoomMainMenu = 1;

// Seventeen significant digits are enough to tell any two doubles apart, so 0.1 prints as
// 0.10000000000000001 while 64 stays 64. The longest result, with sign, point and a three-digit
// exponent, is 24 characters and fits the buffer.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A value as text: arrays as [a,b], strings in double quotes, "-" for a missing value.
std::string Describe(VVObjectBase* self, const CValue& v) {
    if (v.IsUndefined()) return "-";
    // The quotes keep the string "5" apart from the number 5; quotes inside the text are not
    // escaped.
    if (v.Kind() == VALUE_STRING) return "\"" + v.Text() + "\"";
    // Nested arrays recurse, so a pair holding 1 and the array of 2 and 3 gives [1,[2,3]], and an
    // empty array gives [].
    if (Game_Call(self, f_is_array, v).Bool()) {
        std::string text = "[";
        for (int32_t i = 0; i < v.Length(); ++i)
            text += (i ? "," : "") + Describe(self, v[i]);
        return text + "]";
    }
    // Only the kind is printed, not the contents. Whatever passes all the tests above is read as a
    // number, so a new kind of value needs its own test before the last line.
    if (Game_Call(self, f_is_struct, v).Bool()) return "struct";
    return Number(v.Real());
}

// A member of a struct, or undefined when the struct has none.
CValue Member(VVObjectBase* self, const CValue& s, const NameRef& member) {
    if (!Game_Call(self, f_variable_struct_exists, s, member.name).Bool()) return CValue();
    return Game_GetOf(s, member);
}

// One item record as "key=value" words; the members of its default data follow "data:".
std::string DescribeRecord(VVObjectBase* self, const CValue& record) {
    std::string text;
    for (const NameRef* member : {&v_item_action, &v_world_object, &v_stackable, &v_mining_level,
                                  &v_max_stack_size, &v_food_amount, &v_floor_tile})
        text +=
            std::string(member->name) + "=" + Describe(self, Member(self, record, *member)) + " ";
    // Read without the check in Member, so a record must have default data. The count covers all
    // its members, though only three are spelled out: with just a name "Wood" the text ends in
    // data:1 name="Wood" durability=- damage=-.
    const CValue data = Game_GetOf(record, v_default_data);
    text += "data:" + std::to_string(Game_Call(self, f_variable_struct_get_names, data).Length());
    for (const NameRef* member : {&v_name, &v_durability, &v_damage})
        text += std::string(" ") + member->name + "=" + Describe(self, Member(self, data, *member));
    return text;
}

void PrintItems(VVObjectBase* self) {
    const CValue items = Game_GetGlobal(v_item_data);
    Probe_Print("item_data_length", items.Length());
    int32_t records = 0;
    // Holds addresses, not contents: two records sharing one default-data struct would make this
    // count lower than item_records, even though their printed lines could look right.
    std::set<const void*> data;
    for (int32_t i = 0; i < items.Length(); ++i) {
        // Slots without a struct are skipped but still count in item_data_length, and the printed
        // keys keep the array index, so gaps in the numbering are normal.
        if (!Game_Call(self, f_is_struct, items[i]).Bool()) continue;
        ++records;
        data.insert(Game_GetOf(items[i], v_default_data).Raw()->pObj);
        Probe_Print("item_" + std::to_string(i), DescribeRecord(self, items[i]));
    }
    Probe_Print("item_records", records);
    Probe_Print("item_distinct_data", int32_t(data.size()));
}

void PrintWorldTables(VVObjectBase* self) {
    const NameRef* biomeTables[] = {&v_biome_name, &v_biome_tiles, &v_biome_wall_data,
                                    &v_chunk_entity_spawn, &v_chunk_object_spawn};
    for (const NameRef* table : biomeTables) {
        const CValue v = Game_GetGlobal(*table);
        // The entries that follow repeat the table's name as their key; the biome index is given
        // only by their order.
        Probe_Print(std::string(table->name) + "_length", v.Length());
        for (int32_t biome = 0; biome < v.Length(); ++biome)
            Probe_Print(table->name, Describe(self, v[biome]));
    }
    // Separate arrays per biome, even where equal.
    std::set<const void*> arrays;
    // Fourteen biomes in three tables give 42 when no array is shared. The loop bound is fixed, so
    // each table must hold at least 14 entries, and each entry must be an array because its array
    // pointer is read directly.
    for (const NameRef* table : {&v_biome_wall_data, &v_chunk_entity_spawn, &v_chunk_object_spawn})
        for (int32_t biome = 0; biome < 14; ++biome)
            arrays.insert(Game_GetGlobal(*table)[biome].Raw()->pRefArray);
    Probe_Print("biome_distinct_arrays", int32_t(arrays.size()));
    Probe_Print("wall_tile_data", Describe(self, Game_GetGlobal(v_wall_tile_data)));
    Probe_Print("bitmask_to_16_tile", Describe(self, Game_GetGlobal(v_bitmask_to_16_tile)));
    Probe_Print("bitmask_to_47_tile", Describe(self, Game_GetGlobal(v_bitmask_to_47_tile)));
    Probe_Print("tile_data_save_exclusions",
                Describe(self, Game_GetGlobal(v_tile_data_save_exclusions)));
    const CValue defaults = Game_GetGlobal(v_default_tile_load_data);
    Probe_Print("default_tile_load_data_size", Game_Call(self, f_ds_map_size, defaults));
    for (const char* key : {"wall_life_regen_ticks", "wall_life", "object"})
        Probe_Print(std::string("default_tile_load_data_") + key,
                    Game_Call(self, f_ds_map_find_value, defaults, key));
}

// One list serves both RunAgain, which changes these flags, and PrintConstants, which prints them,
// so a flag added here is covered by both.
const NameRef* const kFlags[] = {&v_paused, &v_loading, &v_generating, &v_spawn_boss,
                                 &v_spawn_ladder};

// An empty prefix marks the start-up values and "again_" those after the second run, so paused
// pairs with again_paused.
void PrintConstants(const std::string& prefix) {
    const NameRef* constants[] = {&v_time,
                                  &v_temp_scale,
                                  &v_elevation_scale,
                                  &v_rarity_scale,
                                  &v_wall_scale,
                                  &v_world_scale,
                                  &v_MIN_X,
                                  &v_MAX_X,
                                  &v_MIN_Y,
                                  &v_MAX_Y,
                                  &v_chunk_tile_count,
                                  &v_chunk_tile_width,
                                  &v_chunk_pixel_width,
                                  &v_chunk_pixel_offset,
                                  &v_chunk_draw_x_range,
                                  &v_chunk_draw_y_range};
    for (const NameRef* flag : kFlags)
        Probe_Print(prefix + flag->name, Game_GetGlobal(*flag).Bool());
    for (const NameRef* constant : constants)
        Probe_Print(prefix + constant->name, Game_GetGlobal(*constant));
}

// scr_init_data again, on an instance of the probe's, over changed flags and a FLAGS map
// holding a flag: the flags are reset, FLAGS is kept, and the registrars are bound on it.
void RunAgain(VVObjectBase* self) {
    // Everything is changed before the script runs, so a value it fails to set shows up:
    // again_time would read 1234 and again_wall_scale 5.
    for (const NameRef* flag : kFlags)
        Game_SetGlobal(*flag, true);
    Game_SetGlobal(v_time, 1234);
    Game_SetGlobal(v_wall_scale, 5);
    // Kept for the comparison after the call. Equality alone would not prove the contents
    // survived, hence the extra entry, which should still read 7.
    const CValue flags = Game_GetGlobal(v_FLAGS);
    Game_Call(self, f_ds_map_set, flags, "probe_flag", 7);
    // An object without events of its own (obj_unused_11).
    const CValue runner = Game_Call(self, f_instance_create_depth, 0, 0, 0, 11);
    VVObjectBase* instance = Instance_FindById(runner.Int());
    Game_Script(lfc_Script_scr_init_data, instance);
    Probe_Print("again_FLAGS_same", Game_GetGlobal(v_FLAGS) == flags);
    Probe_Print("again_FLAGS_flag",
                Game_Call(self, f_ds_map_find_value, Game_GetGlobal(v_FLAGS), "probe_flag"));
    PrintConstants("again_");
    // The same names are looked up on the instance here, not among the globals: item_data is the
    // global array in PrintItems but a registrar here.
    for (const NameRef* registrar : {&v_item_data, &v_tool_data, &v_weapon_data, &v_tile_data,
                                     &v_food_data, &v_object_data, &v_crop_data})
        Probe_Print(std::string("again_method_") + registrar->name,
                    Game_Call(self, f_is_method, Game_Get(instance, *registrar)).Bool());
    // The instance's object_data registers (or replaces) an item.
    Game_CallMethod(self, Game_Get(instance, v_object_data), 58, "Probe Boat", 9, false);
    // Fetches the global array anew, after the registrar has written slot 58.
    Probe_Print("again_item_58", DescribeRecord(self, Game_GetGlobal(v_item_data)[58]));
}

void ItemsRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    PrintItems(self);
    PrintWorldTables(self);
    PrintConstants("");
    RunAgain(self);
    Probe_End(self);
}

// Initialising this constant is what registers the scenario, before main runs; its value is not
// read in this file.
const bool g_registered = Probe_Register({"items", ItemsRoom, nullptr});

} // namespace
