// The player's actions from recorded input: the blow, breaking a tree and a wall and picking up
// the drops, placing, tilling, planting, eating, fishing, the boat, a roll, death and respawn,
// and the lasso; after each the facts of the game, and the saved player file read with Python.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/player_action_frames.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using namespace PlayerFrames;

constexpr int32_t kAlt = 18;
constexpr int32_t kCtrl = 17;
constexpr int32_t kSpace = 32;

// The saved player's life, food, place and, per item (its object index), the units held and the
// durability of a tool ("-" for items without one).
const char* kReadSave = R"(
import glob, json, sys
files = glob.glob(sys.argv[1] + '/player*.json')
p = json.load(open(files[0]))
print('life', '%g' % p['life'])
print('food', '%g' % p['food'])
print('place', '%.17g %.17g' % (p['x'], p['y']))
held = {}
for column in p['inventory']:
    for s in column:
        if s['item_asset'] == -4:
            continue
        name = s['item_asset'][len('@ref object('):-1]
        units, _ = held.get(name, (0, '-'))
        durability = s['data'].get('durability')
        held[name] = (units + s['amount'], '-' if durability is None else '%g' % durability)
for name, (units, durability) in held.items():
    print(name, '%g' % units, durability)
)";

class PlayerActionsTest : public ::testing::Test {
  protected:
    void Play(const char* probe, const CGameRecording& recording) {
        const std::string path = m_folder.Path() + "/actions.rec";
        ASSERT_TRUE(recording.Write(path));
        const E2ERun run = Probe_RunRecorded(probe, m_folder.Path(), path);
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_TRUE(m_facts["no_world"].empty()) << "the world never loaded";
        ASSERT_LT(Number("ready_frame"), kStart) << "the world loaded after the input began";
    }

    double Number(const std::string& name) {
        if (m_facts[name].empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(m_facts[name][0]);
    }

    std::string Text(const std::string& name) {
        return m_facts[name].empty() ? "(none)" : m_facts[name][0];
    }

    void ExpectNumbers(std::initializer_list<std::pair<const char*, double>> expected) {
        for (const auto& [name, value] : expected)
            EXPECT_NEAR(Number(name), value, 1e-9) << name;
    }

    void ExpectTexts(std::initializer_list<std::pair<const char*, const char*>> expected) {
        for (const auto& [name, value] : expected)
            EXPECT_EQ(Text(name), std::string("'") + value + "'") << name;
    }

    // The saved player file, line by line: "life N", "food N", "place X Y", "<item object> units
    // durability".
    std::map<std::string, std::string> Save() {
        std::string output, error;
        EXPECT_TRUE(
            Python_Run("-c", {kReadSave, m_folder.Path() + "/xdg/" GAME_NAME}, &output, &error))
            << error;
        std::map<std::string, std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            lines[line.substr(0, space)] = line.substr(space + 1);
        }
        return lines;
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;
};

std::string Saved(const std::map<std::string, std::string>& save, const std::string& key) {
    const auto it = save.find(key);
    return it == save.end() ? "(none)" : it->second;
}

// A key pressed on one frame (held two, so the press cannot fall between steps).
void Press(CGameRecording& r, int32_t key, int32_t frame) {
    r.Hold(key, frame, 2);
}

TEST_F(PlayerActionsTest, SwingsBreaksPlacesTillsPlantsAndEats) {
    CGameRecording r(kWorkEnd + 10);
    r.Hold(kAlt, kSwing, 6);
    r.Hold('D', kFaceRight, 1);
    r.Hold(kAlt, kBreakTree, 45);
    Press(r, '2', kPickaxe);
    r.Hold(kAlt, kBreakWall, 45);
    Press(r, '3', kChestKey);
    Press(r, kSpace, kPlace);
    Press(r, '4', kHoeKey);
    r.Hold('W', kFaceUp, 1);
    Press(r, kSpace, kTill);
    Press(r, '5', kSeedKey);
    Press(r, kSpace, kPlant);
    Press(r, '6', kBreadKey);
    r.Hold('S', kFaceDown, 1);
    Press(r, kSpace, kEat);
    Press(r, '3', kEmptyKey);
    r.Hold(kAlt, kEmptyBlow, 6);
    Play("player_work", r);

    // The blow: four steps of wind-up, twelve of the swing, then free again; the hitbox 30
    // pixels to the right (the player never moved, so it aims at 0 degrees).
    std::vector<std::string> states = m_facts["swing_state"];
    while (!states.empty() && states.front() == "'IDLE'")
        states.erase(states.begin());
    std::map<std::string, int32_t> steps;
    std::vector<std::string> order;
    for (const std::string& state : states) {
        if (order.empty() || order.back() != state) order.push_back(state);
        ++steps[state];
    }
    EXPECT_EQ(order, (std::vector<std::string>{"'ATTACK_WINDUP'", "'ATTACK'", "'IDLE'"}));
    EXPECT_EQ(steps["'ATTACK_WINDUP'"], 4);
    EXPECT_EQ(steps["'ATTACK'"], 12);
    ExpectNumbers({{"hitbox_dx", 30},
                   {"hitbox_dy", 0},
                   {"hitbox_angle", 0},
                   {"swing_xscale", 1},
                   {"sword_durability", 99}});
    // The sword hits with its damage and knockback 4, the empty hand with 1 and 2; both from
    // the player.
    EXPECT_EQ(m_facts["blow_damage"], (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(m_facts["blow_knockback"], (std::vector<std::string>{"4", "2"}));
    EXPECT_EQ(m_facts["blow_from_player"], (std::vector<std::string>{"1", "1"}));

    // Three blows fell the grown tree; its three or four wood, laid beside the player, are
    // picked up. Three pickaxe blows break the stone wall.
    EXPECT_EQ(Number("tree_stands"), 0);
    EXPECT_GE(Number("wood_dropped"), 3);
    EXPECT_LE(Number("wood_dropped"), 4);
    EXPECT_EQ(Number("wood"), Number("wood_dropped"));
    EXPECT_EQ(Number("wood_lying"), 0);
    ExpectNumbers({{"wall_before", 7}, {"wall_after", -4}});
    ExpectTexts({{"break_end_state", "IDLE"}});

    // A chest on the right tile; the tile above tilled, then a wheat crop on it, still tilled.
    ExpectNumbers({{"placed_object", 9},
                   {"chests_left", 0},
                   {"tilled", 1},
                   {"planted_object", 24},
                   {"planted_tilled", 1},
                   {"seeds_left", 2},
                   {"bread_left", 1}});
    // Bread gives 5 food, less a few steps of hunger.
    EXPECT_NEAR(Number("food"), 15, 0.01);

    const std::map<std::string, std::string> save = Save();
    EXPECT_NEAR(std::stod("0" + Saved(save, "food")), 15, 0.01);
    EXPECT_EQ(Saved(save, "obj_item_wood_sword"), "1 99");
    EXPECT_EQ(Saved(save, "obj_item_wood_pickaxe"), "1 100");
    EXPECT_EQ(Saved(save, "obj_item_wheat_seed"), "2 -");
    EXPECT_EQ(Saved(save, "obj_item_bread"), "1 -");
    EXPECT_EQ(save.count("obj_item_chest"), 0u) << "the placed chest is still held";
    EXPECT_EQ(Saved(save, "obj_item_wood"), Text("wood_end") + " -");
}

TEST_F(PlayerActionsTest, FishesRidesTheBoatRollsAndRespawns) {
    CGameRecording r(kWaterEnd + 10);
    r.Hold('S', kFaceWater, 1);
    Press(r, kSpace, kCast);
    Press(r, kSpace, kCatch);
    Press(r, kSpace, kRecast);
    Press(r, kSpace, kMiss);
    Press(r, '2', kBoatKey);
    Press(r, kSpace, kBoard);
    r.Hold('W', kFaceLand, 1);
    Press(r, kSpace, kLeave);
    r.Hold('A', kFaceLeft, 1);
    r.Hold(kCtrl, kRoll, 1);
    Play("player_water", r);

    // Activate with the marker mid-bar catches one rock; near the top, nothing.
    ExpectTexts({{"cast_state", "FISHING"},
                 {"caught_state", "IDLE"},
                 {"recast_state", "FISHING"},
                 {"missed_state", "IDLE"}});
    ExpectNumbers({{"caught_rocks", 1}, {"missed_rocks", 1}});
    // Boarding puts the player on the water tile's centre and uses the boat up; leaving puts it
    // on the land tile's centre and gives the boat back.
    ExpectNumbers({{"boarded", 1},
                   {"boarded_dx", 0},
                   {"boarded_dy", 64},
                   {"boarded_boats", 0},
                   {"left", 0},
                   {"left_dx", 0},
                   {"left_dy", 0},
                   {"left_boats", 1}});
    // A roll: 19 steps of 8 pixels the way the player last moved.
    ExpectTexts({{"roll_state", "ROLL"}, {"rolled_state", "IDLE"}});
    ExpectNumbers({{"rolled_dx", -2.5 - 19 * 8}, {"rolled_dy", 0}});
    // Death, then the respawn near the world's centre with full life and food.
    ExpectTexts({{"killed_state", "DYING"}, {"respawn_state", "IDLE"}});
    ExpectNumbers({{"respawn_life", 20}});
    EXPECT_NEAR(Number("respawn_food"), 20, 0.01);
    EXPECT_LE(std::fabs(Number("respawn_dx")), 1000);
    EXPECT_LE(std::fabs(Number("respawn_dy")), 1000);

    const std::map<std::string, std::string> save = Save();
    EXPECT_EQ(Saved(save, "life"), "20");
    EXPECT_EQ(Saved(save, "place"), Text("end_x") + " " + Text("end_y"));
    EXPECT_EQ(Saved(save, "obj_item_boat"), "1 -");
    EXPECT_EQ(Saved(save, "obj_item_fishing_pole"), "1 100");
}

TEST_F(PlayerActionsTest, TheLassoCatchesACreaturePullsItAndIsRecalled) {
    CGameRecording r(kLassoEnd + 10);
    r.Hold('D', kLassoFace, 1);
    Press(r, kSpace, kThrow);
    Press(r, kSpace, kRethrow);
    Press(r, kSpace, kRecall);
    Play("player_lasso", r);

    // The throw passes the rock item and holds the creature.
    ExpectNumbers({{"lassos", 1}, {"caught_creature", 1}, {"lasso_on_creature", 1}});
    // The pull toward the player (to the left) by distance: none within 100 pixels, growing to
    // 8 at 250; beyond 500 the rope snaps after a last full pull.
    const struct {
        int32_t distance;
        double pull;
        bool kept;
    } kPulls[] = {{50, 0, true}, {175, 4, true}, {300, 8, true}, {600, 8, false}};
    for (const auto& p : kPulls) {
        const std::string name = "pull_" + std::to_string(p.distance);
        EXPECT_NEAR(Number(name + "_x"), -p.pull, 1e-9) << name;
        EXPECT_NEAR(Number(name + "_y"), 0, 1e-9) << name;
        EXPECT_EQ(Number(name + "_lasso"), p.kept ? 1 : 0) << name;
    }
    // A killed creature leaves the lasso flying on from where it was.
    ExpectNumbers({{"gone_entity", -4}, {"gone_dx", 8}});
    // A second use while a lasso flies recalls it.
    ExpectNumbers({{"rethrown_lassos", 1}, {"recalled_lassos", 0}});
}

} // namespace
