// The runner end to end on a compiled game: frames counted, an instance moved by speed and
// direction, a room change on an alarm, a timeline's moments and the game's own game_end, all
// through the real main loop on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/run/e2e/e2e_flow_game.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(E2EFlow, TheGameRunsItsFramesRoomsAlarmsAndTimelineAndEndsItself) {
    E2EFolder folder;
    WriteFile(folder.Path() + "/game.win", FlowGame_Build(240.0f));
    const E2ERun run = E2E_Run(E2E_FLOW_GAME, folder.Path(), {"-game", "game.win"});
    EXPECT_EQ(run.exitCode, 7) << run.output;
    // Frame n runs Begin Step, timelines, alarms, Step, then motion. The alarm set to 4 rings in
    // frame 4 before that frame's Step, after three moves of 3 pixels up; the change it asks
    // for stops the frame. The timeline starts in frame 5 and its moment 5 ends the game in
    // frame 10, which is not counted.
    EXPECT_EQ(E2E_GameLines(run.output), (std::vector<std::string>{
                                             "clock created",
                                             "room rm_first code",
                                             "clock room start after 0 steps",
                                             "Entering main loop.",
                                             "mover alarm after 3 steps at 100,191",
                                             "room rm_second code",
                                             "clock room start after 3 steps",
                                             "moment 0 after 3 steps",
                                             "moment 2 after 5 steps",
                                             "moment 5 after 8 steps",
                                             "###game_end###7",
                                             "clock game end after 8 steps",
                                             "frames=9",
                                         }))
        << run.output;
}

TEST(E2EFlow, AnUncaughtErrorInATimelineMomentIsReportedAndEndsTheProcessWithOne) {
    E2EFolder folder;
    WriteFile(folder.Path() + "/game.win", FlowGame_Build(240.0f, true));
    const E2ERun run = E2E_Run(E2E_FLOW_GAME, folder.Path(), {"-game", "game.win"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("ERROR in action number 1\nat time step5 of time line tl_script:\n"
                              "Unexisting room number: 99\n"),
              std::string::npos)
        << run.output;
    // The process ends at once: no Game End event, no end of the main loop.
    const std::vector<std::string> lines = E2E_GameLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "moment 5 after 8 steps") << run.output;
}

} // namespace
