// The capybearas in the running game: their definitions and animations, and what their Steps
// do by state, by night and by day and in a pause, while the player walks by recorded input.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/probe_fixture.h"

namespace {

// The scenario's first step and its phases (steps counted from it).
constexpr int32_t kStart = 560;
constexpr int32_t kNightPaused = 31;
constexpr int32_t kDay = 41;
constexpr int32_t kDayPaused = 71;
constexpr int32_t kNightAgain = 81;
constexpr int32_t kEnd = 91;

class CapybearaTest : public CProbeRun {};

TEST_F(CapybearaTest, TheHunterFleesByDayForGoodWhileTheResidentFightsOn) {
    CGameRecording recording(kStart + 120);
    recording.Hold('D', kStart + 1, 40);
    Run("capybeara_night", &recording);
    ASSERT_LT(Number("ready_frame"), kStart) << "the world loaded after the walk began";

    struct Field {
        const char* name;
        double resident, hunter;
    };
    const Field fields[] = {
        {"COLLIDEABLE", 1, 1},
        {"USE_SPRITE_SHEETS", 1, 1},
        {"MAX_LIFE", 20, 20},
        // The hunter is made by day (a new game's morning): it may be stored from its making.
        {"CULLABLE", 1, 1},
        {"SAVES", 1, 0},
        {"HAS_COLLISION", 1, 1},
        {"life", 20, 20},
        {"attack_damage", 2, 2},
        {"attack_knockback", 8, 8},
        {"target_distance", 250, 1200},
        {"follow_distance", 400, 1200},
        {"move_speed", 3, 3},
        {"sheet", 3, 3},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(Number(std::string("resident_") + f.name), f.resident) << f.name;
        EXPECT_EQ(Number(std::string("hunter_") + f.name), f.hunter) << f.name;
    }
    struct Animation {
        const char* name;
        double first, last, fps;
    };
    const Animation animations[] = {
        {"IDLE", 0, 0, 0},
        {"RUN", 1, 4, 8},
        {"WALK", 5, 8, 8},
        {"ATTACK_WINDUP", 9, 10, 4},
        {"ATTACK_RECOVER", 11, 12, 6},
    };
    for (const char* who : {"resident_", "hunter_"})
        for (const Animation& a : animations) {
            const std::string n = std::string(who) + a.name;
            EXPECT_EQ(Number(n, 0), a.first) << n;
            EXPECT_EQ(Number(n, 1), a.last) << n;
            EXPECT_EQ(Number(n, 2), a.fps) << n;
        }
    EXPECT_EQ(Text("resident_state"), "IDLE");
    EXPECT_EQ(Text("hunter_state"), "IDLE");

    const std::vector<std::string> resident = Texts("resident_calls");
    const std::vector<std::string> hunter = Texts("hunter_calls");
    const std::vector<std::string> residentState = Texts("resident_now");
    const std::vector<std::string> hunterState = Texts("hunter_now");
    const std::vector<double> hunterCullable = Numbers("hunter_cullable");
    ASSERT_EQ(hunter.size(), size_t(kEnd));
    // What the creatures did in each step of the scenario, from its first (0).
    auto at = [](const std::vector<std::string>& v, int32_t step) { return v[size_t(step)]; };

    // By night the hunter is within its 1200 pixels at once: one look, then the chase, and it
    // vanishes when far and may not be stored.
    EXPECT_EQ(at(hunter, 0), "far idle_walk targeting");
    for (int32_t step = 1; step < kNightPaused; ++step) {
        EXPECT_EQ(at(hunter, step), "far attacking") << step;
        EXPECT_EQ(hunterCullable[size_t(step)], 0) << step;
    }
    // The resident wanders and looks until the walking player comes within 250 pixels.
    int32_t noticed = 0;
    for (int32_t step = 0; step < kNightPaused && !noticed; ++step) {
        EXPECT_EQ(at(resident, step), "idle_walk targeting") << step;
        if (at(residentState, step) == "ATTACKING") noticed = step;
    }
    ASSERT_GE(noticed, 10) << "the resident noticed the player before it walked";
    for (int32_t step = noticed + 1; step < kNightPaused; ++step)
        EXPECT_EQ(at(resident, step), "attacking") << step;

    // In a pause the hunter still looks at the time; nothing else runs.
    for (int32_t step = kNightPaused; step < kDay; ++step) {
        EXPECT_EQ(at(hunter, step), "far") << step;
        EXPECT_EQ(at(resident, step), "") << step;
    }
    // By day the hunter runs from the player, 64 pixels at a time, and may be stored; the
    // resident does not care about the time.
    for (int32_t step = kDay; step < kEnd; ++step) {
        const bool paused = step >= kDayPaused && step < kNightAgain;
        const bool night = step >= kNightAgain;
        EXPECT_EQ(at(hunterState, step), "RUNNING") << step;
        EXPECT_EQ(hunterCullable[size_t(step)], night ? 0 : 1) << step;
        const std::string flee = paused ? "" : "walk far";
        EXPECT_EQ(at(hunter, step), night ? "far " + flee : flee) << step;
        EXPECT_EQ(at(resident, step), paused ? "" : "attacking") << step;
    }
    const std::vector<double> flee = Numbers("flee_t");
    ASSERT_EQ(flee.size(), size_t(kEnd - kDay - (kNightAgain - kDayPaused)));
    for (size_t i = 0; i < flee.size(); ++i) {
        const double cx = Number("flee_cx", i), cy = Number("flee_cy", i);
        const double dir = std::atan2(-(cy - Number("flee_py", i)), cx - Number("flee_px", i));
        EXPECT_NEAR(Number("flee_tx", i), cx + 64 * std::cos(dir), 1e-3) << i;
        EXPECT_NEAR(Number("flee_ty", i), cy - 64 * std::sin(dir), 1e-3) << i;
        EXPECT_EQ(Number("flee_speed", i), 3);
        EXPECT_EQ(Text("flee_sprite", i), "RUN");
    }
}

// A night capybeara notices the player, runs at it and strikes while the player steps up to it;
// the player is hurt and knocked away; a blow of the player's swing kills the capybeara.
TEST_F(CapybearaTest, ANightCapybearaStrikesThePlayerAndDiesOfABlow) {
    constexpr int32_t kFightStart = 240;
    CGameRecording recording(kFightStart + 200);
    recording.Hold('D', kFightStart + 20, 20);
    Run("capybeara_fight", &recording);
    ASSERT_NE(Number("base"), 0) << "the creature base's behaviours did not run";

    const std::vector<std::string> state = Texts("capy_state");
    const std::vector<std::string> sprite = Texts("capy_sprite");
    const std::vector<double> life = Numbers("player_life");
    const std::vector<double> px = Numbers("player_x");
    const std::vector<double> cx = Numbers("capy_x");
    ASSERT_GT(state.size(), 60u);
    // It notices the player at once, with a floating "Attacking", and runs at it.
    EXPECT_EQ(state[0], "ATTACKING");
    EXPECT_EQ(Number("attacking_texts", 0), 1);
    EXPECT_EQ(sprite[1], "RUN");
    EXPECT_NEAR(cx[0] - cx[1], 3, 1e-6);
    // The windup plays 30 steps, the recovery 20; the strike in between hurts the player by 2.
    const auto first = [&](const std::string& name, size_t from) {
        return size_t(std::find(sprite.begin() + long(from), sprite.end(), name) - sprite.begin());
    };
    const size_t windup = first("ATTACK_WINDUP", 0);
    const size_t recover = first("ATTACK_RECOVER", windup);
    ASSERT_LT(recover, sprite.size());
    EXPECT_EQ(recover - windup, 30u);
    EXPECT_EQ(state[recover], "ATTACK_RECOVER");
    EXPECT_EQ(life[windup], 20);
    EXPECT_EQ(life[recover], 18);
    const size_t chase = first("RUN", recover);
    EXPECT_EQ(state[recover + 20], "ATTACKING");
    EXPECT_GE(chase, recover + 20);
    // Knocked away from the capybeara, which stood to the player's right.
    EXPECT_LT(px[recover + 10], px[recover] - 20);
    // The blow kills it where it stood; its burst plays once there.
    EXPECT_EQ(Number("killed"), 1);
    EXPECT_EQ(Number("burst_x"), Number("blow_x"));
    EXPECT_EQ(Number("burst_y"), Number("blow_y"));
    const std::vector<double> burst = Numbers("burst");
    ASSERT_FALSE(burst.empty());
    EXPECT_EQ(burst.back(), 0);
    EXPECT_NEAR(double(burst.size()), 32, 2);
}

} // namespace
