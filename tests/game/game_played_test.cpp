// The game played as a person plays it, by an input recording alone: from a fresh start the main
// menu's New Game, a walk to a flower, breaking it and picking up what it drops, a walk, and
// saving through the pause menu by keys. The saved files are read back with Python's json, and
// the screen shows the hotbar with its frame where the layout puts them. The same recording
// played twice saves the same bytes, and so does a recorded load of a slot, however slow the
// check of its world file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_played.h"
#include "tests/support/python_run.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GamePlayedTest, ANewWorldIsPlayedAndSavedByTheRecordingAlone) {
    CGameRecording recording(kSaveAt + 40);
    GamePlayed_ToTheSave(recording);
    E2EFolder folder;
    ProbeFacts facts = GamePlayed_Run("game_played_saved", folder, recording);
    const CGamePlayedSteps steps(facts);

    EXPECT_EQ(facts["room"], (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(facts["ready_frame"].size(), 1u) << "the new world was never ready";
    ASSERT_LT(std::stoi(facts["ready_frame"][0]), kPlayAt) << "the world was ready too late";

    // The flower the recording walks to stands in the middle of the tile two tiles left of and
    // below the player's tile.
    const std::string flower = "'ref object " + std::to_string(kObjFlowerBlue) + ",-104,152'";
    const std::vector<std::string>& near = facts["near_0"];
    ASSERT_NE(std::find(near.begin(), near.end(), flower), near.end())
        << "the new world has no flower where the recording goes";

    // Down and left at 2.5 pixels a step shared by both axes; one blow breaks the flower (the
    // player stands still, so no chunk comes or goes meanwhile); its one item is picked up on
    // the way onto its tile.
    const double startX = steps.At(kPlayAt - 1).x;
    const double startY = steps.At(kPlayAt - 1).y;
    const double diagonal = 2.5 * 0.7 * kToFlowerFrames;
    EXPECT_DOUBLE_EQ(steps.At(kPlayAt + kToFlowerFrames).x, startX - diagonal);
    EXPECT_DOUBLE_EQ(steps.At(kPlayAt + kToFlowerFrames).y, startY + diagonal);
    EXPECT_EQ(steps.At(kPickUpAt - 1).plants, steps.At(kBreakAt - 1).plants - 1);
    int32_t dropped = 0;
    for (int32_t f = kBreakAt; f < kWalkAt; ++f)
        dropped = std::max(dropped, steps.At(f).items);
    EXPECT_EQ(dropped, 1) << "the flower dropped nothing";
    EXPECT_EQ(steps.At(kWalkAt - 1).items, 0) << "the item was not picked up";

    // The walk right: 2.5 pixels a step.
    EXPECT_DOUBLE_EQ(steps.At(kWalkAt + kWalkFrames).x - steps.At(kWalkAt - 1).x,
                     2.5 * kWalkFrames);

    // The pause menu pauses the world while it is open; saving closes it.
    EXPECT_TRUE(steps.At(kSaveAt + 8).paused);
    EXPECT_EQ(steps.At(kSaveAt + 8).state, "'IN_MENU'");
    EXPECT_FALSE(steps.At(kSaveAt + 20).paused);
    EXPECT_EQ(steps.At(kSaveAt + 20).state, "'IDLE'");

    // "held 'FRAME,COLUMN,ROW,ITEM,AMOUNT'": the flower in the hotbar's first slot.
    std::vector<std::string> held;
    for (const std::string& fact : facts["held"])
        if (fact.rfind("'" + std::to_string(kSaveAt) + ",", 0) == 0) held.push_back(fact);
    EXPECT_EQ(held, std::vector<std::string>{"'" + std::to_string(kSaveAt) + ",0,4,ref object " +
                                             std::to_string(kObjItemBlueFlower) + ",1'"});

    // The player's file holds the place and the flower; the world's file no longer holds the
    // flower on its tile.
    const char* check = R"(
import json, sys
folder, x, y, fx, fy = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
p = json.load(open(folder + '/player0.json'))
print('player_place', p['rm'], p['x'] == x, p['y'] == y)
stacks = [s for c in p['inventory'] for s in c if s['item_asset'] != -4]
print('stacks', len(stacks), *['%s %g' % (s['item_asset'], s['amount']) for s in stacks])
w = json.load(open(folder + '/world0_0.json'))
tiles = [t for c in w['chunks'] for r in c if r['defined'] for col in r['tile_data'] for t in col]
at = [t['object_data'] for t in tiles if (t['pixel_x'], t['pixel_y']) == (fx, fy)]
print('flower_tile', len(at), *['%g' % a if not isinstance(a, dict) else a for a in at])
print('objects', sum(isinstance(t['object_data'], dict) for t in tiles) > 0)
)";
    const double savedX = steps.At(kSaveAt).x;
    const double savedY = steps.At(kSaveAt).y;
    std::map<std::string, std::string> saved = GamePlayed_PythonFacts(
        {check, GamePlayed_SaveFolder(folder), std::to_string(savedX), std::to_string(savedY),
         std::to_string(startX - 104 - 32), std::to_string(startY + 152 - 32)});
    EXPECT_EQ(saved["player_place"], "@ref room(rm_overworld) True True");
    EXPECT_EQ(saved["stacks"], "1 @ref object(obj_item_flower_blue) 1");
    EXPECT_EQ(saved["flower_tile"], "1 -4") << "the broken flower was saved";
    EXPECT_EQ(saved["objects"], "True");

    GamePlayed_ExpectHotbar(facts);
}

// Two runs of one recording on their own clocks: the game reads the frames' time under playback,
// so the world's seed, the loading screen and every stamp come out the same; nor does the size of
// the picture drawn count, full in one run and small in the other. New Game, then a save as soon
// as the world is there.
TEST(GamePlayedTest, OneRecordingPlayedTwiceSavesTheSameBytes) {
    constexpr int32_t kSaveSoon = 215;
    CGameRecording recording(kSaveSoon + 40);
    GamePlayed_Click(recording, kNewGameAt, kNewGame);
    GamePlayed_Save(recording, kSaveSoon);
    E2EFolder first, second;
    GamePlayed_Run("game_played_saved", first, recording);
    GamePlayed_Run("game_played_saved", second, recording, nullptr, ProbePicture::Small);
    for (const char* name : {"player0.json", "world0_0.json", "settings.ini"}) {
        SCOPED_TRACE(name);
        const std::string a = Bytes(GamePlayed_SaveFolder(first) + "/" + name);
        ASSERT_FALSE(a.empty()) << "not saved";
        EXPECT_TRUE(a == Bytes(GamePlayed_SaveFolder(second) + "/" + name))
            << "the runs saved other bytes";
    }
}

// A recorded Load Game of that slot takes the same frames whatever the speed of the world file's
// check: under playback each frame of the check waits for its share of the records, so the run
// with the check slowed to 0.2 ms a record is ready on the same frame and saves the same bytes.
TEST(GamePlayedTest, ARecordedLoadTakesTheSameFramesHoweverSlowItsCheck) {
    constexpr int32_t kSaveSoon = 215;
    CGameRecording made(kSaveSoon + 40);
    GamePlayed_Click(made, kNewGameAt, kNewGame);
    GamePlayed_Save(made, kSaveSoon);
    E2EFolder slot;
    GamePlayed_Run("game_played_saved", slot, made);

    constexpr int32_t kSaveLoaded = kNewGameAt + kLoadedAfter + 30;
    CGameRecording loaded(kSaveLoaded + 40);
    GamePlayed_Click(loaded, kNewGameAt, kLoadGame);
    GamePlayed_Save(loaded, kSaveLoaded);
    E2EFolder runs[2];
    ProbeFacts facts[2];
    for (int32_t slow = 0; slow < 2; ++slow) {
        if (slow) setenv("GAME_PROBE_SLOW", "200", 1);
        facts[slow] = GamePlayed_Run("game_played_saved", runs[slow], loaded, &slot,
                                     ProbePicture::Small);
        unsetenv("GAME_PROBE_SLOW");
        ASSERT_EQ(facts[slow]["ready_frame"].size(), 1u) << "the slot was never loaded";
    }
    EXPECT_EQ(facts[0]["ready_frame"], facts[1]["ready_frame"]);
    for (const char* name : {"player0.json", "world0_0.json"}) {
        SCOPED_TRACE(name);
        const std::string a = Bytes(GamePlayed_SaveFolder(runs[0]) + "/" + name);
        ASSERT_FALSE(a.empty()) << "not saved";
        EXPECT_TRUE(a == Bytes(GamePlayed_SaveFolder(runs[1]) + "/" + name))
            << "the runs saved other bytes";
    }
}

} // namespace
