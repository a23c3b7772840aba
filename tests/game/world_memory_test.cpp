// A chunk out of view holds no tile records of its own, only the text it left with: a world of a
// few hundred chunks made by the loader and put out of view keeps none, and chunks far away
// brought back into view have the tiles, tile objects and creatures of their world file record.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(WorldMemoryTest, ChunksOutOfViewHoldOnlyTheirTextAndComeBackWhole) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("world_memory", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "stuck"});
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    const auto number = [&](const char* name) {
        const auto found = facts.find(name);
        return found == facts.end() || found->second.empty() ? -1.0
                                                             : std::stod(found->second.back());
    };
    EXPECT_GT(number("inactive_chunks"), 200) << run.output;
    // Only the few chunks looked into last (by collisions, at most 32) hold theirs again.
    EXPECT_LE(number("inactive_with_tiles"), 32);
    EXPECT_EQ(number("chunks_checked"), 12);
    EXPECT_GT(number("objects_checked"), 0);
    for (const char* fact : {"tiles_differing", "tiles_unkept", "objects_missing",
                             "creatures_missing"}) {
        SCOPED_TRACE(fact);
        EXPECT_EQ(number(fact), 0);
    }
}

} // namespace
