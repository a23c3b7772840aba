// The runner end to end on bytecode: the runner executable runs the twin game's bytecode as a
// runner linked with its compiled twin runs its code, and each start-up of the outer loop readies
// the interpreter afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/code/twin_game.h"
#include "tests/run/e2e/e2e_process.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace {

const std::vector<std::string> kLines = {
    "fib(15) 610", "squares 385 eighth 48.12",
    "hello world", "Entering main loop.",
    "step 1",      "step 2",
    "step 3",      "###game_end###7",
};

void WriteGame(const E2EFolder& folder, const std::vector<uint8_t>& file) {
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

E2ERun RunTwin(const char* program) {
    E2EFolder folder;
    WriteGame(folder, TwinGame_Build());
    return E2E_Run(program, folder.Path(), {"-game", "game.win"});
}

TEST(RunnerBytecode, TheRunnerRunsTheBytecodeAsTheCompiledTwinRunsItsCode) {
    const E2ERun bytecode = RunTwin(RUNNER_EXECUTABLE);
    const E2ERun compiled = RunTwin(TWIN_GAME);
    EXPECT_EQ(bytecode.exitCode, 7) << bytecode.output;
    EXPECT_EQ(compiled.exitCode, 7) << compiled.output;
    EXPECT_EQ(E2E_GameLines(bytecode.output), kLines) << bytecode.output;
    EXPECT_EQ(E2E_GameLines(compiled.output), kLines) << compiled.output;
}

// A breakpoint armed in one pass of the outer loop points into the game file that pass freed:
// the next pass's start-up empties the table before its game runs and arms its own.
TEST(RunnerBytecode, EachStartUpEmptiesTheBreakpointTable) {
    datafile::DataFileWriter w;
    w.Header().gameName = "RestartGame";
    w.Header().roomOrder = {0};
    datafile::Assemble(w, ".code lfc_GlobalScript_restart\n  exit.i\n");
    w.SetGlobalInit({0});
    datafile::RoomRecord room;
    room.name = "rm_main";
    room.format = 1;
    w.AddRoom(room);
    E2EFolder folder;
    WriteGame(folder, w.Build());
    const E2ERun run = E2E_Run(RESTART_GAME, folder.Path(),
                               {"-game", "game.win", "-exit", folder.Path() + "/game.win"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = E2E_GameLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Entering main loop."), 2) << run.output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "breakpoints armed 0"), 2) << run.output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "breakpoints armed 1"), 0) << run.output;
    EXPECT_EQ(lines.back(), "at exit: breakpoints armed 1") << run.output;
}

} // namespace
