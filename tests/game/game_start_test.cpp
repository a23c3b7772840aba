// The game started from its data file on the offscreen driver: it reaches MainMenu with its
// control objects, settings, shader chain and key bindings, and its shared scripts answer as
// their tables and an independent model of the seeded random numbers say.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// The game's facts: name -> values printed under it, in order.
using Facts = ProbeFacts;

double Number(const Facts& facts, const std::string& name, size_t i = 0) {
    auto it = facts.find(name);
    if (it == facts.end() || i >= it->second.size()) {
        ADD_FAILURE() << "the game printed no " << name << " [" << i << "]";
        return NAN;
    }
    return std::stod(it->second[i]);
}

std::string Text(const Facts& facts, const std::string& name) {
    auto it = facts.find(name);
    return it == facts.end() || it->second.empty() ? "<none>" : it->second[0];
}

class GameStartTest : public ::testing::Test {
  protected:
    // Runs the probe on the game's data file; the run must end cleanly without errors.
    Facts Run(const char* probe) { return Read(Probe_Run(probe, m_folder.Path())); }

    // The "scripts" run, made once for the tests that read it.
    Facts RunScripts() {
        static const E2ERun run = Probe_Run("scripts", m_folder.Path());
        return Read(run);
    }

    static Facts Read(const E2ERun& run) {
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to find"});
        return Probe_ReadFacts(E2E_GameLines(run.output));
    }

    // settings.ini in the game's save folder.
    void WriteSettings(const std::string& text) {
        const std::string area = m_folder.Path() + "/xdg";
        mkdir(area.c_str(), 0755);
        mkdir((area + "/" GAME_NAME).c_str(), 0755);
        std::ofstream(area + "/" GAME_NAME "/settings.ini") << text;
    }

    E2EFolder m_folder;
};

TEST_F(GameStartTest, AFirstRunReachesTheMainMenuWithTheDefaults) {
    const Facts facts = Run("start");
    EXPECT_EQ(Number(facts, "room"), 1);
    EXPECT_EQ(Number(facts, "post_processing"), 1);
    EXPECT_EQ(Number(facts, "room_scripts"), 1);
    EXPECT_EQ(Number(facts, "window_fullscreen"), 1);
    EXPECT_EQ(Text(facts, "SAVE_SLOT"), "'0'");
    const std::pair<const char*, double> defaults[] = {
        {"FULLSCREEN", 1},       {"RES_WIDTH", 1920},
        {"RES_HEIGHT", 1080},    {"WINDOW_WIDTH", 1920},
        {"WINDOW_HEIGHT", 1080}, {"BRIGHTNESS", 1},
        {"POST_PROCESSING", 1},  {"DEBUG", 0},
        {"VOLUME", 1},           {"MUSIC_VOLUME", 0.5},
        {"SFX_VOLUME", 0.75},
    };
    for (const auto& [global, value] : defaults)
        EXPECT_EQ(Number(facts, global), value) << global;
    // Both default stages are slot 0: the bloom pass alone, with its setter.
    EXPECT_EQ(Number(facts, "chain_length"), 1);
    EXPECT_EQ(Number(facts, "chain_shader_0"), 4);
    EXPECT_EQ(Number(facts, "chain_setter_0_is_method"), 1);
    EXPECT_EQ(Number(facts, "global_scr_save_game_is_method"), 1);
    EXPECT_EQ(Number(facts, "keybinds_length"), 10);
    const char* keys[] = {"87,38", "83,40", "65,37", "68,39", "16",
                          "17",    "69",    "18",    "32,13", "27,8"};
    for (int action = 0; action < 10; ++action)
        EXPECT_EQ(Text(facts, "keybinds_" + std::to_string(action)),
                  "'" + std::string(keys[action]) + "'");
}

TEST_F(GameStartTest, ASettingsFileSizesTheWindowAndBadValuesFallBack) {
    // Numbers without and with trailing text, missing keys, a key outside any section and a few
    // megabytes of junk after the keys.
    std::string text = "stray=1\n[video]\nfullscreen=0\nresolution_width=1280\n"
                       "resolution_height=720\n[general]\ndefault_save=\"slot7\"\n"
                       "volume=not a number\nsfx_volume=0.25 loud\n";
    for (int i = 0; i < 100000; ++i)
        text += "junk line " + std::to_string(i) + " ===== [[[ ]]] ;;;\n";
    WriteSettings(text);
    const Facts facts = Run("start");
    EXPECT_EQ(Number(facts, "room"), 1);
    EXPECT_EQ(Number(facts, "window_width"), 1280);
    EXPECT_EQ(Number(facts, "window_height"), 720);
    EXPECT_EQ(Number(facts, "window_fullscreen"), 0);
    // The file's resolution sizes the window; the view and the GUI layer stay 1920 x 1080.
    EXPECT_EQ(Number(facts, "WINDOW_WIDTH"), 1280);
    EXPECT_EQ(Number(facts, "RES_WIDTH"), 1920);
    EXPECT_EQ(Number(facts, "RES_HEIGHT"), 1080);
    EXPECT_EQ(Text(facts, "SAVE_SLOT"), "'slot7'");
    // A value is read as its leading number; a volume without one, like a missing key, is its
    // default.
    const std::pair<const char*, double> read[] = {
        {"VOLUME", 1},     {"SFX_VOLUME", 0.25},   {"MUSIC_VOLUME", 0.5},
        {"BRIGHTNESS", 1}, {"POST_PROCESSING", 1}, {"DEBUG", 0},
    };
    for (const auto& [global, value] : read)
        EXPECT_EQ(Number(facts, global), value) << global;
}

// Brightness is read from 0.25 to 1 and the volumes from 0 to 1; a value outside its range or
// without a number is its default, so the picture is never veiled black nor a volume lost.
TEST_F(GameStartTest, SettingsOutOfRangeAreReadAsTheirDefaults) {
    struct Case {
        const char* brightness;
        const char* volume;
        const char* music;
        const char* sfx;
        double expected[4];
    };
    const Case cases[] = {
        {"0", "not a number", "-0.5", "2", {1, 1, 0.5, 0.75}},
        {"-3", "nan", "inf", "", {1, 1, 0.5, 0.75}},
        {"bright", "1.01", "0.3", "1", {1, 1, 0.3, 1}},
        {"0.75", "0", "0", "0", {0.75, 0, 0, 0}},
        {"0.24", "-0.01", "1", "0.5", {1, 1, 1, 0.5}},
        {"0.25", "1", "0.5", "0.25", {0.25, 1, 0.5, 0.25}},
    };
    const char* const globals[] = {"BRIGHTNESS", "VOLUME", "MUSIC_VOLUME", "SFX_VOLUME"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        WriteSettings(std::string("[video]\nbrightness=") + c.brightness + "\n[general]\nvolume=" +
                      c.volume + "\nmusic_volume=" + c.music + "\nsfx_volume=" + c.sfx + "\n");
        const Facts facts = Run("start");
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Number(facts, globals[i]), c.expected[i]) << globals[i];
    }
}

TEST_F(GameStartTest, TheSharedScriptsAnswerTheirTables) {
    WriteSettings("[general]\nvolume=0.5\nmusic_volume=0.4\n");
    const Facts facts = RunScripts();
    const std::vector<double> approach = {3, 10, 7, 0, 5, 5.000001};
    for (size_t i = 0; i < approach.size(); ++i)
        EXPECT_DOUBLE_EQ(Number(facts, "approach", i), approach[i]) << i;
    const std::vector<double> clamp = {-170, 170, 240, 45, 180};
    for (size_t i = 0; i < clamp.size(); ++i)
        EXPECT_DOUBLE_EQ(Number(facts, "direction_clamp", i), clamp[i]) << i;
    for (const char* type : {"9", "19", "124"})
        EXPECT_EQ(Number(facts, std::string("is_type_chest_") + type), 1) << type;
    EXPECT_EQ(Number(facts, "is_type_chest_5"), 0);
    EXPECT_EQ(Number(facts, "flag_unset"), 0);
    EXPECT_EQ(Number(facts, "flag_zero"), 0);
    EXPECT_EQ(Number(facts, "destroyed_size"), 1);
    EXPECT_EQ(Number(facts, "destroyed_77"), 1);
    EXPECT_EQ(Number(facts, "destroyed_78"), 0);
    EXPECT_DOUBLE_EQ(Number(facts, "music_volume"), 0.2);
    EXPECT_DOUBLE_EQ(Number(facts, "sfx_volume"), 0.375);
    // The daylight curve: (0, 0.1) (0.35, 0.6) (0.65, 0.1) (0.7, 0) (1, 0), linear.
    const std::vector<double> daylight = {0.1, 0.6, 0.6 - 0.5 * (0.15 / 0.3), 0, 0};
    for (size_t i = 0; i < daylight.size(); ++i)
        EXPECT_NEAR(Number(facts, "daylight", i), daylight[i], 1e-6) << i;
    // Movement: nothing held; W and D diagonal at exactly 0.7; A and D cancel.
    EXPECT_EQ(Number(facts, "rest_x"), 0);
    EXPECT_EQ(Number(facts, "rest_y"), 0);
    EXPECT_DOUBLE_EQ(Number(facts, "w_d_x"), 7);
    EXPECT_DOUBLE_EQ(Number(facts, "w_d_y"), -7);
    EXPECT_EQ(Number(facts, "w_a_d_x"), 0);
    EXPECT_EQ(Number(facts, "w_a_d_y"), -10);
    EXPECT_EQ(Number(facts, "up_held"), 1);
    EXPECT_EQ(Number(facts, "sprint_held"), 0);
    EXPECT_EQ(Number(facts, "use_pressed"), 1);
}

// The draws against a model of the hash in Python: positions are single-precision, as an
// instance keeps them, and the counter advances by 999 before each draw.
TEST_F(GameStartTest, SeededRandomDrawsMatchAnIndependentModel) {
    const Facts facts = RunScripts();
    const char* model = R"(
import math, struct
def f32(v): return struct.unpack('f', struct.pack('f', v))[0]
def draw(x, y, n):
    t = (x * 12.9898 + y * 78.233) + (999 * n) * 37.719
    v = math.sin(t) * 43758.5453
    return abs(v - math.floor(v))
out = [draw(0, 0, 1), draw(0, 0, 2), draw(512, 512, 1)]
x, y = f32(37.3), f32(-1200.6)
out += [draw(x, y, n) for n in range(2, 6)]
print(' '.join(repr(v) for v in out))
)";
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c", {model}, &output, &error)) << error;
    std::istringstream in(output);
    std::vector<double> expected;
    for (double v; in >> v;)
        expected.push_back(v);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_NEAR(Number(facts, "random_0_0_first"), 0.498497, 1e-6);
    EXPECT_NEAR(Number(facts, "random_0_0_second"), 0.307702, 1e-6);
    EXPECT_NEAR(Number(facts, "random_512_512_first"), 0.607238, 1e-6);
    EXPECT_DOUBLE_EQ(Number(facts, "random_0_0_first"), expected[0]);
    EXPECT_DOUBLE_EQ(Number(facts, "random_0_0_second"), expected[1]);
    EXPECT_DOUBLE_EQ(Number(facts, "random_512_512_first"), expected[2]);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Number(facts, "random_37_3_m1200_6_" + std::to_string(i)), expected[3 + i])
            << i;
    EXPECT_EQ(Number(facts, "random_range_5_5"), 5);
    EXPECT_EQ(Number(facts, "random_range_advance"), 999);
    const double r = Number(facts, "random_range_10_0");
    EXPECT_GT(r, 0);
    EXPECT_LE(r, 10);
}

} // namespace
