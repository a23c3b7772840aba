// The overworld loader's night creatures run in the game through the probe: the countdown by day
// and night around the sun's threshold, a spawn with its two draws and its spot, and the caves
// loader, which brings none.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;

// The game's draw at a caller's position with the draw counter after the draw.
double Draw(double x, double y, double offset) {
    const double v = std::sin(x * 12.9898 + y * 78.233 + offset * 37.719) * 43758.5453;
    return std::fabs(v - std::floor(v));
}

class NightTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // On the frames' clock the new world is still generating through every case, whatever
        // the machine's speed, so no chunk is made (and no number drawn) beside the loader's.
        E2EFolder folder;
        const E2ERun run = Probe_RunOnFrames("night", folder.Path());
        s_output = new std::string(run.output);
        s_exitCode = run.exitCode;
        s_facts = new Facts;
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                (*s_facts)[line.substr(0, space)].push_back(line.substr(space + 1));
        }
    }

    static void TearDownTestSuite() {
        delete s_facts;
        delete s_output;
    }

    static double Number(const std::string& name) {
        const std::vector<std::string>& values = (*s_facts)[name];
        if (values.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(values[0]);
    }

    static inline Facts* s_facts = nullptr;
    static inline std::string* s_output = nullptr;
    static inline int s_exitCode = -1;
};

TEST_F(NightTest, TheRunEndsCleanly) {
    EXPECT_EQ(s_exitCode, 0) << *s_output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
        EXPECT_EQ(s_output->find(bad), std::string::npos) << bad << " in:\n" << *s_output;
}

TEST_F(NightTest, TheFirstDelayIsDrawnFrom600To1200) {
    const double delay = Number("create_delay");
    EXPECT_GE(delay, 600);
    EXPECT_LE(delay, 1200);
}

// Each case is one loader step after the sun and the delay were set; the first runs while the
// new world is still being generated.
TEST_F(NightTest, TheDelayCountsDownOnlyAtNight) {
    EXPECT_EQ(Number("world_busy"), 1) << "the countdown was not seen while the world generated";
    struct Case {
        const char* name;
        double delay;
        int spawned;
    };
    const Case cases[] = {
        {"day", 600, 0},           // 0.69 is day: the delay goes back to its start value
        {"dusk", 2, 0},            // 0.7 is night
        {"near_dusk", 9, 0},       // 0.699995 is within the epsilon of 0.7
        {"fraction", 0.5, 0},      // 1.5 is not yet run out
        {"dawn", 600, 0},          // the first day step after a spawn
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Number(std::string(c.name) + "_delay"), c.delay) << c.name;
        EXPECT_EQ(Number(std::string(c.name) + "_spawned"), c.spawned) << c.name;
    }
}

TEST_F(NightTest, ADelayRunningOutSpawnsOneCreatureAndDrawsTheNext) {
    for (const char* name : {"fraction_end", "spawn"}) {
        EXPECT_EQ(Number(std::string(name) + "_spawned"), 1) << name;
        const double delay = Number(std::string(name) + "_delay");
        EXPECT_GE(delay, 900) << name;
        EXPECT_LE(delay, 1800) << name;
    }
}

// The delay is drawn first and the direction second, both at the loader's position (the
// creature's own Create then draws its facing); the creature stands 899 pixels from the player,
// here far outside the world.
TEST_F(NightTest, TheCreatureStandsAtTheDrawnDirectionFromThePlayer) {
    const double before = Number("seed_offset_before");
    EXPECT_EQ(Number("seed_offset_after"), before + 3 * 999);
    const double lx = Number("loader_x"), ly = Number("loader_y");
    const double delay = 900 + 900 * Draw(lx, ly, before + 999);
    const double dir = 360 * Draw(lx, ly, before + 2 * 999) * std::numbers::pi / 180;
    EXPECT_NEAR(Number("spawn_delay"), delay, 1e-6);
    const double px = Number("player_x"), py = Number("player_y");
    EXPECT_EQ(px, -2500.5);
    EXPECT_NEAR(Number("spawn_x"), px + 899 * std::cos(dir), 0.01);
    EXPECT_NEAR(Number("spawn_y"), py - 899 * std::sin(dir), 0.01);
    EXPECT_NEAR(std::hypot(Number("spawn_x") - px, Number("spawn_y") - py), 899, 0.01);
}

// The caves loader has no night logic: a delay set on it stays and no creature comes.
TEST_F(NightTest, TheCavesBringNoCreatures) {
    EXPECT_EQ(Number("caves_delay"), 1);
    EXPECT_EQ(Number("caves_spawned"), 0);
}

} // namespace
