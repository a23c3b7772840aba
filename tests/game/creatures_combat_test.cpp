// Creatures taking hits in the running game: swings of the player's and of a creature's hitbox
// over chickens, and a chicken beaten to death by the player's recorded attack input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

class CreaturesCombatTest : public ::testing::Test {
  protected:
    void Run(const char* scenario, const std::string& recording = "") {
        const E2ERun run = recording.empty()
                               ? Probe_Run(scenario, m_folder.Path())
                               : Probe_RunRecorded(scenario, m_folder.Path(), recording);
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

    E2EFolder m_folder;
    ProbeFacts m_facts;
};

// Each chicken under a swing loses the amount once and is pushed away from the source by the
// knockback (2 when not given); at 0 or below it is gone and drops nothing; a bare hit, a
// source that is gone and a creature's swing push nothing; a source on the spot pushes right.
TEST_F(CreaturesCombatTest, SwingsHurtPushAndKillChickens) {
    Run("creatures_combat");
    struct Expect {
        const char* chicken; // <hit>_<index>
        double life;         // NAN: destroyed
        double xMomentum, yMomentum;
    };
    const Expect table[] = {
        {"one_0", 2, 2, 0},
        {"strong_0", 2, 4, 0},
        {"above_0", 2, 0, -4},
        {"exact_kill_0", NAN, 0, 0},
        {"overkill_0", NAN, 0, 0},
        {"three_0", 2, 0, 0},
        {"three_1", 2, 0, 0},
        {"three_2", 2, 0, 0},
        {"beyond_reach_0", 2, 2, 0},
        {"beyond_reach_1", 3, 0, 0},
        {"bare_0", 2, 0, 0},
        {"on_the_spot_0", 2, 2, 0},
        {"destroyed_source_0", 2, 0, 0},
        {"creature_swing_0", 3, 0, 0},
    };
    for (const Expect& e : table) {
        const std::string n = e.chicken;
        if (std::isnan(e.life)) {
            EXPECT_EQ(Number(n + "_exists"), 0) << n;
            continue;
        }
        EXPECT_EQ(Number(n + "_exists"), 1) << n;
        EXPECT_EQ(Number(n + "_life"), e.life) << n;
        // Three chickens pushed from one source go three ways; only the sizes are fixed.
        if (n.rfind("three", 0) == 0) {
            EXPECT_NEAR(std::hypot(Number(n + "_x_momentum"), Number(n + "_y_momentum")), 2, 1e-3)
                << n;
            continue;
        }
        EXPECT_NEAR(Number(n + "_x_momentum"), e.xMomentum, 1e-6) << n;
        EXPECT_NEAR(Number(n + "_y_momentum"), e.yMomentum, 1e-6) << n;
    }
    // The push moves the creature on its next step; positions are single precision.
    EXPECT_NEAR(Number("one_0_moved"), 2, 1e-2);
    EXPECT_NEAR(Number("strong_0_moved"), 4, 1e-2);
    for (const char* hit : {"exact_kill", "overkill", "one"})
        EXPECT_EQ(Number(std::string(hit) + "_items"), 0) << hit;
    for (double life : Numbers("one_player_life"))
        EXPECT_EQ(life, 20);
    EXPECT_NEAR(Number("one_swing_depth"), 0, 1e-2);
    // The player's own swing over the player hurts nobody and ends with its 4 frames at 20 a
    // second (12 steps).
    EXPECT_EQ(Number("swing_player_life"), 20);
    EXPECT_NEAR(Number("swing_lived"), 12, 1);
}

// The attack key held for two seconds: blows of the empty hand (damage 1) kill the chicken at
// the third; it bounces off the wall behind it and stays under the swings; nothing drops.
TEST_F(CreaturesCombatTest, ThePlayersRecordedBlowsKillAChicken) {
    constexpr int kAttackFrom = 600;
    constexpr int kAttackTo = 720;
    constexpr int kAttackKey = 18;
    const std::string path = m_folder.Path() + "/attack.rec";
    CGameRecording recording(kAttackTo);
    recording.Hold(kAttackKey, kAttackFrom, kAttackTo - kAttackFrom);
    ASSERT_TRUE(recording.Write(path));
    Run("creatures_recorded", path);
    ASSERT_LT(Number("ready_frame"), 590) << "the world was not ready before the chicken came";
    ASSERT_NE(Number("swings"), 0) << "the player never swung";
    const std::vector<double> lives = Numbers("chicken_life");
    ASSERT_FALSE(lives.empty());
    EXPECT_EQ(lives.front(), 3);
    // Every blow takes exactly one point.
    for (size_t i = 1; i < lives.size(); ++i)
        EXPECT_TRUE(lives[i] == lives[i - 1] || lives[i] == lives[i - 1] - 1) << i;
    EXPECT_EQ(lives.back(), 1);
    ASSERT_EQ(m_facts["killed_frame"].size(), 1u) << "the chicken was not killed";
    EXPECT_GT(Number("killed_frame"), kAttackFrom);
    EXPECT_EQ(Number("killed_items"), 0);
    EXPECT_GE(Number("swings"), 3);
    // Knocked right, against the wall 32 pixels off; never out of reach.
    const std::vector<double> dx = Numbers("chicken_dx");
    EXPECT_GT(*std::max_element(dx.begin(), dx.end()), 24);
    for (double d : dx)
        EXPECT_LT(d, 32) << "the chicken went into the wall";
    EXPECT_EQ(Number("player_life_after"), Number("player_life_before"));
}

} // namespace
