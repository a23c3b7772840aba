// The room-change and game-end requests: the codes they post, their refusals and errors, the
// game-end scripts, the built-ins that call them, and the run state's defaults.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/variables/global_object.h"
#include "runner/debug/debugger_link.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/lib/game/room_goto.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/run_commands.h"
#include "runner/run/window/error_display.h"
#include "tests/core/capture_console.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

// Total runs of both game-end scripts below; SetUp zeroes it, so each test counts from its own
// start.
int g_gameEndRuns = 0;

RValue* CountGameEnd(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    ++g_gameEndRuns;
    return result;
}

// A game-end script that ends the game again while the scripts run.
RValue* EndAgain(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    // Counted before the nested request, which arrives while the list is still running. If that
    // request started the list again, this script would call itself without end.
    ++g_gameEndRuns;
    Script_GameEnd(0, nullptr);
    return result;
}

// The position is the code id: 0 only counts, 1 counts and asks for the end again.
CodeEntry g_entries[] = {{"lfc_GlobalScript_end", {CountGameEnd}, nullptr},
                         {"lfc_GlobalScript_again", {EndAgain}, nullptr}};

// Given to TestGame_Load to link the loaded code rows to the compiled functions above.
int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

class RoomCommands : public testing::Test {
  protected:
    // Declared before the swaps that point at them, so they are destroyed after the swaps.
    CaptureConsole runner, startup;
    ConsoleSwap runnerSwap{RunnerConsole, &runner};
    ConsoleSwap startupSwap{StartupConsole, &startup};

    void SetUp() override {
        PendingRoom = PENDING_ROOM_NONE;
        // No room is current and no game is loaded, unless a test loads one itself.
        g_CurrentRoomIndex = -1;
        Run_InitState();
        Debug_QueuedMessages().clear();
        Error_ResetState();
        g_gameEndRuns = 0;
        g_ExitCode = 0;
    }
    // The tests write straight to the runner's globals, so each is put back here, even when a test
    // stops at a failed assertion.
    void TearDown() override {
        TestGame_Unload();
        // The global object and the prototypes go as at the runner's shut-down.
        GC_Shutdown();
        Function_FreeAll();
        g_GameHeader.debug = false;
        g_ErrorSwallow = false;
        g_ErrorSeen = false;
        g_ExitCode = 0;
        PendingRoom = PENDING_ROOM_NONE;
        Debug_RestartInProgress = false;
        Run_FreeState();
        Error_ResetState();
    }
    // Loads a game whose game-end list holds the code ids.
    static void LoadGameEndScripts(std::vector<uint32_t> ids) {
        datafile::DataFileWriter w;
        // Rows are added in the order of g_entries, so an id in the game-end list picks the entry
        // at the same position.
        for (const CodeEntry& entry : g_entries)
            w.AddCode({entry.name, {}, 0, 0});
        w.SetGameEnd(std::move(ids));
        ASSERT_TRUE(TestGame_Load(w.Build(), FillLink));
    }
};

TEST_F(RoomCommands, ARoomChangeIsRefusedOnceTheGameEndsOrQuits) {
    for (int32_t code : {PENDING_ROOM_END_GAME, PENDING_ROOM_QUIT}) {
        runner.text.clear();
        PendingRoom = code;
        // An arbitrary mark: finding 7 afterwards shows that the refusal leaves the transition
        // alone too.
        g_RunState.transitionKind = 7;
        // Room 3 doesn't exist, yet no error is raised, so the check for an ending game must come
        // before the check of the room number.
        EXPECT_EQ(ScriptError_Of([] { Command_GotoRoom(3); }), "");
        EXPECT_EQ(PendingRoom, code);
        EXPECT_EQ(g_RunState.transitionKind, 7);
        EXPECT_EQ(runner.text, "Unable to change room when exiting the game\n");
    }
}

TEST_F(RoomCommands, ImpossibleMovesRaiseErrorsOrQuitWhenSwallowed) {
    // No room exists and the room order is empty: the current room (-1) is both ends of it.
    const struct {
        std::function<void()> command;
        std::string error;
    } cases[] = {
        {[] { Command_GotoRoom(5); }, "Unexisting room number: 5"},
        {[] { Command_GotoRoom(-3); }, "Unexisting room number: -3"},
        {Command_GotoNextRoom, "Moving to next room after the last room."},
        {Command_GotoPreviousRoom, "Moving to previous room before the first room."},
    };
    for (const auto& c : cases) {
        // A restart request is not one of the codes that refuse a room change, so the command gets
        // as far as its error.
        PendingRoom = PENDING_ROOM_RESTART;
        EXPECT_EQ(ScriptError_Of(c.command), c.error);
        // The second pass runs the same command with errors swallowed: it returns normally, and
        // the failure shows as a posted quit.
        g_ErrorSwallow = true;
        PendingRoom = PENDING_ROOM_NONE;
        c.command();
        // Switched off before the next case, whose first pass needs the error to be raised again.
        g_ErrorSwallow = false;
        EXPECT_TRUE(g_ErrorSeen) << c.error;
        EXPECT_EQ(PendingRoom, PENDING_ROOM_QUIT) << c.error;
    }
}

TEST_F(RoomCommands, AMissingRoomIsNeverLeftAsTheRequest) {
    PendingRoom = PENDING_ROOM_NONE;
    // Whether the command throws doesn't matter here; only the request it leaves behind is
    // checked.
    try {
        Command_GotoRoom(9);
    } catch (VVLFCException&) {
    }
    EXPECT_NE(PendingRoom, 9);
    Error_ResetState();
}

TEST_F(RoomCommands, RestartPostsItsCodeAndTellsTheDebuggerOutsideDebugBuilds) {
    for (bool debug : {false, true}) {
        // The loop's first pass queues a message, which would break the second pass's check for an
        // empty queue.
        Debug_QueuedMessages().clear();
        g_GameHeader.debug = debug;
        Command_RestartGame();
        EXPECT_EQ(PendingRoom, PENDING_ROOM_RESTART);
        if (debug) {
            EXPECT_TRUE(Debug_QueuedMessages().empty());
        } else {
            ASSERT_EQ(Debug_QueuedMessages().size(), 1u);
            EXPECT_EQ(Debug_QueuedMessages()[0].kind, 2);
            EXPECT_EQ(Debug_QueuedMessages()[0].text, "Game restarted");
        }
    }
}

TEST_F(RoomCommands, GameEndScriptsRunOncePerGame) {
    // The same script is listed twice and runs twice, so an entry is not skipped as a duplicate.
    // The second Command_EndGame leaves the count at 2 because the list runs once per game.
    LoadGameEndScripts({0, 0});
    Command_EndGame();
    EXPECT_EQ(g_gameEndRuns, 2);
    EXPECT_EQ(PendingRoom, PENDING_ROOM_END_GAME);
    // The flag covers only the time the scripts run and must be down again afterwards.
    EXPECT_FALSE(g_RunState.inGameEnd);
    Command_EndGame();
    EXPECT_EQ(g_gameEndRuns, 2);
}

TEST_F(RoomCommands, GameEndDuringTheScriptsDoesNothingMore) {
    // EndAgain runs first and brings the count to 1; its nested request adds nothing, and
    // CountGameEnd then brings it to 2. A restarted list would count higher.
    LoadGameEndScripts({1, 0});
    Script_GameEnd(0, nullptr);
    EXPECT_EQ(g_gameEndRuns, 2);
    // The whole text is compared, so the nested call must not print a second line.
    EXPECT_EQ(startup.text, "###game_end###0\n");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_END_GAME);
}

TEST_F(RoomCommands, GameEndTakesTheExitCodeAndIsHeldDuringADebuggerRestart) {
    RValue code{};
    code.val = 3;
    code.kind = VALUE_REAL;
    // While this is set, the exit code is still taken but no end is posted; the same call goes
    // through once it is cleared.
    Debug_RestartInProgress = true;
    Script_GameEnd(1, &code);
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    Debug_RestartInProgress = false;
    Script_GameEnd(1, &code);
    EXPECT_EQ(PendingRoom, PENDING_ROOM_END_GAME);
    // Only the end of the text is compared, since the held call may have printed as well.
    EXPECT_TRUE(startup.text.ends_with("###game_end###3\n"));
    // No game is loaded, so room 0 doesn't exist; the empty error shows that the posted end
    // refuses the change first.
    EXPECT_EQ(ScriptError_Of([] { Command_GotoRoom(0); }), "");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_END_GAME);
}

TEST_F(RoomCommands, StartUpDefaults) {
    // These fields are dirtied first, because SetUp has already run Run_InitState and untouched
    // defaults would prove nothing.
    g_RunState.score = 5;
    Run_DrawnFrames = 9;
    g_ApplicationSurface.surfaceId = 4;
    Run_InitState();
    EXPECT_TRUE(g_RunState.showScore);
    EXPECT_FALSE(g_RunState.showLives);
    EXPECT_FALSE(g_RunState.showHealth);
    EXPECT_EQ(g_RunState.score, 0);
    EXPECT_EQ(g_RunState.lives, -1);
    EXPECT_EQ(g_RunState.health, 100.0);
    EXPECT_EQ(g_RunState.cursorSprite, -1);
    EXPECT_TRUE(g_RunState.drawEnableDrawEvent);
    EXPECT_EQ(g_RunState.captionScore, nullptr);
    EXPECT_EQ(g_RunState.captionLives, nullptr);
    ASSERT_NE(g_RunState.captionHealth, nullptr);
    EXPECT_STREQ(g_RunState.captionHealth->text, "Health: ");
    // The run state holds the only reference to the caption.
    EXPECT_EQ(g_RunState.captionHealth->count, 1);
    EXPECT_EQ(Run_DrawnFrames, 0);
    // The constant is above INT32_MAX, so the cast is needed to compare it with the signed id, as
    // -17899859.
    EXPECT_EQ(g_ApplicationSurface.surfaceId, static_cast<int32_t>(0xFEEEDEAD));
    EXPECT_EQ(g_ApplicationSurface.width, -1);
    EXPECT_TRUE(g_ApplicationSurface.enabled);
}

TEST_F(RoomCommands, BuiltinsAreRegisteredWithTheirArgumentCounts) {
    // The rows are added here because the fixture registers no built-ins.
    RoomGoto_AddRows();
    const struct {
        const char* name;
        int32_t count;
    } rows[] = {{"room_goto", 1},    {"room_goto_next", 0}, {"room_goto_previous", 0},
                {"room_restart", 0}, {"game_restart", 0},   {"game_end", -1}};
    // game_end has -1 in place of a fixed count; the tests above call its script both with no
    // argument and with one.
    for (const auto& r : rows) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(r.name, &index)) << r.name;
        const char* name;
        BuiltinHandler handler;
        int32_t count;
        Builtin_GetInfo(index, &name, &handler, &count);
        EXPECT_EQ(count, r.count) << r.name;
    }
    int32_t index = -1;
    Function_Find("game_restart", &index);
    const char* name;
    BuiltinHandler handler;
    int32_t count;
    Builtin_GetInfo(index, &name, &handler, &count);
    RValue result{};
    // Called directly with no self, other or arguments, so the handler must do without them. It
    // also has to set the result to undefined itself.
    handler(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(PendingRoom, PENDING_ROOM_RESTART);
    Function_FreeAll();
}

} // namespace
