// The player in the running game: the fields of a new game's player, walking with the keyboard
// into a wall, taking hits, recorded walks and sprints with the saved player file read back,
// and the arena and ladder built on arrival in the caves.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// The saved player's place and life, read with Python's json.
const char* kReadSave = R"(
import glob, json, sys
p = json.load(open(glob.glob(sys.argv[1] + '/player*.json')[0]))
print('%.17g %.17g %.17g' % (p['x'], p['y'], p['life']))
)";

class PlayerTest : public ::testing::Test {
  protected:
    // Runs the scenario; the run must end cleanly without script errors.
    void Run(const char* probe, const std::string& recording = "") {
        const E2ERun run = recording.empty() ? Probe_Run(probe, m_folder.Path())
                                             : Probe_RunRecorded(probe, m_folder.Path(), recording);
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_TRUE(m_facts["no_world"].empty()) << "the world never loaded";
    }

    std::vector<double> Numbers(const std::string& name) {
        std::vector<double> numbers;
        for (const std::string& value : m_facts[name])
            numbers.push_back(std::stod(value));
        return numbers;
    }

    double Number(const std::string& name) {
        const std::vector<double> numbers = Numbers(name);
        if (numbers.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return numbers[0];
    }

    std::string Text(const std::string& name) {
        return m_facts[name].empty() ? "(none)" : m_facts[name][0];
    }

    // The saved player's x, y and life; NANs when the file cannot be read.
    std::vector<double> Saved() {
        std::string output, error;
        EXPECT_TRUE(
            Python_Run("-c", {kReadSave, m_folder.Path() + "/xdg/" GAME_NAME}, &output, &error))
            << error;
        std::istringstream in(output);
        std::vector<double> saved(3, NAN);
        in >> saved[0] >> saved[1] >> saved[2];
        return saved;
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;
};

TEST_F(PlayerTest, ANewGamesPlayerWalksIntoAWallAndTakesHits) {
    Run("player_overworld");

    // A new game: one player at the world's centre, with the starting fields.
    EXPECT_EQ(Number("players"), 1);
    EXPECT_EQ(Number("x"), Number("MAX_X") / 2);
    EXPECT_EQ(Number("y"), Number("MAX_Y") / 2);
    EXPECT_EQ(Text("state"), "'IDLE'");
    for (const auto& [name, value] :
         {std::pair{"life", 20.0}, {"roll_speed", 8.0}, {"roll_max_cd", 20.0},
          {"footstep_time", 30.0}, {"inv_columns", 7.0}, {"inv_rows", 5.0},
          {"selected_dx", 0.0}, {"selected_dy", 0.0}, {"sheet_0", 72.0},
          {"collideable", 1.0}, {"sprite_sheets", 1.0}, {"light_exists", 1.0},
          {"visited_count", 1.0}, {"visited_0", 0.0}})
        EXPECT_EQ(Number(name), value) << name;
    EXPECT_NEAR(Number("food_tick_rate"), 1.0 / 12000, 1e-12);
    // A few steps of hunger at most.
    EXPECT_GT(Number("food"), 20 - 100.0 / 12000);
    EXPECT_LE(Number("food"), 20);
    for (const char* method : {"method_damage", "method_add_item", "method_step_movement",
                               "method_get_activate_action_text", "method_change_state"})
        EXPECT_EQ(Number(method), 1) << method;

    // Walking right: 2.5 pixels a step, no vertical drift, then held by the wall.
    const std::vector<double> dx = Numbers("walk_dx");
    ASSERT_GE(dx.size(), 20u);
    int32_t moves = 0;
    for (size_t i = 1; i < dx.size(); ++i) {
        const double step = dx[i] - dx[i - 1];
        EXPECT_TRUE(step == 0 || step == 2.5) << "step " << i << " moved " << step;
        if (step == 2.5) ++moves;
    }
    EXPECT_GT(moves, 10);
    for (double dy : Numbers("walk_dy"))
        EXPECT_EQ(dy, 0);
    // The wall's left edge is 2.5 tiles right of the start.
    EXPECT_LT(dx.back(), 2.5 * 64);
    EXPECT_EQ(dx.back(), dx[dx.size() - 10]) << "the wall did not stop the player";
    EXPECT_EQ(Text("walk_sprite"), "'WALK'");
    EXPECT_EQ(Number("walk_last_move_x"), 2.5);
    EXPECT_EQ(Number("walk_xscale"), 1);
    EXPECT_EQ(Text("rest_sprite"), "'IDLE'");

    // Hits: life drops by the amount; at 0 or below the player is dying, again on every hit;
    // a negative amount heals.
    EXPECT_EQ(Number("hit_life"), 17);
    EXPECT_EQ(Text("hit_state"), "'IDLE'");
    EXPECT_EQ(Number("kill_life"), -3);
    EXPECT_EQ(Text("kill_state"), "'DYING'");
    EXPECT_EQ(Text("kill_previous_state"), "'IDLE'");
    EXPECT_EQ(Number("again_life"), -4);
    EXPECT_EQ(Text("again_previous_state"), "'DYING'");
    EXPECT_EQ(Number("heal_life"), -2);
}

TEST_F(PlayerTest, ARecordedKeyWalksThePlayerToTheWall) {
    CGameRecording recording(800);
    recording.Hold('D', 600, 120);
    const std::string path = m_folder.Path() + "/walk.rec";
    ASSERT_TRUE(recording.Write(path));
    Run("player_recorded", path);

    ASSERT_LT(Number("ready_frame"), 600) << "the world loaded after the key went down";
    EXPECT_EQ(Number("before_dx"), 0);
    // Two seconds of D: the player walks right until the wall three tiles on stops it.
    EXPECT_GT(Number("walk_dx"), 64);
    EXPECT_LT(Number("walk_dx"), 2.5 * 64);
    EXPECT_EQ(Number("walk_dy"), 0);
    // The saved player stands where the walk ended.
    EXPECT_EQ(Saved(),
              (std::vector<double>{Number("start_x") + Number("walk_dx"), Number("start_y"), 20}));
}

TEST_F(PlayerTest, SprintingCoversMoreGroundThanWalkingInTheSameTime) {
    CGameRecording recording(680);
    recording.Hold('D', 600, 16);
    recording.Hold(16, 640, 16); // Shift
    recording.Hold('A', 640, 16);
    const std::string path = m_folder.Path() + "/sprint.rec";
    ASSERT_TRUE(recording.Write(path));
    Run("player_sprint", path);

    ASSERT_LT(Number("ready_frame"), 598) << "the world loaded after the keys went down";
    const double walked = Number("x_630") - Number("x_598");
    const double sprinted = Number("x_638") - Number("x_670");
    EXPECT_GT(walked, 0);
    EXPECT_GT(sprinted, walked * 1.2) << "walked " << walked << ", sprinted " << sprinted;
    EXPECT_EQ(Saved(), (std::vector<double>{Number("x_670"), Number("start_y"), 20}));
}

TEST_F(PlayerTest, ArrivingInTheCavesBuildsTheArenaAndTheLadderWhereThePlayerStands) {
    Run("player_caves");
    EXPECT_EQ(Number("visited_count"), 1);
    EXPECT_EQ(Number("visited_0"), 1);
    EXPECT_GT(Number("arrival_x"), 0);
    EXPECT_GT(Number("arrival_y"), 0);
    EXPECT_EQ(Number("spawn_boss"), 0);
    EXPECT_EQ(Number("ladder_object"), 90);
    EXPECT_EQ(Number("ladders"), 1);
    EXPECT_GE(Number("golems"), 1);
    EXPECT_EQ(Number("arena_ring_wall"), 7);
}

} // namespace
