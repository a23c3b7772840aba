// The twin game end to end: the runner executable runs the game's bytecode from its data file,
// a runner linked with the compiled twin runs the same file, and both print the same lines.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/code/twin_game.h"
#include "tests/run/e2e_process.h"

namespace {

const std::vector<std::string> kLines = {
    "fib(15) 610", "squares 385 eighth 48.12",
    "hello world", "Entering main loop.",
    "step 1",      "step 2",
    "step 3",      "###game_end###7",
};

E2ERun RunTwin(const char* program) {
    E2EFolder folder;
    const std::vector<uint8_t> file = TwinGame_Build();
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return E2E_Run(program, folder.Path(), {"-game", "game.win"});
}

TEST(TwinGame, TheRunnerRunsTheBytecodeAsTheCompiledTwinRunsItsCode) {
    const E2ERun bytecode = RunTwin(RUNNER_EXECUTABLE);
    const E2ERun compiled = RunTwin(TWIN_GAME);
    EXPECT_EQ(bytecode.exitCode, 7) << bytecode.output;
    EXPECT_EQ(compiled.exitCode, 7) << compiled.output;
    EXPECT_EQ(E2E_GameLines(bytecode.output), kLines) << bytecode.output;
    EXPECT_EQ(E2E_GameLines(compiled.output), kLines) << compiled.output;
}

} // namespace
