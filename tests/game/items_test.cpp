// The game's item database and world tables as start-up leaves them, read from the running
// game and compared with the data sheet's item table and the world's tables; and a second run
// of the initialisation over changed state.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

using Facts = ProbeFacts;


// Fact i under the name ("<none>" when missing); texts come in single quotes.
std::string Fact(const Facts& facts, const std::string& name, size_t i = 0) {
    auto it = facts.find(name);
    if (it == facts.end() || i >= it->second.size()) return "<none>";
    std::string v = it->second[i];
    // Just one matching pair of single quotes comes off; the length check leaves a lone quote as
    // it is. Double quotes stay, which is why the biome names are expected with theirs.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
    return v;
}

// The item objects 58-88 as the sheet lists them.
constexpr int kNoone = -4;
// One row of the sheet, turned into the probe's text by Expected. Two marks for "none" are in use:
// food, floor and damage take -1 and are printed as "-", while places takes kNoone and is printed
// as the number -4.
struct SheetItem {
    int object;
    const char* name;
    // Compared as the bare number; a row with action 0 always names something in places.
    int action;
    int places; // world object or crop, else noone
    bool stackable;
    int food;  // food points, -1 for none
    int floor; // floor sprite, -1 for none
    // Printed as it stands, so 0 appears as "0" and not as "-".
    int mining;
    bool tool;  // carries durability
    int damage; // -1 for none
};
// One row for each object from 58 to 88 without a gap, 31 in all. The record count in the first
// test and its loop over the objects below 58 rest on this range, so a new item means changing
// those numbers too.
const SheetItem kSheetItems[] = {
    {58, "Boat", 8, kNoone, false, -1, -1, 0, false, -1},
    {59, "Bread", 6, kNoone, true, 5, -1, 0, false, -1},
    {60, "Chest", 0, 9, true, -1, -1, 0, false, -1},
    {61, "Cooking Station", 0, 21, true, -1, -1, 0, false, -1},
    {62, "Crafting Station", 0, 22, true, -1, -1, 0, false, -1},
    {63, "Dark Sapling", 0, 26, true, -1, -1, 0, false, -1},
    {64, "Disco Plant", 0, 33, true, -1, -1, 0, false, -1},
    {65, "Fishing Pole", 5, kNoone, false, -1, -1, 0, true, -1},
    {66, "Wood Floor", 2, kNoone, true, -1, 89, 0, false, -1},
    {67, "Blue Flower", 0, 38, true, -1, -1, 0, false, -1},
    {68, "Sunflower", 0, 39, true, -1, -1, 0, false, -1},
    {69, "Garlic Bread", 6, kNoone, true, 10, -1, 0, false, -1},
    {70, "Onion Soup", 6, kNoone, true, 5, -1, 0, false, -1},
    {71, "Garlic", 6, kNoone, true, 1, -1, 0, false, -1},
    {72, "Hole Drill", 0, 56, true, -1, -1, 0, false, -1},
    {73, "Lasso", 9, kNoone, false, -1, -1, 0, true, -1},
    {74, "Pine Sapling", 0, 100, true, -1, -1, 0, false, -1},
    {75, "Rock", 10, kNoone, true, -1, -1, 0, false, -1},
    {76, "Sapling", 0, 42, true, -1, -1, 0, false, -1},
    {77, "Smelting Station", 0, 110, true, -1, -1, 0, false, -1},
    {78, "Torch", 0, 118, true, -1, -1, 0, false, -1},
    {79, "Wheat Seed", 1, 24, true, -1, -1, 0, false, -1},
    {80, "Wheat", 10, kNoone, true, -1, -1, 0, false, -1},
    {81, "Wild Garlic", 1, 23, true, -1, -1, 0, false, -1},
    {82, "Wood Bowl", 10, kNoone, true, -1, -1, 0, false, -1},
    {83, "Wood Fence", 0, 122, true, -1, -1, 0, false, -1},
    {84, "Wood Pickaxe", 4, kNoone, false, -1, -1, 1, true, -1},
    {85, "Wood Sword", 7, kNoone, false, -1, -1, 0, true, 2},
    {86, "Wood Till", 3, kNoone, false, -1, -1, 0, true, -1},
    {87, "Wood Wall", 0, 123, true, -1, -1, 0, false, -1},
    {88, "Wood", 10, kNoone, true, -1, -1, 0, false, -1},
};

// Any negative number becomes "-", while 0 stays "0". The places field must not go through here,
// as its -4 is expected in full.
std::string Optional(int v) {
    return v < 0 ? "-" : std::to_string(v);
}

// The record as the probe describes it.
std::string Expected(const SheetItem& item) {
    // The record is compared as one string, so the order of the fields, their spelling and the
    // single spaces all count. Bread gives "item_action=6 world_object=-4 stackable=1
    // mining_level=0 max_stack_size=99 food_amount=5 floor_tile=-" and then the data part. The
    // stack size has no column of its own: it follows from stackable, 99 or 1.
    std::string text = "item_action=" + std::to_string(item.action) +
                       " world_object=" + std::to_string(item.places) +
                       " stackable=" + (item.stackable ? "1" : "0") +
                       " mining_level=" + std::to_string(item.mining) +
                       " max_stack_size=" + (item.stackable ? "99" : "1") +
                       " food_amount=" + Optional(item.food) +
                       " floor_tile=" + Optional(item.floor);
    // The name is always there, durability comes with a tool and damage with a value of 0 or more.
    // The Boat has 1 member, the Fishing Pole 2 and the Wood Sword 3, so a stray extra member in
    // the game's struct shows up in the count.
    const int members = 1 + (item.tool ? 1 : 0) + (item.damage >= 0 ? 1 : 0);
    text += " data:" + std::to_string(members) + " name=\"" + item.name + "\"";
    // Each tool is expected to start with a durability of 100. The std::string is needed because
    // two plain literals cannot be joined with +.
    text +=
        " durability=" + std::string(item.tool ? "100" : "-") + " damage=" + Optional(item.damage);
    return text;
}

// The game is started once for the whole suite and the tests only read what that run printed, so
// they can run in any order or alone.
class ItemsTest : public ::testing::Test {
  protected:
    // The run has to come first, since the facts are parsed from its output. The folder object
    // ends with this function; the tests work from the output and facts kept in memory.
    static void SetUpTestSuite() {
        E2EFolder folder;
        // Checked by the first test: a failure here would only skip the tests.
        s_run = new E2ERun(Probe_Run("items", folder.Path()));
        s_facts = new Facts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    // The pointers are not reset, so F() may be used only between set-up and tear-down. A repeated
    // suite allocates both objects anew.
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_run;
    }
    static const Facts& F() { return *s_facts; }
    static E2ERun* s_run;
    static Facts* s_facts;
};
E2ERun* ItemsTest::s_run = nullptr;
Facts* ItemsTest::s_facts = nullptr;

TEST_F(ItemsTest, EveryItemObjectHasTheRecordTheSheetGivesIt) {
    Probe_ExpectClean(*s_run, {"ERROR", "WARNING", "does not exist", "Unable to find"});
    // The table is indexed by object number, so the last object, 88, makes it 89 long.
    EXPECT_EQ(Fact(F(), "item_data_length"), "89");
    // Only the item objects hold records, each with a default data struct of its own.
    EXPECT_EQ(Fact(F(), "item_records"), "31");
    EXPECT_EQ(Fact(F(), "item_distinct_data"), "31");
    for (const SheetItem& item : kSheetItems)
        EXPECT_EQ(Fact(F(), "item_" + std::to_string(item.object)), Expected(item)) << item.name;
    for (int object = 0; object < 58; ++object)
        EXPECT_EQ(Fact(F(), "item_" + std::to_string(object)), "<none>") << object;
}

// The lists below run in parallel: position b in each belongs to the biome at position b in names.
// A biome put in the middle must be put at the same place in all five.
TEST_F(ItemsTest, TheBiomeTablesHoldEveryBiomeInOrder) {
    const char* names[] = {"Plains",      "Desert", "Forest",       "Deep Forest", "Disco Forest",
                           "Dark Forest", "River",  "Beach",        "Island",      "Island Forest",
                           "Caves",       "Tundra", "Snowy Plains", "Oasis"};
    const char* tiles[] = {"39", "75", "38", "38", "38", "22", "93",
                           "75", "75", "38", "5",  "38", "82", "39"};
    // Numbers are compared as text with up to 17 significant digits, so 0.7 must be written
    // 0.69999999999999996, while 0.5 is exact and stays short.
    const std::string wall = "[7,0.69999999999999996]", none = "[]";
    const std::string walls[] = {wall, wall, wall, wall,      wall, wall, none,
                                 none, none, none, "[7,0.5]", wall, wall, none};
    const char* creatures[] = {"[0.050000000000000003,[10]]",
                               "[0]",
                               "[0.050000000000000003,[7]]",
                               "[0.050000000000000003,[7]]",
                               "[0.20000000000000001,[32]]",
                               "[0.10000000000000001,[1]]",
                               "[0]",
                               "[0]",
                               "[0]",
                               "[0]",
                               "[0]",
                               "[0]",
                               "[0]",
                               "[0]"};
    // The order of the pairs inside a row counts as well, since a row is compared as one text. The
    // two empty rows are River and Beach.
    const char* objects[] = {
        "[[0.25,101],[0.01,39],[0.002,42]]",
        "[[0.02,29],[0.029999999999999999,105]]",
        "[[0.14999999999999999,42],[0.10000000000000001,41],[0.01,105],[0.01,38]]",
        "[[0.25,42],[0.029999999999999999,105],[0.10000000000000001,41],[0.00125,9]]",
        "[[0.10000000000000001,33],[0.10000000000000001,41]]",
        "[[0.10000000000000001,26],[0.01,55]]",
        "[]",
        "[]",
        "[[0.02,105],[0.01,9]]",
        "[[0.14999999999999999,42],[0.10000000000000001,41],[0.01,105],[0.01,9]]",
        "[[0.050000000000000003,105]]",
        "[[0.10000000000000001,101],[0.10000000000000001,41]]",
        "[[0.10000000000000001,101]]",
        "[[0.02,39],[0.10000000000000001,101]]",
    };
    // The loop further down looks at 14 values and would not notice a fifteenth; the lengths catch
    // it.
    for (const char* table : {"biome_name", "biome_tiles", "biome_wall_data", "chunk_entity_spawn",
                              "chunk_object_spawn"})
        EXPECT_EQ(Fact(F(), std::string(table) + "_length"), "14") << table;
    for (size_t b = 0; b < 14; ++b) {
        EXPECT_EQ(Fact(F(), "biome_name", b), std::string("\"") + names[b] + "\"") << b;
        EXPECT_EQ(Fact(F(), "biome_tiles", b), tiles[b]) << b;
        EXPECT_EQ(Fact(F(), "biome_wall_data", b), walls[b]) << b;
        EXPECT_EQ(Fact(F(), "chunk_entity_spawn", b), creatures[b]) << b;
        EXPECT_EQ(Fact(F(), "chunk_object_spawn", b), objects[b]) << b;
    }
    // No two biomes share an array, even where their contents are equal.
    EXPECT_EQ(Fact(F(), "biome_distinct_arrays"), "42");
}

TEST_F(ItemsTest, WallKindsAndTileKeys) {
    // Only sprites 0 and 7 have a wall entry, [full life, required mining level]; the array
    // grew over the others with zeros.
    EXPECT_EQ(Fact(F(), "wall_tile_data"), "[[1,0],0,0,0,0,0,0,[3,1]]");
    // The comparison in json_text_test.cpp leaves out the same three keys, so a change here has to
    // be made there too.
    EXPECT_EQ(Fact(F(), "tile_data_save_exclusions"),
              R"(["wall_life_regen_ticks","wall_life","object"])");
    // The size together with the three values below shows that the defaults hold exactly the keys
    // a save leaves out, and no others.
    EXPECT_EQ(Fact(F(), "default_tile_load_data_size"), "3");
    EXPECT_EQ(Fact(F(), "default_tile_load_data_wall_life_regen_ticks"), "1");
    EXPECT_EQ(Fact(F(), "default_tile_load_data_wall_life"), "1");
    EXPECT_EQ(Fact(F(), "default_tile_load_data_object"), "-4");
}

TEST_F(ItemsTest, AutotileTablesMapEveryMask) {
    // The position is the mask and the value its frame: mask 3 gives 5 and mask 8 gives 4. Each
    // frame from 0 to 15 appears once.
    EXPECT_EQ(Fact(F(), "bitmask_to_16_tile"), "[0,1,2,5,3,9,10,11,4,7,8,13,6,14,12,15]");
    // Mask -> frame; every other mask gives frame 0.
    const std::map<int, int> blob = {
        {0, 46},   {1, 44},   {4, 43},   {5, 41},   {7, 40},   {16, 42},  {17, 33}, {20, 35},
        {21, 19},  {28, 34},  {29, 16},  {31, 16},  {64, 45},  {65, 39},  {68, 26}, {69, 32},
        {71, 28},  {80, 37},  {81, 27},  {84, 23},  {85, 15},  {87, 13},  {92, 20}, {95, 0},
        {112, 36}, {113, 26}, {116, 20}, {119, 5},  {124, 20}, {125, 0},  {127, 1}, {159, 18},
        {193, 38}, {197, 12}, {199, 28}, {209, 24}, {213, 3},  {215, 12}, {221, 6}, {223, 8},
        {231, 12}, {239, 31}, {241, 24}, {245, 2},  {247, 4},  {253, 2},  {255, 0}};
    std::string expected = "[";
    // Builds the text of all 256 entries, with a comma before each but the first:
    // "[46,44,0,0,43,41,0,40" and so on. Masks 2, 3 and 6 are not in the map and so give 0.
    for (int mask = 0; mask < 256; ++mask) {
        auto it = blob.find(mask);
        expected += (mask ? "," : "") + std::to_string(it == blob.end() ? 0 : it->second);
    }
    EXPECT_EQ(Fact(F(), "bitmask_to_47_tile"), expected + "]");
}

TEST_F(ItemsTest, StartUpSetsTheWorldConstantsAndClearsTheFlags) {
    // The chunk sizes hang together: 8 tiles of 64 make the 512 of chunk_pixel_width.
    const std::map<std::string, std::string> expected = {{"paused", "0"},
                                                         {"loading", "0"},
                                                         {"generating", "0"},
                                                         {"spawn_boss", "0"},
                                                         {"spawn_ladder", "0"},
                                                         {"time", "0"},
                                                         {"temp_scale", "0"},
                                                         {"elevation_scale", "0"},
                                                         {"rarity_scale", "0"},
                                                         {"wall_scale", "0"},
                                                         {"world_scale", "3"},
                                                         {"MIN_X", "200"},
                                                         {"MAX_X", "42000"},
                                                         {"MIN_Y", "200"},
                                                         {"MAX_Y", "42000"},
                                                         {"chunk_tile_count", "8"},
                                                         {"chunk_tile_width", "64"},
                                                         {"chunk_pixel_width", "512"},
                                                         {"chunk_pixel_offset", "8"},
                                                         {"chunk_draw_x_range", "3"},
                                                         {"chunk_draw_y_range", "2"}};
    // Each name is looked up twice, plain for the first run and with "again_" for the second, so a
    // new constant must be printed by the probe under both names.
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(Fact(F(), name), value) << name;
        // The second run, over flags set true, a changed time and a changed noise scale.
        EXPECT_EQ(Fact(F(), "again_" + name), value) << name;
    }
}

TEST_F(ItemsTest, ASecondRunKeepsTheFlagMapAndBindsTheRegistrarsOnItsInstance) {
    // The first fact says the map is still the same one, the second that an entry in it still
    // holds 7; a map kept but emptied would fail the second.
    EXPECT_EQ(Fact(F(), "again_FLAGS_same"), "1");
    EXPECT_EQ(Fact(F(), "again_FLAGS_flag"), "7");
    for (const char* registrar : {"item_data", "tool_data", "weapon_data", "tile_data", "food_data",
                                  "object_data", "crop_data"})
        EXPECT_EQ(Fact(F(), std::string("again_method_") + registrar), "1") << registrar;
    // Its object_data replaces an item's record.
    EXPECT_EQ(
        Fact(F(), "again_item_58"),
        "item_action=0 world_object=9 stackable=0 mining_level=0 max_stack_size=1 food_amount=- "
        "floor_tile=- data:1 name=\"Probe Boat\" durability=- damage=-");
}

} // namespace
