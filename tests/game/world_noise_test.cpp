// The world's noise, biome data and the world loaders' slots, called on the overworld's and the
// caves' loaders by the game probe: every sample must equal, to the last bit, what an
// independent Python model of the generator, the noise and the biome bands computes, and the
// loaders' definitions and population slots must act as the worlds ask.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

struct ProbeRun {
    std::map<std::string, std::vector<std::string>> facts;
    std::vector<std::string> queries;
    std::vector<std::string> answers;
};

// A printed string without its quotes.
std::string Unquote(const std::string& text) {
    return text.size() >= 2 && text.front() == '\'' ? text.substr(1, text.size() - 2) : text;
}

class WorldNoiseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        const E2ERun run = Probe_Run("world_noise", folder.Path());
        s_output = run.output;
        s_exitCode = run.exitCode;
        s_run = ProbeRun{};
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            const std::string name = line.substr(0, space);
            const std::string value = Unquote(line.substr(space + 1));
            if (name == "query")
                s_run.queries.push_back(value);
            else if (name == "answer")
                s_run.answers.push_back(value);
            else
                s_run.facts[name].push_back(value);
        }
    }

    static std::string Fact(const std::string& name) {
        auto it = s_run.facts.find(name);
        return it == s_run.facts.end() || it->second.empty() ? "<none>" : it->second[0];
    }

    static double Number(const std::string& name) {
        const std::string text = Fact(name);
        if (text == "<none>") {
            ADD_FAILURE() << "the game printed no " << name;
            return -1e300;
        }
        return std::stod(text);
    }

    // The game's answers to the queries whose text starts with prefix.
    static std::map<std::string, std::string> Answers(const std::string& prefix) {
        std::map<std::string, std::string> found;
        for (size_t i = 0; i < s_run.queries.size() && i < s_run.answers.size(); ++i)
            if (s_run.queries[i].rfind(prefix, 0) == 0) found[s_run.queries[i]] = s_run.answers[i];
        return found;
    }

    static inline std::string s_output;
    static inline int s_exitCode = -1;
    static inline ProbeRun s_run;
};

TEST_F(WorldNoiseTest, TheRunEndsCleanly) {
    EXPECT_EQ(s_exitCode, 0) << s_output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to find"})
        EXPECT_EQ(s_output.find(bad), std::string::npos) << bad << " in:\n" << s_output;
    EXPECT_EQ(s_run.queries.size(), s_run.answers.size());
    EXPECT_GT(s_run.queries.size(), 350u);
}

// Seeds, draws, both noises, biome samples in both worlds, the overworld's decision table and
// the chests' rows: the model's answer text must be the game's, number for number.
TEST_F(WorldNoiseTest, EverySampleMatchesTheModel) {
    ASSERT_FALSE(s_run.queries.empty()) << s_output;
    std::string output, error;
    ASSERT_TRUE(Python_Run(WORLD_NOISE_MODEL, s_run.queries, &output, &error)) << error;
    std::istringstream in(output);
    std::vector<std::string> model;
    for (std::string line; std::getline(in, line);)
        model.push_back(line);
    ASSERT_EQ(model.size(), s_run.queries.size());
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(s_run.answers[i], model[i]) << s_run.queries[i];
}

// The Part's own cases, independent of the model: decisions by elevation, then temperature, then
// rarity, with numbers within 0.00001 of a bound counting as the bound.
TEST_F(WorldNoiseTest, TheOverworldDecidesTheListedBiomes) {
    const std::map<std::string, std::string> expected = {
        {"0.29999999999999999 0.10000000000000001 0.5", "9"},
        {"0.20000000000000001 0.10000000000000001 0.5", "8"},
        {"0.29999999999999999 0.20999999999999999 0.5", "8"},
        {"0.5 0.34000000000000002 0.5", "7"},
        {"0.5 0.33000000000000002 0.5", "6"},
        {"0.5 0.25 0.5", "6"},
        {"0.25 0.40000000000000002 0.5", "12"},
        {"0.29999999999999999 0.40000000000000002 0.5", "11"},
        {"0.5 0.40000000000000002 0.5", "0"},
        {"0.5 0.59999999999999998 0.5", "2"},
        {"0.5 0.80000000000000004 0.10000000000000001", "4"},
        {"0.5 0.80000000000000004 0.5", "3"},
        {"0.5 0.80000000000000004 0.90000000000000002", "5"},
        {"0.80000000000000004 0.5 0.80000000000000004", "13"},
        {"0.80000000000000004 0.5 0.71999999999999997", "1"},
        {"0.80000000000000004 0.349995 0.5", "1"},
        {"0.80000000000000004 0.5 0.72000500000000001", "1"},
        // The bands above the last "below 1" tests reach 1 itself.
        {"0.5 1 0.5", "3"},
        {"0.5 0.80000000000000004 1", "5"},
        {"1 0.5 1", "13"},
    };
    const auto overworld = Answers("determine overworld ");
    for (const auto& [point, biome] : expected) {
        auto it = overworld.find("determine overworld " + point);
        if (it == overworld.end())
            ADD_FAILURE() << "no answer for " << point;
        else
            EXPECT_EQ(it->second, biome) << point;
    }
    const auto caves = Answers("determine caves ");
    EXPECT_EQ(caves.size(), overworld.size());
    for (const auto& [query, biome] : caves)
        EXPECT_EQ(biome, "10") << query;
}

// The samples spread over the grid reach many overworld biomes; every caves sample is Caves.
TEST_F(WorldNoiseTest, BiomeSamplesCoverTheWorlds) {
    std::set<std::string> overworld;
    for (const auto& [query, answer] : Answers("biome overworld "))
        overworld.insert(answer.substr(0, answer.find(' ')));
    EXPECT_GE(overworld.size(), 8u);
    EXPECT_EQ(overworld.count("10"), 0u);
    const auto caves = Answers("biome caves ");
    EXPECT_EQ(caves.size(), 146u);
    for (const auto& [query, answer] : caves)
        EXPECT_EQ(answer.substr(0, answer.find(' ')), "10") << query;
}

TEST_F(WorldNoiseTest, TheLoadersDefineTheirWorlds) {
    EXPECT_EQ(Fact("overworld_WORLD_NUM"), "0");
    EXPECT_EQ(Fact("overworld_WORLD_NUM_is_int32"), "1");
    EXPECT_DOUBLE_EQ(Number("overworld_TEMP_SCALE"), 0.05);
    EXPECT_DOUBLE_EQ(Number("overworld_ELEVATION_SCALE"), 0.15);
    EXPECT_DOUBLE_EQ(Number("overworld_WALL_SCALE"), 0.6);
    EXPECT_DOUBLE_EQ(Number("overworld_RARITY_SCALE"), 0.2);
    EXPECT_EQ(Fact("caves_WORLD_NUM"), "1");
    EXPECT_EQ(Fact("caves_WORLD_NUM_is_int32"), "1");
    EXPECT_DOUBLE_EQ(Number("caves_WALL_SCALE"), 0.8);
    const double delay = Number("overworld_entity_spawn_delay");
    EXPECT_GE(delay, 600);
    EXPECT_LE(delay, 1200);
    EXPECT_EQ(Fact("overworld_spawn_is_method"), "1");
}

// Oasis ponds need rarity above 0.74 (0.740005 counts as 0.74); the destroyed object stays on
// the tile. The caves add nothing.
TEST_F(WorldNoiseTest, OasisTilesOfHighRarityBecomePonds) {
    struct Case {
        const char* name;
        bool pond;
        bool objectGone;
    };
    const Case cases[] = {
        {"oasis_074", false, false},     {"oasis_075", true, true},
        {"oasis_0740005", false, false}, {"desert_09", false, false},
        {"oasis_09_empty", true, true},
    };
    for (const Case& c : cases) {
        const std::string o = std::string("overworld_") + c.name;
        EXPECT_EQ(Fact(o + "_water"), c.pond ? "1" : "0") << o;
        EXPECT_EQ(Fact(o + "_sprite"), c.pond ? "93" : "39") << o;
        EXPECT_EQ(Fact(o + "_same_object"), "1") << o;
        EXPECT_EQ(Fact(o + "_object_exists"), c.objectGone ? "0" : "1") << o;
        const std::string k = std::string("caves_") + c.name;
        EXPECT_EQ(Fact(k + "_water"), "0") << k;
        EXPECT_EQ(Fact(k + "_sprite"), "39") << k;
        EXPECT_EQ(Fact(k + "_same_object"), "1") << k;
    }
}

// Overworld trees are grown at once, without a draw; the caves leave them as they are.
TEST_F(WorldNoiseTest, OverworldTreesStartGrown) {
    EXPECT_EQ(Fact("overworld_tree_calls"), "max_age");
    EXPECT_EQ(Fact("overworld_tree_draws"), "0");
    EXPECT_EQ(Fact("caves_tree_calls"), "");
    EXPECT_EQ(Fact("caves_tree_draws"), "0");
}

} // namespace
