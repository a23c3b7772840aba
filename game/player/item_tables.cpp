// The item database: the registrar methods that scr_init_data binds on its instance, the item
// record and tool record constructors, and the registration of every item.
#include "game/link/game_script.h"
#include "game/player/init_data.h"

// Fills the global item table, indexed by item number, with one record per item. InitData_Items
// binds the registrar methods on its instance and then calls them through the instance's
// variables, so the binds must stay ahead of the registrations. Each kind's registrar goes through
// item_data, which builds the record and stores it. The tool, weapon, tile and food registrars
// then fetch that record back to replace its default_data or to add one member.
GAME_VAR(item_data)
GAME_VAR(tool_data)
GAME_VAR(weapon_data)
GAME_VAR(tile_data)
GAME_VAR(food_data)
GAME_VAR(object_data)
GAME_VAR(crop_data)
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
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

#define INIT_DATA_METHOD(name)                                                                     \
    GAME_ENTRY_SCRIPT(lfc_Script_##name##_AT_scr_init_data_AT_scr_init_data, #name)
#define INIT_DATA_STRUCT(n)                                                                        \
    GAME_ENTRY_SCRIPT(lfc_Script____struct___##n##_AT_scr_init_data_AT_scr_init_data,              \
                      "___struct___" #n)

namespace {

// GameMaker's noone, passed as the world object of items that have none.
constexpr int32_t kNoone = -4;

// A new struct built by a constructor entry, which runs with the struct as self.
template <class... A>
CValue NewStruct(VVObjectBase* self, ScriptFunction constructor, const A&... args) {
    // The struct is made empty first and the constructor then runs as a script with it as self, so
    // the members it sets land on the new struct and not on the caller.
    CValue made = Game_Call(self, f_new_object);
    Game_Script(constructor, made.Raw()->pObj, args...);
    return made;
}

// The record stored for the item.
CValue Record(const CValue& item) {
    // Reads the global item_data, which is separate from the method of the same name on the
    // instance. The item must already be stored, so callers run the item_data registrar first.
    return Game_GetGlobal(v_item_data)[item.Int()];
}

// Calls self's registrar method held in the variable.
template <class... A>
void Register(VVObjectBase* self, const NameRef& registrar, const A&... args) {
    // The method is looked up on self at the moment of the call, so it has to be bound by then.
    Game_CallMethod(self, Game_Get(self, registrar), args...);
}

} // namespace

// The item record: its members from the arguments (action, world object, stackable, mining
// level, name); the name goes into a {name} struct of its own.
GAME_ENTRY_SCRIPT(lfc_Script____struct___3_AT_item_data_AT_scr_init_data_AT_scr_init_data,
                  "___struct___3") {
    VVObjectBase* self = call.self;
    Game_Set(self, v_item_action, call.Arg(0));
    Game_Set(self, v_world_object, call.Arg(1));
    Game_Set(self, v_stackable, call.Arg(2));
    Game_Set(self, v_mining_level, call.Arg(3));
    // The name sits one level down, in default_data. The tool and weapon registrars later replace
    // this whole struct, so their items take the name from the tool record instead.
    Game_Set(
        self, v_default_data,
        NewStruct(
            self,
            lfc_Script____struct___4_AT____struct___3_AT_item_data_AT_scr_init_data_AT_scr_init_data,
            call.Arg(4)));
    // The stack limit follows from the stackable argument: a Torch, registered with true, gets 99,
    // and the Boat, registered with false, gets 1.
    Game_Set(self, v_max_stack_size, call.Arg(2).Bool() ? 99 : 1);
    return CValue();
}

// Items that are neither tools nor weapons keep this struct as their default_data; it has a name
// but no durability.
GAME_ENTRY_SCRIPT(
    lfc_Script____struct___4_AT____struct___3_AT_item_data_AT_scr_init_data_AT_scr_init_data,
    "___struct___4") {
    Game_Set(call.self, v_name, call.Arg(0));
    return CValue();
}

namespace {

// Tools start at durability 100. The record needs a name of its own because it replaces the struct
// that held the item's name.
void SetTool(VVObjectBase* self, const char* name) {
    Game_Set(self, v_name, name);
    Game_Set(self, v_durability, 100);
}

} // namespace

// The five tool constructors are chosen by their place in kTools: this one makes the record for
// item 86, and the next ones those for 84, 65, 73 and 85.
INIT_DATA_STRUCT(5) {
    SetTool(call.self, "Wood Till");
    return CValue();
}

INIT_DATA_STRUCT(6) {
    SetTool(call.self, "Wood Pickaxe");
    return CValue();
}

INIT_DATA_STRUCT(7) {
    SetTool(call.self, "Fishing Pole");
    return CValue();
}

INIT_DATA_STRUCT(8) {
    SetTool(call.self, "Lasso");
    return CValue();
}

INIT_DATA_STRUCT(9) {
    SetTool(call.self, "Wood Sword");
    // This is the one tool record with a damage member, and the one registered through
    // weapon_data, whose action makes the player's attack read damage from the held stack's data.
    Game_Set(call.self, v_damage, 2);
    return CValue();
}

// item_data(item, name, action, world object, stackable, [mining level]).
INIT_DATA_METHOD(item_data) {
    CValue mining = call.Arg(5);
    // The tile, food, object and crop registrars leave the mining level out; it is then stored as
    // 0, so later comparisons have a number to work with.
    if (mining.IsUndefined()) mining = 0;
    // The order changes here: the registrar takes the name second, while the record constructor
    // takes it last.
    const CValue record = NewStruct(
        call.self, lfc_Script____struct___3_AT_item_data_AT_scr_init_data_AT_scr_init_data,
        call.Arg(2), call.Arg(3), call.Arg(4), mining, call.Arg(1));
    // The item number is the index, so registering a number again replaces its earlier record.
    Game_SetGlobalElement(v_item_data, call.Arg(0).Int(), record);
    return CValue();
}

// tool_data(item, action, mining level, tool record).
INIT_DATA_METHOD(tool_data) {
    // Creates the record that the next statement changes, so it must run first. "Item" is a
    // placeholder name that goes away with the replaced default_data.
    Register(call.self, v_item_data, call.Arg(0), "Item", call.Arg(1), kNoone, false, call.Arg(2));
    Game_SetOf(Record(call.Arg(0)), v_default_data, call.Arg(3));
    return CValue();
}

// weapon_data(item, tool record).
INIT_DATA_METHOD(weapon_data) {
    // Action 7 is the value the player's attack tests for before it uses the held stack's damage.
    Register(call.self, v_item_data, call.Arg(0), "Item", 7, kNoone, false, 0);
    Game_SetOf(Record(call.Arg(0)), v_default_data, call.Arg(1));
    return CValue();
}

// tile_data(item, name, floor sprite).
INIT_DATA_METHOD(tile_data) {
    Register(call.self, v_item_data, call.Arg(0), call.Arg(1), 2, kNoone, true);
    // Added after the record is stored, so records of the other kinds have no floor_tile member.
    Game_SetOf(Record(call.Arg(0)), v_floor_tile, call.Arg(2));
    return CValue();
}

// food_data(item, name, food amount).
INIT_DATA_METHOD(food_data) {
    Register(call.self, v_item_data, call.Arg(0), call.Arg(1), 6, kNoone, true);
    // Onion Soup, for example, ends up with action 6, a stack limit of 99 and a food_amount of 5.
    Game_SetOf(Record(call.Arg(0)), v_food_amount, call.Arg(2));
    return CValue();
}

// object_data(item, name, world object, stackable).
INIT_DATA_METHOD(object_data) {
    // Unlike the other kinds' registrars, this one leaves it to the caller whether the item
    // stacks.
    Register(call.self, v_item_data, call.Arg(0), call.Arg(1), 0, call.Arg(2), call.Arg(3));
    return CValue();
}

// crop_data(item, name, crop object).
INIT_DATA_METHOD(crop_data) {
    Register(call.self, v_item_data, call.Arg(0), call.Arg(1), 1, call.Arg(2), true);
    return CValue();
}

// The item numbers are object indices as well: scr_draw_itemstack uses the same number for
// object_get_sprite and as the index into this table.
void InitData_Items(VVObjectBase* self) {
    Game_BindMethod(self, v_item_data, lfc_Script_item_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_tool_data, lfc_Script_tool_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_weapon_data, lfc_Script_weapon_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_tile_data, lfc_Script_tile_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_food_data, lfc_Script_food_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_object_data, lfc_Script_object_data_AT_scr_init_data_AT_scr_init_data);
    Game_BindMethod(self, v_crop_data, lfc_Script_crop_data_AT_scr_init_data_AT_scr_init_data);

    // Each row is an item, its name and the index of its world object. {60, "Chest", 9} becomes
    // object_data(60, "Chest", object 9, true): action 0, mining level 0, stack limit 99.
    const struct {
        int32_t item;
        const char* name;
        int32_t placed;
    } kPlaced[] = {
        {61, "Cooking Station", 21},   {62, "Crafting Station", 22},
        {77, "Smelting Station", 110}, {60, "Chest", 9},
        {76, "Sapling", 42},           {74, "Pine Sapling", 100},
        {63, "Dark Sapling", 26},      {78, "Torch", 118},
        {83, "Wood Fence", 122},       {87, "Wood Wall", 123},
        {64, "Disco Plant", 33},       {67, "Blue Flower", 38},
        {68, "Sunflower", 39},         {72, "Hole Drill", 56},
    };
    for (const auto& item : kPlaced)
        Register(self, v_object_data, item.item, item.name, CValue::ObjectAsset(item.placed), true);
    Register(self, v_crop_data, 81, "Wild Garlic", CValue::ObjectAsset(23));
    Register(self, v_crop_data, 79, "Wheat Seed", CValue::ObjectAsset(24));
    Register(self, v_food_data, 71, "Garlic", 1);
    Register(self, v_food_data, 70, "Onion Soup", 5);
    Register(self, v_food_data, 59, "Bread", 5);
    Register(self, v_food_data, 69, "Garlic Bread", 10);
    // The calls below index this list by position, so moving an entry changes which item gets
    // which record.
    const ScriptFunction kTools[] = {lfc_Script____struct___5_AT_scr_init_data_AT_scr_init_data,
                                     lfc_Script____struct___6_AT_scr_init_data_AT_scr_init_data,
                                     lfc_Script____struct___7_AT_scr_init_data_AT_scr_init_data,
                                     lfc_Script____struct___8_AT_scr_init_data_AT_scr_init_data,
                                     lfc_Script____struct___9_AT_scr_init_data_AT_scr_init_data};
    Register(self, v_tool_data, 86, 3, 0, NewStruct(self, kTools[0]));
    // The pickaxe is the one tool with a mining level above 0. break_tile looks for its action 4
    // and compares its level 1 with what the wall requires.
    Register(self, v_tool_data, 84, 4, 1, NewStruct(self, kTools[1]));
    Register(self, v_tool_data, 65, 5, 0, NewStruct(self, kTools[2]));
    Register(self, v_tool_data, 73, 9, 0, NewStruct(self, kTools[3]));
    Register(self, v_weapon_data, 85, NewStruct(self, kTools[4]));
    Register(self, v_tile_data, 66, "Wood Floor", CValue::SpriteAsset(89));
    // Plain materials need no extra member, so they go straight to item_data, with action 10 and
    // no world object.
    for (auto [item, name] : {std::pair{88, "Wood"}, std::pair{82, "Wood Bowl"},
                              std::pair{75, "Rock"}, std::pair{80, "Wheat"}})
        Register(self, v_item_data, item, name, 10, kNoone, true);
    Register(self, v_item_data, 58, "Boat", 8, kNoone, false);
}
