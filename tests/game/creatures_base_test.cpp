// The drawn-entity base's rules in the running game, on chickens held standing: pushes, slides,
// bounces, a jump and the frame advance of forward, backward and still animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

std::vector<double> Numbers(ProbeFacts& facts, const std::string& name) {
    std::vector<double> numbers;
    for (const std::string& value : facts[name])
        numbers.push_back(std::stod(value));
    return numbers;
}

TEST(CreaturesBaseTest, MomentumAndFramesFollowTheirRules) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("creatures_base", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    ASSERT_TRUE(facts["no_world"].empty()) << "the world never loaded";

    // A push along the motion keeps the faster of the two; against it, or from rest, it adds.
    for (const auto& [name, value] : {std::pair{"capped_5_3", 5.0},
                                      {"capped_3_5", 5.0},
                                      {"capped_5_-3", 2.0},
                                      {"capped_0_4", 4.0},
                                      {"capped_-2_-6", -6.0},
                                      {"capped_0_0", 0.0},
                                      {"capped_-4_4", 0.0}})
        EXPECT_EQ(Numbers(facts, name).at(0), value) << name;
    EXPECT_EQ(facts["same_state_previous"].at(0), "'HELD'");

    // 10 pixels a step on free ground, a tenth less each step: about 100 pixels, moving for 132
    // steps (a speed of 0.00001 or less no longer moves). Positions are single precision, so
    // the last tiny moves do not show in them.
    const std::vector<double> slide = Numbers(facts, "slide_dx");
    ASSERT_GE(slide.size(), 135u);
    EXPECT_NEAR(slide[0], 10, 1e-2);
    EXPECT_NEAR(slide[1], 19, 1e-2);
    EXPECT_NEAR(slide.back(), 100, 0.05);
    // A step moves with the speed left by the step before: the first with 10, then each one
    // after which more than 0.00001 is left.
    int moving = 1;
    for (double speed : Numbers(facts, "slide_momentum"))
        moving += std::abs(speed) > 0.00001;
    EXPECT_EQ(moving, 132);

    // 6 against a wall 5 pixels off: no move, -3, friction to -2.7 in the same step; then away.
    const std::vector<double> wall = Numbers(facts, "wall_dx");
    const std::vector<double> wallMomentum = Numbers(facts, "wall_momentum");
    EXPECT_NEAR(wall[0], 0, 1e-9);
    EXPECT_NEAR(wallMomentum[0], -2.7, 1e-9);
    EXPECT_NEAR(wall[1], -2.7, 1e-2);

    // A jump of 3: up to about 43.5 pixels, landing on the 59th step.
    const std::vector<double> z = Numbers(facts, "jump_z");
    EXPECT_NEAR(*std::max_element(z.begin(), z.end()), 43.5, 0.3);
    const auto landed = std::find(z.begin(), z.end(), 0.0);
    ASSERT_NE(landed, z.end());
    EXPECT_EQ(landed - z.begin() + 1, 59);

    // [0, 2] at 5 a second: 1/12 a step, back to 0 with one end at the 36th step; [2, 5] at -10
    // a second starts at 5 and is back at 5 with one end at the 19th; a still frame never ends.
    EXPECT_EQ(Numbers(facts, "FORWARD_start").at(0), 0);
    EXPECT_EQ(Numbers(facts, "BACKWARD_start").at(0), 5);
    EXPECT_EQ(Numbers(facts, "STILL_start").at(0), 1);
    const std::vector<double> forward = Numbers(facts, "FORWARD_sheet");
    const std::vector<double> forwardEnds = Numbers(facts, "FORWARD_ends");
    const std::vector<double> backward = Numbers(facts, "BACKWARD_sheet");
    const std::vector<double> backwardEnds = Numbers(facts, "BACKWARD_ends");
    ASSERT_GE(forward.size(), 40u);
    EXPECT_NEAR(forward[34], 35.0 / 12, 1e-9);
    EXPECT_EQ(forward[35], 0);
    EXPECT_EQ(forwardEnds[34], 0);
    EXPECT_EQ(forwardEnds[35], 1);
    EXPECT_NEAR(backward[17], 5 - 18.0 / 6, 1e-9);
    EXPECT_EQ(backward[18], 5);
    EXPECT_EQ(backwardEnds[17], 0);
    EXPECT_EQ(backwardEnds[18], 1);
    for (double sheet : Numbers(facts, "STILL_sheet"))
        EXPECT_EQ(sheet, 1);
    for (double ends : Numbers(facts, "STILL_ends"))
        EXPECT_EQ(ends, 0);
    // Light shadows: slot 0 takes each nearer light and drops the one it held; slot 1 takes a
    // light not nearer than slot 0's holder; an extinguished light keeps its slot but casts
    // nothing; the alpha is 1 - 2 d / radius less the sun shadow's strength, negative beyond half
    // the radius, and no entry at all beyond the radius. Every light stands left of the chicken:
    // direction 0.
    struct LightExpect {
        const char* set;
        std::vector<double> distances;
    };
    const LightExpect lights[] = {{"far_then_near", {100}},
                                  {"near_then_far", {100, 300}},
                                  {"near_out", {300}},
                                  {"fading_and_beyond", {600}}};
    for (const LightExpect& e : lights) {
        const std::string set = e.set;
        ASSERT_EQ(Numbers(facts, set + "_entries").at(0), double(e.distances.size())) << set;
        const double sun = Numbers(facts, set + "_shadow_alpha").at(0);
        for (size_t i = 0; i < e.distances.size(); ++i) {
            EXPECT_NEAR(Numbers(facts, set + "_direction").at(i), 0, 1e-3) << set;
            // Distances between positions of single precision.
            EXPECT_NEAR(Numbers(facts, set + "_alpha").at(i), 1 - 2 * e.distances[i] / 1024 - sun,
                        1e-4)
                << set << " " << i;
        }
    }
    // The runner's frame follows the sheet's.
    const std::vector<double> image = Numbers(facts, "FORWARD_image");
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(image[i], forward[i], 1e-5) << i;
}

} // namespace
