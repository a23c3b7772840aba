// The world-object scenario of the game probe, "world_objects": in MainMenu it creates chests,
// crops, trees, plants and rocks on "Instances", runs their methods and their Step event on
// demand (event_perform), and prints their definitions, contents, growth, save structs and the
// draws and logettes their drops make.
// While obj_master2d has no code of its own, its Create gets stand-ins in this scenario: the
// sheet methods record their calls and set the frame range, and USE_SPRITE_SHEETS defaults to
// false. While scr_init_inventory is not written, a container without a grid gets one of empty
// stacks here.
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Runs its whole scenario in one call on entering the main menu: the flag g_active is set, the
// groups of probes run one after another, and the run ends. A group creates instances, drives them
// through their bound methods and through Steps, and prints what they hold. Since Step events are
// performed directly, thousands of steps of growth pass without a frame going by. Where drops or
// loot are random, the global seed_offset is set to 0 just before the call, so the outcome repeats
// and the counter's new value tells how many draws were made. The recording sheet methods are
// hooked in at program start but act only while g_active is set.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(current_time)
GAME_VAR(seed_offset)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(sprite_id)
GAME_VAR(spr_min)
GAME_VAR(sheet_index)
GAME_VAR(probe_calls)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inv)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(durability)
GAME_VAR(object)
GAME_VAR(life)
GAME_VAR(stage)
GAME_VAR(growth_time)
GAME_VAR(despawn_time)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(add_random)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(damage)
GAME_VAR(destroy)
GAME_VAR(grow)
GAME_VAR(max_age)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(event_perform)
GAME_FUNCTION(alarm_get)
GAME_FUNCTION(string)
GAME_FUNCTION(int64)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(random)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(object_get_name)
GAME_FUNCTION(array_set)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(variable_instance_get)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(variable_struct_get_names)
GAME_FUNCTION(array_sort)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
// GameMaker's noone, which as an item_asset marks an empty slot.
constexpr int32_t kNoone = -4;
// GameMaker's event type for Step; event_perform takes it with the number 0 for the normal Step
// event.
constexpr int32_t kEventStep = 3;
// Object numbers of the game. Some of them appear again as plain numbers in the tables of
// Definitions and Drops, so a renumbering has to reach both places.
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjCropGarlic = 23;
constexpr int32_t kObjCropWheat = 24;
constexpr int32_t kObjForestTree = 42;
constexpr int32_t kObjLogette = 97;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPineTree = 100;
constexpr int32_t kObjRock = 105;

// Set when the scenario starts and not cleared again. The hook on obj_master2d is registered
// whichever scenario runs, and this flag keeps it from changing instances in the others.
bool g_active = false;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// An undefined value becomes "u", the same mark that Filled uses for a slot it cannot read.
std::string Show(VVObjectBase* self, const CValue& value) {
    return value.IsUndefined() ? "u" : Game_Call(self, f_string, value).Text();
}

// The log is a variable on the instance itself, so each instance keeps its own calls and PineTree
// can read those of its pine. The first call creates it; later ones add their text after a space.
void Append(VVObjectBase* self, const std::string& text) {
    const CValue me = CValue::Object(self);
    const bool has = Game_Call(self, f_variable_instance_exists, me, "probe_calls").Bool();
    Game_Set(self, v_probe_calls, (has ? Game_Get(self, v_probe_calls).Text() + " " : "") + text);
}

// Stand-ins of the sprite-sheet methods: they record their calls in order.
GAME_ENTRY_SCRIPT(probe_wo_add_sheet, "probe_world_objects.add_sheet") {
    // Records the sheet and does nothing more, so no sprite sheet has to be loaded.
    Append(call.self, "add_sheet(" + Show(call.self, call.Arg(0)) + ")");
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_wo_add_animation, "probe_world_objects.add_animation") {
    // The second argument must be an array of at least three elements, since three are written to
    // the log.
    const CValue frames = call.Arg(1);
    Append(call.self, "add_animation(" + call.Arg(0).Text() + "," + Show(call.self, frames[0]) +
                          "," + Show(call.self, frames[1]) + "," + Show(call.self, frames[2]) +
                          ")");
    // Keeps the frames under a variable named after the animation, which is where set_sprite looks
    // them up.
    Game_Call(call.self, f_variable_instance_set, CValue::Object(call.self),
              "probe_animation_" + call.Arg(0).Text(), frames);
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_wo_set_sprite, "probe_world_objects.set_sprite") {
    VVObjectBase* self = call.self;
    Append(self, "set_sprite(" + call.Arg(0).Text() + ")");
    // The animation must have been added under the same name before this, because its frames are
    // read from the variable add_animation left.
    const CValue frames = Game_Call(self, f_variable_instance_get, CValue::Object(self),
                                    "probe_animation_" + call.Arg(0).Text());
    Game_Set(self, v_sprite_id, call.Arg(0));
    // The animation's first frame becomes both the lower end of the range and the current frame.
    Game_Set(self, v_spr_min, frames[0]);
    Game_Set(self, v_sheet_index, frames[0]);
    return CValue();
}

// Runs after the Create event, so what that event has set is found here and kept. The default for
// USE_SPRITE_SHEETS and the methods are decided separately.
void Master2dStandIn(VVObjectBase* self) {
    if (!g_active) return;
    const CValue me = CValue::Object(self);
    if (!Game_Call(self, f_variable_instance_exists, me, "USE_SPRITE_SHEETS").Bool())
        Game_Set(self, v_USE_SPRITE_SHEETS, false);
    // The presence of add_sheet decides for all three methods, so real and recording ones are not
    // mixed on one instance.
    if (Game_Call(self, f_variable_instance_exists, me, "add_sheet").Bool()) return;
    Game_BindMethod(self, v_add_sheet, probe_wo_add_sheet);
    Game_BindMethod(self, v_add_animation, probe_wo_add_animation);
    Game_BindMethod(self, v_set_sprite, probe_wo_set_sprite);
}

const bool g_standIn = Probe_AfterEvent("lfc_Object_obj_master2d_Create_0", Master2dStandIn);

// Runs the instance's Step event count times.
void Steps(const CValue& instance, int32_t count) {
    // The pointer is looked up once, so the instance has to outlive the whole count. A count of
    // zero or less does nothing. The event runs with the target as self, and no frame passes, so
    // alarms do not count down meanwhile.
    VVObjectBase* target = Instance_FindById(instance.Int());
    for (int32_t i = 0; i < count; ++i)
        Game_Call(target, f_event_perform, kEventStep, 0);
}

// The room must have a layer named "Instances". Creating the instance runs its Create event, and
// with it the hook above for objects that reach obj_master2d's Create.
CValue Create(VVObjectBase* self, int32_t object, double x = 0, double y = 0) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

// Holds an item and an amount but no data field. Noone with amount 0 is the empty stack.
CValue Stack(VVObjectBase* self, int32_t item, int32_t amount) {
    return Game_Call(self, f_new_object, "item_asset", item, "amount", amount);
}

// A grid of empty stacks where scr_init_inventory has not made one.
void EnsureGrid(VVObjectBase* self, const CValue& chest) {
    // A grid that the game's own code has made is left untouched.
    if (Game_Call(self, f_variable_instance_exists, chest, "inventory").Bool()) return;
    std::vector<CValue> columns;
    // Stack is called anew for every slot, so the nine slots are separate structs and a change to
    // one does not appear in the others. The outer index is the column and the inner one the row.
    for (int32_t c = 0; c < 3; ++c)
        columns.push_back(Game_Call(self, f_new_array, Stack(self, kNoone, 0),
                                    Stack(self, kNoone, 0), Stack(self, kNoone, 0)));
    Game_SetOf(chest, v_inventory,
               Game_CallArgs(self, f_new_array, int32_t(columns.size()), columns.data()));
    // These must agree with the three by three grid built above.
    Game_SetOf(chest, v_inv_columns, 3);
    Game_SetOf(chest, v_inv_rows, 3);
}

// The grid's slots that are not empty stacks, "c,r=item:amount;", an item not known as "u".
std::string Filled(VVObjectBase* self, const CValue& grid) {
    std::string text;
    // The bounds come from the arrays themselves, so a grid with missing columns or rows can be
    // printed as well.
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r) {
            const CValue stack = grid[c][r];
            // A slot that is not a struct keeps both marks, for example "0,1=u:u;". Two units of
            // item 71 in column 0, row 1 read "0,1=71:2;".
            std::string item = "u", amount = "u";
            if (Game_Call(self, f_is_struct, stack).Bool()) {
                const CValue asset = Game_GetOf(stack, v_item_asset);
                if (asset == CValue(kNoone)) continue;
                // An item held as an asset reference is printed by its object name; one held as a
                // plain number is printed as that number.
                item = asset.Kind() == VALUE_REF ? Game_Call(self, f_object_get_name, asset).Text()
                                                 : Show(self, asset);
                amount = Show(self, Game_GetOf(stack, v_amount));
            }
            text += std::to_string(c) + "," + std::to_string(r) + "=" + item + ":" + amount + ";";
        }
    return text;
}

std::string Keys(VVObjectBase* self, const CValue& record) {
    const CValue names = Game_Call(self, f_variable_struct_get_names, record);
    // GameMaker promises no order for a struct's names, so they are sorted to make the text the
    // same from run to run.
    Game_Call(self, f_array_sort, names, true);
    std::string text;
    for (int32_t i = 0; i < names.Length(); ++i)
        text += names[i].Text() + ",";
    return text;
}

void Definitions(VVObjectBase* self) {
    const std::pair<const char*, int32_t> objects[] = {{"chest", 9},
                                                       {"container", 19},
                                                       {"crop", 25},
                                                       {"crop_garlic", 23},
                                                       {"crop_wheat", 24},
                                                       {"tree", 119},
                                                       {"forest_tree", 42},
                                                       {"dark_tree", 26},
                                                       {"pine_tree", 100},
                                                       {"cactus", 29},
                                                       {"desert_grass", 30},
                                                       {"disco_plant", 33},
                                                       {"flower_blue", 38},
                                                       {"sunflower", 39},
                                                       {"forest_grass", 41},
                                                       {"plains_grass", 101},
                                                       {"rock", 105},
                                                       {"headstone", 55},
                                                       {"structure", 114},
                                                       {"wood_fence", 122},
                                                       {"wood_walls", 123},
                                                       {"station", 112},
                                                       {"crafting_station", 22},
                                                       {"cooking_station", 21},
                                                       {"smelting_station", 110},
                                                       {"hole_driller", 56},
                                                       {"torch", 118},
                                                       {"ladder", 90},
                                                       {"foliage", 40}};
    // Read by name, and a key the object lacks is left out of the line, so a missing definition
    // differs from one that is undefined.
    const char* keys[] = {"MAX_LIFE",
                          "DROP_ITEM",
                          "HIT_SOUND",
                          "PLACE_SOUND",
                          "COLLIDEABLE",
                          "REQUIRED_MINING_LEVEL",
                          "ACTIVATABLE",
                          "ACTIVATE_TEXT",
                          "INV_COLUMNS",
                          "INV_ROWS",
                          "STAGES",
                          "TOTAL_GROWTH_SECONDS",
                          "USE_SPRITE_SHEETS",
                          "DRAW_LIGHT_SHADOW",
                          "DRAW_SUNLIGHT_SHADOW",
                          "DAMAGEABLE",
                          "SHADER",
                          "SHADOW_SHADER"};
    for (const auto& [name, object] : objects) {
        // The definitions are read from a live instance, after its Create event has run. It is
        // destroyed at once, before the next object is created.
        const CValue o = Create(self, object);
        std::string text;
        for (const char* key : keys)
            if (Game_Call(self, f_variable_instance_exists, o, key).Bool())
                text += std::string(key) + "=" +
                        Show(self, Game_Call(self, f_variable_instance_get, o, key)) + " ";
        Print(std::string("def_") + name, text);
        Game_Call(self, f_instance_destroy, o);
    }
}

// Random loot: one chest per position, from a fresh counter and generator seed; the draw the
// runtime's generator gives next shows how many draws add_random took from it.
void AddRandom(VVObjectBase* self) {
    // Each row is x, y and the number of add_random calls. Rows with two calls show what a second
    // call does to a grid the first may have filled.
    const int32_t cases[][3] = {{0, 192, 2}, {0, 0, 2}, {64, 448, 1}, {0, 128, 2}};
    for (const auto& c : cases) {
        const std::string name = "add_random_" + std::to_string(c[0]) + "_" + std::to_string(c[1]);
        const CValue chest = Create(self, kObjChest, c[0], c[1]);
        EnsureGrid(self, chest);
        // Learns the seed's second draw ahead of time, then seeds again. The chest and its grid
        // are made before this, so their creation cannot shift the sequence.
        Game_Call(self, f_random_set_seed, 12345);
        Game_Call(self, f_random, 1);
        const CValue secondDraw = Game_Call(self, f_random, 1);
        Game_Call(self, f_random_set_seed, 12345);
        Game_SetGlobal(v_seed_offset, 0);
        for (int32_t call = 0; call < c[2]; ++call)
            Game_CallMethodOf(self, chest, v_add_random, 71, 1, 3);
        Print(name + "_filled", Filled(self, Game_GetOf(chest, v_inventory)));
        Print(name + "_offset", Game_GetGlobal(v_seed_offset));
        // Tested only where add_random ran once: if that call took exactly one draw from the
        // generator, the next draw is the seed's second one.
        if (c[2] == 1)
            Print(name + "_generator_next_is_second", Game_Call(self, f_random, 1) == secondDraw);
        Game_Call(self, f_instance_destroy, chest);
    }
}

// A world file's contents as the reader parses them: an item name that no longer exists reads
// as undefined. Beside a good stack of wood, larger than a full stack as merges make them: a slot
// without its item, an unknown item, an object that is no item, less than nothing, more units
// than can be counted, a part of a unit, a tool without its data and a stack without its amount.
const char* kSavedChest =
    R"j({"object":"@ref object(obj_chest)","inv":[)j"
    R"j([{"amount":4,"data":{}},{"item_asset":"@ref object(obj_item_nothing)","amount":2},)j"
    R"j({"item_asset":"@ref object(obj_chest)","amount":1,"data":{}}],)j"
    R"j([{"item_asset":"@ref object(obj_item_wood)","amount":-3,"data":{}},)j"
    R"j({"item_asset":"@ref object(obj_item_wood)","amount":1e300,"data":{}},)j"
    R"j({"item_asset":"@ref object(obj_item_wood)","amount":2.5,"data":{}}],)j"
    R"j([{"item_asset":"@ref object(obj_item_wood)","amount":150},)j"
    R"j({"item_asset":"@ref object(obj_item_wood_pickaxe)","amount":1},)j"
    R"j({"item_asset":"@ref object(obj_item_wood)","data":{}}]]})j";

// Two columns of a three-column chest.
const char* kShortChest =
    R"j({"object":"@ref object(obj_chest)","inv":[)j"
    R"j([{"item_asset":"@ref object(obj_item_rock)","amount":1,"data":{}}],)j"
    R"j([{"item_asset":"@ref object(obj_item_rock)","amount":1,"data":{}}]]})j";

void ContainerSaves(VVObjectBase* self) {
    const CValue chest = Create(self, kObjChest, 320, 320);
    EnsureGrid(self, chest);
    const CValue grid = Game_GetOf(chest, v_inventory);
    // Puts two units of item 71 into column 0, row 1, through the array the chest itself holds.
    Game_Call(self, f_array_set, grid[0], 1, Stack(self, 71, 2));
    // The chest is hit twice before it is saved, so chest_restored_life below shows whether the
    // damage travels with the struct.
    Game_CallMethodOf(self, chest, v_damage);
    Game_CallMethodOf(self, chest, v_damage);
    Print("chest_hit_life", Game_GetOf(chest, v_life));
    const CValue saved = Game_CallMethodOf(self, chest, v_save_data);
    Print("chest_save_keys", Keys(self, saved));
    Print("chest_save_object", Game_Call(self, f_object_get_name, Game_GetOf(saved, v_object)));
    // The struct holds the grid itself: a later change shows in it.
    Game_Call(self, f_array_set, grid[1], 1, Stack(self, 75, 9));
    // With both changes seen through the saved struct, this reads "0,1=71:2;1,1=75:9;".
    Print("chest_save_inv", Filled(self, Game_GetOf(saved, v_inv)));

    // A second chest takes the struct while the first still exists, so both stacks set above can
    // reach it.
    const CValue restored = Create(self, kObjChest, 320, 384);
    EnsureGrid(self, restored);
    Game_CallMethodOf(self, restored, v_load_data, saved);
    Print("chest_restored_life", Game_GetOf(restored, v_life));
    Print("chest_restored_inv", Filled(self, Game_GetOf(restored, v_inventory)));

    const CValue parsed = Game_Call(self, f_json_parse, kSavedChest);
    const CValue loaded = Create(self, kObjChest, 320, 448);
    EnsureGrid(self, loaded);
    Game_CallMethodOf(self, loaded, v_load_data, parsed);
    // The second load meets a grid filled by the first and reads the same parsed struct again, so
    // the print shows the result of loading over existing stacks.
    Game_CallMethodOf(self, loaded, v_load_data, parsed);
    Print("chest_loaded_inv", Filled(self, Game_GetOf(loaded, v_inventory)));
    // Column 2, row 1 is the pickaxe saved without its data, so this reads the durability that
    // loading gave it.
    Print("chest_loaded_tool_durability",
          Game_GetOf(Game_GetOf(Game_GetOf(loaded, v_inventory)[2][1], v_data), v_durability));
    // This save has two columns of one slot each, so the print shows what becomes of the slots it
    // does not mention.
    Game_CallMethodOf(self, loaded, v_load_data, Game_Call(self, f_json_parse, kShortChest));
    Print("chest_loaded_short_grid", Filled(self, Game_GetOf(loaded, v_inventory)));
    // A struct with no inv at all, loaded over the grid left by the short save.
    Game_CallMethodOf(self, loaded, v_load_data, Game_Call(self, f_new_object, "object", 9));
    Print("chest_loaded_without_inv", Filled(self, Game_GetOf(loaded, v_inventory)));
    // Saves what the loads above have left, to show what would be written out again.
    const CValue again = Game_CallMethodOf(self, loaded, v_save_data);
    Print("chest_loaded_saved_inv", Filled(self, Game_GetOf(again, v_inv)));
    for (const CValue& c : {chest, restored, loaded})
        Game_Call(self, f_instance_destroy, c);
}

// Prints the stage beside the frame, so that a frame which does not follow its stage can be seen.
// Trees are printed through it too.
void PrintCrop(const std::string& name, const CValue& crop) {
    Print(name + "_stage", Game_GetOf(crop, v_stage));
    Print(name + "_image_index", Game_GetOf(crop, v_image_index));
    Print(name + "_growth_time", Game_GetOf(crop, v_growth_time));
}

// Stage and frame after the given counted steps since planting.
void Growth(VVObjectBase* self, int32_t object, const std::string& name,
            const std::vector<int32_t>& marks) {
    const CValue crop = Create(self, object);
    int32_t done = 0;
    // Marks are totals since planting and must rise, because only the difference is stepped: for
    // 1, 2400 and 2401 the loop runs 1, 2399 and 1 steps. A smaller mark would run none and print
    // under a wrong name.
    for (int32_t mark : marks) {
        Steps(crop, mark - done);
        done = mark;
        PrintCrop(name + "_" + std::to_string(mark), crop);
    }
    Game_Call(self, f_instance_destroy, crop);
}

void HeldSteps(VVObjectBase* self) {
    const CValue crop = Create(self, kObjCropGarlic);
    // Ten ordinary steps first, so growth_time has a value to compare with after the held steps.
    Steps(crop, 10);
    // The globals are tried one at a time, five steps under each. An unchanged growth_time and the
    // frame set below show that the steps were not counted.
    for (const NameRef* flag : {&v_paused, &v_loading, &v_generating}) {
        // A counted step would put the frame back to the stage.
        Game_SetOf(crop, v_image_index, 2);
        Game_SetGlobal(*flag, true);
        Steps(crop, 5);
        // Must be cleared before the next flag is tried, and before the later probes, whose steps
        // would otherwise be held too.
        Game_SetGlobal(*flag, false);
        PrintCrop(std::string("held_") + flag->name, crop);
    }
    // Brings the crop to its full age and then asks it to grow once more, to show what happens
    // past the end.
    Game_CallMethodOf(self, crop, v_max_age);
    Game_CallMethodOf(self, crop, v_grow);
    PrintCrop("grown_grow", crop);
    Steps(crop, 1);
    PrintCrop("grown_grow_step", crop);
    // Together with the single step above this makes 2401 steps after grow, the number in the
    // printed name.
    Steps(crop, 2400);
    PrintCrop("grown_grow_2401", crop);
    Game_Call(self, f_instance_destroy, crop);
}

// Restores from structs saved a given time ago (negative: later than now).
void CropRestores(VVObjectBase* self) {
    // GameMaker's clock in milliseconds, read once so that the cases share one reference time.
    const double now = Game_GetBuiltin(self, v_current_time).Real();
    // awayMs is how long before now the save was made; -5000 places it five seconds ahead.
    struct Case {
        const char* name;
        double stage, growth, awayMs;
        bool withTime;
    };
    const Case cases[] = {{"restore_away_30s", 1, 50, 30000, true},
                          {"restore_future", 1, 50, -5000, true},
                          {"restore_away_60s_from_100", 2, 100, 60000, true},
                          {"restore_no_time_above", 3, 130, 0, false}};
    for (const Case& c : cases) {
        const CValue crop = Create(self, kObjCropGarlic);
        // The last case leaves the despawn_time key out altogether, which is not the same as
        // storing a time of zero.
        const CValue data = c.withTime
                                ? Game_Call(self, f_new_object, "object", 23, "stage", c.stage,
                                            "growth_time", c.growth, "despawn_time", now - c.awayMs)
                                : Game_Call(self, f_new_object, "object", 23, "stage", c.stage,
                                            "growth_time", c.growth);
        Game_CallMethodOf(self, crop, v_load_data, data);
        // Printed right after loading and again after one step, which parts what load_data sets
        // from what the next Step works out.
        PrintCrop(c.name, crop);
        Steps(crop, 1);
        PrintCrop(std::string(c.name) + "_step", crop);
        Game_Call(self, f_instance_destroy, crop);
    }
    // Only the object is given, so stage and growth_time must come from what a new crop has or
    // from load_data's defaults.
    const CValue bare = Create(self, kObjCropWheat);
    Game_CallMethodOf(self, bare, v_load_data, Game_Call(self, f_new_object, "object", 24));
    PrintCrop("restore_object_only", bare);
    const CValue saved = Game_CallMethodOf(self, bare, v_save_data);
    Print("crop_save_keys", Keys(self, saved));
    // Milliseconds between the time stored in the struct and now. The key print in between takes
    // time as well, so a small value above 0 can appear.
    Print("crop_save_clock_lag",
          Game_GetBuiltin(self, v_current_time).Real() - Game_GetOf(saved, v_despawn_time).Real());
    Game_Call(self, f_instance_destroy, bare);
}

// A generated tree: grown at once, saved before any step, and whole again from the struct.
void GeneratedTree(VVObjectBase* self) {
    const CValue tree = Create(self, kObjForestTree);
    // No Step comes between max_age and save_data, so the saved stage and growth are what max_age
    // itself set.
    Game_CallMethodOf(self, tree, v_max_age);
    const CValue saved = Game_CallMethodOf(self, tree, v_save_data);
    Print("generated_tree_saved_stage", Game_GetOf(saved, v_stage));
    Print("generated_tree_saved_growth", Game_GetOf(saved, v_growth_time));
    const CValue restored = Create(self, kObjForestTree);
    Game_CallMethodOf(self, restored, v_load_data, saved);
    // One step on the restored tree, so that its Step event has had the chance to match the frame
    // to the loaded stage.
    Steps(restored, 1);
    PrintCrop("generated_tree_restored", restored);
    Game_Call(self, f_instance_destroy, tree);
    Game_Call(self, f_instance_destroy, restored);
}

void PineTree(VVObjectBase* self) {
    const CValue pine = Create(self, kObjPineTree);
    // alarm_get reads the alarm of the calling instance, so the call is made with the pine as
    // self.
    Print("pine_alarm", Game_Call(Instance_FindById(pine.Int()), f_alarm_get, 0));
    // The log exists only if a recording method ran on this pine; otherwise "none" is printed.
    const bool recorded = Game_Call(self, f_variable_instance_exists, pine, "probe_calls").Bool();
    Print("pine_calls", recorded ? Game_GetOf(pine, v_probe_calls) : CValue("none"));
    Print("pine_sprite_id", Game_GetOf(pine, v_sprite_id));
    // Stage 0 is looked at as created, and grow is called before the other two. The step after it
    // lets the Step event act on the new stage before the sheet and frame are printed.
    for (int32_t stage = 0; stage < 3; ++stage) {
        if (stage > 0) Game_CallMethodOf(self, pine, v_grow);
        Steps(pine, 1);
        Print("pine_stage_" + std::to_string(stage), Game_GetOf(pine, v_stage));
        Print("pine_sheet_" + std::to_string(stage), Game_GetOf(pine, v_sheet_index));
        Print("pine_image_" + std::to_string(stage), Game_GetOf(pine, v_image_index));
    }
    Game_Call(self, f_instance_destroy, pine);
}

// The draws a drop makes from a fresh counter, and the logettes it lets out.
void Drop(VVObjectBase* self, const std::string& name, int32_t object, double x, double y,
          bool grown) {
    const CValue o = Create(self, object, x, y);
    // Ages the object and runs one step before it is felled. Only trees and crops are passed with
    // grown set, since max_age must exist on the object.
    if (grown) {
        Game_CallMethodOf(self, o, v_max_age);
        Steps(o, 1);
    }
    // Counted beforehand because what earlier drops let out may still be in the room; the prints
    // give the difference.
    const int32_t logettes = Game_Call(self, f_instance_number, kObjLogette).Int();
    const int32_t items = Game_Call(self, f_instance_number, kObjItem).Int();
    // Set back just before destroy, so draws made while creating or ageing the object are not
    // counted.
    Game_SetGlobal(v_seed_offset, 0);
    Game_CallMethodOf(self, o, v_destroy);
    // A draw moves the counter by 999, so 2997 prints as 3.
    Print(name + "_draws", Game_GetGlobal(v_seed_offset).Real() / 999);
    Print(name + "_items", Game_Call(self, f_instance_number, kObjItem).Int() - items);
    Print(name + "_gone", !Game_Call(self, f_instance_exists, o).Bool());
    const int32_t now = Game_Call(self, f_instance_number, kObjLogette).Int();
    Print(name + "_logettes", now - logettes);
    if (now > logettes) {
        // instance_find counts from 0, so now - 1 is the last logette in the runtime's order. One
        // position is printed even if several came out.
        const CValue logette = Game_Call(self, f_instance_find, kObjLogette, now - 1);
        Print(name + "_logette_at",
              Show(self, Game_GetOf(logette, v_x)) + "," + Show(self, Game_GetOf(logette, v_y)));
    }
}

void Drops(VVObjectBase* self) {
    // The counter starts at 0 and y stays 128, so among trees of the same age x is the one input
    // that changes.
    for (int32_t x : {0, 192, 256, 320, 512, 768, 960}) {
        Drop(self, "fell_grown_" + std::to_string(x), kObjForestTree, x, 128, true);
        Drop(self, "fell_young_" + std::to_string(x), kObjForestTree, x, 128, false);
    }
    Drop(self, "garlic_grown", kObjCropGarlic, 64, 64, true);
    Drop(self, "garlic_young", kObjCropGarlic, 64, 64, false);
    Drop(self, "wheat_grown", kObjCropWheat, 64, 64, true);
    Drop(self, "wheat_young", kObjCropWheat, 64, 64, false);
    // Objects dropped as they are created, without being aged first.
    const std::pair<const char*, int32_t> plain[] = {
        {"rock", 105},       {"headstone", 55},   {"forest_grass", 41}, {"plains_grass", 101},
        {"flower_blue", 38}, {"disco_plant", 33}, {"cactus", 29},       {"desert_grass", 30}};
    for (const auto& [name, object] : plain)
        Drop(self, std::string("drop_") + name, object, 64, 64, false);
    // A broken chest spills its stacks and leaves its slots as they were.
    const CValue chest = Create(self, kObjChest, 64, 64);
    EnsureGrid(self, chest);
    // Taken before the chest is destroyed, so the grid can still be read when the chest's own
    // variables cannot.
    const CValue grid = Game_GetOf(chest, v_inventory);
    Game_Call(self, f_array_set, grid[0], 1, Stack(self, 71, 2));
    Game_Call(self, f_array_set, grid[2], 2, Stack(self, 88, 1));
    Game_SetGlobal(v_seed_offset, 0);
    Game_CallMethodOf(self, chest, v_destroy);
    Print("drop_chest_draws", Game_GetGlobal(v_seed_offset).Real() / 999);
    Print("drop_chest_gone", !Game_Call(self, f_instance_exists, chest).Bool());
    Print("drop_chest_grid_after", Filled(self, grid));
}

// A rock refuses hits without a mining tool and breaks on the fourth accepted one.
void RockHits(VVObjectBase* self) {
    const CValue rock = Create(self, kObjRock, 128, 128);
    // Two ways of having no mining tool: no argument at all, and a level of 0. The life printed
    // next shows whether either hit counted.
    Game_CallMethodOf(self, rock, v_damage);
    Game_CallMethodOf(self, rock, v_damage, Game_Call(self, f_int64, 0));
    Print("rock_refused_life", Game_GetOf(rock, v_life));
    for (int32_t hit = 1; hit <= 4; ++hit) {
        Game_CallMethodOf(self, rock, v_damage, Game_Call(self, f_int64, 1));
        // The rock's life may be read only while it exists, so "gone" is printed once a hit has
        // destroyed it. For that reason nothing destroys the rock at the end.
        Print("rock_hit_" + std::to_string(hit), Game_Call(self, f_instance_exists, rock).Bool()
                                                     ? Game_GetOf(rock, v_life)
                                                     : CValue("gone"));
    }
}

void WorldObjectsRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    // Must be set before the first instance is created, because the hook tests it as Create ends.
    g_active = true;
    Definitions(self);
    AddRandom(self);
    ContainerSaves(self);
    // The marks come in pairs such as 2400 and 2401, so a stage change on a single step shows
    // between two prints.
    Growth(self, kObjCropGarlic, "garlic", {1, 2400, 2401, 4800, 4801, 7200, 7201, 7300});
    Growth(self, kObjForestTree, "tree", {3600, 3601, 7200, 7201});
    HeldSteps(self);
    CropRestores(self);
    GeneratedTree(self);
    PineTree(self);
    Drops(self);
    RockHits(self);
    Probe_End(self);
}

// Null takes the place of the step callback: the scenario finishes inside its room callback.
const bool g_registered = Probe_Register({"world_objects", WorldObjectsRoom, nullptr});

} // namespace
