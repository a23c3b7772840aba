// The creatures' behaviour in the running game: the hostile machine of the creature base over a
// table of situations, a whole strike on the player, and the passive animals by day and night.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class CreaturesAiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new E2EFolder();
        const E2ERun run = Probe_Run("creatures_ai", s_folder->Path());
        s_output = new std::string(run.output);
        s_exitCode = run.exitCode;
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(run.output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_output;
        delete s_folder;
    }

    static std::vector<std::string> All(const std::string& name) { return (*s_facts)[name]; }
    static std::string Text(const std::string& name) {
        const std::vector<std::string> values = All(name);
        return values.empty() ? "(none)" : values[0];
    }
    static double Number(const std::string& name) {
        const std::vector<std::string> values = All(name);
        if (values.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(values[0]);
    }

    static E2EFolder* s_folder;
    static std::string* s_output;
    static int s_exitCode;
    static ProbeFacts* s_facts;
};

E2EFolder* CreaturesAiTest::s_folder = nullptr;
std::string* CreaturesAiTest::s_output = nullptr;
int CreaturesAiTest::s_exitCode = -1;
ProbeFacts* CreaturesAiTest::s_facts = nullptr;

TEST_F(CreaturesAiTest, RunsClean) {
    EXPECT_EQ(s_exitCode, 0);
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
        EXPECT_EQ(s_output->find(bad), std::string::npos) << bad;
    EXPECT_TRUE(All("no_world").empty()) << "the world never loaded";
}

// After one real step each: distance alone decides (no line of sight, no time of day); the
// distance counted is the one before the step's move; the strike's direction is taken after it.
TEST_F(CreaturesAiTest, SituationsLeadToTheirStates) {
    struct Expect {
        const char* name;
        const char* state;
        const char* sprite;
        double cooldown, dir, dx, dy;
    };
    // dx, dy: the creature's move in the call (3 pixels a step when chasing).
    const Expect table[] = {
        {"notice_at_reach", "ATTACKING", "IDLE", 0, 0, 0, 0},
        {"ignore_beyond", "IDLE", "IDLE", 0, 0, 0, 0},
        {"notice_diagonal", "ATTACKING", "IDLE", 0, 0, 0, 0},
        {"notice_through_wall", "ATTACKING", "IDLE", 0, 0, 0, 0},
        {"notice_at_night", "ATTACKING", "IDLE", 0, 0, 0, 0},
        {"ignore_at_night", "IDLE", "IDLE", 0, 0, 0, 0},
        {"follow_at_limit", "ATTACKING", "RUN", 0, 0, -3, 0},
        {"lost_beyond", "IDLE", "IDLE", 0, 0, 0, 0},
        {"windup_at_reach", "ATTACK_WINDUP", "ATTACK_WINDUP", 0, 180, -3, 0},
        {"chase_out_of_reach", "ATTACKING", "RUN", 0, 0, -3, 0},
        {"chase_while_cooling", "ATTACKING", "RUN", 4, 0, -3, 0},
        {"windup_from_the_left", "ATTACK_WINDUP", "ATTACK_WINDUP", 0, 0, 3, 0},
        {"windup_from_above", "ATTACK_WINDUP", "ATTACK_WINDUP", 0, 270, 0, 3},
        {"chase_blocked", "ATTACKING", "IDLE", 0, 0, 0, 0},
    };
    for (const Expect& e : table) {
        const std::string n = e.name;
        EXPECT_EQ(Text(n + "_state"), "'" + std::string(e.state) + "'") << n;
        EXPECT_EQ(Text(n + "_sprite"), "'" + std::string(e.sprite) + "'") << n;
        EXPECT_EQ(Number(n + "_cooldown"), e.cooldown) << n;
        EXPECT_EQ(Number(n + "_dir"), e.dir) << n;
        EXPECT_NEAR(Number(n + "_dx"), e.dx, 1e-9) << n;
        EXPECT_NEAR(Number(n + "_dy"), e.dy, 1e-9) << n;
    }
    // Moving sideways sets the facing; moving straight down keeps it.
    EXPECT_EQ(Number("follow_at_limit_xscale"), -1);
    EXPECT_EQ(Number("windup_from_the_left_xscale"), 1);
    EXPECT_EQ(Number("windup_from_above_xscale"), Number("windup_from_above_xscale_before"));
}

// The wind-up [0, 1] at 6 frames a second lasts 20 steps; the strike puts the hitbox 20 pixels
// towards the player, turned that way, and hurts the player once, pushing it away; the recovery
// lasts 20 steps; the next wind-up comes on the 45th chase step.
// A player destroyed mid-step: the chase ends and nothing reads the gone instance (the run
// stays clean).
TEST_F(CreaturesAiTest, ACreatureWhoseTargetIsGoneStopsChasing) {
    EXPECT_EQ(Text("target_lost_state"), "'IDLE'");
    EXPECT_EQ(Text("target_lost_state_after"), "'IDLE'");
    EXPECT_EQ(Number("target_lost_alive"), 1);
}

TEST_F(CreaturesAiTest, AStrikeHurtsThePlayerAndCoolsDown) {
    EXPECT_TRUE(All("strike_never_ended").empty());
    EXPECT_EQ(Number("windup_dir"), 180);
    // The probe watches once a step, before or after the creature's own step.
    EXPECT_NEAR(Number("strike_windup_steps"), 20, 1);
    EXPECT_NEAR(Number("strike_hitbox_dx"), -20, 1e-9);
    EXPECT_NEAR(Number("strike_hitbox_dy"), 0, 1e-9);
    EXPECT_EQ(Number("strike_hitbox_angle"), 180);
    // Depth is kept in single precision.
    EXPECT_NEAR(Number("strike_hitbox_depth"), 0, 1e-2);
    EXPECT_EQ(Text("strike_state"), "'ATTACK_RECOVER'");
    EXPECT_EQ(Text("strike_sprite"), "'ATTACK_RECOVER'");
    EXPECT_EQ(Number("strike_cooldown"), 45);
    EXPECT_EQ(Number("strike_player_life"), -1);
    EXPECT_EQ(Number("strike_player_pushed"), 1);
    EXPECT_NEAR(Number("recover_steps"), 20, 1);
    EXPECT_EQ(Number("next_windup_chase_steps"), 45);
    // The wind-up's frame grows by 6/60 a step from 0 and never reaches 2.
    for (const std::string& sheet : All("windup_sheet")) {
        EXPECT_GE(std::stod(sheet), 0);
        EXPECT_LT(std::stod(sheet), 2);
    }
}

// Passive animals stay "IDLE" and never strike, near the player or not, by day or by night;
// they stand 120 to 240 steps, then wander at half their speed; the bat draws 8 depth units in
// front (the base's depth less 8) except while paused; the disco chicken cycles 9, 10, 11, 12 every
// 10 steps; a pause freezes them all.
TEST_F(CreaturesAiTest, PassiveAnimalsWanderAndNeverAttack) {
    for (const char* name : {"bat", "chicken", "disco", "logette"}) {
        const std::string n = name;
        EXPECT_TRUE(All(n + "_left_idle").empty()) << n;
        ASSERT_EQ(All(n + "_first_walk").size(), 2u) << n << " did not walk";
        for (const std::string& first : All(n + "_first_walk")) {
            EXPECT_GE(std::stod(first), 120) << n;
            EXPECT_LE(std::stod(first), 242) << n;
        }
        for (const std::string& sprite : All(n + "_walk_sprite"))
            EXPECT_EQ(sprite, "'WALK'") << n;
        // Full steps at the wander speed (2 for the logette, 1.5 for the others); only a push
        // off the player could move one faster.
        EXPECT_GT(Number(n + "_full_steps"), 20) << n;
        EXPECT_LE(Number(n + "_fast_steps"), 4) << n;
    }
    for (const std::string& strikes : All("passive_strikes"))
        EXPECT_EQ(strikes, "0");
    // The depth is set before the bat's move of the step, at most 1.5 pixels (0.5 depth).
    for (const std::string& depth : All("bat_depth"))
        EXPECT_NEAR(std::stod(depth), -8, 0.51);
    std::string expected;
    for (int step = 1; step <= 41; ++step)
        expected += std::to_string(9 + ((step - 1) / 10) % 4) + " ";
    EXPECT_EQ(Text("disco_sheets"), "'" + expected + "'");
    EXPECT_EQ(Number("paused_changed"), 0);
    EXPECT_EQ(Number("paused_disco_same"), 1);
    EXPECT_NEAR(Number("paused_bat_depth"), 0, 1e-2);
}

} // namespace
