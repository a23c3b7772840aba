// Sessions on the rollback game: creation and its refusals, the first running frame with its
// start event and player objects, the sync test simulating every frame twice and catching a step
// that is not deterministic, the locks on managed instances, and leaving.
#include <cmath>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/input/io_state.h"
#include "runner/layer/layers/layer.h"
#include "runner/net/rollback_frame.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/rollback/rollback_fixture.h"
#include "tests/rollback/rollback_game.h"
#include "tests/support/script_error.h"

namespace {

using Log = std::vector<std::string>;

// Starts from the fixture's loaded game and judges a session by what it leaves outside itself: the
// error texts of the built-ins, the event log, the console and the rollback record. A step that is
// simulated twice shows up as two log lines, which is what Count makes visible.
class SessionTest : public RollbackTest {
  protected:
    // Looks the ball up anew at each call, as a room change or a loaded state can replace the
    // instance. It is the first in room order; at() throws when the room has none.
    CInstance* Ball() { return InstancesOf(OBJ_BALL).at(0); }

    // Lines of the log that begin with the text.
    int32_t Count(const std::string& start) const {
        // With a start position of 0, rfind can match at the head of the line and nowhere else, so
        // a text further inside a line adds nothing.
        int32_t n = 0;
        for (const std::string& line : g_RollbackLog)
            n += line.rfind(start, 0) == 0;
        return n;
    }
};

TEST_F(SessionTest, CreationPicksTheSessionTypeAndRefusesWhatItCannot) {
    // The type is what the record holds after the call, refused or not. A refused networked game
    // leaves ROLLBACK_NETWORKED behind, while a bad player count leaves ROLLBACK_NO_SESSION.
    struct Case {
        std::initializer_list<Arg> args;
        int32_t type;
        std::string error;
    };
    // The second argument asks for the sync test and counts as true when left out: 1 with false
    // gives a single-player session, 2 with false a networked one.
    const Case cases[] = {
        {{Num(2)}, ROLLBACK_SYNC_TEST, ""},
        {{Num(1), Bool(false)}, ROLLBACK_SINGLE_PLAYER, ""},
        {{Num(3), Bool(true), Text("ignored")}, ROLLBACK_SYNC_TEST, ""},
        {{Num(2), Bool(false)},
         ROLLBACK_NETWORKED,
         "Multiplayer rollback is only supported in the qvxplay target."},
        {{Num(0)},
         ROLLBACK_NO_SESSION,
         "rollback_create_game, number of players set to 0 but must be in the range 1 to 4."},
        {{Num(5)},
         ROLLBACK_NO_SESSION,
         "rollback_create_game, number of players set to 5 but must be in the range 1 to 4."},
    };
    for (const Case& c : cases) {
        // Without this reset a case could pass on what the one before it left, such as a session
        // or the locked definitions.
        g_RollbackSession.reset();
        Rollback_ResetAll();
        EXPECT_EQ(Call("rollback_create_game", c.args), c.error);
        EXPECT_EQ(g_Rollback.sessionType, c.type);
        // Even a refused creation has locked the definitions and entered rollback mode.
        EXPECT_TRUE(g_Rollback.definitionsLocked);
        EXPECT_TRUE(Rollback_GameRunning);
        // A session object exists exactly when no error was raised, so the networked case has its
        // type in the record but no session.
        EXPECT_EQ(g_RollbackSession != nullptr, c.error.empty());
    }
    // The last case above was refused, yet its lock still holds: it comes from the attempt to
    // create a game, not from a session.
    EXPECT_EQ(Call("rollback_define_input", {Struct(NumberStruct({{"jump", 32}}))}),
              "rollback_define_input must be called before rollback_create_game and "
              "rollback_join_game.");
}

TEST_F(SessionTest, JoiningLocksWithoutASessionAndDefiningThePlayerAgainOnlyMovesItsLayer) {
    // Defined before the lock and without a layer, so the two later definitions each differ from
    // this one in a single thing: first the layer, then the object.
    EXPECT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER)}), "");
    EXPECT_EQ(Call("rollback_join_game", {}), "");
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(g_RollbackSession, nullptr);
    EXPECT_NE(TakeConsole().find("Warning: You can only join multiplayer games in the qvxplay "
                                 "target.\n"),
              std::string::npos);
    EXPECT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER), Text("Players")}), "");
    EXPECT_EQ(g_Rollback.playerLayer, "Players");
    // Naming another object would change which instances the session makes, so after the lock it
    // gets the ordering error that the same object did not get.
    EXPECT_EQ(Call("rollback_define_player", {Num(OBJ_BALL)}),
              "rollback_define_player must be called before rollback_create_game and "
              "rollback_join_game.");
    // Without a session this call gives 0 and raises no error.
    EXPECT_EQ(Call("rollback_sync_on_frame", {}), "");
    EXPECT_EQ(result.val, 0.0);
}

TEST_F(SessionTest, TheFirstRunningFrameStartsTheGameAndMakesThePlayerObjects) {
    CInstance* ball = Ball();
    ASSERT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER)}), "");
    // The ball, a managed instance, is the caller, and the check after this wants no console text
    // about an unmanaged one.
    ASSERT_EQ(Call("rollback_create_game", {Num(2)}, ball), "");
    const std::string created = TakeConsole();
    EXPECT_EQ(created.find("unmanaged instance"), std::string::npos);
    EXPECT_NE(created.find("Starting in local synctest mode, all events will fire twice.\n"),
              std::string::npos);
    // Creation alone already diverts the frame loop to Rollback_Frame and defers the destruction
    // of managed instances, so the next Run_Frame goes through the session although the game is
    // not running yet.
    EXPECT_EQ(Run_GetFrameState()->frameOverride, Rollback_Frame);
    EXPECT_EQ(Run_GetDeferManagedDestroy(), 1);
    // Not running yet: no input can be read.
    EXPECT_EQ(Call("rollback_get_input", {Num(0)}),
              "Do not read player input before the game has started. Call to "
              "rollback_get_input().");
    Run_Frame();
    EXPECT_TRUE(g_Rollback.gameRunning);
    // The start event reached the instances before the players existed; then the frame ran.
    ASSERT_GE(g_RollbackLog.size(), 2u);
    EXPECT_EQ(g_RollbackLog[0], "ball 7.77 i100001 first=1 players=2");
    // The start event is not kept to managed instances: obj_plain gets it too, after the ball
    // because the room order decides.
    EXPECT_EQ(g_RollbackLog[1], "plain 7.77 i100002 first=1 players=2");
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(MemberOf(players[0], "player_id"), 0);
    EXPECT_EQ(MemberOf(players[1], "player_id"), 1);
    // Of the two players, number 0 alone is marked local, which agrees with the console's "You are
    // player 0" below.
    EXPECT_EQ(MemberOf(players[0], "player_local"), 1);
    EXPECT_EQ(MemberOf(players[1], "player_local"), 0);
    EXPECT_TRUE(players[0]->IsCreated());
    // playerObjects leads from a player number to an instance id, not to a pointer.
    EXPECT_EQ(g_Rollback.playerObjects.at(1), players[1]->id);
    // One Create for each player and not two, although the console announced that events fire
    // twice: the first frame is simulated a single time.
    EXPECT_EQ(Count("player 0.0"), 2);
    EXPECT_EQ(g_Rollback.currentFrame, 1);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find("Game is running! You are player 0.\n"), std::string::npos);
    EXPECT_NE(text.find("Creating 2 player objects in room.\n"), std::string::npos);
    // rollback_get_info names both local players.
    ASSERT_EQ(Call("rollback_get_info", {}, players[1]), "");
    // The placeholder avatar: the sprite the player's instance names, a 64 x 64 disc.
    const double avatar = Member("player_avatar_sprite");
    EXPECT_EQ(avatar, MemberOf(players[1], "player_avatar_sprite"));
    const CSprite* sprite = Sprite_Get(int32_t(avatar));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 64);
    // Players are numbered from 0, so in a game of two, 2 is the first number out of range.
    EXPECT_EQ(Call("rollback_get_info", {Num(2)}), "Info player_id 2 is out of range.");
    EXPECT_EQ(Call("rollback_get_input", {Num(2)}), "Input player_id 2 is out of range.");
    // With no argument the player number is taken from the caller's own player_id, which the ball
    // does not have.
    EXPECT_EQ(Call("rollback_get_input", {}, ball),
              "Could not find player_id on this instance, you need to pass it in to "
              "rollback_get_input().");
}

TEST_F(SessionTest, ASyncTestSimulatesEveryFrameTwiceAndPassesADeterministicGame) {
    // Player 0 holds right on the keyboard; player 1's mock input reads J as its left and L as
    // its right, over the random input it would have otherwise.
    for (int32_t key = 0; key < 256; ++key)
        IO_SetKeyMap(key, key);
    ASSERT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER)}), "");
    ASSERT_EQ(Call("rollback_define_mock_input",
                   {Num(1), Struct(NumberStruct({{"left", 74}, {"right", 76}}))}),
              "");
    ASSERT_EQ(Call("rollback_create_game", {Num(2)}), "");
    // A sync test writes its checksum mismatches to stderr, so an empty capture is the proof that
    // both runs of the frames agreed.
    testing::internal::CaptureStderr();
    // The first frame makes the players (entering the room lets go of every key).
    Run_Frame();
    const std::vector<CInstance*> first = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(first.size(), 2u);
    // The positions after the first frame are the zero point. The keys go down after this, so just
    // the 29 frames that follow move the players.
    const float start[2] = {first[0]->x, first[1]->x};
    IO_OnKeyDown(39, 0, false);
    IO_OnKeyDown(74, 0, false);
    // Counts from 1 because one frame has run above: 1 + 29 gives the 30 that currentFrame must
    // show.
    for (int32_t frame = 1; frame < 30; ++frame)
        Run_Frame();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The key state outlives the test, so it is cleared before the first check that could end the
    // test early.
    IO_Clear();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(g_Rollback.currentFrame, 30);
    // Frame 1 runs once, every later frame twice.
    EXPECT_EQ(Count("ball 3.0"), 1 + 29 * 2);
    // The unmanaged object is stepped again along with the managed ones: 1 + 58 = 59 Steps for 30
    // frames.
    EXPECT_EQ(Count("plain 3.0"), 1 + 29 * 2);
    // The ball gains 1 per frame, from 10 to 40, although its Step ran 59 times: the saved x is
    // restored before a frame is simulated again, so one of the two runs counts.
    EXPECT_FLOAT_EQ(Ball()->x, 10.0f + 30.0f);
    // Each player moved by its own input alone, once per frame however often it was simulated.
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(MemberOf(players[1], "player_id"), 1);
    EXPECT_FLOAT_EQ(players[0]->x, start[0] + 29.0f);
    EXPECT_FLOAT_EQ(players[1]->x, start[1] - 29.0f);
    EXPECT_EQ(TakeConsole().find("Diff"), std::string::npos);
    // The confirmed frame trails the current one by one: 29 against 30.
    EXPECT_EQ(g_RollbackSession->GetConfirmedFrame(), 29);
}

TEST_F(SessionTest, ASyncTestReportsTheFirstFrameWhoseStepIsNotDeterministic) {
    ASSERT_EQ(Call("rollback_create_game", {Num(1)}), "");
    // From here the ball's Step takes a number from a generator that the saved state does not put
    // back, so the two runs of a frame end at a different x.
    g_BallReadsUnmanagedRandom = true;
    testing::internal::CaptureStderr();
    // Three frames give two checked ones, and so one report for frame 2 and one for frame 3.
    for (int32_t frame = 0; frame < 3; ++frame)
        Run_Frame();
    const std::string errors = testing::internal::GetCapturedStderr();
    // Frame 1 is not checked; frame 2 is the first one simulated twice.
    EXPECT_EQ(errors.rfind("Checksum for frame 2 does not match saved (", 0), 0u) << errors;
    // A mismatch does not end the session; the next frame is checked and reported as well.
    EXPECT_NE(errors.find("Checksum for frame 3 does not match saved ("), std::string::npos);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find("** state summary **\n"), std::string::npos);
    EXPECT_NE(text.find("============= Diff =============\n"), std::string::npos);
    // No player object was defined, so the ball is the one managed instance in the state and has
    // the number 0.
    EXPECT_NE(text.find("Instance 0 (obj_ball) diff in i_x: "), std::string::npos) << text;
    EXPECT_NE(text.find("=========== End Diff ===========\n"), std::string::npos);
}

TEST_F(SessionTest, ManagedInstancesAreReadOnlyUntilTheGameRuns) {
    // Keeps the game from starting on its first frame, which opens the span in which managed
    // instances are locked.
    ASSERT_EQ(Call("rollback_use_manual_start", {}), "");
    ASSERT_EQ(Call("rollback_create_game", {Num(1)}), "");
    CInstance* ball = Ball();
    std::string refused;
    // The write is tried from inside obj_plain's Step, where the code of an unmanaged object
    // reaches into a managed one.
    g_RollbackOnEvent = [&](CInstance* self) {
        if (self->object_index != OBJ_PLAIN || g_EventType != 3) return;
        RValue two{};
        two.val = 2;
        two.kind = VALUE_REAL;
        // Catches the error text so that it can be compared; a write that goes through leaves "",
        // which the second frame expects.
        refused = ScriptError_Of([&] {
            Variable_SetOnObject(ball, Variable_GetIdOrAdd("speed_up"), ARRAY_INDEX_NONE, &two);
        });
    };
    Run_Frame();
    EXPECT_FALSE(g_Rollback.gameRunning);
    EXPECT_EQ(refused, "Writing to variable 'speed_up' in managed object 'obj_ball' which is "
                       "read-only. Managed object can't be changed before the game has started");
    EXPECT_EQ(Count("ball 3.0"), 1); // the normal update pass ran, locked
    // Both locks are counters raised for the pass. They must be back at 0 after the frame, or they
    // would go on refusing what comes later.
    EXPECT_EQ(Rollback_ManagedCreationForbid, 0);
    EXPECT_EQ(Rollback_WriteGuardState.readOnlyCount, 0);
    // Holds a text the hook cannot leave by itself, so the "" found after the frame shows that the
    // hook ran again and its write was accepted.
    refused = "none";
    EXPECT_EQ(Call("rollback_start_game", {}), "");
    Run_Frame();
    EXPECT_TRUE(g_Rollback.gameRunning);
    EXPECT_EQ(refused, "");
}

TEST_F(SessionTest, AnInstanceMadeInASimulatedStepIsReplacedWhenTheFrameIsSimulatedAgain) {
    ASSERT_EQ(Call("rollback_create_game", {Num(1)}), "");
    g_RollbackOnEvent = [](CInstance* self) {
        // The condition holds in both runs of this step, so two balls are made in turn. The id
        // keeps the new ball's own Step from making more.
        if (self->id == 100001 && g_EventType == 3 && g_Rollback.currentFrame == 2)
            Run_CurrentRoom->CreateInstanceAtDepth(70.0f, 80.0f, 0, OBJ_BALL);
    };
    testing::internal::CaptureStderr();
    for (int32_t frame = 0; frame < 6; ++frame)
        Run_Frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<CInstance*> balls = InstancesOf(OBJ_BALL);
    // The placed ball and one new one. Three would mean that the ball of the first run outlived
    // the state loaded before the second.
    ASSERT_EQ(balls.size(), 2u);
    // Made in the step that leaves frame 2, then moved by the three steps after it.
    EXPECT_FLOAT_EQ(balls[1]->x, 70.0f + 3.0f);
}

TEST_F(SessionTest, ARoomChangeInASyncTestIsASyncFrameFollowedByANewStart) {
    ASSERT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER)}), "");
    ASSERT_EQ(Call("rollback_create_game", {Num(2)}), "");
    // Asks for rm_next by its room index. The id also keeps the hook quiet after the change, as
    // the ball there is 100010.
    g_RollbackOnEvent = [](CInstance* self) {
        if (self->id == 100001 && g_EventType == 3 && g_Rollback.currentFrame == 2)
            PendingRoom = 1;
    };
    testing::internal::CaptureStderr();
    for (int32_t frame = 0; frame < 6; ++frame)
        Run_Frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_CurrentRoomIndex, 1);
    // first=0 tells this start from the session's first one, and the count of 1 shows that it was
    // not sent again by a repeated simulation.
    EXPECT_EQ(Count("ball 7.77 i100010 first=0 players=2"), 1);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find("Success sync_on_frame: 2, change room to 1.\n"), std::string::npos)
        << text;
    EXPECT_EQ(InstancesOf(OBJ_PLAYER).size(), 2u);
    EXPECT_EQ(InstancesOf(OBJ_BALL).at(0)->id, 100010);
    // The room change neither costs a frame nor restarts the count: six runs still end at frame 6.
    EXPECT_EQ(g_Rollback.currentFrame, 6);
}

TEST_F(SessionTest, LeavingResetsTheRecordOnTheNextFrameAndKeepsTheDefinitions) {
    ASSERT_EQ(Call("rollback_define_input", {Struct(NumberStruct({{"jump", 32}}))}), "");
    ASSERT_EQ(Call("rollback_create_game", {Num(1), Bool(false)}), "");
    Run_Frame();
    Run_Frame();
    EXPECT_EQ(g_Rollback.currentFrame, 2);
    ASSERT_EQ(Call("rollback_leave_game", {}), "");
    // Both running flags drop within the call itself; the rest of the record is checked after the
    // next frame, which does the reset.
    EXPECT_FALSE(Rollback_GameRunning);
    EXPECT_FALSE(g_Rollback.gameRunning);
    // Cleared so that the log afterwards holds what the reset frame ran and nothing older.
    g_RollbackLog.clear();
    Run_Frame();
    EXPECT_EQ(g_RollbackLog, Log{}); // the reset frame runs nothing else
    EXPECT_NE(TakeConsole().find("Resetting the game state\n"), std::string::npos);
    EXPECT_EQ(g_RollbackSession, nullptr);
    // Creation had put Rollback_Frame here; null hands the loop back to the normal frame, as the
    // last Run_Frame shows.
    EXPECT_EQ(Run_GetFrameState()->frameOverride, nullptr);
    EXPECT_EQ(g_Rollback.sessionType, ROLLBACK_NO_SESSION);
    EXPECT_EQ(g_Rollback.currentFrame, 0);
    EXPECT_FALSE(g_Rollback.definitionsLocked);
    // The lock is lifted but "jump" stays defined, so a later game does not need its input defined
    // again.
    EXPECT_EQ(g_RollbackInputs.definitions.size(), 1u);
    Run_Frame();
    EXPECT_EQ(Count("ball 3.0"), 1); // the normal frame again
}

TEST_F(SessionTest, PreferencesGivenBeforeCreationReachEveryPlayerAndItsObject) {
    EXPECT_EQ(Call("rollback_get_player_prefs", {Num(0)}),
              "rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    ASSERT_EQ(Call("rollback_use_player_prefs", {Struct(NumberStruct({{"a", 1}}))}), "");
    ASSERT_EQ(Call("rollback_get_player_prefs", {Num(1)}), "");
    // Preferences are in use by now, but no player has been given them before a session exists, so
    // the result is undefined and not an error.
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    ASSERT_EQ(Call("rollback_define_player", {Num(OBJ_PLAYER), Text("Players")}), "");
    ASSERT_EQ(Call("rollback_create_game", {Num(2)}), "");
    // Both announcements reached the instances as Other event 78 (1014).
    EXPECT_EQ(Count("ball 7.78"), 2);
    EXPECT_EQ(g_Rollback.eventId, 1014);
    // The one struct given before creation reaches both players, not the local one alone.
    for (int32_t player : {0, 1}) {
        ASSERT_EQ(Call("rollback_get_player_prefs", {Num(player)}), "");
        EXPECT_EQ(Member("a"), 1) << player;
    }
    // With preferences in use the game waits for rollback_start_game.
    Run_Frame();
    EXPECT_FALSE(g_Rollback.gameRunning);
    ASSERT_EQ(Call("rollback_start_game", {}), "");
    Run_Frame();
    EXPECT_TRUE(g_Rollback.gameRunning);
    // The game has started by now, so the setter is refused for its timing.
    EXPECT_EQ(Call("rollback_set_player_prefs", {Num(2)}),
              "rollback_set_player_prefs has to be called before rollback_start_game.");
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(MemberOf(RValue_AsObject(players[1]->FindVarByName("player_prefs")), "a"), 1);
    // The layer was given by name and is looked up in the current room, where "Players" has the id
    // 2.
    EXPECT_EQ(players[1]->layer, Layer_FindByName(Run_CurrentRoom, "Players")->id);
}

TEST_F(SessionTest, TheVariablesReadTheRecordAndTheApiHostFromTheCommandLine) {
    // Has to come before the first read, which looks the variables up by name and fails on a
    // negative slot.
    Rollback_RegisterVariables();
    // ASSERT_GE returns from this lambda and not from the test, so after an unknown name the value
    // keeps what an earlier read left in it.
    auto read = [](const char* name, RValue* out) {
        const int32_t slot = Variable_BuiltIn_Find(name);
        ASSERT_GE(slot, 0) << name;
        Variable_BuiltIn_Get(nullptr, slot, ARRAY_INDEX_NONE, out);
    };
    RValue v{};
    read("rollback_confirmed_frame", &v);
    EXPECT_EQ(v.Kind(), uint32_t(VALUE_INT64));
    // Without a session the confirmed frame reads -1, not 0.
    EXPECT_EQ(v.v64, -1);
    read("rollback_event_param", &v);
    EXPECT_EQ(v.Kind(), uint32_t(VALUE_OBJECT));
    // The kind is object even when there is no parameter, so a reader has to test the pointer as
    // well.
    EXPECT_EQ(v.pObj, nullptr);
    ASSERT_EQ(Call("rollback_create_game", {Num(1), Bool(false)}), "");
    Run_Frame();
    Run_Frame();
    read("rollback_current_frame", &v);
    EXPECT_EQ(v.v64, 2);
    read("rollback_confirmed_frame", &v);
    EXPECT_EQ(v.v64, 1);
    read("rollback_game_running", &v);
    EXPECT_EQ(v.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(v.val, 1.0);
    read("rollback_event_param", &v);
    // The start event's struct can still be read two frames later.
    EXPECT_EQ(MemberOf(RValue_AsObject(&v), "first_start"), 1);
    RValue_Free(&v);
    // The settings outlive the test, so the parameters are kept here and put back after the read.
    const std::vector<std::string> saved = g_RunnerSettings.parameters;
    g_RunnerSettings.parameters = {"runner", "-game", "api_envx=a=b"};
    read("rollback_api_server", &v);
    EXPECT_STREQ(v.pRefString->text, "https://a=b");
    g_RunnerSettings.parameters = saved;
    RValue_Free(&v);
}

TEST_F(SessionTest, AServerPlayerNumberOutsideTheSessionEndsItAndLeavesTheInputs) {
    // Starts from two players, so a refused record can be told by the count still being 2.
    Rollback_SetupInputBuffers(2);
    // Counts of -1, 0 and 5 lie outside 1 to 4; with a count of 2, the players 2 and -1 lie
    // outside 0 to 1.
    struct Case {
        int32_t player, players;
    } cases[] = {{0, -1}, {0, 0}, {0, 5}, {2, 2}, {-1, 2}};
    for (const Case& c : cases) {
        // Lowered for each case, so that a request left by the case before cannot stand in for a
        // missing one.
        g_Rollback.resetRequested = false;
        g_Rollback.connected = false;
        RollbackEventRecord record;
        record.type = ROLLBACK_EVENT_PLAYER_NUMBER;
        record.a = c.player;
        record.b = c.players;
        record.c = -1;
        Rollback_Listener()->OnEvent(record);
        EXPECT_TRUE(g_Rollback.resetRequested) << c.player << " of " << c.players;
        EXPECT_FALSE(g_Rollback.connected) << c.player << " of " << c.players;
        EXPECT_EQ(g_RollbackInputs.players, 2) << c.player << " of " << c.players;
    }
    // Player 1 of 4 is within range: the inputs grow from 2 players to 4 and the number becomes
    // the local player. The reset request left by the last refused case is cleared first.
    RollbackEventRecord good;
    good.type = ROLLBACK_EVENT_PLAYER_NUMBER;
    good.a = 1;
    good.b = 4;
    good.c = -1;
    g_Rollback.resetRequested = false;
    Rollback_Listener()->OnEvent(good);
    EXPECT_FALSE(g_Rollback.resetRequested);
    EXPECT_EQ(g_RollbackInputs.players, 4);
    EXPECT_EQ(g_Rollback.localPlayer, 1);
}

} // namespace
