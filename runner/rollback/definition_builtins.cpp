// The rollback built-ins that define the next session: manual start, late join, preferences,
// the player object, inputs, delays and the switches of local sessions.
#include "runner/code/builtins/arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/builtin_helpers.h"
#include "runner/rollback/rollback_builtins_rows.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_prefs.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"

namespace {

// Encodes a value, refusing one that does not fit the record.
bool Encode(const RValue* value, RollbackPrefsRecord* record) {
    // The error is raised here, so callers return on false with their stored state unchanged.
    if (Rollback_EncodePrefs(value, record)) return true;
    Error_Report("Player preferences must encode in at most %u bytes.", ROLLBACK_PREFS_MAX);
    return false;
}

} // namespace

void F_rollback_use_manual_start(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (Rollback_RefuseWhenLocked("rollback_use_manual_start")) return;
    // Set after the lock test, so a refused call leaves the flag as it was.
    g_Rollback.manualStart = true;
}

void F_rollback_use_late_join(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (Rollback_RefuseWhenLocked("rollback_use_late_join")) return;
    g_Rollback.lateJoinAllowed = true;
}

void F_rollback_use_player_prefs(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    if (Rollback_RefuseWhenLocked("rollback_use_player_prefs")) return;
    if (argc > 0) {
        // Encoding goes into a local record: if it fails, neither pendingPrefs nor usePlayerPrefs
        // has changed.
        RollbackPrefsRecord record;
        if (!Encode(&args[0], &record)) return;
        g_Rollback.pendingPrefs = record;
    }
    // Reached without an argument too, in which case preferences are switched on and any pending
    // record stays.
    g_Rollback.usePlayerPrefs = true;
}

void F_rollback_set_player_prefs(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    RollbackState& s = g_Rollback;
    // This call is not bound by the definitions lock. It needs preferences switched on and the
    // game not yet running, so it still works between creating a session and starting play.
    if (!s.usePlayerPrefs) {
        Error_Report("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
        return;
    }
    if (s.gameRunning) {
        Error_Report("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    // A call without an argument encodes undefined as the preferences.
    RValue undefined{};
    RValue_InitUndefined(&undefined);
    RollbackPrefsRecord record;
    if (!Encode(argc > 0 ? &args[0] : &undefined, &record)) return;
    // With no session, or a networked one not yet connected, the record waits in pendingPrefs.
    // Other session types need no connection and take it at once.
    if (!g_RollbackSession || (s.sessionType == ROLLBACK_NETWORKED && !s.connected)) {
        s.pendingPrefs = record;
        return;
    }
    // A nonzero return from the session means the preferences were not accepted.
    if (g_RollbackSession->SetPlayerPrefs(record.data, int32_t(record.size)) != 0)
        Error_Report("rollback_set_player_prefs failed to set the preferences.");
}

void F_rollback_get_player_prefs(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    RollbackState& s = g_Rollback;
    if (!s.usePlayerPrefs) {
        Error_Report("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
        return;
    }
    // Without an argument the local player is meant.
    const int32_t player = argc > 0 ? Arg_GetInt32(args, 0) : s.localPlayer;
    // Set before the lookups, so a player with no stored preferences reads as undefined.
    RValue_SetUndefined(result);
    // Mirrors the waiting case of rollback_set_player_prefs: before the connection, the local
    // player's own record is read back from pendingPrefs, not from the per-player map.
    if (s.sessionType == ROLLBACK_NETWORKED && !s.connected && player == s.localPlayer &&
        s.pendingPrefs.present) {
        Rollback_DecodePrefs(s.pendingPrefs, result);
        return;
    }
    // Uses find because indexing the map would add an empty entry for an unknown player.
    auto found = s.playerPrefs.find(player);
    if (found != s.playerPrefs.end() && found->second.present)
        Rollback_DecodePrefs(found->second, result);
}

void F_rollback_define_player(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const int32_t object = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    // Once locked, naming the same object again is accepted, and may still change the layer; a
    // different object is refused. The lock is known to be set here, so the helper surely reports
    // and its result is not needed.
    if (g_Rollback.definitionsLocked && object != g_Rollback.playerObject) {
        Rollback_RefuseWhenLocked("rollback_define_player");
        return;
    }
    // A missing or non-string layer leaves the earlier one in place.
    if (argc > 1 && args[1].Kind() == VALUE_STRING) g_Rollback.playerLayer = Arg_GetString(args, 1);
    g_Rollback.playerObject = object;
}

void F_rollback_define_input(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (Rollback_RefuseWhenLocked("rollback_define_input")) return;
    // An argument that is not a struct is ignored without an error.
    if (VVObjectBase* definition = RollbackArg_Struct(args, argc, 0))
        Rollback_DefineInput(definition);
}

void F_rollback_define_mock_input(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                  RValue* args) {
    if (Rollback_RefuseWhenLocked("rollback_define_mock_input")) return;
    // The struct sits at position 1, so finding one also proves that argument 0 exists for the
    // read below.
    VVObjectBase* definition = RollbackArg_Struct(args, argc, 1);
    if (definition) Rollback_DefineMockInput(Arg_GetInt32(args, 0), definition);
}

void F_rollback_define_input_frame_delay(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                         RValue* args) {
    // No lock test here: the delay may change at any time. The value is stored and, when a session
    // exists, passed on to it as well.
    if (argc < 1) return;
    g_Rollback.inputFrameDelay = Arg_GetInt32(args, 0);
    if (g_RollbackSession) g_RollbackSession->SetInputFrameDelay(g_Rollback.inputFrameDelay);
}

void F_rollback_define_extra_network_latency(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                             RValue* args) {
    if (argc < 1) return;
    // Follows the same pattern as the input delay: stored first, then handed to an existing
    // session.
    g_Rollback.extraNetworkLatency = Arg_GetInt32(args, 0);
    if (g_RollbackSession)
        g_RollbackSession->SetExtraNetworkLatency(g_Rollback.extraNetworkLatency);
}

void F_rollback_use_random_input(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    if (argc < 1) return;
    // Kept in the shared state, so the choice is recorded even when there is no session to tell.
    g_Rollback.randomInput = Arg_GetBool(args, 0);
    if (g_RollbackSession) g_RollbackSession->SetRandomInput(g_Rollback.randomInput);
}

void F_rollback_display_events(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Calling without an argument turns the display on; passing false turns it off.
    g_Rollback.displayEvents = argc > 0 ? Arg_GetBool(args, 0) : true;
}
