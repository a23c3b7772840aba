// The world objects run in the game from its data file: their definitions, the chest's random
// loot and save struct, the crops' and trees' growth, restore and sheet frames, and what their
// drops draw, against tables of the cases and an independent model of the game's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;

// The game's own draws: the hash of the caller's position and the counter, which advances by
// 999 before each draw; round() of Python takes a half to the even neighbour, as the game does.
const char* kDrawModel = R"(
import math, sys
def draw(x, y, n):
    t = (x * 12.9898 + y * 78.233) + (999 * n) * 37.719
    v = math.sin(t) * 43758.5453
    return abs(v - math.floor(v))
for case in sys.argv[1:]:
    kind, x, y, calls = case.split(':')
    x, y, calls = int(x), int(y), int(calls)
    if kind == 'slots':
        slots = {(round(2 * draw(x, y, 2 * k + 1)), round(2 * draw(x, y, 2 * k + 2)))
                 for k in range(calls)}
        print(' '.join('%d,%d' % s for s in sorted(slots)))
    else:
        print(1 if draw(x, y, calls) >= 0.8 else 0)
)";

class WorldObjectsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        const E2ERun run = Probe_Run("world_objects", folder.Path());
        s_output = run.output;
        s_exitCode = run.exitCode;
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                s_facts[line.substr(0, space)].push_back(line.substr(space + 1));
        }
    }

    static std::string Text(const std::string& name) {
        auto it = s_facts.find(name);
        if (it == s_facts.end()) {
            ADD_FAILURE() << "the game printed no " << name;
            return "";
        }
        return it->second[0];
    }
    static double Number(const std::string& name) {
        const std::string text = Text(name);
        return text.empty() ? NAN : std::stod(text);
    }
    // A printed text without its quotes.
    static std::string Bare(const std::string& name) {
        const std::string text = Text(name);
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
    }

    static std::vector<std::string> Model(const std::vector<std::string>& cases) {
        std::string output, error;
        std::vector<std::string> args = {kDrawModel};
        args.insert(args.end(), cases.begin(), cases.end());
        EXPECT_TRUE(Python_Run("-c", args, &output, &error)) << error;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines.size(), cases.size());
        lines.resize(cases.size());
        return lines;
    }

    static Facts s_facts;
    static std::string s_output;
    static int s_exitCode;
};

Facts WorldObjectsTest::s_facts;
std::string WorldObjectsTest::s_output;
int WorldObjectsTest::s_exitCode = -1;

TEST_F(WorldObjectsTest, TheScenarioRunsCleanly) {
    EXPECT_EQ(s_exitCode, 0) << s_output;
    for (const char* bad : {"ERROR", "WARNING", "Unable to find"})
        EXPECT_EQ(s_output.find(bad), std::string::npos) << bad << " in:\n" << s_output;
}

TEST_F(WorldObjectsTest, EachObjectSetsItsDefinitionsOverItsParents) {
    const std::string tree = "STAGES=2 TOTAL_GROWTH_SECONDS=120 COLLIDEABLE=1 MAX_LIFE=3 "
                             "HIT_SOUND=13 PLACE_SOUND=13 REQUIRED_MINING_LEVEL=0 ";
    const std::string stone = "MAX_LIFE=4 HIT_SOUND=10 PLACE_SOUND=10 COLLIDEABLE=1 "
                              "REQUIRED_MINING_LEVEL=1 DROP_ITEM=-4";
    const std::string structure = "COLLIDEABLE=1 DRAW_LIGHT_SHADOW=0 DRAW_SUNLIGHT_SHADOW=0 "
                                  "HIT_SOUND=13 PLACE_SOUND=15 MAX_LIFE=3 DAMAGEABLE=1 "
                                  "REQUIRED_MINING_LEVEL=0 ACTIVATABLE=0 ";
    const std::string crop = "STAGES=3 TOTAL_GROWTH_SECONDS=120 MAX_LIFE=1 DROP_ITEM=-4 "
                             "HIT_SOUND=8 PLACE_SOUND=8 REQUIRED_MINING_LEVEL=0";
    const std::pair<const char*, std::string> expected[] = {
        {"chest", "MAX_LIFE=3 DROP_ITEM=60 HIT_SOUND=13 PLACE_SOUND=15 COLLIDEABLE=1 "
                  "REQUIRED_MINING_LEVEL=0 ACTIVATABLE=1 ACTIVATE_TEXT=Open INV_COLUMNS=3 "
                  "INV_ROWS=3"},
        {"container", "MAX_LIFE=1 DROP_ITEM=-4 ACTIVATABLE=1 ACTIVATE_TEXT=Open INV_COLUMNS=3 "
                      "INV_ROWS=3"},
        {"crop", crop},
        {"crop_garlic", crop},
        {"crop_wheat", crop},
        {"tree", "STAGES=2 TOTAL_GROWTH_SECONDS=120 MAX_LIFE=1 DROP_ITEM=-4"},
        {"forest_tree", tree + "DROP_ITEM=76"},
        {"dark_tree", tree + "DROP_ITEM=63"},
        {"pine_tree", tree + "DROP_ITEM=74 USE_SPRITE_SHEETS=1"},
        {"cactus", "COLLIDEABLE=1 MAX_LIFE=3 DROP_ITEM=-4 REQUIRED_MINING_LEVEL=0"},
        {"desert_grass", "DRAW_LIGHT_SHADOW=1 DRAW_SUNLIGHT_SHADOW=1 MAX_LIFE=1 DROP_ITEM=-4"},
        {"disco_plant", "DROP_ITEM=64 MAX_LIFE=3 COLLIDEABLE=1 HIT_SOUND=8"},
        {"flower_blue", "MAX_LIFE=1 DROP_ITEM=67"},
        {"sunflower", "MAX_LIFE=1 DROP_ITEM=68"},
        {"forest_grass", "DRAW_LIGHT_SHADOW=0 DRAW_SUNLIGHT_SHADOW=0 MAX_LIFE=1 DROP_ITEM=-4"},
        {"plains_grass", "MAX_LIFE=1 DROP_ITEM=-4 REQUIRED_MINING_LEVEL=0"},
        {"rock", stone},
        {"headstone", stone},
        {"structure", structure + "DROP_ITEM=-4"},
        {"wood_fence", structure + "DROP_ITEM=83"},
        {"wood_walls", structure + "DROP_ITEM=87"},
        {"station", "COLLIDEABLE=1 MAX_LIFE=1 DROP_ITEM=-4 ACTIVATABLE=0"},
        {"crafting_station", "COLLIDEABLE=1 DROP_ITEM=62 MAX_LIFE=3 HIT_SOUND=13 PLACE_SOUND=15 "
                             "ACTIVATABLE=0 USE_SPRITE_SHEETS=0"},
        {"cooking_station", "COLLIDEABLE=1 DROP_ITEM=61 USE_SPRITE_SHEETS=1 MAX_LIFE=3 "
                            "HIT_SOUND=13 PLACE_SOUND=13 ACTIVATABLE=0"},
        {"smelting_station", "COLLIDEABLE=1 DROP_ITEM=77 USE_SPRITE_SHEETS=1 MAX_LIFE=5 "
                             "HIT_SOUND=10 PLACE_SOUND=13 ACTIVATABLE=0"},
        {"hole_driller", "COLLIDEABLE=1 USE_SPRITE_SHEETS=1 DROP_ITEM=72 HIT_SOUND=10 "
                         "PLACE_SOUND=10 MAX_LIFE=3 ACTIVATABLE=1 ACTIVATE_TEXT=Activate"},
        {"torch", "DRAW_LIGHT_SHADOW=0 DRAW_SUNLIGHT_SHADOW=0 DROP_ITEM=78 MAX_LIFE=1 "
                  "REQUIRED_MINING_LEVEL=0 COLLIDEABLE=0"},
        {"ladder", "DAMAGEABLE=0 COLLIDEABLE=1 ACTIVATE_TEXT=Climb ACTIVATABLE=1 DROP_ITEM=-4 "
                   "MAX_LIFE=1"},
        {"foliage", "SHADER=1 SHADOW_SHADER=0 DRAW_LIGHT_SHADOW=1 DRAW_SUNLIGHT_SHADOW=1 "
                    "USE_SPRITE_SHEETS=0 MAX_LIFE=1"},
    };
    for (const auto& [object, definitions] : expected) {
        std::map<std::string, std::string> printed;
        std::istringstream in(Bare(std::string("def_") + object));
        for (std::string pair; in >> pair;)
            printed[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        std::istringstream want(definitions);
        for (std::string pair; want >> pair;) {
            const std::string key = pair.substr(0, pair.find('='));
            EXPECT_EQ(printed[key], pair.substr(pair.find('=') + 1)) << object << " " << key;
        }
    }
}

// The slot of each call is two draws of the game's own source at the chest; two calls that
// pick one slot leave one stack. The amount comes from the runtime's generator, one draw.
TEST_F(WorldObjectsTest, RandomLootGoesToASlotOfTheGamesDrawsWithAnAmountOfTheRuntimes) {
    const struct { int x, y, calls; } cases[] = {{0, 192, 2}, {0, 0, 2}, {64, 448, 1}, {0, 128, 2}};
    std::vector<std::string> query;
    for (const auto& c : cases)
        query.push_back("slots:" + std::to_string(c.x) + ":" + std::to_string(c.y) + ":" +
                        std::to_string(c.calls));
    const std::vector<std::string> slots = Model(query);
    std::set<size_t> filledCounts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name =
            "add_random_" + std::to_string(cases[i].x) + "_" + std::to_string(cases[i].y);
        std::string printedSlots;
        size_t filled = 0;
        std::istringstream in(Bare(name + "_filled"));
        for (std::string slot; std::getline(in, slot, ';');) {
            const std::string cell = slot.substr(0, slot.find('='));
            const std::string amount = slot.substr(slot.find(':') + 1);
            printedSlots += (filled++ ? " " : "") + cell;
            // The stack, once stacks are made: the item and 1 to 3 units.
            if (amount != "u") {
                const size_t item = slot.find('=') + 1;
                EXPECT_EQ(slot.substr(item, slot.find(':') - item), "obj_item_garlic") << name;
                EXPECT_GE(std::stod(amount), 1) << name;
                EXPECT_LE(std::stod(amount), 3) << name;
            }
        }
        EXPECT_EQ(printedSlots, slots[i]) << name;
        EXPECT_EQ(Number(name + "_offset"), 1998 * cases[i].calls) << name;
        filledCounts.insert(filled);
    }
    // Both a collision and two separate slots are among the cases.
    EXPECT_TRUE(filledCounts.count(1) && filledCounts.count(2));
    EXPECT_EQ(Number("add_random_64_448_generator_next_is_second"), 1);
}

TEST_F(WorldObjectsTest, AChestSavesItsGridItselfAndRestoresAtFullLife) {
    EXPECT_EQ(Number("chest_hit_life"), 1);
    EXPECT_EQ(Bare("chest_save_keys"), "inv,object,");
    EXPECT_EQ(Bare("chest_save_object"), "obj_chest");
    // A stack put in after saving shows in the saved struct: it holds the grid, not a copy.
    EXPECT_EQ(Bare("chest_save_inv"), "0,1=71:2;1,1=75:9;");
    EXPECT_EQ(Number("chest_restored_life"), 3);
    EXPECT_EQ(Bare("chest_restored_inv"), "0,1=71:2;1,1=75:9;");
    // A world file's grid: the slots that are no whole stack of an item the game has are
    // emptied, a tool without its data gets the tool's own, the rest loads as it was (also
    // beyond a full stack); loading twice, a grid of another size or a struct without "inv"
    // adds nothing.
    const std::string kept = "2,0=obj_item_wood:150;2,1=obj_item_wood_pickaxe:1;";
    EXPECT_EQ(Number("chest_loaded_tool_durability"), 100);
    for (const char* fact : {"chest_loaded_inv", "chest_loaded_short_grid",
                             "chest_loaded_without_inv", "chest_loaded_saved_inv"})
        EXPECT_EQ(Bare(fact), kept) << fact;
}

// A running sum of 1/60 stays just below each stage's bound, so each stage comes one step late.
TEST_F(WorldObjectsTest, CropsAndTreesGrowAStageAtTheirCountedStep) {
    const std::pair<const char*, int> marks[] = {
        {"garlic_1", 0},    {"garlic_2400", 0}, {"garlic_2401", 1}, {"garlic_4800", 1},
        {"garlic_4801", 2}, {"garlic_7200", 2}, {"garlic_7201", 3}, {"garlic_7300", 3},
        {"tree_3600", 0},   {"tree_3601", 1},   {"tree_7200", 1},   {"tree_7201", 2}};
    for (const auto& [mark, stage] : marks) {
        EXPECT_EQ(Number(std::string(mark) + "_stage"), stage) << mark;
        EXPECT_EQ(Number(std::string(mark) + "_image_index"), stage) << mark;
    }
    EXPECT_LT(Number("garlic_2400_growth_time"), 40);
    EXPECT_EQ(Number("garlic_7201_growth_time"), 120);
    EXPECT_EQ(Number("garlic_7300_growth_time"), 120);
    EXPECT_EQ(Number("tree_7201_growth_time"), 120);
    // Steps while paused, loading or generating leave the growth, the stage and the frame.
    for (const char* flag : {"paused", "loading", "generating"}) {
        const std::string name = std::string("held_") + flag;
        EXPECT_DOUBLE_EQ(Number(name + "_growth_time"), 10.0 / 60) << flag;
        EXPECT_EQ(Number(name + "_stage"), 0) << flag;
        EXPECT_EQ(Number(name + "_image_index"), 2) << flag;
    }
    // Growth beyond the full time comes back down at the same pace.
    EXPECT_EQ(Number("grown_grow_growth_time"), 160);
    EXPECT_DOUBLE_EQ(Number("grown_grow_step_growth_time"), 160 - 1.0 / 60);
    EXPECT_EQ(Number("grown_grow_step_stage"), 3);
    EXPECT_EQ(Number("grown_grow_2401_growth_time"), 120);
}

TEST_F(WorldObjectsTest, ARestoredCropAddsTheTimeAwayAndTakesItsStageAtTheNextStep) {
    const struct {
        const char* name;
        double growth, stage, stepGrowth, stepStage;
    } cases[] = {
        {"restore_away_30s", 80, 1, 80 + 1.0 / 60, 2},
        {"restore_future", 50, 1, 50 + 1.0 / 60, 1},
        {"restore_away_60s_from_100", 120, 2, 120, 3},
        {"restore_no_time_above", 130, 3, 130 - 1.0 / 60, 3},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        // The clock moves on between the probe's reading and the restore's.
        EXPECT_NEAR(Number(name + "_growth_time"), c.growth, 0.5) << name;
        EXPECT_EQ(Number(name + "_stage"), c.stage) << name;
        EXPECT_NEAR(Number(name + "_step_growth_time"), c.stepGrowth, 0.5) << name;
        EXPECT_EQ(Number(name + "_step_stage"), c.stepStage) << name;
        EXPECT_EQ(Number(name + "_step_image_index"), c.stepStage) << name;
    }
    EXPECT_EQ(Number("restore_future_growth_time"), 50);
    EXPECT_EQ(Number("restore_away_60s_from_100_growth_time"), 120);
    EXPECT_EQ(Number("restore_no_time_above_growth_time"), 130);
    EXPECT_EQ(Number("restore_object_only_growth_time"), 0);
    EXPECT_EQ(Number("restore_object_only_stage"), 0);
    EXPECT_EQ(Bare("crop_save_keys"), "despawn_time,growth_time,object,stage,");
    EXPECT_GE(Number("crop_save_clock_lag"), 0);
    EXPECT_LT(Number("crop_save_clock_lag"), 1000);
    // A generated tree is saved grown but at stage 0, and shows its last stage once restored.
    EXPECT_EQ(Number("generated_tree_saved_stage"), 0);
    EXPECT_EQ(Number("generated_tree_saved_growth"), 120);
    EXPECT_EQ(Number("generated_tree_restored_stage"), 2);
    EXPECT_EQ(Number("generated_tree_restored_image_index"), 2);
}

TEST_F(WorldObjectsTest, ThePineTreeShowsItsStageOnItsSheet) {
    EXPECT_EQ(Number("pine_alarm"), 10);
    EXPECT_EQ(Bare("pine_sprite_id"), "REGULAR");
    // The calls are recorded while the sheet methods are stand-ins: the sheet comes first.
    if (Bare("pine_calls") != "none") {
        EXPECT_EQ(Bare("pine_calls"), "add_sheet(43) add_animation(REGULAR,0,3,0) "
                                      "add_animation(SNOWY,3,6,0) set_sprite(REGULAR)");
    }
    for (int stage = 0; stage < 3; ++stage) {
        const std::string n = std::to_string(stage);
        EXPECT_EQ(Number("pine_stage_" + n), stage);
        EXPECT_EQ(Number("pine_sheet_" + n), stage);
        EXPECT_EQ(Number("pine_image_" + n), stage);
    }
}

// A drop's draws are its own counts and rolls plus three for the hop of each item it drops, all
// hashed at the object's position (the items start there); a felled tree's last draw lets out a
// logette at 0.8 or above, at the tree's position, and the logette's Create draws twice more
// (its facing and its first walk time).
TEST_F(WorldObjectsTest, DropsDrawTheirCountsAndAFelledTreeSometimesLetsOutALogette) {
    const int xs[] = {0, 192, 256, 320, 512, 768, 960};
    std::vector<std::string> query;
    for (int x : xs)
        for (const char* kind : {"grown", "young"}) {
            const std::string name = std::string("fell_") + kind + "_" + std::to_string(x);
            const int lastDraw = int(Number(name + "_draws") - 2 * Number(name + "_logettes"));
            query.push_back("roll:" + std::to_string(x) + ":128:" + std::to_string(lastDraw));
        }
    const std::vector<std::string> rolls = Model(query);
    std::set<std::string> outcomes;
    for (size_t i = 0; i < std::size(xs); ++i) {
        const std::string x = std::to_string(xs[i]);
        for (const auto& [kind, draws, roll] :
             {std::tuple{"grown", 3, rolls[2 * i]}, std::tuple{"young", 1, rolls[2 * i + 1]}}) {
            const std::string name = std::string("fell_") + kind + "_" + x;
            EXPECT_EQ(Number(name + "_gone"), 1) << name;
            EXPECT_EQ(Number(name + "_draws"),
                      draws + 3 * Number(name + "_items") + (roll == "1" ? 2 : 0))
                << name;
            EXPECT_EQ(Text(name + "_logettes"), roll) << name;
            if (roll == "1") {
                EXPECT_EQ(Bare(name + "_logette_at"), x + ",128") << name;
            }
            outcomes.insert(std::string(kind) + roll);
        }
        EXPECT_GE(Number("fell_grown_" + x + "_items"), 4) << x;
        EXPECT_EQ(Number("fell_young_" + x + "_items"), 1) << x;
    }
    EXPECT_EQ(outcomes.size(), 4u) << "every kind of felling both with and without a logette";
    const std::pair<const char*, int> draws[] = {
        {"garlic_grown", 0},      {"garlic_young", 0},      {"wheat_grown", 2},
        {"wheat_young", 0},       {"drop_rock", 1},         {"drop_headstone", 1},
        {"drop_forest_grass", 1}, {"drop_plains_grass", 1}, {"drop_flower_blue", 0},
        {"drop_disco_plant", 0},  {"drop_cactus", 0},       {"drop_desert_grass", 0}};
    for (const auto& [name, count] : draws) {
        EXPECT_EQ(Number(std::string(name) + "_draws"),
                  count + 3 * Number(std::string(name) + "_items"))
            << name;
        EXPECT_EQ(Number(std::string(name) + "_gone"), 1) << name;
    }
    EXPECT_EQ(Number("drop_chest_draws"), 9) << "the two spilled stacks and the chest item hop";
    EXPECT_EQ(Number("drop_chest_gone"), 1);
    EXPECT_EQ(Bare("drop_chest_grid_after"), "0,1=71:2;2,2=88:1;");
}

TEST_F(WorldObjectsTest, ARockTakesOnlyMiningHitsAndBreaksOnTheFourth) {
    EXPECT_EQ(Number("rock_refused_life"), 4);
    EXPECT_EQ(Number("rock_hit_1"), 3);
    EXPECT_EQ(Number("rock_hit_2"), 2);
    EXPECT_EQ(Number("rock_hit_3"), 1);
    EXPECT_EQ(Text("rock_hit_4"), "'gone'");
}

} // namespace
