// The game's long round as a person plays it, by input alone, in two runs, the second from the
// files the first saved. The first, by a built recording: a new world, a flower and a tree broken
// and picked up, the player's own crafting, the creative window, the crafting, cooking and
// smelting stations placed and used, a hole drill set going, the night creature fought with the
// crafted sword, a save and quit. The second: the saved game loaded and down the drilled hole by
// a built recording; in the caves the probe's player writes the recording on as it watches the
// game (probe_golem_bot.cpp), fights the stone golem until it dies, saves and quits. That finished
// recording, played again from the first run's files, must play the same round and save the same
// bytes. Each run's console must stay free of errors and warnings; the saved files are read back
// with Python's json, and the screen is checked for the hotbar in its place and a night darker
// than the day.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_long.h"
#include "tests/game/game_long_frames.h"
#include "tests/game/game_played.h"
#include "tests/game/gui_test_support.h"
#include "tests/support/python_run.h"

namespace {

using namespace LongFrames;

// Items by object index.
constexpr int32_t kItemBread = 59;
constexpr int32_t kItemCookingStation = 61;
constexpr int32_t kItemCraftingStation = 62;
constexpr int32_t kItemGarlicBread = 69;
constexpr int32_t kItemGarlic = 71;
constexpr int32_t kItemHoleDrill = 72;
constexpr int32_t kItemRock = 75;
constexpr int32_t kItemSapling = 76;
constexpr int32_t kItemSmeltingStation = 77;
constexpr int32_t kItemSword = 85;
constexpr int32_t kItemWood = 88;

// The stacks the player holds on the frame, "column,row=item:amount;" in the probe's order.
std::string Held(const ProbeFacts& facts, int32_t frame) {
    std::string held;
    const std::string prefix = "'" + std::to_string(frame) + ",";
    for (const std::string& fact : facts.at("held")) {
        if (fact.rfind(prefix, 0) != 0) continue;
        std::vector<std::string> fields;
        std::istringstream in(fact.substr(1, fact.size() - 2));
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        const std::string item = fields[3].substr(fields[3].rfind(' ') + 1);
        held += fields[1] + "," + fields[2] + "=" + item + ":" + fields[4] + ";";
    }
    return held;
}

// The units of the item the player holds on the frame, over all its slots.
int32_t Units(const ProbeFacts& facts, int32_t frame, int32_t item) {
    int32_t units = 0;
    std::istringstream in(Held(facts, frame));
    for (std::string stack; std::getline(in, stack, ';');) {
        const size_t at = stack.find('='), colon = stack.find(':');
        if (std::stoi(stack.substr(at + 1, colon - at - 1)) == item)
            units += std::stoi(stack.substr(colon + 1));
    }
    return units;
}

// The last "F|..." change fact of that name printed at or before the frame, without its frame.
std::string Seen(const ProbeFacts& facts, const std::string& name, int32_t frame) {
    const GuiSnap snap = GuiTest_At(GuiTest_Snaps(facts, name), frame);
    std::string text;
    for (size_t i = 0; i < snap.fields.size(); ++i)
        text += (i ? "|" : "") + snap.fields[i];
    return text;
}

// The objects on the nine tiles around the tile where a new game starts, row by row:
// up-left, up, up-right, left, the tile, right, down-left, down, down-right.
std::string Base(const ProbeFacts& facts, int32_t frame) {
    return Seen(facts, "base", frame);
}

// A save folder's player file and one world file: the player's room, life and units by item
// name; the world's clock and the objects on the nine tiles around the tile where a new game
// starts (21000, 21000), row by row.
const char* kSaved = R"(
import json, sys
folder, world = sys.argv[1], sys.argv[2]
def name(asset):
    return asset[asset.index('(') + 1:-1] if isinstance(asset, str) else '%g' % asset
p = json.load(open(folder + '/player0.json'))
print('room', name(p['rm']))
print('life', '%g' % p['life'])
held = {}
for column in p['inventory']:
    for s in column:
        if s['item_asset'] != -4:
            held[name(s['item_asset'])] = held.get(name(s['item_asset']), 0) + s['amount']
        if name(s['item_asset']) == 'obj_item_wood_sword':
            print('durability', '%g' % s['data']['durability'])
for item in held:
    print(item, '%g' % held[item])
w = json.load(open(folder + '/' + world))
print('time', '%g' % w['time'])
tiles = {}
for column in w['chunks']:
    for record in column:
        if record['defined']:
            for tile_column in record['tile_data']:
                for t in tile_column:
                    tiles[(t['pixel_x'], t['pixel_y'])] = t['object_data']
base = []
for j in (-1, 0, 1):
    for i in (-1, 0, 1):
        data = tiles.get((20992 + 64 * i, 20992 + 64 * j), 'none')
        base.append(name(data['object']) if isinstance(data, dict) else 'none')
print('base', ';'.join(base))
)";

std::map<std::string, std::string> Saved(const std::string& folder, const std::string& world) {
    return GamePlayed_PythonFacts({kSaved, folder, world});
}

void CheckDay(ProbeFacts& facts) {
    // Main menu, the new world, the main menu after Quit; its Quit ended the game.
    EXPECT_EQ(facts["room"], (std::vector<std::string>{"1", "2", "1"}));
    ASSERT_EQ(facts["ready_frame"].size(), 1u);
    ASSERT_LT(std::stoi(facts["ready_frame"][0]), kPlayAt) << "the world was ready too late";
    GamePlayed_ExpectHotbar(facts);

    // The flower picked up; the tree fell to three blows of the bare hand and its wood and
    // sapling were picked up beside the flower.
    EXPECT_EQ(Held(facts, kSaveAt + 20), "0,4=67:1;");
    EXPECT_EQ(Held(facts, 600), "0,4=67:1;1,4=88:4;2,4=76:1;");

    // The inventory's Crafting tab: two wood make a crafting station.
    EXPECT_EQ(Seen(facts, "windows", 630), "49,50");
    EXPECT_EQ(Held(facts, 640), "0,4=67:1;1,4=88:2;2,4=76:1;3,4=62:1;");
    // The creative window gives full stacks: wood onto the wood, rock, garlic and bread above
    // the hotbar.
    EXPECT_EQ(Seen(facts, "windows", 680), "45,50");
    EXPECT_EQ(Held(facts, 760),
              "0,3=75:99;0,4=67:1;1,3=71:99;1,4=88:101;2,3=59:99;2,4=76:1;3,4=62:1;");
    EXPECT_EQ(Seen(facts, "windows", 760), "");

    // The crafting station placed above the player and used: its window, then a sword (two
    // wood), a cooking station (two wood, one rock) and a smelting station (eight rock).
    EXPECT_EQ(Base(facts, 870), "-4;22;-4;-4;-4;-4;-4;-4;41;");
    EXPECT_EQ(Seen(facts, "windows", 880), "44,50");
    const std::vector<std::pair<int32_t, std::string>> crafted = {
        {880, "88:101 75:99 85:0 61:0 77:0"},
        {900, "88:99 75:99 85:1 61:0 77:0"},
        {910, "88:97 75:98 85:1 61:1 77:0"},
        {925, "88:97 75:90 85:1 61:1 77:1"},
    };
    for (const auto& [frame, units] : crafted) {
        std::string seen;
        for (int32_t item :
             {kItemWood, kItemRock, kItemSword, kItemCookingStation, kItemSmeltingStation})
            seen += (seen.empty() ? "" : " ") + std::to_string(item) + ":" +
                    std::to_string(Units(facts, frame, item));
        EXPECT_EQ(seen, units) << "frame " << frame;
    }
    // The cooking station up-left, the smelting station left; smelting takes a rock and
    // closes the windows, cooking takes garlic and bread; the dish, served, comes to the player.
    EXPECT_EQ(Base(facts, 970), "21;22;-4;110;-4;-4;-4;-4;41;");
    EXPECT_EQ(Seen(facts, "windows", 980), "52,50");
    EXPECT_EQ(Seen(facts, "windows", 995), "");
    EXPECT_EQ(Units(facts, 995, kItemRock), 89);
    EXPECT_EQ(Seen(facts, "windows", 1010), "43,50");
    EXPECT_EQ(Seen(facts, "windows", 1025), "");
    EXPECT_EQ(Units(facts, 1025, kItemGarlic), 98);
    EXPECT_EQ(Units(facts, 1025, kItemBread), 98);
    EXPECT_EQ(Units(facts, 1140, kItemGarlicBread), 0);
    EXPECT_EQ(Units(facts, 1200, kItemGarlicBread), 1);
    // The hole drill from the creative window, placed down-left.
    EXPECT_EQ(Base(facts, 1200), "21;22;-4;110;-4;-4;56;-4;41;");

    // The driller makes its hole below the player.
    EXPECT_EQ(Base(facts, kDaySaveAt), "21;22;-4;110;-4;-4;56;8;41;");
}

// "F|VALUE" facts as numbers by frame.
std::map<int32_t, double> ByFrame(ProbeFacts& facts, const std::string& name) {
    std::map<int32_t, double> values;
    for (const GuiSnap& snap : GuiTest_Snaps(facts, name))
        values[snap.frame] = std::stod(snap.fields.at(0));
    return values;
}

void CheckNight(ProbeFacts& facts, const std::string& saved) {
    // Day until the probe set the clock, night after; the screen darker at night, seen from the
    // same place with no window open.
    for (const auto& [frame, sun] : ByFrame(facts, "sun"))
        EXPECT_EQ(sun >= 0.7, frame > kNightAt) << "frame " << frame << ": " << sun;
    const std::map<int32_t, double> light = ByFrame(facts, "light");
    EXPECT_LT(light.at(850), light.at(600) * 0.8);

    // One night creature comes on the 600th night step and is fought: each blow of the sword
    // takes 2 of its 20 life until it dies; it strikes the player meanwhile.
    std::vector<int32_t> lives;
    int32_t first = -1, last = -1;
    for (const GuiSnap& snap : GuiTest_Snaps(facts, "creature")) {
        ASSERT_EQ(snap.fields.at(0), "6") << "frame " << snap.frame;
        if (first < 0) first = snap.frame;
        last = snap.frame;
        const int32_t life = std::stoi(snap.fields.at(3));
        if (lives.empty() || lives.back() != life) lives.push_back(life);
    }
    EXPECT_NEAR(first, kNightAt + 600, 2);
    EXPECT_EQ(lives, (std::vector<int32_t>{20, 18, 16, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_LT(last, kDaySaveAt) << "the night creature lived on";
    const std::map<int32_t, double> life = ByFrame(facts, "life_at");
    ASSERT_FALSE(life.empty());
    EXPECT_LT(life.rbegin()->second, 20);
    EXPECT_GT(life.rbegin()->second, 0);

    // The saved files: the night's clock, the player's life, the worn sword, the stations and
    // the hole around the tile where the game began.
    std::map<std::string, std::string> files = Saved(saved, "world0_0.json");
    EXPECT_EQ(files["room"], "rm_overworld");
    EXPECT_EQ(std::stod(files["life"]), life.rbegin()->second);
    EXPECT_LT(std::stod(files["durability"]), 100);
    EXPECT_EQ(files["base"],
              "obj_cooking_station;obj_crafting_station;none;obj_smelting_station;none;none;"
              "obj_hole_driller;obj_cave_hole;obj_forest_grass");
    EXPECT_GE(std::stod(files["time"]), 0.7);
    const std::map<std::string, std::string> items = {
        {"obj_item_flower_blue", "1"},  {"obj_item_wood", "97"},
        {"obj_item_sapling", "1"},      {"obj_item_rock", "89"},
        {"obj_item_garlic", "98"},      {"obj_item_bread", "98"},
        {"obj_item_wood_sword", "1"},   {"obj_item_hole_drill", "98"},
        {"obj_item_garlic_bread", "1"},
    };
    for (const auto& [item, units] : items)
        EXPECT_EQ(files[item], units) << item;
}

void CheckCaves(ProbeFacts& facts, const std::string& saved) {
    // Main menu, the loaded overworld, the caves, the main menu after Quit.
    EXPECT_EQ(facts["room"], (std::vector<std::string>{"1", "2", "3", "1"}));
    ASSERT_EQ(facts["ready_frame"].size(), 2u) << "the caves were never ready";
    const int32_t caves = std::stoi(facts["ready_frame"][1]);
    EXPECT_GT(caves, kEnterHoleAt);
    // The arena's stone golem, at full life when the caves are ready, loses two of it to each
    // blow of the sword until it dies.
    std::vector<int32_t> lives;
    int32_t first = -1, last = -1;
    for (const GuiSnap& snap : GuiTest_Snaps(facts, "creature")) {
        if (snap.fields.at(0) != "113") continue;
        if (first < 0) first = snap.frame;
        last = snap.frame;
        const int32_t life = std::stoi(snap.fields.at(3));
        if (lives.empty() || lives.back() != life) lives.push_back(life);
    }
    EXPECT_NEAR(first, caves, 2) << "no golem in the caves";
    ASSERT_FALSE(lives.empty());
    EXPECT_EQ(lives.front(), 50);
    for (size_t i = 1; i < lives.size(); ++i)
        EXPECT_EQ(lives[i], lives[i - 1] - 2) << "blow " << i;
    EXPECT_LE(lives.back(), 2);
    const std::map<int32_t, double> life = ByFrame(facts, "life_at");
    ASSERT_FALSE(life.empty());
    EXPECT_GT(life.rbegin()->second, 0) << "the player died";
    // Saved in the caves after the fight: the player there, alive, with a sword worn further; the
    // overworld as the hole left it.
    std::map<std::string, std::string> files = Saved(saved, "world0_0.json");
    EXPECT_EQ(files["room"], "rm_caves");
    EXPECT_EQ(std::stod(files["life"]), life.rbegin()->second);
    EXPECT_EQ(files["base"],
              "obj_cooking_station;obj_crafting_station;none;obj_smelting_station;none;none;"
              "obj_hole_driller;obj_cave_hole;obj_forest_grass");
    EXPECT_EQ(files["obj_item_wood_sword"], "1");
    EXPECT_GT(last, caves);
}

// The bytes of every file in the save folder, by name.
std::map<std::string, std::string> SavedBytes(const std::string& folder) {
    std::map<std::string, std::string> bytes;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(file.path(), std::ios::binary);
        bytes[file.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

TEST(GameLongTest, TheDayTheNightAndTheCavesArePlayedByRecordingsAlone) {
    E2EFolder day;
    {
        SCOPED_TRACE("the day");
        ProbeFacts facts = GamePlayed_Run("game_long_night", day, GameLong_Day());
        CheckDay(facts);
        CheckNight(facts, GamePlayed_SaveFolder(day));
    }
    E2EFolder caves;
    const std::string played = caves.Path() + "/played.rec";
    {
        SCOPED_TRACE("the caves");
        ASSERT_TRUE(GameLong_Caves().Write(played));
        ProbeFacts facts = GamePlayed_RunFile("game_long_golem", caves, played, &day);
        CheckCaves(facts, GamePlayed_SaveFolder(caves));
    }
    // The recording the caves run finished, played again from the day's files, plays the same
    // round and saves the same bytes.
    E2EFolder again;
    {
        SCOPED_TRACE("the caves played again");
        ProbeFacts facts = GamePlayed_RunFile("game_long", again, played, &day);
        CheckCaves(facts, GamePlayed_SaveFolder(again));
        EXPECT_EQ(SavedBytes(GamePlayed_SaveFolder(again)),
                  SavedBytes(GamePlayed_SaveFolder(caves)));
    }
}

} // namespace
