// game_change and the shared runner block: a real child process takes the block over through
// the memory file named in its environment; the launch parameters reach it as an argument
// vector; failures to start leave the game running.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/files/game_paths.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/game_change.h"
#include "tests/core/capture_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Launches a second game through Shell_Execute and checks what the first one did about it, with
// hooks standing in for the spawn, wait, shut-down and exit steps. The hooks are plain functions,
// so they write to one shared record, whose start values of -1 and 0 mean that the hook was not
// called. One test keeps the real spawn and wait and reads back what a child process left in the
// block and in a file. The fixture starts from a block of this process's own.
struct Recorded {
    int exitCode = -1;
    int shutdowns = 0;
    std::string program;
    std::vector<std::string> argv;
    std::string folder;
};
Recorded g_recorded;

void RecordShutdown() {
    ++g_recorded.shutdowns;
}
void RecordExit(int32_t code) {
    g_recorded.exitCode = code;
}
// Starts nothing and reports a process number; paired with AlwaysEnded, the launch goes through at
// once.
int32_t RecordSpawn(const std::string& program, const std::vector<std::string>& argv,
                    const std::string& folder, int) {
    g_recorded.program = program;
    g_recorded.argv = argv;
    g_recorded.folder = folder;
    return 4242;
}
bool AlwaysEnded(int32_t) {
    return true;
}

class GameChange : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* saved = nullptr;
    std::string folder;

    void SetUp() override {
        saved = RunnerConsole;
        RunnerConsole = &console;
        g_recorded = Recorded();
        // The variable must go before SharedRunnerBlock_Init, which would otherwise try to map the
        // handle it names.
        unsetenv(kRunnerBlockVariable);
        SharedRunnerBlock_Init();
        folder = fs::temp_directory_path() / ("game_change_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder + "/next");
    }
    void TearDown() override {
        Shell_SetHooks(nullptr);
        unsetenv(kRunnerBlockVariable);
        SharedRunnerBlock_Init();
        RunnerConsole = saved;
        fs::remove_all(folder);
    }
};

TEST_F(GameChange, AFreshBlockHoldsTheStartValues) {
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    EXPECT_EQ(block.clientWidth, 640);
    EXPECT_EQ(block.clientHeight, 480);
    EXPECT_EQ(block.fullscreenWidth, -1);
    EXPECT_EQ(block.minWidth, -1);
    EXPECT_EQ(block.maxHeight, -1);
    EXPECT_EQ(block.focus, 1);
    EXPECT_FALSE(SharedRunnerBlock_Inherited());
    // The block has a handle from the start, but the environment does not name it until a launch.
    EXPECT_GE(SharedRunnerBlock_Handle(), 0);
    EXPECT_EQ(std::getenv(kRunnerBlockVariable), nullptr);
}

TEST_F(GameChange, LaunchParametersBecomeAnArgumentVector) {
    // Quotes group without splitting: a"b c"d is one word, ab cd. A semicolon is an ordinary word,
    // as no shell reads the text, and an empty pair of quotes still gives one empty word.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  -game  other.win ", {"-game", "other.win"}},
        {"-game \"my game.win\" -x", {"-game", "my game.win", "-x"}},
        {"a\"b c\"d ; rm -rf /", {"ab cd", ";", "rm", "-rf", "/"}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shell_SplitArguments(c.text), c.words) << c.text;
}

TEST_F(GameChange, TheStartedGameTakesTheBlockOver) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    block.clientWidth = 1234;
    block.clientHeight = 567;
    block.x = 10;
    block.y = 20;
    // The real spawn and wait, with shut-down and exit recorded.
    const ShellHooks hooks = {nullptr, nullptr, RecordShutdown, RecordExit};
    Shell_SetHooks(&hooks);
    Shell_Execute(BLOCK_CHILD, "-game \"my game.win\" -x", (folder + "/next").c_str());
    EXPECT_EQ(g_recorded.shutdowns, 1);
    EXPECT_EQ(g_recorded.exitCode, 0);
    // Read through the reference taken before the launch, so these values were changed in the same
    // block and not in a replacement.
    EXPECT_EQ(block.presentedCount, 1);
    EXPECT_GT(block.childThreadId, 0);
    EXPECT_EQ(std::getenv(kRunnerBlockVariable), nullptr);
    std::ifstream in(folder + "/next/handover.txt");
    std::stringstream text;
    text << in.rdbuf();
    // The placement ends in left, top, right and bottom: 10 + 1234 = 1244 and 20 + 567 = 587. The
    // -1 values are the unset minimum and maximum positions.
    EXPECT_EQ(text.str(), "[-game][my game.win][-x]\n"
                          "inherited 1 variable gone\n"
                          "client 1234 x 567 at 10, 20; outer 1234 x 567; placement 44 0 1 -1 -1 "
                          "-1 -1 10 20 1244 587\n");
    EXPECT_EQ(console.text, "");
}

TEST_F(GameChange, AGameThatCannotStartLeavesThisOneRunning) {
    const ShellHooks hooks = {nullptr, nullptr, RecordShutdown, RecordExit};
    Shell_SetHooks(&hooks);
    Shell_Execute((folder + "/missing").c_str(), "", folder.c_str());
    EXPECT_EQ(g_recorded.shutdowns, 0);
    // -1 is the start value in Recorded, so the exit hook did not run.
    EXPECT_EQ(g_recorded.exitCode, -1);
    EXPECT_EQ(console.text, "CreateProcess() failed with error code: 0x2\n");
    EXPECT_EQ(std::getenv(kRunnerBlockVariable), nullptr);
}

TEST_F(GameChange, TheBuiltInStartsThisExecutableInAFolderUnderTheCurrentOne) {
    const ShellHooks hooks = {RecordSpawn, AlwaysEnded, RecordShutdown, RecordExit};
    Shell_SetHooks(&hooks);
    // The table is emptied first, so the index found below comes from the rows added here.
    Function_FreeAll();
    GameChange_AddRows();
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("game_change", &index));
    RValue args[2] = {};
    RValue_InitString(&args[0], "next");
    RValue_InitString(&args[1], "-game other.win");
    RValue* pointers[2] = {&args[0], &args[1]};
    RValue result{};
    const fs::path current = fs::current_path();
    // The relative name "next" is resolved against the current directory. The old directory is
    // restored right after the call, because TearDown deletes this folder.
    fs::current_path(folder);
    Builtin_Call(nullptr, nullptr, &result, 2, index, pointers);
    fs::current_path(current);
    RValue_Free(&args[0]);
    RValue_Free(&args[1]);
    Function_FreeAll();
    EXPECT_EQ(g_recorded.program, Runner_GetExePath());
    // The program's own path comes first, as a started program expects in argv[0].
    EXPECT_EQ(g_recorded.argv,
              (std::vector<std::string>{Runner_GetExePath(), "-game", "other.win"}));
    EXPECT_EQ(g_recorded.folder, folder + "/next");
    EXPECT_EQ(console.text, "Setting workingdir to " + folder + "/next\n");
    EXPECT_EQ(g_recorded.exitCode, 0);
}

TEST_F(GameChange, AnInheritedBlockThatCannotBeMappedEndsTheProcess) {
    // EXPECT_EXIT runs the block in a child process, so neither the exit nor the changed
    // environment reaches the other tests.
    EXPECT_EXIT(
        {
            setenv(kRunnerBlockVariable, "7FFFFFF0", 1);
            SharedRunnerBlock_Init();
        },
        testing::ExitedWithCode(1), "");
}

} // namespace
