// Each world file is read once on the way into its room: the struct checked by Load Game or by a
// passage is the one the room's chunk loader restores, so a file changed on disk after its check
// is not read again.
#include <gtest/gtest.h>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(SavesOnceTest, TheRoomRestoresTheWorldFileAsItWasChecked) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("saves_once", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "not loaded"});
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    struct Road {
        const char* fact;
        const char* checked;
    };
    for (const Road& road : {Road{"load_time", "0.25"}, Road{"passage_time", "0.5"}}) {
        SCOPED_TRACE(road.fact);
        ASSERT_EQ(facts.count(road.fact), 1u) << run.output;
        EXPECT_EQ(facts.at(road.fact), std::vector<std::string>{road.checked});
    }
}

} // namespace
