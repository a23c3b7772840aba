// World objects placed in a running overworld: a chest filled and emptied, crops planted and
// harvested, a tree felled, structures joined and broken, a torch, a hole drilled and a ladder
// climbed, each followed by the saved world file read back with Python's json; and a swaying
// plant's flick and drawing.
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

class PlacedWorldTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new E2EFolder();
        s_run = new E2ERun(Probe_Run("placed_world", s_folder->Path(), ProbePicture::Full));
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

E2EFolder* PlacedWorldTest::s_folder = nullptr;
E2ERun* PlacedWorldTest::s_run = nullptr;
ProbeFacts* PlacedWorldTest::s_facts = nullptr;

std::string Plain(const char* object, int life) {
    return "{\"life\":" + std::to_string(life) +
           ".0,\"life_regain_delay\":0.0,\"object\":\"@ref "
           "object(" +
           object + ")\"}";
}

// A hole driller's record: its arm's state and the steps drilled come with it.
std::string Driller(int life, const char* state) {
    return "{\"drill_ticks\":0.0,\"life\":" + std::to_string(life) +
           ".0,\"life_regain_delay\":0.0,\"object\":\"@ref object(obj_hole_driller)\","
           "\"state\":\"" +
           state + "\"}";
}

std::string Crop(const char* object, const char* growth, int stage) {
    return "{\"despawn_time\":\"ms\",\"growth_time\":" + std::string(growth) +
           ",\"object\":\"@ref object(" + object + ")\",\"stage\":" + std::to_string(stage) + ".0}";
}

const std::string kEmpty = "{\"amount\":0.0,\"data\":{},\"item_asset\":-4.0}";

std::string Held(const char* item, int amount, const char* name) {
    return "{\"amount\":" + std::to_string(amount) + ".0,\"data\":{\"name\":\"" + name +
           "\"},\"item_asset\":\"@ref object(" + item + ")\"}";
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
TEST_F(PlacedWorldTest, PlacedObjectsWorkAndHarvestsDropTheirProduce) {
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
        {"frame_fence_w", 13},
        {"frame_fence_e", 5},
        {"frame_wall_x", 0},
        {"frame_wall_n", 9},
        {"frame_wall_m", 4},
        {"frame_wall_s", 1},
        {"frame_wall_n_after", 0},
        {"frame_wall_s_after", 0},
        // A piece more than 200 pixels from the broken one keeps its join.
        {"frame_wall_far", 9},
        {"frame_wall_far_after", 9},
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
TEST_F(PlacedWorldTest, TheSavedWorldsHoldTheObjectsAsTheyStood) {
    std::map<std::string, std::string> records = Records("world0_1.json", kTiles);
    const std::string wood = Held("obj_item_wood", 5, "Wood"),
                      garlic = Held("obj_item_garlic", 1, "Garlic"),
                      rock = Held("obj_item_rock", 3, "Rock");
    const std::string filled[3][3] = {
        {wood, kEmpty, kEmpty}, {kEmpty, kEmpty, garlic}, {kEmpty, rock, kEmpty}};
    const std::map<std::string, std::string> expected = {
        {"fence_w", Plain("obj_wood_fence", 3)},
        {"fence_e", Plain("obj_wood_fence", 3)},
        {"wall_n", Plain("obj_wood_walls", 3)},
        {"wall_m", Plain("obj_wood_walls", 3)},
        {"wall_s", Plain("obj_wood_walls", 3)},
        {"chest", Chest(filled)},
        {"driller", Driller(3, "IDLE")},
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
                           {kTileRecords, s_folder->Path() + "/xdg/Capybeara/world1_2.json",
                            "ladder " + ladder, "torch " + right},
                           &output, &error))
        << error;
    EXPECT_EQ(output,
              "ladder " + Plain("obj_ladder", 1) + "\ntorch " + Plain("obj_torch", 1) + "\n");
}

// A swaying plant hit once flicks left every second sway step, shrinking, while its idle sway
// runs on; drawn, it leans from its base and its shadows lean with the sun or a light.
TEST_F(PlacedWorldTest, APlantFlicksWhenHitAndLeansFromItsBase) {
    EXPECT_EQ(Fact("foliage_flick"),
              "'0;-13.5;0;-12;0;-10.5;0;-9;0;-7.5;0;-6;0;-4.5;0;-3;0;-1.5;0;0;0;'");
    EXPECT_EQ(Fact("foliage_life"), "2");
    EXPECT_NEAR(std::stod(Fact("foliage_phase_advance")), 21.0 / 300, 1e-12);
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {kFoliageCheck, s_folder->Path() + "/xdg/Capybeara/foliage_draw.bin"},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "plain True True True\nhit 41 []\nsun_180 41 []\nlight_270 36 []\n"
                      "light_270_top True\nlight_90_same True True\n");
}

} // namespace
