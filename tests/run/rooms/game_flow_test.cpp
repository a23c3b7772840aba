// Game start, room changes, restart and game end on the test game: the order of the events and
// codes each runs, persistent instances carried between rooms and persistent rooms reused.
#include "runner/audio/front/audio_front.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/debug/debugger_link.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/window/window_cursor.h"
#include "runner/input/io_state.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/main_window.h"
#include "tests/run/rooms/room_test_fixture.h"

using Log = std::vector<std::string>;

namespace {

class GameFlowTest : public RoomGameTest {};

// The restart test appends this same list to the old game's ending events. Only 100001 and 100003
// have precode and code lines, since 100002 is placed without codes of its own.
const Log kFirstRoomStart = {
    // One placed instance after the other, each with its four steps back to back.
    "PreCreate 100001", "precode 100001",
    "Create 100001",    "code 100001",
    "PreCreate 100002", "Create 100002",
    "PreCreate 100003", "precode 100003",
    "Create 100003",    "code 100003",
    "GameStart 100001", "GameStart 100002",
    "GameStart 100003", "room code type -2 number -1 object -1 struct",
    "RoomStart 100001", "RoomStart 100002",
    "RoomStart 100003",
};

// One whole-log comparison fixes the order across instances as well as within one: every placed
// instance is complete before the first GameStart, and the room creation code runs between
// GameStart and RoomStart.
TEST_F(GameFlowTest, FirstRoomCreatesPlacedInstancesInRecordOrderThenGameAndRoomStart) {
    Load({0, 1, 2});
    Run_InitGame();
    EXPECT_EQ(TakeLog(), kFirstRoomStart);
    EXPECT_EQ(g_CurrentRoomIndex, 0);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002, 100003}));
    for (CInstance* i : InstancesOf(0))
        EXPECT_TRUE(i->IsCreated());
    EXPECT_NE(console.text.find("About to startroom\n"), std::string::npos);
    // The figures are printed once the room has started, when the memory manager counts any (the
    // sanitizer build hands every block to the sanitizer's allocator and counts none).
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(used, freeBytes, peak);
    // Both sides are booleans, so the test demands the line when memory is counted and its absence
    // when the used figure is 0.
    EXPECT_EQ(console.text.find("Total memory used = ") != std::string::npos, used != 0);
}

TEST_F(GameFlowTest, LeavingARoomEndsItAndCarriesThePersistentInstanceOnce) {
    Load({0, 1, 2});
    Run_InitGame();
    // The keeper's address is held so that the end of the test can tell a carried instance from a
    // new one with the same id.
    CInstance* keeper = InstancesOf(1).at(0);
    // Drops the start-up events, so the next TakeLog holds only what the room change ran.
    TakeLog();
    PendingRoom = 1;
    EXPECT_FALSE(Run_HandleRoomChange());
    // The keeper gets RoomEnd but no CleanUp, because it lives on. In the new room its RoomStart
    // comes before that of 100004, as the carried instance stands first in the active list.
    EXPECT_EQ(TakeLog(), (Log{
                             "RoomEnd 100001",
                             "RoomEnd 100002",
                             "RoomEnd 100003",
                             "CleanUp 100001",
                             "CleanUp 100003",
                             // rm_kept's record of 100002 is skipped: the keeper is carried in.
                             "PreCreate 100004",
                             "Create 100004",
                             "room code type -2 number -1 object -1 struct",
                             "RoomStart 100002",
                             "RoomStart 100004",
                         }));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002, 100004}));
    // Both rooms place a 100002, so a second obj_keep here would mean that the record was created
    // beside the carried one.
    EXPECT_EQ(InstancesOf(1), std::vector<CInstance*>{keeper});
    EXPECT_TRUE(keeper->HasFlag(INSTANCE_FLAG_CARRIED_IN));
}

TEST_F(GameFlowTest, AKeyHeldThroughARoomChangeStaysHeld) {
    Load({0, 1, 2});
    // Set before the game starts, so that the zero expected below proves the first room's start
    // cleared it.
    g_IOState.keyHeld['D'] = 1;
    Run_InitGame();
    EXPECT_EQ(g_IOState.keyHeld['D'], 0); // the first room starts without input
    // Pressed again after the start, because only a later room change must leave the key alone.
    g_IOState.keyHeld['D'] = 1;
    PendingRoom = 2;
    Run_HandleRoomChange();
    EXPECT_EQ(g_CurrentRoomIndex, 2);
    EXPECT_EQ(g_IOState.keyHeld['D'], 1);
    // The input state is global and would otherwise carry the held key into later tests.
    g_IOState.keyHeld['D'] = 0;
}

TEST_F(GameFlowTest, APersistentRoomIsReusedWithOnlyRoomStartOnTheReturn) {
    Load({0, 1, 2});
    Run_InitGame();
    PendingRoom = 1;
    Run_HandleRoomChange();
    // The room and its placed instance are remembered by address, which shows on the return that
    // neither was rebuilt.
    CRoom* kept = Run_CurrentRoom;
    CInstance* placed = InstancesOf(0).at(0);
    TakeLog();

    PendingRoom = 2;
    Run_HandleRoomChange();
    EXPECT_EQ(Run_LiveRoom(1), kept);
    // Leaving rm_kept runs RoomEnd for 100004 but no CleanUp: the persistent room stays live with
    // its instance in it.
    EXPECT_EQ(TakeLog(), (Log{"RoomEnd 100002", "RoomEnd 100004", "PreCreate 100005",
                              "Create 100005", "RoomStart 100002", "RoomStart 100005"}));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002, 100005}));

    PendingRoom = 1;
    Run_HandleRoomChange();
    EXPECT_EQ(Run_CurrentRoom, kept);
    // rm_plain is not persistent, so leaving it runs CleanUp for 100005 and drops its live room,
    // while rm_kept comes back without PreCreate, Create or room code.
    EXPECT_EQ(Run_LiveRoom(2), nullptr);
    EXPECT_EQ(TakeLog(), (Log{"RoomEnd 100002", "RoomEnd 100005", "CleanUp 100005",
                              "RoomStart 100002", "RoomStart 100004"}));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002, 100004}));
    EXPECT_EQ(InstancesOf(0), std::vector<CInstance*>{placed});
    // The id map has to lead to the kept instance again once its room is current.
    EXPECT_EQ(Instance_FindById(100004), placed);
}

TEST_F(GameFlowTest, PersistentInstancesKeepNamedLayersAndFindLayersOfTheirDepth) {
    Load({0, 1, 2});
    Run_InitGame();
    CInstance* keeper = InstancesOf(1).at(0);
    EXPECT_EQ(keeper->layer, 5);
    EXPECT_EQ(keeper->depth, 50.0f);
    // A second obj_keep, persistent like the first, but created at depth 77 instead of on a named
    // layer. It gets a dynamic layer, so the two instances cover both ways of finding a layer in
    // the next room.
    CInstance* made = Command_CreateInstanceDepth(1, 0, 0, 77, nullptr, nullptr);
    CLayer* dynamic = Layer_Find(Run_CurrentRoom, made->layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);

    PendingRoom = 2; // rm_plain has no layers
    Run_HandleRoomChange();
    // The room has no such layer of its own, so it is made for the keeper. The name is given in
    // lower case although rm_first's layer is "Keepers", so the lookup must not depend on case.
    CLayer* keepers = Layer_FindByName(Run_CurrentRoom, "keepers");
    ASSERT_NE(keepers, nullptr);
    // The new layer takes the keeper's depth of 50, and it is an ordinary layer because it has a
    // name.
    EXPECT_EQ(keepers->depth, 50);
    EXPECT_FALSE(keepers->dynamic);
    // Layer ids belong to a room, so the keeper's must be changed from 5 to the id of the layer
    // made here.
    EXPECT_EQ(keeper->layer, keepers->id);
    CLayer* ofDepth = Layer_Find(Run_CurrentRoom, made->layer);
    ASSERT_NE(ofDepth, nullptr);
    EXPECT_EQ(ofDepth->depth, 77);
    // A layer made only for a depth has no name; the instance finds it through its depth of 77.
    EXPECT_EQ(ofDepth->name, nullptr);
    EXPECT_TRUE(made->IsOnLayer());
}

// Depths beyond the integers, as a script's depth write leaves them, make their layers in the
// next room at the integers' ends.
TEST_F(GameFlowTest, PersistentInstancesOfFarDepthsMakeLayersAtTheIntegersEnds) {
    Load({0, 1, 2});
    Run_InitGame();
    CInstance* keeper = InstancesOf(1).at(0);
    CInstance* made = Command_CreateInstanceDepth(1, 0, 0, 77, nullptr, nullptr);
    // 3e9 lies above INT32_MAX (2147483647) and -3e9 below INT32_MIN. Converting such a float
    // straight to an integer is undefined in C++, so the depth has to be clamped first.
    keeper->depth = 3e9f;
    made->depth = -3e9f;
    PendingRoom = 2;
    Run_HandleRoomChange();
    // The keeper still goes by its layer's name, so the changed depth shows up on the layer made
    // under that name.
    CLayer* keepers = Layer_FindByName(Run_CurrentRoom, "keepers");
    ASSERT_NE(keepers, nullptr);
    EXPECT_EQ(keepers->depth, INT32_MAX);
    CLayer* ofDepth = Layer_Find(Run_CurrentRoom, made->layer);
    ASSERT_NE(ofDepth, nullptr);
    EXPECT_EQ(ofDepth->depth, INT32_MIN);
}

TEST_F(GameFlowTest, RoomGotoInAFirstRoomCreateEventHoldsBackTheLaterEvents) {
    // rm_goto comes first in the order. Room 2 is not in the order at all, yet it can be entered
    // by its index.
    Load({3, 0});
    // Read by obj_goto's Create, which is how 100021 asks for rm_plain while the first room is
    // still being built.
    g_GotoTarget = 2;
    Run_InitGame();
    // No GameStart or RoomStart appears for rm_goto, since the pending change holds them back too.
    // 100021 shows only its Create because obj_goto logs nothing else. The switch itself is
    // finished before Run_InitGame returns.
    EXPECT_EQ(TakeLog(), (Log{
                             "PreCreate 100020",
                             "precode 100020",
                             "Create 100020",
                             "code 100020",
                             "Create 100021",
                             // The change is pending: no PreCreate or Create, but the codes.
                             "precode 100022",
                             "code 100022",
                             "room code type -2 number -1 object -1 struct",
                             // Then the switch, whose Room End runs with the change cleared.
                             "RoomEnd 100020",
                             "RoomEnd 100022",
                             "CleanUp 100020",
                             "CleanUp 100022",
                             "PreCreate 100005",
                             "Create 100005",
                             "RoomStart 100005",
                         }));
    EXPECT_EQ(g_CurrentRoomIndex, 2);
    // The request must be used up, or the next frame would change rooms again.
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
}

TEST_F(GameFlowTest, RestartEndsTheGameAndStartsTheFirstRoomWithoutPersistentInstances) {
    Load({0, 1, 2});
    Run_InitGame();
    CInstance* oldKeeper = InstancesOf(1).at(0);
    // The id is kept besides the pointer because the restart destroys this instance; afterwards
    // only the id can be compared.
    const int32_t keeperId = oldKeeper->id;
    TakeLog();
    // Neither alignment is the default, so the checks after the restart can't pass by chance.
    GR_Text_SetHAlign(TEXT_RIGHT);
    GR_Text_SetVAlign(TEXT_BOTTOM);
    PendingRoom = PENDING_ROOM_RESTART;
    EXPECT_FALSE(Run_HandleRoomChange());
    EXPECT_EQ(GR_Text_GetHAlign(), TEXT_LEFT) << "the text state starts afresh";
    EXPECT_EQ(GR_Text_GetVAlign(), TEXT_TOP);
    // The persistent 100002 is cleaned up before the room's other instances, although RoomEnd and
    // GameEnd follow the active order.
    Log expected = {"RoomEnd 100001", "RoomEnd 100002", "RoomEnd 100003",
                    "GameEnd 100001", "GameEnd 100002", "GameEnd 100003",
                    "CleanUp 100002", "CleanUp 100001", "CleanUp 100003"};
    // After the ending comes the complete first start, including PreCreate and Create of 100002:
    // the keeper is made anew from its room record and not carried over.
    expected.insert(expected.end(), kFirstRoomStart.begin(), kFirstRoomStart.end());
    EXPECT_EQ(TakeLog(), expected);
    EXPECT_EQ(Run_LiveRoom(1), nullptr);
    ASSERT_EQ(InstancesOf(1).size(), 1u);
    // The id comes from the room record, so the new keeper has the old one's id.
    EXPECT_EQ(InstancesOf(1)[0]->id, keeperId);
    EXPECT_TRUE(InstancesOf(1)[0]->IsCreated());
    EXPECT_NE(console.text.find("Doing Persistent Instances\n"), std::string::npos);
}

TEST_F(GameFlowTest, RestartDrawsWithTheDefaultAlphaCursorAndGpuStatesAgain) {
    Load({0, 1, 2});
    Run_InitGame();
    // What the first run of the game left behind.
    GR_Draw_SetAlpha(0.25f);
    Window_SetCursor(CURSOR_NONE);
    // This push is left without a pop, so the stack is one level deeper when the restart begins.
    RenderStateManager::PushStates();
    // One more than the default is sure to differ from it, whatever the default is.
    RenderStateManager::SetRenderState(RS_CULLMODE, g_RenderStateDefaults[RS_CULLMODE] + 1);
    PendingRoom = PENDING_ROOM_RESTART;
    Run_HandleRoomChange();
    // Full opacity, 1.0, is 255 as a byte; the 0.25 set above would give a value near 64.
    EXPECT_EQ(GR_Draw_GetAlphaByte(), 255u);
    EXPECT_EQ(Window_GetCursor(), CURSOR_DEFAULT);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_CULLMODE), g_RenderStateDefaults[RS_CULLMODE]);
    // The restart must unwind the stack as well as reset the values, or the pushed level would
    // outlive the game that pushed it.
    EXPECT_EQ(RenderStateManager::StackDepth(), 1);
    EXPECT_NE(console.text.find("Done RenderStateManager\n"), std::string::npos);
}

TEST_F(GameFlowTest, GameEndRunsRoomEndGameEndAndCleanUpOfPersistentInstances) {
    Load({0, 1, 2});
    Run_InitGame();
    PendingRoom = 1;
    Run_HandleRoomChange();
    TakeLog();
    PendingRoom = PENDING_ROOM_END_GAME;
    // True tells the caller to stop the loop; an ordinary room change and a restart both return
    // false.
    EXPECT_TRUE(Run_HandleRoomChange());
    EXPECT_FALSE(Run_GameRunning);
    // The log is taken only after this call, so it covers the events of the request and of the
    // final teardown together.
    Run_EndGame();
    // 100004 gets its CleanUp here even though rm_kept is persistent: a persistent room outlasts a
    // room change but not the game.
    EXPECT_EQ(TakeLog(), (Log{"RoomEnd 100002", "RoomEnd 100004", "GameEnd 100002",
                              "GameEnd 100004", "CleanUp 100002", "CleanUp 100004"}));
    EXPECT_EQ(Run_CurrentRoom, nullptr);
    EXPECT_EQ(Run_LiveRoomCount(), 0);
}

TEST_F(GameFlowTest, PendingRoomCodesAfterAFrame) {
    Load({0, 1, 2});
    Run_InitGame();
    TakeLog();
    struct Case {
        int32_t pending;
        bool stops;
        int32_t after;
    };
    // These codes leave the current room alone. The unknown -7 is dropped like a handled request,
    // while the quit code stays posted and is the one row that stops the loop.
    const Case cases[] = {
        {PENDING_ROOM_NONE, false, PENDING_ROOM_NONE},
        // A saved game is only queued for the next frame start.
        {PENDING_ROOM_LOAD_GAME, false, PENDING_ROOM_NONE},
        {-7, false, PENDING_ROOM_NONE},
        {PENDING_ROOM_QUIT, true, PENDING_ROOM_QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        PendingRoom = c.pending;
        EXPECT_EQ(Run_HandleRoomChange(), c.stops);
        EXPECT_EQ(PendingRoom, c.after);
        EXPECT_EQ(g_CurrentRoomIndex, 0);
        // Even the quit row runs no RoomEnd or GameEnd events, unlike the end-game code.
        EXPECT_TRUE(TakeLog().empty());
    }
    EXPECT_NE(console.text.find("WARNING: Game load failed"), std::string::npos);
}

TEST_F(GameFlowTest, ARoomSwitchIsToldToTheDebugger) {
    Load({0, 1, 2});
    Run_InitGame();
    // Starting the game may queue messages of its own, and the test counts exactly one.
    Debug_QueuedMessages().clear();
    PendingRoom = 2;
    Run_HandleRoomChange();
    const std::vector<DebugMessage>& messages = Debug_QueuedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, 2);
    EXPECT_EQ(messages[0].text, "Room switch from rm_first to rm_plain");
    // The queue is global, so it is emptied for the tests that follow.
    Debug_QueuedMessages().clear();
}

TEST_F(GameFlowTest, PreparingTheGameStartsItsRunStateAfresh) {
    Load({0});
    // What an earlier game of the process left.
    g_RunState.lives = 3;
    g_RunState.score = 50;
    g_RunState.transitionKind = 2;
    g_RunState.cursorSprite = 4;
    Run_DrawnFrames = 9;
    // A rate other than the expected 60, so that the check below shows the clock was set from the
    // header.
    g_FrameClock.SetFPS(10);
    // Set before PrepareGame, which applies the option to both the runner's cursor and the window
    // class's.
    g_GameOptions.showCursor = false;

    ASSERT_TRUE(PrepareGame());
    // Lives start at -1 and not 0, the same default that Run_InitState gives.
    EXPECT_EQ(g_RunState.lives, -1);
    EXPECT_EQ(g_RunState.score, 0);
    EXPECT_EQ(g_RunState.transitionKind, 0);
    EXPECT_EQ(g_RunState.cursorSprite, -1);
    EXPECT_EQ(Run_DrawnFrames, 0);
    EXPECT_EQ(g_FrameClock.GetRate(), 60.0); // the header's game speed
    // The game hides the cursor.
    EXPECT_EQ(Window_GetCursor(), CURSOR_NONE);
    EXPECT_EQ(g_MainWindowState.classCursor, OsCursorShape::None);
    // The options are global; later tests expect the cursor to be shown.
    g_GameOptions.showCursor = true;
    // Preparing started the audio; its device threads stop with it.
    Audio_Quit();
}

TEST_F(GameFlowTest, AGameEndedBeforeTheFirstRoomStartsNoRoom) {
    Load({0});
    // The order names a valid first room, so only this request, posted before the start, keeps the
    // room from loading.
    PendingRoom = PENDING_ROOM_END_GAME;
    Run_InitGame();
    EXPECT_FALSE(Run_GameRunning);
    EXPECT_EQ(Run_CurrentRoom, nullptr);
    EXPECT_NE(console.text.find("Game ended before loading first room\n"), std::string::npos);
}

TEST_F(GameFlowTest, AGameWithoutAFirstRoomEndsWithoutEnteringTheLoop) {
    // An empty room order, and one that names a room the file does not have.
    for (const std::vector<uint32_t>& order : {std::vector<uint32_t>{}, {9}}) {
        // The two orders have 0 and 1 entries, so the size in the trace tells which one failed.
        SCOPED_TRACE(order.size());
        Load(order);
        // Set to true first, so that the false below must come from Run_InitGame.
        Run_GameRunning = true;
        Run_InitGame();
        EXPECT_FALSE(Run_GameRunning);
        EXPECT_EQ(Run_CurrentRoom, nullptr);
        EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
        EXPECT_NE(console.text.find("Game ended: the game has no first room to start\n"),
                  std::string::npos);
        EXPECT_TRUE(TakeLog().empty());
        Run_EndGame(); // what the runner does after the loop
        EXPECT_EQ(Run_LiveRoomCount(), 0);
        // Each order needs a fresh fixture. The framework calls TearDown once more after the body,
        // so every pass ends with SetUp to leave something for it to take down.
        TearDown();
        SetUp();
    }
}

} // namespace
