// The stations and the world objects in a running overworld: every recipe of the crafting,
// cooking and smelting stations against the player's inventory before and after (exact, short
// and full inventories), and a chest filled and emptied, crops planted and harvested, a tree
// felled, structures joined and broken, a hole drilled and a ladder climbed, each followed by
// the saved world file read back with Python's json.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

constexpr const char* kBad[] = {"ERROR", "WARNING", "does not exist", "Unable to"};

struct Stack {
    int item;
    int amount;
};

struct Recipe {
    const char* station;
    int index;
    std::vector<Stack> material;
    Stack gives;
};

// The stations' tables: items by object index, in the stations' order.
const Recipe kRecipes[] = {
    {"crafting", 0, {{88, 2}}, {86, 1}},           // Wooden Till
    {"crafting", 1, {{88, 3}}, {84, 1}},           // Wooden Pickaxe
    {"crafting", 2, {{88, 2}}, {85, 1}},           // Wooden Sword
    {"crafting", 3, {{88, 1}}, {78, 1}},           // Torch
    {"crafting", 4, {{88, 2}, {75, 1}}, {61, 1}},  // Cooking Station
    {"crafting", 5, {{75, 8}}, {77, 1}},           // Smelting Station
    {"crafting", 6, {{88, 2}}, {62, 1}},           // Crafting Station
    {"crafting", 7, {{88, 4}}, {60, 1}},           // Chest
    {"crafting", 8, {{88, 1}}, {83, 4}},           // Wood Fence
    {"crafting", 9, {{88, 1}}, {87, 2}},           // Wood Wall
    {"crafting", 10, {{88, 1}}, {66, 4}},          // Wood Floor
    {"crafting", 11, {{88, 1}, {75, 1}}, {65, 1}}, // Fishing Rod
    {"crafting", 12, {{88, 6}}, {58, 1}},          // Wooden Boat
    {"crafting", 13, {{88, 1}}, {82, 1}},          // Wooden Bowl
    {"crafting", 14, {{71, 1}, {75, 1}}, {81, 4}}, // Wild Garlic
    {"cooking", 0, {{71, 1}, {82, 1}}, {70, 1}},   // Garlic Soup
    {"cooking", 1, {{80, 1}}, {59, 1}},            // Bread
    {"cooking", 2, {{71, 1}, {59, 1}}, {69, 1}},   // Garlic Bread
    {"smelting", 0, {{75, 1}}, {75, 1}},           // Rocks
};

// Steps of each timed recipe and where its result comes out, relative to the station (the
// player stands two tiles below the cooking station, so the dish comes 16 px toward it).
const std::map<std::string, std::pair<int, std::string>> kTimed = {
    {"cooking 0", {300, "@0,16;"}},
    {"cooking 1", {300, "@0,16;"}},
    {"cooking 2", {120, "@0,16;"}},
    {"smelting 0", {300, "@0,32;"}},
};

std::string Slot(int column, int row, const Stack& stack) {
    return std::to_string(column) + "," + std::to_string(row) + "=" + std::to_string(stack.item) +
           ":" + std::to_string(stack.amount) + ";";
}

struct Case {
    std::string station;
    int index;
    std::string before;
    bool can;
    std::string after;
    int fillers = 0;
    std::string dropped{};
    int steps = 0;
};

// Every recipe with its materials in the top row, and with one unit of its last material
// short; the result of an instant recipe goes to the first empty slot, the hotbar's first.
std::vector<Case> RecipeCases() {
    std::vector<Case> cases;
    for (const Recipe& recipe : kRecipes) {
        std::string exact, shortOne;
        for (size_t i = 0; i < recipe.material.size(); ++i) {
            Stack stack = recipe.material[i];
            exact += Slot(int(i), 0, stack);
            if (i + 1 == recipe.material.size()) --stack.amount;
            if (stack.amount > 0) shortOne += Slot(int(i), 0, stack);
        }
        const std::string key = std::string(recipe.station) + " " + std::to_string(recipe.index);
        const auto timed = kTimed.find(key);
        Case made{recipe.station, recipe.index, exact, true, Slot(0, 4, recipe.gives)};
        if (timed != kTimed.end()) {
            made.after = "";
            made.steps = timed->second.first;
            made.dropped = std::to_string(recipe.gives.item) + ":" +
                           std::to_string(recipe.gives.amount) + timed->second.second;
        }
        cases.push_back(made);
        cases.push_back({recipe.station, recipe.index, shortOne, false, shortOne});
    }
    return cases;
}

// Full inventories (73, the lasso, fills every other slot and does not stack), split and
// surplus materials.
const Case kInventoryCases[] = {
    // A result that cannot stack and finds no slot is lost; the materials still go.
    {"crafting", 2, "0,0=88:4;*=73:1", true, "0,0=88:2;", 34},
    // A stackable result grows the stack it finds.
    {"crafting", 3, "0,0=88:2;6,4=78:1;*=73:1", true, "0,0=88:1;6,4=78:2;", 33},
    // A material slot emptied by the crafting takes the result.
    {"crafting", 1, "3,2=88:3;*=73:1", true, "3,2=84:1;", 34},
    // Units in two slots count together; the hotbar is drawn on first and takes the result.
    {"crafting", 0, "2,1=88:1;5,4=88:1;*=73:1", true, "5,4=86:1;", 33},
    // A larger stack keeps the rest in its slot.
    {"crafting", 2, "0,0=88:5;", true, "0,0=88:3;0,4=85:1;"},
    // Materials taken in order: the wood from the hotbar, then row 0, then the rock.
    {"crafting", 4, "1,4=88:1;0,4=75:3;0,0=88:1;*=73:1", true, "0,4=75:2;1,4=61:1;", 32},
    // A short total across slots crafts nothing and takes nothing, also in a timed station.
    {"crafting", 5, "0,0=75:4;3,4=75:3;", false, "0,0=75:4;3,4=75:3;"},
    {"cooking", 2, "0,0=71:3;", false, "0,0=71:3;"},
    // A full inventory does not keep the timed stations from running.
    {"smelting", 0, "4,4=75:2;*=73:1", true, "4,4=75:1;", 34, "75:1@0,32;", 300},
};

class ObjectsRecipesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_cases = new std::vector<Case>(RecipeCases());
        s_cases->insert(s_cases->end(), std::begin(kInventoryCases), std::end(kInventoryCases));
        std::string lines;
        for (const Case& c : *s_cases)
            lines += c.station + "|" + std::to_string(c.index) + "|" + c.before + "\n";
        s_folder = new E2EFolder();
        setenv("OBJECTS_CASES", lines.c_str(), 1);
        s_run = new E2ERun(Probe_Run("objects_recipes", s_folder->Path()));
        unsetenv("OBJECTS_CASES");
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    static void TearDownTestSuite() {
        delete s_folder;
        delete s_cases;
        delete s_run;
        delete s_facts;
    }

    static std::string Fact(const std::string& name) {
        const auto it = s_facts->find(name);
        if (it == s_facts->end() || it->second.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return "";
        }
        return it->second[0];
    }
    // A printed text without its quotes.
    static std::string Bare(const std::string& name) {
        const std::string text = Fact(name);
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
    }

    static E2EFolder* s_folder;
    static std::vector<Case>* s_cases;
    static E2ERun* s_run;
    static ProbeFacts* s_facts;
};

E2EFolder* ObjectsRecipesTest::s_folder = nullptr;
std::vector<Case>* ObjectsRecipesTest::s_cases = nullptr;
E2ERun* ObjectsRecipesTest::s_run = nullptr;
ProbeFacts* ObjectsRecipesTest::s_facts = nullptr;

TEST_F(ObjectsRecipesTest, RecipesTradeMaterialsForResultsOnlyWhenAllAreHeldAndPageByFour) {
    for (const char* bad : kBad)
        EXPECT_EQ(s_run->output.find(bad), std::string::npos) << bad << " in:\n" << s_run->output;
    ASSERT_EQ(Fact("cases"), std::to_string(s_cases->size())) << s_run->output;
    for (size_t k = 0; k < s_cases->size(); ++k) {
        const Case& c = (*s_cases)[k];
        const std::string key = "case_" + std::to_string(k);
        const std::string what = c.station + " " + std::to_string(c.index) + " with " + c.before;
        EXPECT_EQ(Fact(key + "_can"), c.can ? "1" : "0") << what;
        EXPECT_EQ(Bare(key + "_after"), c.after) << what;
        EXPECT_EQ(Fact(key + "_fillers"), std::to_string(c.fillers)) << what;
        EXPECT_EQ(Bare(key + "_dropped"), c.dropped) << what;
        EXPECT_EQ(Fact(key + "_steps"), std::to_string(c.steps)) << what;
        // Right after craft: a timed run has taken its materials, an instant one also given.
        EXPECT_EQ(Bare(key + "_taken"), c.after) << what;
    }
    // Four recipes a page for the crafting station's fifteen: up stops at 0, down at page 3.
    EXPECT_EQ(Bare("crafting_pages"), "0123332");
}

// The plant's drawing, from the saved pixels: five 128-pixel panels with the plant's origin at
// their centres (the sprite's 64 rows from y 32). Each panel's opaque span per row is held
// against the plain drawing's, moved as its quadrilateral says: the top edge shifted by the
// hit offset (20) or the shadow's lean (-64 / 1.5 at 180 degrees), the bottom edge fixed; at
// 270 degrees the top lowered by 8 rows; at 90 degrees no change at all.
const char* kFoliageCheck = R"(
import sys
import numpy as np
a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(128, 640, 4)
opaque = a[:, :, 3] > 0
def spans(k):
    p = opaque[:, k * 128:(k + 1) * 128]
    return {y: (np.nonzero(p[y])[0][0], np.nonzero(p[y])[0][-1]) for y in range(128) if p[y].any()}
plain = spans(0)
def near(span, y, shift):
    return y in plain and all(abs(s - (q + shift)) <= 1 for s, q in zip(span, plain[y]))
def leaning(k, lean):
    got = spans(k)
    bad = [y for y, span in got.items() if not near(span, y, lean * (1 - (y + 0.5 - 32) / 64))]
    return len(got), bad
def lowered(k):
    got = spans(k)
    bad = []
    for y, span in got.items():
        source = 32 + int((y + 0.5 - 40) * 64 / 56)
        if not any(near(span, r, 0) for r in (source - 1, source, source + 1)):
            bad.append(y)
    return len(got), bad
print('plain', len(plain) > 30, min(plain) >= 32, max(plain) <= 95)
print('hit', *leaning(1, 20))
print('sun_180', *leaning(2, -64 / 1.5))
print('light_270', *lowered(3))
print('light_270_top', min(spans(3)) - 40 == int((min(plain) - 32) * 56 / 64 + 0.5))
print('light_90_same', spans(4) == plain, bool((a[:, 512:] == a[:, :128]).all()))
)";

// A smelting station's progress bar, from the saved pixels of four 256-pixel panels: the bar
// (160 x 16, centred 96 pixels above the station, at (128, 64)) halfway through the run shows the
// full frame's left half and the empty frame's right half; at the start of the run it is the
// empty frame; nothing else is drawn above the station.
const char* kBarCheck = R"(
import sys
import numpy as np
a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(192, 1024, 4)
panel = [a[:, k * 256:(k + 1) * 256] for k in range(4)]
bar = (slice(56, 72), slice(48, 208))
half, empty, full, start = (p[bar] for p in panel)
print('frames_differ', bool((empty != full).any()))
print('half', bool((half[:, :80] == full[:, :80]).all()), bool((half[:, 80:] == empty[:, 80:]).all()))
print('start', bool((start == empty).all()))
for name, p in (('half', panel[0]), ('start', panel[3])):
    rest = p[:128].copy()
    rest[bar] = 0
    print(name + '_alone', not rest[:, :, 3].any())
)";

// The stations between their states: the smelting fire and light follow the run and
// paused steps hold it; a cooking dish waits through an early use; a cooking station removed
// during a run gives its materials back, once, and takes its light with it. A swaying plant
// hit once flicks left every second sway step, shrinking, while its idle sway runs on; drawn, it
// leans from its base. A smelting run's bar fills from the left.
TEST_F(ObjectsRecipesTest, StationsFollowTheirRunsAndUsesAndAPlantFlicksAndLeans) {
    const std::pair<const char*, const char*> facts[] = {
        // animation / light out / steps left: idle, crafted, first step, ten paused steps,
        // one step before the end, the end.
        {"smelting_run", "'IDLE/1/0;IDLE/1/300;FIRE/0/299;FIRE/0/299;FIRE/0/1;IDLE/1/0;'"},
        {"smelting_light_dx", "0"},
        {"smelting_light_dy", "0"},
        {"cooking_used_during_run", "''"},
        {"cooking_dish_waits", "69"},
        {"cooking_dish_dropped", "''"},
        {"cooking_light_dx", "0"},
        {"cooking_light_dy", "0"},
        {"cooking_taken", "'0,0=71:1;'"},
        {"cooking_removed_returns", "'0,0=71:2;0,4=82:1;'"},
        {"cooking_removed_dropped", "''"},
        {"cooking_removed_light", "0"},
        {"foliage_flick", "'0;-13.5;0;-12;0;-10.5;0;-9;0;-7.5;0;-6;0;-4.5;0;-3;0;-1.5;0;0;0;'"},
        {"foliage_life", "2"},
        // Uses: each idle station opens its window on itself, a run closes the windows, a use
        // during a run does nothing, a waiting dish is served before the window opens again.
        {"use_chest", "'open_container_gui(obj_chest);'"},
        {"use_crafting", "'open_crafting_gui(obj_crafting_station);'"},
        {"use_cooking_idle", "'open_cooking_gui(obj_cooking_station);'"},
        {"use_crafted", "'close_guis();close_guis();'"},
        {"use_cooking_running", "''"},
        {"use_smelting_running", "''"},
        {"use_cooking_ready", "''"},
        {"use_cooking_served", "'open_cooking_gui(obj_cooking_station);'"},
        {"use_smelting_done", "'open_smelting_gui(obj_smelting_station);'"},
    };
    for (const auto& [name, value] : facts)
        EXPECT_EQ(Fact(name), value) << name;
    EXPECT_NEAR(std::stod(Fact("foliage_phase_advance")), 21.0 / 300, 1e-12);

    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {kFoliageCheck, s_folder->Path() + "/xdg/Capybeara/foliage_draw.bin"},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "plain True True True\nhit 41 []\nsun_180 41 []\nlight_270 36 []\n"
                      "light_270_top True\nlight_90_same True True\n");
    ASSERT_TRUE(Python_Run("-c", {kBarCheck, s_folder->Path() + "/xdg/Capybeara/station_bar.bin"},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "frames_differ True\nhalf True True\nstart True\nhalf_alone True\n"
                      "start_alone True\n");
}

// The saved world files, read back with Python's json: the record of the object on each
// named tile ("name x,y" arguments after the file), with a crop's clock shown as "ms".
const char* kTileRecords = R"(
import json, sys
world = json.load(open(sys.argv[1]))
for arg in sys.argv[2:]:
    name, at = arg.split(' ')
    x, y = (int(v) for v in at.split(','))
    i, j = (x + 256) // 512, (y + 256) // 512
    a, b = (x + 256) % 512 // 64, (y + 256) % 512 // 64
    data = world['chunks'][i][j]['tile_data'][a][b]['object_data']
    if isinstance(data, dict) and 'despawn_time' in data:
        assert isinstance(data['despawn_time'], (int, float)) and data['despawn_time'] >= 0
        data['despawn_time'] = 'ms'
    print(name, json.dumps(data, sort_keys=True, separators=(',', ':')))
)";

class ObjectsWorldTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new E2EFolder();
        s_run = new E2ERun(Probe_Run("objects_world", s_folder->Path()));
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    static void TearDownTestSuite() {
        delete s_folder;
        delete s_run;
        delete s_facts;
    }

    static std::string Fact(const std::string& name) {
        const auto it = s_facts->find(name);
        if (it == s_facts->end() || it->second.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return "";
        }
        return it->second[0];
    }
    static std::string Bare(const std::string& name) {
        const std::string text = Fact(name);
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
    }
    static double Number(const std::string& name) {
        const std::string text = Fact(name);
        return text.empty() ? NAN : std::stod(text);
    }

    // The records of the named tiles in a saved world file of the run.
    static std::map<std::string, std::string> Records(const std::string& file,
                                                      const std::vector<std::string>& tiles) {
        std::vector<std::string> args = {kTileRecords, s_folder->Path() + "/xdg/Capybeara/" + file};
        for (const std::string& tile : tiles)
            args.push_back(tile + " " + Bare("tile_" + tile));
        std::string output, error;
        EXPECT_TRUE(Python_Run("-c", args, &output, &error)) << error;
        std::map<std::string, std::string> records;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            records[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
        return records;
    }

    static E2EFolder* s_folder;
    static E2ERun* s_run;
    static ProbeFacts* s_facts;
};

E2EFolder* ObjectsWorldTest::s_folder = nullptr;
E2ERun* ObjectsWorldTest::s_run = nullptr;
ProbeFacts* ObjectsWorldTest::s_facts = nullptr;

std::string Plain(const char* object, int life) {
    return "{\"life\":" + std::to_string(life) +
           ".0,\"life_regain_delay\":0.0,\"object\":\"@ref "
           "object(" +
           object + ")\"}";
}

std::string Crop(const char* object, const char* growth, int stage) {
    return "{\"despawn_time\":\"ms\",\"growth_time\":" + std::string(growth) +
           ",\"object\":\"@ref object(" + object + ")\",\"stage\":" + std::to_string(stage) + ".0}";
}

const std::string kEmpty = "{\"amount\":0.0,\"data\":{},\"item_asset\":-4.0}";

std::string Held(int item, int amount, const char* name) {
    return "{\"amount\":" + std::to_string(amount) + ".0,\"data\":{\"name\":\"" + name +
           "\"},\"item_asset\":" + std::to_string(item) + ".0}";
}

std::string Chest(const std::string (&slots)[3][3]) {
    std::string inv = "[";
    for (int c = 0; c < 3; ++c)
        inv +=
            std::string(c ? ",[" : "[") + slots[c][0] + "," + slots[c][1] + "," + slots[c][2] + "]";
    return "{\"inv\":" + inv + "],\"object\":\"@ref object(obj_chest)\"}";
}

const std::vector<std::string> kTiles = {"fence_w", "fence_e", "wall_n", "wall_m", "wall_s",
                                         "chest",   "driller", "torch",  "garlic", "wheat",
                                         "sapling", "tree",    "hole"};

// The objects as they were placed and used: the driller extended on use, drilling from the
// end of its extension and making the hole in the 300th drilling step on the tile to its right,
// then retracted and stopped by the used tile; structures joined to their own kind on four
// sides and parted in the step one breaks; harvests dropping their produce.
TEST_F(ObjectsWorldTest, PlacedObjectsWorkAndHarvestsDropTheirProduce) {
    for (const char* bad : kBad)
        EXPECT_EQ(s_run->output.find(bad), std::string::npos) << bad << " in:\n" << s_run->output;
    EXPECT_EQ(s_run->exitCode, 0);
    ASSERT_EQ(s_facts->count("no_world"), 0u) << s_run->output;

    const std::pair<const char*, const char*> states[] = {
        {"driller_activated", "'EXTENDING_ARM'"},
        {"driller_extended", "'DRILLING'"},
        {"driller_again", "'DRILLING'"},
        {"driller_ticks_1", "1"},
        {"driller_hole_at_299", "-4"},
        {"driller_hole", "'obj_cave_hole'"},
        {"driller_retracting", "'RETRACTING_ARM'"},
        {"driller_drilling", "0"},
        {"driller_idle", "'IDLE'"},
        {"driller_blocked", "'IDLE'"},
    };
    for (const auto& [name, value] : states)
        EXPECT_EQ(Fact(name), value) << name;
    // The tile's tick has moved the hole from the room's origin to the tile's centre.
    EXPECT_EQ(Number("hole_dx"), 32);
    EXPECT_EQ(Number("hole_dy"), 32);

    // Pieces join their own kind; breaking the middle of three frees both ends at once.
    const std::pair<const char*, double> frames[] = {
        // A wall beside the fence joins neither the fence nor it.
        {"frame_fence_w", 13},     {"frame_fence_e", 5},      {"frame_wall_x", 0},
        {"frame_wall_n", 9},       {"frame_wall_m", 4},       {"frame_wall_s", 1},
        {"frame_wall_n_after", 0}, {"frame_wall_s_after", 0},
    };
    for (const auto& [name, frame] : frames)
        EXPECT_EQ(Number(name), frame) << name;
    EXPECT_EQ(Bare("drops_wall_m"), "87:1;");
    // A broken torch drops itself and leaves its light to fade out.
    EXPECT_EQ(Bare("drops_torch"), "78:1;");
    EXPECT_EQ(Number("torch_light_alive"), 1);
    EXPECT_EQ(Number("torch_light_fading"), 1);
    EXPECT_EQ(Number("torch_light_dx"), 0);
    EXPECT_EQ(Number("torch_light_dy"), 0);

    // Garlic before it ripened gives its seed back; ripe wheat seeds and wheat; a grown tree
    // wood and saplings; the tiles are free afterwards.
    EXPECT_EQ(Bare("drops_garlic"), "81:1;");
    std::map<int, int> wheat, tree;
    for (auto [drops, counts] :
         {std::pair{"drops_wheat", &wheat}, std::pair{"drops_tree", &tree}}) {
        std::istringstream in(Bare(drops));
        for (std::string part; std::getline(in, part, ';');)
            (*counts)[std::stoi(part)] = std::stoi(part.substr(part.find(':') + 1));
    }
    EXPECT_EQ(wheat.size(), 2u);
    EXPECT_TRUE(wheat[79] >= 1 && wheat[79] <= 2) << Bare("drops_wheat");
    EXPECT_TRUE(wheat[80] >= 1 && wheat[80] <= 3) << Bare("drops_wheat");
    EXPECT_EQ(tree.size(), 2u);
    EXPECT_TRUE(tree[88] >= 3 && tree[88] <= 4) << Bare("drops_tree");
    EXPECT_TRUE(tree[76] >= 1 && tree[76] <= 2) << Bare("drops_tree");
    for (const char* gone : {"gone_garlic", "gone_wheat", "gone_tree", "gone_wall_m", "gone_torch"})
        EXPECT_EQ(Number(gone), 1) << gone;
    EXPECT_EQ(Bare("chest_emptied"), "");
    EXPECT_EQ(Bare("player_after_chest"), "0,4=88:5;1,4=71:1;2,4=75:3;");
}

// The save written after placing holds every object's record on its tile, the chest with its
// grid; the one written by entering the hole after the harvest holds what is left. Down the
// hole the caves build the ladder one tile below the arrival; climbing it saves the caves with
// the ladder on its tile and puts the player one tile below it in the overworld.
TEST_F(ObjectsWorldTest, TheSavedWorldsHoldTheObjectsAsTheyStood) {
    std::map<std::string, std::string> records = Records("world0_1.json", kTiles);
    const std::string wood = Held(88, 5, "Wood"), garlic = Held(71, 1, "Garlic"),
                      rock = Held(75, 3, "Rock");
    const std::string filled[3][3] = {
        {wood, kEmpty, kEmpty}, {kEmpty, kEmpty, garlic}, {kEmpty, rock, kEmpty}};
    const std::map<std::string, std::string> expected = {
        {"fence_w", Plain("obj_wood_fence", 3)},
        {"fence_e", Plain("obj_wood_fence", 3)},
        {"wall_n", Plain("obj_wood_walls", 3)},
        {"wall_m", Plain("obj_wood_walls", 3)},
        {"wall_s", Plain("obj_wood_walls", 3)},
        {"chest", Chest(filled)},
        {"driller", Plain("obj_hole_driller", 3)},
        {"torch", Plain("obj_torch", 1)},
        {"wheat", Crop("obj_crop_wheat", "120.0", 3)},
        {"tree", Crop("obj_forest_tree", "120.0", 2)},
        {"hole", Plain("obj_cave_hole", 1)},
    };
    for (const auto& [tile, record] : expected)
        EXPECT_EQ(records[tile], record) << tile;
    // Planted a few steps before: stage 0 and a little growth.
    for (const auto& [young, object] :
         {std::pair{"garlic", "obj_crop_garlic"}, std::pair{"sapling", "obj_forest_tree"}}) {
        const std::string& record = records[young];
        const size_t growth = record.find("\"growth_time\":") + 14;
        const size_t end = record.find(',', growth);
        EXPECT_EQ(record.substr(0, growth) + "G" + record.substr(end), Crop(object, "G", 0))
            << young;
        const double grown = std::stod(record.substr(growth, end - growth));
        EXPECT_TRUE(grown > 0 && grown < 1) << record;
    }

    // After the harvest.
    records = Records("world0_2.json", kTiles);
    const std::string emptied[3][3] = {
        {kEmpty, kEmpty, kEmpty}, {kEmpty, kEmpty, kEmpty}, {kEmpty, kEmpty, kEmpty}};
    EXPECT_EQ(records["chest"], Chest(emptied));
    for (const char* gone : {"garlic", "wheat", "tree", "wall_m", "torch"})
        EXPECT_EQ(records[gone], "-4.0") << gone;
    EXPECT_EQ(records["wall_n"], Plain("obj_wood_walls", 3));
    EXPECT_EQ(records["hole"], Plain("obj_cave_hole", 1));

    // Down the hole and back up the ladder.
    const std::string hole = Bare("tile_hole");
    const std::string ladder = Bare("ladder_tile");
    const int holeX = std::stoi(hole), holeY = std::stoi(hole.substr(hole.find(',') + 1));
    EXPECT_EQ(ladder, std::to_string(holeX) + "," + std::to_string(holeY + 64));
    EXPECT_EQ(Number("climbed_x"), Number("ladder_x"));
    EXPECT_EQ(Number("climbed_y"), Number("ladder_y") + 64);
    std::string output, error;
    const std::string right = std::to_string(holeX + 64) + "," + std::to_string(holeY + 64);
    ASSERT_TRUE(Python_Run("-c",
                           {kTileRecords, s_folder->Path() + "/xdg/Capybeara/world1_3.json",
                            "ladder " + ladder, "torch " + right},
                           &output, &error))
        << error;
    EXPECT_EQ(output,
              "ladder " + Plain("obj_ladder", 1) + "\ntorch " + Plain("obj_torch", 1) + "\n");
}

} // namespace
