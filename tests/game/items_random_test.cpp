// Item conservation over seeded random play: the probe's "items_random" scenario
// (probe_items_random.cpp) takes random steps over the stations, the chests, the player's
// windows, crafting, cooking, smelting, throws, pick-ups, placing and breaking, deaths, travel,
// saving and loading, and counts every item after each step. Nothing may appear or vanish but
// by crafting (counted in raw materials), the despawning of thrown items and of broken objects'
// own items, and a load, which starts from the files. The run ends with a save, a quit, a load
// and a minute, and counts once more.
// ITEMS_SEED replays a failing seed; the seed is printed with every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

constexpr const char* kDefaultSeed = "20261216";
// A seed given from outside replays alone; the runs below set the variable for their probe.
const bool g_seedGiven = std::getenv("ITEMS_SEED") != nullptr;

// "name:count," as a map.
std::map<std::string, int> Taken(const std::string& text) {
    std::map<std::string, int> taken;
    std::stringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
        const size_t colon = entry.find(':');
        if (colon != std::string::npos)
            taken[entry.substr(0, colon)] = std::stoi(entry.substr(colon + 1));
    }
    return taken;
}

std::string Unquoted(std::string v) {
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
    return v;
}

// One seeded run; its facts when the run was clean and counted every step.
ProbeFacts RunSeed(const std::string& seed) {
    SCOPED_TRACE("replay with ITEMS_SEED=" + seed);
    setenv("ITEMS_SEED", seed.c_str(), 1);
    E2EFolder folder;
    const E2ERun run = Probe_RunOnFrames("items_random", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    EXPECT_FALSE(facts["seed"].empty()) << run.output;
    if (!facts["seed"].empty()) {
        EXPECT_EQ(facts["seed"][0], seed);
    }
    if (!facts["stuck"].empty()) ADD_FAILURE() << Unquoted(facts["stuck"][0]);
    EXPECT_FALSE(facts["taken"].empty()) << "the run ended early:\n" << run.output;
    EXPECT_FALSE(facts["lying"].empty()) << "the last minute was not counted";
    // Each mismatch: step|action|expected|counted, raw materials in quarters by item.
    for (const std::string& m : facts["mismatch"])
        ADD_FAILURE() << "count after step|action|expected|counted: " << Unquoted(m);
    return facts;
}

TEST(ItemsRandomTest, EveryStepKeepsEveryItem) {
    const char* given = std::getenv("ITEMS_SEED");
    const std::string seed = given ? given : kDefaultSeed;
    ProbeFacts facts = RunSeed(seed);
    // The default seed's steps take every kind of action, so every road is really counted;
    // another seed replays whatever its steps are.
    if (seed != kDefaultSeed || facts["taken"].empty()) return;
    const std::map<std::string, int> taken = Taken(Unquoted(facts["taken"][0]));
    for (const char* action : {"inventory", "use", "click", "close", "throw", "collect", "break",
                               "place", "die", "travel", "save", "load"})
        EXPECT_GT(taken.count(action) ? taken.at(action) : 0, 0) << action;
}

// Short runs of seeds that once found a fault. 7: a station broken while its window was open
// left the window drawing from a station that was gone.
TEST(ItemsRandomTest, SeedsThatFoundFaultsStayClean) {
    if (g_seedGiven) GTEST_SKIP() << "a given seed replays alone";
    setenv("ITEMS_STEPS", "20", 1);
    for (const char* seed : {"7"})
        RunSeed(seed);
    unsetenv("ITEMS_STEPS");
}

} // namespace
