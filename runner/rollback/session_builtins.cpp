// The rollback built-ins that create, start, read and leave a session, and the registration.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/builtin_helpers.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/rollback/rollback_builtins_rows.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/collision/rollback_mode.h"
#include "runner/run/frame/frame.h"

namespace {

// Rollback mode on, definitions locked, the seed read-only.
void EnterRollback() {
    Run_SetRollbackMode();
    g_Rollback.definitionsLocked = true;
    RandomSeedReadOnly = true;
}

// The console line is written regardless of displayEvents, which gates only the on-screen hook.
void Notice(const char* text) {
    RunnerConsole->Output("%s\n", text);
    if (g_Rollback.displayEvents) Rollback_ShowNotice(text);
}

// Fills the record first, then creates the holder and its back end, and adds the players last,
// because AddPlayer and the preference calls need a back end to reach.
void StartSession(int32_t players, int32_t type) {
    RollbackState& s = g_Rollback;
    s.sessionType = type;
    s.playerCount = players;
    s.localPlayer = 0;
    // The assignment destroys any earlier session object together with its back end, so pointers
    // into the old session end here.
    g_RollbackSession = std::make_unique<RollbackSession>();
    RollbackSession& session = *g_RollbackSession;
    if (type == ROLLBACK_SYNC_TEST) {
        Notice("Starting in local synctest mode, all events will fire twice.");
        session.CreateSyncTest(Rollback_Listener(), players, g_RollbackInputs.inputSize,
                               s.manualStart, s.usePlayerPrefs);
        session.SetRandomInput(s.randomInput);
        Run_SetFrameOverride(Rollback_Frame);
        Run_SetDeferManagedDestroy(1);
    } else {
        Notice("Starting in single player mode.");
        session.CreateSinglePlayer(Rollback_Listener(), s.manualStart, s.usePlayerPrefs);
        Run_SetFrameOverride(Rollback_Frame);
    }
    for (int32_t p = 0; p < players; ++p) {
        // Player 0 is the local one, as localPlayer says above, and the others are marked as
        // guests.
        Rollback_SetPlayerInfo(p, p != 0);
        int32_t handle = 0;
        // Player numbers start at 1 while p starts at 0: the first descriptor is {0, 1}, the
        // second {1, 2}. The single-player back end takes only number 1, which fits because the
        // caller allows that mode for one player only.
        session.AddPlayer({p == 0 ? 0 : 1, p + 1}, &handle);
        // Without pending preferences the player is still added; only the preference step is
        // skipped.
        if (!s.pendingPrefs.present) continue;
        // The sync test stores preferences per player, so the same pending record is sent once for
        // each of them. The single-player call needs no player index.
        const int32_t result =
            type == ROLLBACK_SYNC_TEST
                ? session.SetPlayerPrefsFor(s.pendingPrefs.data, int32_t(s.pendingPrefs.size), p)
                : session.SetPlayerPrefs(s.pendingPrefs.data, int32_t(s.pendingPrefs.size));
        // The first refusal ends the loop, so players after that one are not added.
        if (result != 0) {
            Error_Report("rollback_create_game failed to set the default player preferences.");
            return;
        }
    }
}

// The player of rollback_get_input and rollback_get_info: the argument, or the calling
// instance's player_id; -1 after an error.
bool PlayerArgument(VVObjectBase* self, int32_t argc, RValue* args, const char* missing,
                    int32_t* player) {
    if (argc > 0) {
        *player = Arg_GetInt32(args, 0);
        return true;
    }
    // Reached only when no argument was passed, so an explicit player wins over the instance's
    // own. A null self, a missing variable and an unset one are all treated alike.
    RValue* id = self ? self->FindVarByName("player_id") : nullptr;
    if (!id || id->Kind() == VALUE_UNSET) {
        Error_Report("%s", missing);
        *player = 0;
        return true;
    }
    *player = Arg_GetInt32(id, 0);
    return true;
}

// The number in a row is not an upper limit on the arguments: rollback_create_game has 1 here and
// reads up to three. The handlers that read optional arguments therefore test argc themselves.
const BuiltinFunction kRows[] = {
    {"rollback_use_manual_start", F_rollback_use_manual_start, 0},
    {"rollback_use_late_join", F_rollback_use_late_join, 0},
    {"rollback_chat", F_rollback_chat, 2},
    {"rollback_use_player_prefs", F_rollback_use_player_prefs, 1},
    {"rollback_set_player_prefs", F_rollback_set_player_prefs, 1},
    {"rollback_get_player_prefs", F_rollback_get_player_prefs, 1},
    {"rollback_define_player", F_rollback_define_player, 1},
    {"rollback_define_input", F_rollback_define_input, 1},
    {"rollback_define_mock_input", F_rollback_define_mock_input, 1},
    {"rollback_define_input_frame_delay", F_rollback_define_input_frame_delay, 1},
    {"rollback_define_extra_network_latency", F_rollback_define_extra_network_latency, 1},
    {"rollback_create_game", F_rollback_create_game, 1},
    {"rollback_join_game", F_rollback_join_game, 1},
    {"rollback_start_game", F_rollback_start_game, 1},
    {"rollback_leave_game", F_rollback_leave_game, 1},
    {"rollback_get_input", F_rollback_get_input, 1},
    {"rollback_get_info", F_rollback_get_info, 1},
    {"rollback_use_random_input", F_rollback_use_random_input, 1},
    {"rollback_display_events", F_rollback_display_events, 1},
    {"rollback_sync_on_frame", F_rollback_sync_on_frame, 1},
};

} // namespace

void F_rollback_chat(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Only the networked type requires a connection; in the other types the call goes on to its
    // arguments.
    if (g_Rollback.sessionType == ROLLBACK_NETWORKED && !g_Rollback.connected) {
        Error_Report("Could not call rollback_chat before fully connected to the game. Try waiting "
                     "for the rollback_game_info event.");
        return;
    }
    if (argc > 0) Arg_GetString(args, 0);
    if (argc > 1) Arg_GetInt32(args, 1);
}

void F_rollback_create_game(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc,
                            RValue* args) {
    // This comes before the arguments are checked, so a call refused below still leaves rollback
    // mode on and the definitions locked.
    EnterRollback();
    // The kind is tested before the cast because only an instance object may be read as a
    // CInstance. An unmanaged caller gets a warning, and creation goes on.
    if (self && self->kind == OBJECT_KIND_INSTANCE && !static_cast<CInstance*>(self)->IsManaged())
        RunnerConsole->Output(
            "Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    const std::string host = Rollback_CommandLineValue("api_env");
    // An absent key gives an empty string, which leaves the stored host as it was.
    if (!host.empty()) g_RollbackApiHost = host;
    const int32_t players = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    // A missing argument arrives here as 0 and is refused with the same message as a count out of
    // range.
    if (players < 1 || players > ROLLBACK_MAX_PLAYERS) {
        Error_Report("rollback_create_game, number of players set to %d but must be in the range 1 "
                     "to 4.",
                     players);
        return;
    }
    // The sync test is the default. With one argument, 2 means a sync test for two players; 1 with
    // false means single player; 2 with false ends in the multiplayer error below.
    const bool syncTest = argc < 2 || Arg_GetBool(args, 1);
    if (argc > 2) Arg_GetString(args, 2);
    // This has to happen before StartSession, which passes the input size to the sync-test back
    // end when it is built.
    if (g_RollbackInputs.definitions.empty()) Rollback_DefineDefaultInput();
    if (!syncTest && players > 1) {
        // The type is stored before the error is reported, so a later rollback_chat goes through
        // its connection check.
        g_Rollback.sessionType = ROLLBACK_NETWORKED;
        Error_Report("Multiplayer rollback is only supported in the qvxplay target.");
        return;
    }
    StartSession(players, syncTest ? ROLLBACK_SYNC_TEST : ROLLBACK_SINGLE_PLAYER);
}

// Creates no session and answers false, but the changes made by EnterRollback stay in force.
void F_rollback_join_game(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    EnterRollback();
    RunnerConsole->Output("Warning: You can only join multiplayer games in the qvxplay target.\n");
    RollbackResult_Bool(result, false);
}

void F_rollback_start_game(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Ignored without a session, and also while the game is running, so a repeated call does not
    // start it twice.
    if (g_RollbackSession && !g_Rollback.gameRunning) g_RollbackSession->StartGame();
}

// Does not destroy the session or clear the player records. It leaves a reset request in the
// record, and clearing gameRunning makes rollback_get_input and rollback_get_info refuse from here
// on.
void F_rollback_leave_game(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Run_ClearRollbackMode();
    g_Rollback.resetRequested = true;
    g_Rollback.gameRunning = false;
}

void F_rollback_get_input(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                          RValue* args) {
    // The result becomes a null object before any check, so the early return still hands the
    // script a defined value.
    RValue_Free(result);
    RValue_SetObject(result, nullptr);
    // Tested before the player is looked up, so a call made too early reports this error and not a
    // missing player_id as well.
    if (!g_Rollback.gameRunning) {
        Error_Report("Do not read player input before the game has started. Call to "
                     "rollback_get_input().");
        return;
    }
    int32_t player = 0;
    PlayerArgument(self, argc, args,
                   "Could not find player_id on this instance, you need to pass it in to "
                   "rollback_get_input().",
                   &player);
    Rollback_GetInput(result, player, g_Rollback.sessionType == ROLLBACK_SYNC_TEST);
}

// Takes the same steps as rollback_get_input: a null result, the running check, then the player
// from the argument or the instance. Only the last call differs, filling the result with that
// player's information.
void F_rollback_get_info(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                         RValue* args) {
    RValue_Free(result);
    RValue_SetObject(result, nullptr);
    if (!g_Rollback.gameRunning) {
        Error_Report("Do not read player info before the game has started. Call to "
                     "rollback_get_info().");
        return;
    }
    int32_t player = 0;
    PlayerArgument(self, argc, args,
                   "Could not find player_id on this instance, you need to pass it in to "
                   "rollback_get_info().",
                   &player);
    Rollback_PlayerInfoStruct(result, player);
}

void F_rollback_sync_on_frame(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // True only when a session exists and answers 0 to the mark; without a session the && stops
    // before the call.
    RollbackResult_Bool(result, g_RollbackSession && g_RollbackSession->MarkSyncFrame(0) == 0);
}

void Rollback_RegisterFunctions() {
    Function_AddRows(kRows);
}
