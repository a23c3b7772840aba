// The laser's flight and hit, floating text and the death burst in the running game. The game is
// paused for the first steps: the lasers stand still and hit nothing, the texts and the burst go
// on.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/probe_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kReach = 2000;
constexpr double kPlayerLife = 20;

class CombatEffectsTest : public CProbeRun {
  protected:
    void SetUp() override { RunShared("combat_effects"); }

    // The step (from 1) at which the thing was first gone.
    int32_t Lifetime(const std::string& name) {
        const std::vector<double> alive = Numbers(name + "_exists");
        return int32_t(std::find(alive.begin(), alive.end(), 0.0) - alive.begin()) + 1;
    }
};

struct LaserOutcome {
    const char* name;
    bool hits;
};

// The first three meet the player (the third from beyond the arena's wall ring); "away" flies
// off after its light was put out; "plain" keeps its Create's speed, direction and damage.
const LaserOutcome kLasers[] = {
    {"east", true}, {"down", true}, {"walled", true}, {"away", false}, {"plain", false},
};

TEST_F(CombatEffectsTest, LasersStandStillWhilePausedThenFlyStraightAndHitThePlayerOnce) {
    const double px = Number("px"), py = Number("py");
    const int32_t paused = int32_t(Number("paused_steps"));
    const std::vector<double> life = Numbers("life");
    double lost = 0;
    EXPECT_EQ(Number("plain_speed"), 10);
    EXPECT_EQ(Number("plain_dir"), 0);
    EXPECT_EQ(Number("plain_damage"), 1);
    for (const LaserOutcome& c : kLasers) {
        SCOPED_TRACE(c.name);
        const std::string n = c.name;
        const double x0 = Number(n + "_x0"), y0 = Number(n + "_y0");
        const double dir = Number(n + "_dir"), speed = Number(n + "_speed");
        const double vx = speed * std::cos(dir * kPi / 180),
                     vy = -speed * std::sin(dir * kPi / 180);
        EXPECT_EQ(Number(n + "_light_x0"), x0);
        EXPECT_EQ(Number(n + "_light_y0"), y0);
        const int32_t end = Lifetime(n);
        ASSERT_GT(end, 1);
        const std::vector<double> lit = Numbers(n + "_lit");
        size_t shown = 0, lights = 0;
        for (int32_t t = 1; t < end; ++t) {
            const int32_t moves = std::max(0, t - paused);
            const double x = x0 + moves * vx, y = y0 + moves * vy;
            EXPECT_NEAR(Number(n + "_x", shown), x, 1e-3) << "step " << t;
            EXPECT_NEAR(Number(n + "_y", shown), y, 1e-3) << "step " << t;
            if (moves > 0) {
                EXPECT_EQ(Number(n + "_angle", shown), dir);
                // Sorted by where it stood when its step began.
                EXPECT_NEAR(Number(n + "_depth", shown), -(y - vy) / 3, 1e-2) << "step " << t;
            }
            ++shown;
            if (lit[size_t(t - 1)] == 0) continue;
            EXPECT_NEAR(Number(n + "_light_x", lights), x, 1e-3) << "step " << t;
            EXPECT_NEAR(Number(n + "_light_y", lights), y, 1e-3) << "step " << t;
            ++lights;
        }
        // The light goes out with the laser, or earlier when it was put out.
        EXPECT_EQ(lit[size_t(end - 1)], 0);
        if (n == "away") {
            EXPECT_EQ(lights, 2u);
        }
        const double damage = Number(n + "_damage");
        const int32_t moves = end - 1 - paused;
        ASSERT_GT(moves, 0);
        const double lastX = x0 + moves * vx, lastY = y0 + moves * vy;
        if (c.hits) {
            // Gone in the step it met the player, who lost the damage then and only then.
            EXPECT_LT(std::hypot(lastX - px, lastY - py), 16 + 16 + 1);
            EXPECT_EQ(life[size_t(end - 2)] - life[size_t(end - 1)], damage);
            lost += damage;
        } else {
            // Gone in the first step that ends more than 2000 pixels from the camera.
            EXPECT_LE(std::hypot(lastX - px, lastY - py), kReach);
            EXPECT_GT(std::hypot(lastX + vx - px, lastY + vy - py), kReach);
        }
    }
    // Nothing is hit while the game is paused.
    for (int32_t t = 0; t < paused; ++t)
        EXPECT_EQ(life[size_t(t)], kPlayerLife) << "step " << t + 1;
    EXPECT_EQ(life.front(), kPlayerLife);
    EXPECT_EQ(life.back(), kPlayerLife - lost);
    // Every drop of life is one laser's hit.
    int32_t drops = 0;
    for (size_t t = 1; t < life.size(); ++t)
        drops += life[t] != life[t - 1];
    EXPECT_EQ(drops, 3);
}

TEST_F(CombatEffectsTest, FloatingTextRisesSlowerAndSlowerThenFadesAndIsGone) {
    EXPECT_EQ(Text("rock_text_text"), "Need better tools...");
    EXPECT_EQ(Number("rock_text_x"), Number("rock_x"));
    EXPECT_EQ(Number("rock_text_y"), Number("rock_y") + 1);
    EXPECT_EQ(Number("rock_text_depth"), -(Number("rock_y") + 1) / 3);
    EXPECT_EQ(Number("rock_text_font"), 3);
    // With only a text: at the caller, in font 3.
    EXPECT_EQ(Number("bare_text_text"), 42);
    EXPECT_EQ(Number("bare_text_x"), Number("caller_x"));
    EXPECT_EQ(Number("bare_text_y"), Number("caller_y"));
    EXPECT_EQ(Number("bare_text_font"), 3);

    for (const char* name : {"rock_text", "bare_text"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        const std::vector<double> rise = Numbers(n + "_rise");
        const std::vector<double> alpha = Numbers(n + "_alpha");
        ASSERT_EQ(rise.size(), 105u);
        EXPECT_EQ(Lifetime(n), 106);
        EXPECT_NEAR(rise[0], 6.4, 1e-9);
        EXPECT_NEAR(rise[1], 12.48, 1e-9);
        EXPECT_NEAR(rise[2], 18.256, 1e-9);
        EXPECT_NEAR(rise[36], 108.814, 1e-3);
        EXPECT_NEAR(rise[37] - rise[36], 1, 1e-9);
        EXPECT_LT(rise[55], 128);
        EXPECT_EQ(rise[56], 128);
        EXPECT_EQ(alpha[55], 1);
        // The runner keeps image_alpha in single precision.
        EXPECT_NEAR(alpha[56], 0.98, 1e-6);
        for (size_t t = 57; t < rise.size(); ++t) {
            EXPECT_EQ(rise[t], 128);
            EXPECT_NEAR(alpha[t - 1] - alpha[t], 0.02, 1e-6);
        }
    }
}

TEST_F(CombatEffectsTest, ADeathLeavesABurstWhereTheGolemStoodThatPlaysOnce) {
    EXPECT_EQ(Number("golem_gone"), 1);
    EXPECT_EQ(Number("burst_x"), Number("golem_x"));
    EXPECT_EQ(Number("burst_y"), Number("golem_y"));
    EXPECT_NEAR(Number("burst_depth"), -Number("golem_y") / 3, 1e-3);
    // Eight frames at a quarter of a frame a step.
    EXPECT_EQ(Lifetime("burst"), 32);
}

} // namespace
