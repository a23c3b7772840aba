// The stone golem in its arena, with the player moved by recorded input: the leap with its
// landing shock and the swing, then the stage change, the laser and the golem's death.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/probe_fixture.h"

namespace {

// The scenarios' first step; the probe holds the golem 256 pixels above the player until then.
constexpr int32_t kStart = 240;
constexpr double kPi = 3.14159265358979323846;

class GolemTest : public CProbeRun {
  protected:
    // The first step at or after `from` in that state, or -1.
    int32_t First(const std::string& state, int32_t from = 0) {
        const std::vector<std::string> states = Texts("state");
        for (size_t t = size_t(std::max(from, 0)); t < states.size(); ++t)
            if (states[t] == state) return int32_t(t);
        return -1;
    }

    // The player moves after the golem in a frame: what the golem measures in the step that ends
    // at t is the distance at the end of the step before.
    double Distance(int32_t t) {
        return std::hypot(Number("px", t) - Number("gx", t), Number("py", t) - Number("gy", t));
    }

    void ExpectAt(int32_t t, const std::string& name, double value, double near = 1e-9) {
        EXPECT_NEAR(Number(name, size_t(t)), value, near) << name << " at step " << t;
    }

    // The player was damaged once by the golem in the step that ends at t.
    void ExpectHurt(size_t call, int32_t t, double amount, double knockback) {
        EXPECT_EQ(Number("hurt_t", call) + 1, t) << "hurt #" << call;
        EXPECT_EQ(Number("hurt_amount", call), amount) << "hurt #" << call;
        EXPECT_EQ(Number("hurt_by_golem", call), 1) << "hurt #" << call;
        EXPECT_EQ(Number("hurt_knockback", call), knockback) << "hurt #" << call;
    }

    // A leap taken off at tk from where the golem stood before, aimed at `to`, lands at tk + 44,
    // moving in a straight line and rising on the jump curve up to 175 pixels.
    void ExpectFlight(int32_t tk, double toX, double toY) {
        const double sx = Number("gx", tk - 1);
        const double sy = Number("gy", tk - 1);
        double peak = 0;
        for (int32_t i = 0; i < 45; ++i) {
            const int32_t t = tk + i;
            const double f = (i + 1) / 45.0;
            ExpectAt(t, "gx", sx + (toX - sx) * f, 0.01);
            ExpectAt(t, "gy", sy + (toY - sy) * f, 0.01);
            ExpectAt(t, "solid", i == 44 ? 1 : 0);
            if (i < 44) {
                EXPECT_GT(Number("gz", t), 0) << "step " << t;
            }
            peak = std::max(peak, Number("gz", t));
        }
        EXPECT_EQ(Text("state", tk + 44), "LAND");
        EXPECT_EQ(Number("gz", tk + 44), 0);
        EXPECT_GT(peak, 170);
        EXPECT_LE(peak, 175 + 1e-9);
    }
};

TEST_F(GolemTest, AWalkAwayDrawsALeapWhoseShockAndSwingHitThePlayer) {
    CGameRecording recording(kStart + 300);
    recording.Hold('S', kStart, 60);
    Run("golem_leap", &recording);
    ASSERT_LT(Number("ready_frame"), kStart) << "the arena was built after the walk began";

    EXPECT_EQ(Number("max_life"), 50);
    EXPECT_EQ(Number("cullable"), 0);
    EXPECT_EQ(Number("sheet"), 84);
    ExpectAt(0, "life", 50);
    ExpectAt(0, "stage", 0);
    ExpectAt(0, "solid", 1);
    EXPECT_EQ(Text("state", 0), "COMBAT_IDLE");

    // Closer than 350 it walks at the player at 3 pixels a step; from 350 on it winds up a leap.
    const int32_t windup = First("PREPARE_JUMP");
    ASSERT_GT(windup, 0);
    EXPECT_LT(Distance(windup - 2), 350);
    EXPECT_GE(Distance(windup - 1), 350);
    const std::vector<double> walks = Numbers("walk_t");
    ASSERT_FALSE(walks.empty());
    for (size_t i = 0; i < walks.size(); ++i) {
        const int32_t t = int32_t(walks[i]);
        EXPECT_LT(t + 1, windup);
        EXPECT_EQ(Number("walk_speed", i), 3);
        EXPECT_EQ(Text("walk_sprite", i), "WALK");
        EXPECT_EQ(Number("walk_tx", i), Number("px", t));
        EXPECT_EQ(Number("walk_ty", i), Number("py", t));
    }

    // After its 40-step windup it leaps at the player's place then, landing 64 pixels short.
    const int32_t takeoff = First("JUMPING");
    EXPECT_EQ(takeoff - windup, 40);
    EXPECT_EQ(Text("sprite", takeoff), "JUMP");
    const double gx = Number("gx", windup), gy = Number("gy", windup);
    const double px = Number("px", takeoff - 1), py = Number("py", takeoff - 1);
    const double aim = std::hypot(px - gx, py - gy);
    const double landX = gx + (px - gx) * (aim - 64) / aim;
    const double landY = gy + (py - gy) * (aim - 64) / aim;
    ExpectFlight(takeoff, landX, landY);

    // The landing shakes the player within 100 pixels: 5 points, knock-back 12.
    const int32_t landing = takeoff + 44;
    EXPECT_NEAR(Distance(landing), 64, 0.01);
    ExpectHurt(0, landing, 5, 12);
    ExpectAt(landing, "pause", 45);
    ExpectAt(landing, "jump_cd", 60);

    // 27 steps of landing, then a 45-step pause without turning or counting down.
    const int32_t idle = First("COMBAT_IDLE", landing);
    EXPECT_EQ(idle - landing, 27);
    for (int32_t t = idle; t < idle + 45; ++t) {
        ExpectAt(t, "pause", 44 - (t - idle));
        ExpectAt(t, "jump_cd", 60);
    }

    // Within 90 pixels: a 40-step windup, a swing that hits the player it faces, 15 steps of it.
    const int32_t swing = First("PREPARE_ATTACK", idle);
    EXPECT_EQ(swing - idle, 45);
    ExpectAt(swing, "jump_cd", 59);
    ExpectAt(swing, "xscale", 1);
    EXPECT_EQ(Text("sprite", swing + 39), "PREPARE_ATTACK");
    EXPECT_EQ(Text("sprite", swing + 40), "ATTACK");
    EXPECT_EQ(Text("state", swing + 40), "PREPARE_ATTACK");
    ExpectHurt(1, swing + 40, 2, 8);
    EXPECT_EQ(Text("state", swing + 55), "COMBAT_IDLE");
    ExpectAt(swing + 55, "pause", 44);
    EXPECT_EQ(Numbers("hurt_t").size(), 2u);
}

TEST_F(GolemTest, TheStageChangeLeapsFiveTimesThenTheLaserFiresAndTheLastHitKills) {
    // The player walks off 150 pixels while the golem recovers from the fifth landing, which
    // leaves it between 90 and 350 pixels away whichever side the golem came down.
    CGameRecording recording(kStart + 800);
    recording.Hold('S', kStart + 535, 60);
    Run("golem_stages", &recording);
    ASSERT_LT(Number("ready_frame"), kStart) << "the arena was built after the scenario began";

    // The player's hit of 2 takes the golem to 48 and pushes it away by half the knock-back.
    EXPECT_EQ(Number("first_hit_after"), 48);
    EXPECT_EQ(Number("push_t", 0), 0);
    EXPECT_NEAR(Number("push_x", 0), 0, 1e-6);
    EXPECT_NEAR(Number("push_y", 0), -1, 1e-6);
    ExpectAt(1, "stage", 1);
    ExpectAt(1, "changing", 1);
    EXPECT_EQ(Text("state", 1), "PREPARE_JUMP_RANDOM");

    // Five leaps: four to diagonal points 200 pixels from the player, each unlike the last,
    // then one aimed at the player.
    int32_t windup = 1;
    double lastX = NAN, lastY = NAN;
    for (int32_t leap = 0; leap < 5; ++leap) {
        SCOPED_TRACE("leap " + std::to_string(leap));
        const bool aimed = leap == 4;
        EXPECT_EQ(Text("state", windup), aimed ? "PREPARE_JUMP" : "PREPARE_JUMP_RANDOM");
        ExpectAt(windup, "jumps", leap + 1);
        ExpectAt(windup, "changing", aimed ? 0 : 1);
        ExpectAt(windup, "speed", aimed ? 4 : 3);
        const int32_t takeoff = First("JUMPING", windup);
        EXPECT_EQ(takeoff - windup, 40);
        const double px = Number("px", windup - 1), py = Number("py", windup - 1);
        double toX, toY;
        if (aimed) {
            const double gx = Number("gx", windup), gy = Number("gy", windup);
            const double aim = std::hypot(px - gx, py - gy);
            toX = gx + (px - gx) * (aim - 64) / aim;
            toY = gy + (py - gy) * (aim - 64) / aim;
        } else {
            toX = Number("gx", takeoff + 44);
            toY = Number("gy", takeoff + 44);
            EXPECT_NEAR(std::fabs(toX - px), 200, 1e-6);
            EXPECT_NEAR(std::fabs(toY - py), 200, 1e-6);
            EXPECT_FALSE(toX == lastX && toY == lastY);
            lastX = toX;
            lastY = toY;
        }
        ExpectFlight(takeoff, toX, toY);
        const int32_t landing = takeoff + 44;
        const int32_t next = landing + 27;
        EXPECT_EQ(Text("state", next), aimed       ? "COMBAT_IDLE"
                                       : leap == 3 ? "PREPARE_JUMP"
                                                   : "PREPARE_JUMP_RANDOM");
        windup = next;
        if (aimed) {
            // Only the aimed landing is near enough to shake the player.
            ASSERT_EQ(Numbers("hurt_t").size(), 1u);
            ExpectHurt(0, landing, 5, 12);
        }
    }
    const int32_t recovered = windup;

    // A hit in the air is ignored; one of 0 points with no source takes nothing and pushes not.
    EXPECT_GT(Number("air_hit_t"), 0);
    EXPECT_EQ(Number("air_hit_after"), Number("air_hit_before"));
    EXPECT_EQ(Number("zero_hit_after"), Number("zero_hit_before"));

    // The pause of the landing first, then, in the second stage with the player 90 to 350 away,
    // the laser: a 50-step windup and one laser from 64 pixels above the golem at the player.
    const int32_t laser = First("PREPARING_LASER", recovered);
    ASSERT_GT(laser, 0);
    EXPECT_EQ(laser - recovered, 45);
    EXPECT_GT(Distance(laser - 1), 90);
    EXPECT_LT(Distance(laser - 1), 350);
    EXPECT_EQ(Text("sprite", laser), "ROTATE_HEAD");
    const int32_t fired = laser + 50;
    EXPECT_EQ(Text("state", fired), "COMBAT_IDLE");
    ExpectAt(fired, "lasers", 1);
    // The cooldown of 180 is counted down once in the step of the laser itself.
    ExpectAt(fired, "laser_cd", 179);
    EXPECT_EQ(Number("laser_t"), fired);
    const double gx = Number("gx", fired), gy = Number("gy", fired);
    const double px = Number("px", fired - 1), py = Number("py", fired - 1);
    double dir = std::atan2(-(py - gy), px - gx) * 180 / kPi;
    if (dir < 0) dir += 360;
    EXPECT_NEAR(Number("laser_dir"), dir, 1e-3);
    EXPECT_EQ(Number("laser_speed"), 16);
    EXPECT_EQ(Number("laser_damage"), 2);
    // Created above the golem and moved once by its own step in the same frame.
    const double rad = dir * kPi / 180;
    EXPECT_NEAR(Number("laser_x"), gx + 16 * std::cos(rad), 1e-3);
    EXPECT_NEAR(Number("laser_y"), gy - 64 - 16 * std::sin(rad), 1e-3);
    // No pause after a laser: from the same step on it walks at 4 pixels a step.
    const std::vector<double> walks = Numbers("walk_t");
    const auto walk =
        std::find_if(walks.begin(), walks.end(), [&](double t) { return t + 1 >= fired; });
    ASSERT_NE(walk, walks.end());
    EXPECT_EQ(*walk + 1, fired);
    EXPECT_EQ(Number("walk_speed", size_t(walk - walks.begin())), 4);

    // The last hit kills: the golem is gone and a burst stands where it died until its animation
    // has played once.
    EXPECT_EQ(Number("kill_exists"), 0);
    const int32_t died = int32_t(Number("kill_t"));
    EXPECT_EQ(Number("burst_x"), Number("gx", died));
    EXPECT_EQ(Number("burst_y"), Number("gy", died));
    const std::vector<double> bursts = Numbers("bursts");
    ASSERT_GE(bursts.size(), 2u);
    EXPECT_EQ(bursts.front(), 1);
    EXPECT_EQ(bursts.back(), 0);
    EXPECT_NEAR(double(bursts.size()), 32, 2);
}

// With the creature base's own frame advance the leaps keep the same rhythm, and the aimed one
// hurts the player through its own damage.
TEST_F(GolemTest, TheStageChangeKeepsItsRhythmWithTheCreatureBase) {
    CGameRecording recording(kStart + 700);
    Run("golem_base", &recording);
    ASSERT_NE(Number("base"), 0) << "the creature base's frame advance did not run";
    const std::vector<std::string> state = Texts("state");
    int32_t t = 1;
    for (int32_t leap = 0; leap < 5; ++leap) {
        SCOPED_TRACE("leap " + std::to_string(leap));
        EXPECT_EQ(Text("state", t), leap == 4 ? "PREPARE_JUMP" : "PREPARE_JUMP_RANDOM");
        const int32_t takeoff = First("JUMPING", t);
        EXPECT_EQ(takeoff - t, 40);
        const int32_t landing = First("LAND", takeoff);
        EXPECT_EQ(landing - takeoff, 44);
        t = landing + 27;
        EXPECT_NE(Text("state", t), "LAND");
        EXPECT_EQ(Text("state", t - 1), "LAND");
    }
    EXPECT_EQ(Text("state", t), "COMBAT_IDLE");
    ExpectAt(t, "stage", 1);
    ExpectAt(t, "changing", 0);
    ExpectAt(t, "speed", 4);
    // Only the aimed landing is near the player: 5 points off its 20.
    const std::vector<double> life = Numbers("player_life");
    ASSERT_GT(life.size(), size_t(t));
    EXPECT_EQ(life.front(), 20);
    EXPECT_EQ(life[size_t(t)], 15);
}

} // namespace
