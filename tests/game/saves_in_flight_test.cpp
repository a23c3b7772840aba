// A save goes on while the game does: the world file is written on a worker thread while frames
// run, the pair is left as it was until the new one is whole, and a load of what it wrote brings
// back the same world (checked against a second save right after the load, by Python's JSON
// reader). The load and a passage wait for their world files over frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

std::string Fact(const ProbeFacts& facts, const char* name) {
    const auto found = facts.find(name);
    return found == facts.end() || found->second.empty() ? "" : found->second[0];
}

TEST(SavesInFlightTest, FramesGoOnWhileTheWorldIsWrittenAndALoadBringsItBack) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("saves_in_flight", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "not loaded", "not written"});
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    EXPECT_EQ(Fact(facts, "no_world"), "");
    // Held for five frames, then written while more frames run.
    EXPECT_GE(std::stoi("0" + Fact(facts, "frames_in_flight")), 5);
    EXPECT_EQ(Fact(facts, "pair_kept_in_flight"), "1");
    EXPECT_EQ(Fact(facts, "saved_again"), "1");
    EXPECT_EQ(Fact(facts, "items_loaded"), Fact(facts, "items_saved"));
    // The load waited for its world file's check and the passage for its save over frames of
    // their own, the menu's and the world's running meanwhile; the passage's save went in place.
    EXPECT_GE(std::stoi("0" + Fact(facts, "frames_loading")), 2);
    EXPECT_GE(std::stoi("0" + Fact(facts, "frames_passage")), 2);
    EXPECT_EQ(Fact(facts, "caves_saved"), "1");

    const std::string save = folder.Path() + "/xdg/" GAME_NAME "/";
    std::string output, error;
    ASSERT_TRUE(Python_Run(SAVES_COMPARE,
                           {save + "first_world.json", save + "second_world.json",
                            save + "first_player.json", save + "second_player.json"},
                           &output, &error))
        << error;
    EXPECT_NE(output.find("\nsame"), std::string::npos) << output;
    // The world holds chunks restored from their kept text and chunks written anew, creatures
    // and the dropped stack.
    EXPECT_EQ(output.find("creatures 0\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("items 0\n"), std::string::npos) << output;
}

} // namespace
