// The stations in a running overworld: every recipe of the crafting, cooking and smelting
// stations against the player's inventory before and after (exact, short, split and full
// inventories), the timed runs, the uses and the windows they open, and a progress bar's pixels.
#include <gtest/gtest.h>

#include <map>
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
    // A result that cannot stack and finds no visible slot drops at the player's feet; the
    // materials go. Row 0, hidden in the inventory window, takes nothing.
    {"crafting", 2, "0,0=88:4;*=73:1", true, "0,0=88:2;", 34, "85:1@128,128;"},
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

class StationsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_cases = new std::vector<Case>(RecipeCases());
        s_cases->insert(s_cases->end(), std::begin(kInventoryCases), std::end(kInventoryCases));
        std::string lines;
        for (const Case& c : *s_cases)
            lines += c.station + "|" + std::to_string(c.index) + "|" + c.before + "\n";
        s_folder = new E2EFolder();
        setenv("STATION_CASES", lines.c_str(), 1);
        s_run = new E2ERun(Probe_Run("stations", s_folder->Path(), ProbePicture::Full));
        unsetenv("STATION_CASES");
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

E2EFolder* StationsTest::s_folder = nullptr;
std::vector<Case>* StationsTest::s_cases = nullptr;
E2ERun* StationsTest::s_run = nullptr;
ProbeFacts* StationsTest::s_facts = nullptr;

TEST_F(StationsTest, RecipesTradeMaterialsForResultsOnlyWhenAllAreHeldAndPageByFour) {
    EXPECT_EQ(s_run->exitCode, 0) << s_run->output;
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
// paused steps hold it; a cooking dish waits through an early use; a cooking station broken
// during a run drops its materials at its place and takes its light with it. Uses of idle
// stations open their windows, uses during a run do nothing. A smelting run's bar fills from the
// left.
TEST_F(StationsTest, TimedRunsAndUsesFollowTheStationsStates) {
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
        // Broken during its run, the station drops its own item and the run's materials at its
        // place; the inventory is not touched.
        {"cooking_broken_inventory", "'0,0=71:1;'"},
        {"cooking_broken_dropped", "'61:1;71:1;82:1;'"},
        {"cooking_broken_light", "0"},
        // Uses: each idle station opens its window on itself, a run closes the windows, a use
        // during a run does nothing, a waiting dish is served before the window opens again.
        {"use_chest", "'open_container_gui(obj_chest);'"},
        {"use_crafting", "'open_crafting_gui(obj_crafting_station);'"},
        {"use_cooking_idle", "'open_cooking_gui(obj_cooking_station);'"},
        {"use_crafted", "'close_guis();close_guis();'"},
        // A run in progress takes no second recipe's materials.
        {"crafted_during_run", "'0,0=80:1;0,1=75:1;'"},
        {"use_cooking_running", "''"},
        {"use_smelting_running", "''"},
        {"use_cooking_ready", "''"},
        {"use_cooking_served", "'open_cooking_gui(obj_cooking_station);'"},
        {"use_smelting_done", "'open_smelting_gui(obj_smelting_station);'"},
    };
    for (const auto& [name, value] : facts)
        EXPECT_EQ(Fact(name), value) << name;

    std::string output, error;
    ASSERT_TRUE(Python_Run("-c", {kBarCheck, s_folder->Path() + "/xdg/Capybeara/station_bar.bin"},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "frames_differ True\nhalf True True\nstart True\nhalf_alone True\n"
                      "start_alone True\n");
}

} // namespace
