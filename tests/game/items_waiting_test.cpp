// Items the player could not take wait on the ground: the probe's "items_waiting" scenario
// (probe_items_waiting.cpp) drops them by the fallbacks into a full inventory's feet, lets a
// minute pass, saves, quits, damages the saved records, loads and lets another minute pass. A
// thrown item far off goes after its minute.
#include <gtest/gtest.h>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

TEST(ItemsWaitingTest, DropsThePlayerCouldNotTakeOutliveAMinuteAndALoad) {
    E2EFolder folder;
    const E2ERun run = Probe_RunOnFrames("items_waiting", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    // The result without room (3 wood), the held stack (2) and the pick-up without room (4).
    const std::string kept = "'88:2,88:3,88:4,'";
    ASSERT_FALSE(facts["loaded_minute"].empty()) << run.output;
    EXPECT_EQ(facts["minute"][0], kept) << "the thrown garlic is gone, the rest waits";
    ASSERT_FALSE(facts["damaged"].empty());
    EXPECT_EQ(facts["damaged"][0], "1");
    EXPECT_EQ(facts["loaded"][0], kept) << "damaged records make nothing";
    EXPECT_EQ(facts["loaded_in_place"][0], "1");
    EXPECT_EQ(facts["loaded_minute"][0], kept);
}

} // namespace
