// The runner end to end on a compiled game of scripts: the script chunk read, the function
// chunk naming a script, the global-initialisation script run at preparation, and the scripts
// called by number, as a constructor and as a method.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/run/e2e/e2e_process.h"
#include "tests/run/e2e/e2e_script_game.h"

namespace {

TEST(E2EScripts, TheGameRunsItsScriptsConstructorAndMethods) {
    E2EFolder folder;
    const std::vector<uint8_t> file = ScriptGame_Build();
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const E2ERun run = E2E_Run(E2E_SCRIPT_GAME, folder.Path(), {"-game", "game.win"});
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_EQ(E2E_GameLines(run.output), (std::vector<std::string>{
                                             "global.greeting 7",
                                             "script_execute(scr_twice, 21) 42",
                                             "new Point(3, 4) 3,4",
                                             "method(undefined, scr_twice)(5) 10",
                                             "###game_end###5",
                                             "Entering main loop.",
                                         }))
        << run.output;
}

} // namespace
