// The camera, the day clock, the lights and the presented picture in the running game. One run in
// MainMenu checks the numbers (screen set-up, follow and clamp, the day clock, the ambient colour
// against the curves' points, the packing and easing of lights, fade, shake and the shader
// clock); one run in a new world saves the presented picture at noon and at midnight with a torch
// light beside the player, and in variants of the chain and veils, and checks facts of pixels.
// One run on a data file whose bloom and lighting shaders do not compile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"

namespace {

const std::vector<const char*> kBad = {"ERROR", "WARNING", "does not exist", "Unable to"};

// The facts of one scenario run, shared by the tests of a suite.
class CScenarioFacts {
  public:
    void Run(const char* scenario, ProbePicture picture) {
        m_run = Probe_Run(scenario, m_folder.Path(), picture);
        m_facts = Probe_ReadFacts(E2E_GameLines(m_run.output));
    }

    void ExpectClean() const {
        EXPECT_EQ(m_run.exitCode, 0) << m_run.output;
        for (const char* text : kBad)
            EXPECT_EQ(m_run.output.find(text), std::string::npos) << text << " in:\n"
                                                                  << m_run.output;
    }

    std::vector<double> Numbers(const std::string& name) const {
        std::vector<double> numbers;
        const auto it = m_facts.find(name);
        if (it != m_facts.end())
            for (const std::string& value : it->second)
                numbers.push_back(std::stod(value));
        return numbers;
    }

    double Number(const std::string& name) const {
        const std::vector<double> numbers = Numbers(name);
        if (numbers.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return numbers[0];
    }

    const std::string& Folder() const { return m_folder.Path(); }

  private:
    E2EFolder m_folder;
    E2ERun m_run;
    ProbeFacts m_facts;
};

class DayLightsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_run = new CScenarioFacts();
        s_run->Run("day_lights", ProbePicture::Small);
    }
    static void TearDownTestSuite() {
        delete s_run;
        s_run = nullptr;
    }
    static double Number(const std::string& name) { return s_run->Number(name); }
    static std::vector<double> Numbers(const std::string& name) { return s_run->Numbers(name); }

    static inline CScenarioFacts* s_run = nullptr;
};

// The view is 1920 wide whatever the window; its height follows the window's aspect ratio. The
// centre goes a tenth of the way each step, nothing while paused, and the view stays inside the
// world's margin.
TEST_F(DayLightsTest, TheCameraSetsUpTheScreenEasesAndStaysInsideTheWorld) {
    s_run->ExpectClean();
    struct Case {
        const char* name;
        double zoom, width, height;
    };
    const Case cases[] = {
        {"1920x1080", 1, 1920, 1080},
        {"1280x720", 1280.0 / 1920, 1920, 1080},
        {"2560x1080", 2560.0 / 1920, 1920, 810},
        {"1366x768", 1366.0 / 1920, 1920, 1079},
    };
    for (const Case& c : cases) {
        const std::string prefix = std::string("screen_") + c.name;
        EXPECT_DOUBLE_EQ(Number(prefix + "_zoom"), c.zoom) << c.name;
        EXPECT_EQ(Number(prefix + "_width"), c.width) << c.name;
        EXPECT_EQ(Number(prefix + "_height"), c.height) << c.name;
    }
    const std::vector<double> distance = Numbers("follow_distance");
    ASSERT_EQ(distance.size(), 4u);
    const double expected[] = {90, 81, 81, 72.9};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(distance[i], expected[i], 1e-3) << "step " << i + 1;
    EXPECT_EQ(Number("clamp_low_x"), 960);
    EXPECT_EQ(Number("clamp_low_y"), 540);
    EXPECT_EQ(Number("clamp_high_x"), 42200 - 960);
    EXPECT_EQ(Number("clamp_high_y"), 42200 - 540);
}

// A day is 613 seconds of 60 steps; time wraps to 0 on reaching 1, stands still while paused.
TEST_F(DayLightsTest, TheDayClockAndTheAmbientColourFollowTheCurves) {
    const double step = 1.0 / (613 * 60);
    struct Case {
        const char* name;
        double time, sun, angle;
    };
    const Case cases[] = {
        {"start", step, step, 90 + 180 * step},
        {"near_end", 0, 0, 90},
        {"paused", 0.4, 0, 90},
        {"negative", -0.1 + step, -0.1 + step, 90 + 180 * (-0.1 + step)},
        {"above", 1.2 - step, 1.2 - step, 90 + 180 * (1.2 - step)},
    };
    for (const Case& c : cases) {
        const std::string prefix = std::string("clock_") + c.name;
        EXPECT_NEAR(Number(prefix + "_time"), c.time, 1e-12) << c.name;
        EXPECT_NEAR(Number(prefix + "_sun"), c.sun, 1e-12) << c.name;
        EXPECT_NEAR(Number(prefix + "_angle"), c.angle, 1e-9) << c.name;
    }

    // The ambient colour at chosen times of day against the curves' points read from the asset
    // list; the level night curve and a move of exactly 0.01 keep the colour.
    const std::vector<std::string> suns = {"0",    "0.2",  "0.35", "0.5",
                                           "0.68", "0.75", "0.9",  "0.695"};
    std::vector<std::string> args = {"ambient", GAME_ASSET_LIST};
    args.insert(args.end(), suns.begin(), suns.end());
    std::string output, error;
    ASSERT_TRUE(Python_Run(CAMERA_LIGHTING_MODEL, args, &output, &error)) << error;
    std::istringstream model(output);
    std::vector<double> r = Numbers("ambient_0"), g = Numbers("ambient_1"),
                        b = Numbers("ambient_2");
    ASSERT_EQ(r.size(), suns.size());
    for (size_t i = 0; i < suns.size(); ++i) {
        double er, eg, eb;
        model >> er >> eg >> eb;
        EXPECT_NEAR(r[i], er, 1e-6) << "red at " << suns[i];
        EXPECT_NEAR(g[i], eg, 1e-6) << "green at " << suns[i];
        EXPECT_NEAR(b[i], eb, 1e-6) << "blue at " << suns[i];
    }
}

// Forty torch lights, the first extinguished: the next 32 fill the slots in order with the torch
// colour's bytes times 0.003921569 and their level less the daylight offset (0.1 at sun 0).
// Levels move by 1/45 a step: 34 steps to 0.75, 45 to 1, and as many to fade out and go; the
// player's light stays at level 0.
TEST_F(DayLightsTest, LightsFillTheSlotsInOrderAndEase) {
    EXPECT_EQ(Number("pack_count"), 32);
    for (int slot : {0, 31}) {
        const std::string s = std::to_string(slot);
        EXPECT_EQ(Number("pack_x_" + s), 100 + 10 * (slot + 1)) << slot;
        EXPECT_EQ(Number("pack_y_" + s), 200 + slot + 1) << slot;
        EXPECT_NEAR(Number("pack_intensity_" + s), -0.1, 1e-6) << slot;
        EXPECT_EQ(Number("pack_radius_" + s), 1024) << slot;
        const double bytes[] = {255, 224, 153};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Number("pack_color_" + s + "_" + std::to_string(c)), bytes[c] * 0.003921569,
                        1e-12)
                << slot;
    }
    EXPECT_EQ(Number("empty_count"), 0);
    EXPECT_EQ(Number("empty_sum"), 0) << "slots of removed lights were not cleared";
    EXPECT_EQ(Number("torch_rise"), 34);
    EXPECT_EQ(Number("torch_gone"), 34);
    EXPECT_EQ(Number("laser_rise"), 45);
    EXPECT_EQ(Number("laser_gone"), 45);
    EXPECT_EQ(Number("player_light_exists"), 1);
    EXPECT_EQ(Number("player_light_level"), 0);
}

// The fade takes ninety steps each way. Ten steps of shake swing each axis toward plus or minus
// 15 by 3 to 6 pixels a step; then the offsets snap to 0. Missing and undefined arguments take
// their defaults. The shader clock counts seconds and wraps. A menu toggle is on when its shader
// is the stage's, or for no shader over an empty or never-set stage; installing past the end
// grows the chain with never-set stages; an unknown shader changes nothing; the seven known
// effects come with a setter that runs with its shader current, the other three without.
TEST_F(DayLightsTest, FadeShakeShaderClockAndTheChainsStages) {
    const std::pair<const char*, double> toggles[] = {{"toggle_bloom_on_bloom", 1},
                                                      {"toggle_none_on_bloom", 0},
                                                      {"toggle_none_past_end", 1},
                                                      {"toggle_chromatic_on_bloom", 0},
                                                      {"toggle_none_on_gap", 1},
                                                      {"stack_size", 3},
                                                      {"stack_1", 0},
                                                      {"stack_2", 5},
                                                      {"stack_unknown_kept", 5}};
    for (const auto& [name, value] : toggles)
        EXPECT_EQ(Number(name), value) << name;
    for (int shader : {11, 4, 5, 13, 6, 7, 10, 12, 9, 8})
        EXPECT_EQ(Number("stage_setter_" + std::to_string(shader)),
                  shader == 12 || shader == 9 || shader == 8 ? 0 : 1)
            << shader;
    EXPECT_NEAR(Number("fade_in_89"), 89.0 / 90, 1e-9);
    EXPECT_NEAR(Number("fade_in_90"), 1, 1e-5);
    EXPECT_EQ(Number("fade_in_91"), 1);
    EXPECT_NEAR(Number("fade_out_89"), 1.0 / 90, 1e-9);
    EXPECT_NEAR(Number("fade_out_90"), 0, 1e-5);
    EXPECT_EQ(Number("fade_out_91"), 0);
    EXPECT_EQ(Number("shake_ticks"), 10);
    EXPECT_EQ(Number("shake_strength"), 15);
    for (const char* axis : {"shake_x", "shake_y"}) {
        const std::vector<double> offsets = Numbers(axis);
        ASSERT_EQ(offsets.size(), 11u) << axis;
        double last = 0;
        for (size_t i = 0; i < 10; ++i) {
            const double move = std::fabs(offsets[i] - last);
            EXPECT_LE(std::fabs(offsets[i]), 15 + 1e-9) << axis << " step " << i + 1;
            EXPECT_LE(move, 6 + 1e-9) << axis << " step " << i + 1;
            if (std::fabs(std::fabs(offsets[i]) - 15) > 1e-9) {
                EXPECT_GE(move, 3 - 1e-9) << axis << " step " << i + 1;
            }
            last = offsets[i];
        }
        EXPECT_EQ(offsets[10], 0) << axis;
    }
    const double one[] = {4, 15, 3, 3};
    const double gap[] = {5, 15, 2, 3};
    const char* fields[] = {"ticks", "strength", "speed", "variance"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Number(std::string("shake_one_screen_shake_") + fields[i]), one[i]) << fields[i];
        EXPECT_EQ(Number(std::string("shake_gap_screen_shake_") + fields[i]), gap[i]) << fields[i];
    }
    // A target left at 15 is neither 5 nor -5: the weaker shake starts toward 5.
    EXPECT_EQ(std::fabs(Number("shake_five_target")), 5);
    for (double x : Numbers("shake_five_x"))
        EXPECT_LE(std::fabs(x), 5 + 1e-9);
    EXPECT_NEAR(Number("TIME_60") - Number("TIME_start"), 1, 1e-9);
    EXPECT_EQ(Number("TIME_wrapped"), 0);
}

class LitPictureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_run = new CScenarioFacts();
        s_run->Run("lit_picture", ProbePicture::Full);
    }
    static void TearDownTestSuite() {
        delete s_run;
        delete s_pictures;
        s_run = nullptr;
        s_pictures = nullptr;
    }

    // The model's facts of the saved pictures, read by the first test that asks: it reads printed
    // numbers, which must not throw in the suite's set-up, where a failure only skips the tests.
    static const ProbeFacts& Pictures() {
        if (s_pictures) return *s_pictures;
        s_pictures = new ProbeFacts();
        const std::vector<double> x = s_run->Numbers("light_screen_x");
        const std::vector<double> y = s_run->Numbers("light_screen_y");
        if (x.empty() || y.empty()) return *s_pictures;
        const std::string folder = s_run->Folder() + "/xdg/" GAME_NAME;
        std::string output, error;
        if (!Python_Run(CAMERA_LIGHTING_MODEL,
                        {"pictures", folder, std::to_string(x[0]), std::to_string(y[0])}, &output,
                        &error))
            output = "model_error 1\n";
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        *s_pictures = Probe_ReadFacts(lines);
        return *s_pictures;
    }

    static double Picture(const std::string& name) {
        const ProbeFacts& pictures = Pictures();
        const auto it = pictures.find(name);
        if (it == pictures.end()) {
            ADD_FAILURE() << "no picture fact " << name;
            return NAN;
        }
        return std::stod(it->second[0]);
    }

    static inline CScenarioFacts* s_run = nullptr;
    static inline ProbeFacts* s_pictures = nullptr;
};

// The camera sits on the player with the view around it, and its read-out's texts are centred on
// the sixths of the view's width in three rows. The same world at noon and at midnight: the
// night is much darker, and near the torch light it keeps far more of the day's brightness than
// far from it.
TEST_F(LitPictureTest, TheCameraFollowsThePlayerAndNightIsDarkerExceptNearTheLight) {
    s_run->ExpectClean();
    ASSERT_TRUE(s_run->Numbers("no_world").empty()) << "the world never loaded";
    EXPECT_EQ(s_run->Number("zoom"), 1);
    EXPECT_EQ(s_run->Number("cam_width"), 1920);
    EXPECT_EQ(s_run->Number("cam_height"), 1080);
    // The camera eases after the player, so a push just before the capture leaves it a hair behind.
    EXPECT_NEAR(s_run->Number("camera_dx"), 0, 0.5);
    EXPECT_NEAR(s_run->Number("camera_dy"), 0, 0.5);
    EXPECT_EQ(s_run->Number("view_dx"), -960);
    EXPECT_EQ(s_run->Number("view_dy"), -540);
    EXPECT_EQ(s_run->Number("light_level"), 0.75);

    std::string output, error;
    ASSERT_TRUE(Python_Run(CAMERA_LIGHTING_MODEL,
                           {"readout", s_run->Folder() + "/xdg/" GAME_NAME "/readout.png"}, &output,
                           &error))
        << error;
    const std::vector<std::vector<double>> rows = {
        {320, 640, 960, 1280, 1600}, {960, 1280, 1600}, {1600}};
    std::istringstream lines(output);
    for (size_t row = 0; row < rows.size(); ++row) {
        std::string line;
        std::getline(lines, line);
        std::istringstream words(line);
        std::string label;
        int index = -1;
        words >> label >> index;
        std::vector<double> centres;
        for (double c; words >> c;)
            centres.push_back(c);
        ASSERT_EQ(centres.size(), rows[row].size()) << "read-out row " << row << ": " << line;
        for (size_t i = 0; i < centres.size(); ++i)
            EXPECT_NEAR(centres[i], rows[row][i], 4) << "read-out row " << row << " text " << i;
    }
    EXPECT_LT(Picture("night_mean"), 0.6 * Picture("noon_mean"));
    EXPECT_GT(Picture("near_ratio"), 3 * Picture("far_ratio"));
    EXPECT_GT(Picture("near_night"), 2 * Picture("far_night"));
}

// The view lit over grey by the lights the lighting manager hands the shader, piece by piece with
// the lights that reach each piece, is the view lit by every packed light, within 1 per channel,
// at noon and at midnight, with a torch beside the player, one whose circle reaches into the view
// from past its edge, one whose circle misses it and the player's light at level 0, which adds
// nothing: two of the four are handed over for the whole view.
TEST_F(LitPictureTest, OnlyLightsThatReachTheViewAreShadedAndThePictureStaysTheSame) {
    struct Case {
        const char* name;
        double brightest; // at least, in the picture lit by every light
    };
    const Case cases[] = {{"noon", 128}, {"midnight_lights", 100}};
    for (const Case& c : cases) {
        const std::string name = c.name;
        EXPECT_EQ(s_run->Number(name + "_packed"), 4) << name;
        EXPECT_EQ(s_run->Number(name + "_reached"), 2) << name;
        std::string output, error;
        ASSERT_TRUE(Python_Run(CAMERA_LIGHTING_MODEL,
                               {"light", s_run->Folder() + "/xdg/" GAME_NAME, name}, &output,
                               &error))
            << error;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const ProbeFacts facts = Probe_ReadFacts(lines);
        ASSERT_EQ(facts.count("largest_difference"), 1u) << output;
        EXPECT_LE(std::stod(facts.at("largest_difference")[0]), 1) << name;
        EXPECT_GT(std::stod(facts.at("mean")[0]), 10) << name << ": nothing was lit";
        EXPECT_GE(std::stod(facts.at("largest")[0]), c.brightest) << name;
    }
}

// Bloom then invert gives the inverted picture wherever it is opaque; a chain without stages shows
// the unprocessed picture; the fade and brightness veils darken it by their alpha. A shake of (16,
// -10) moves the picture right and up, uncovering black strips. Work surfaces freed behind the
// chain's back are made again and the picture is the same.
TEST_F(LitPictureTest, StagesVeilsShakeAndLostSurfacesChangeThePictureAsDrawn) {
    EXPECT_GT(Picture("invert_opaque_share"), 0.9);
    EXPECT_LT(Picture("invert_error"), 1.0);
    EXPECT_LT(Picture("none_vs_off"), 0.5);
    EXPECT_LT(Picture("fade_error"), 1.0);
    EXPECT_NEAR(Picture("fade_mean_share"), 0.5, 0.02);
    EXPECT_LT(Picture("dim_error"), 1.0);
    EXPECT_LT(Picture("shake_error"), 1.0);
    EXPECT_GT(Picture("shake_unmoved_error"), 1.0) << "the picture did not move";
    EXPECT_EQ(Picture("shake_left_strip"), 0);
    EXPECT_EQ(Picture("shake_bottom_strip"), 0);
    EXPECT_EQ(s_run->Number("work_surfaces_remade"), 1);
    EXPECT_LT(Picture("lost_error"), 0.5);
}

// The game's description with the bloom and lighting shaders' pixel stages replaced by one that
// does not compile; both are reported once with the device's log, the chain and the lit drawing
// go on without them and the picture is presented as without post-processing.
TEST(BrokenShaderTest, AShaderThatDoesNotCompileIsReportedOnceAndLeftOut) {
    E2EFolder folder;
    const std::string broken = folder.Path() + "/broken.fsh";
    std::ofstream(broken) << "#version 330 core\nout vec4 out_Colour;\n"
                             "void main() { out_Colour = missing_colour; }\n";
    std::ifstream in(GAME_DESCRIPTION);
    std::stringstream description;
    description << in.rdbuf();
    const std::string changed = std::regex_replace(
        description.str(), std::regex("[^ ]*/(shd_bloom|shd_lighting)\\.fsh"), broken);
    ASSERT_NE(changed, description.str());
    std::ofstream(folder.Path() + "/game.txt") << changed;
    const std::string data = folder.Path() + "/data.win";
    std::string output, error;
    ASSERT_TRUE(
        Program_Run(MKDATA_EXECUTABLE, {folder.Path() + "/game.txt", data}, &output, &error))
        << error;

    const E2ERun run =
        Probe_RunWith("broken_shaders", folder.Path(), {"-game", data}, ProbePicture::Full);
    Probe_ExpectClean(run, {"ERROR", "WARNING", "Unable to"});
    for (const char* shader : {"shd_bloom", "shd_lighting"}) {
        const std::string report = std::string("Shader ") + shader + " did not compile";
        const size_t at = run.output.find(report);
        ASSERT_NE(at, std::string::npos) << report << " missing in:\n" << run.output;
        EXPECT_EQ(run.output.find(report, at + 1), std::string::npos) << report << " twice";
        EXPECT_NE(run.output.find("missing_colour", at), std::string::npos)
            << "no log for " << shader;
    }
    const std::string pictures = folder.Path() + "/xdg/" GAME_NAME "/";
    ASSERT_TRUE(Python_Run(CAMERA_LIGHTING_MODEL,
                           {"differ", pictures + "broken_chain.png", pictures + "no_chain.png"},
                           &output, &error))
        << error;
    const ProbeFacts facts = Probe_ReadFacts([&] {
        std::vector<std::string> lines;
        std::istringstream lines_in(output);
        for (std::string line; std::getline(lines_in, line);)
            lines.push_back(line);
        return lines;
    }());
    ASSERT_EQ(facts.count("differ"), 1u) << output;
    EXPECT_LT(std::stod(facts.at("differ")[0]), 0.5);
    EXPECT_GT(std::stod(facts.at("mean")[0]), 1.0) << "nothing was presented";
}

} // namespace
