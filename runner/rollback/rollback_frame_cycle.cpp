// The rollback frame: the session reset, polling, the local input, the simulated frames, and
// the draw and collection parts of the normal frame around them.
#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/random.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/managed_lock.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"

namespace {

// Runs the game's frame while a session exists: Rollback_Frame polls the session, takes local
// input, simulates, draws and collects garbage. Simulation goes through Rollback_SyncOnFrame,
// which is reached from RunningFrame and also from the listener's AdvanceFrame, so a back end can
// have frames run too. The game's random generator is swapped in around polling and simulation and
// swapped out for drawing. Session flags, the frame number and the event parameter live in
// g_Rollback.
VVObjectBase* EventParamRoot() {
    return g_Rollback.eventParam.Kind() == VALUE_OBJECT ? g_Rollback.eventParam.pObj : nullptr;
}

// The normal generator's state while the rollback game's is active.
RandomState g_normalRandom;

// Must be paired with LeaveGameRandom. Entering twice in a row would overwrite the saved normal
// state with the game's own.
void EnterGameRandom() {
    Random_SaveState(&g_normalRandom);
    Random_RestoreState(&g_Rollback.randomState);
    RandomSeedReadOnly = true;
}

void LeaveGameRandom() {
    RandomSeedReadOnly = false;
    Random_SaveState(&g_Rollback.randomState);
    Random_RestoreState(&g_normalRandom);
}

void Reset() {
    RunnerConsole->Output("Resetting the game state\n");
    g_RollbackSession.reset();
    Rollback_ResetState();
    Run_SetFrameOverride(nullptr);
    Run_SetDeferManagedDestroy(0);
    Rollback_ClearInputBuffers();
}

void RunningFrame() {
    RollbackState& s = g_Rollback;
    bool roomChange = false;
    if (!s.startEventSent) {
        // Set before the event is posted, so the first start is announced once per session state,
        // even if the event asks for another room.
        s.startEventSent = true;
        RValue param{};
        Rollback_StartParam(&param, true, s.lateJoin);
        Rollback_PostEvent(77, 0, &param);
        RValue_Free(&param);
        roomChange = PendingRoom != PENDING_ROOM_NONE;
    }
    if (roomChange) return;
    if (s.needPlayerObjects) {
        s.needPlayerObjects = false;
        Rollback_CheckPersistentReferences();
        if (!s.lateJoin) Rollback_CreatePlayerObjects();
    }
    // Without a local player there is no input to add, so the frame is simulated straight away.
    if (s.localPlayer == -1) {
        Rollback_SyncOnFrame();
        return;
    }
    const std::vector<uint8_t>& input = Rollback_EncodeLocalInput();
    // A result other than 0 means the input was not taken, and no frame is simulated this time.
    if (g_RollbackSession &&
        g_RollbackSession->AddLocalInput(s.localPlayer, input.data(), int32_t(input.size())) == 0)
        Rollback_SyncOnFrame();
}

} // namespace

void Rollback_PostEvent(int32_t subtype, int64_t id, RValue* param) {
    static bool rooted = false;
    if (!rooted) {
        rooted = true;
        // The parameter is held in g_Rollback, outside any instance, so the collector needs a root
        // for it. One registration serves the whole run.
        GC_AddRootSource(EventParamRoot);
    }
    g_Rollback.eventId = id;
    RValue_Free(&g_Rollback.eventParam);
    RValue_CopyInto(&g_Rollback.eventParam, param);
    // While a room change is pending, the id and parameter are stored but no event runs.
    if (PendingRoom == PENDING_ROOM_NONE) PerformEventAll(EVENT_OTHER, subtype);
}

void Rollback_StartParam(RValue* out, bool firstStart, bool lateJoin) {
    VVObjectBase* s = Struct_CreateValue(out);
    s->AddReal("num_players", g_Rollback.playerCount, 0);
    s->AddReal("player_id", g_Rollback.localPlayer, 0);
    s->AddBool("first_start", firstStart, 0);
    s->AddBool("late_join", lateJoin, 0);
}

void Rollback_Frame(RunFrameState* state) {
    RollbackState& s = g_Rollback;
    // A requested reset is carried out here, before this frame makes any call on the session that
    // Reset destroys.
    if (s.resetRequested) {
        Reset();
        return;
    }
    if (!g_RollbackSession) return;
    EnterGameRandom();
    Run_FrameStartPart();
    g_RollbackSession->Poll();
    if (s.waitUntil != 0) {
        // Until the time is reached, the session is still polled and garbage collected, but input,
        // simulation and drawing are skipped.
        if (Timing_Time() < s.waitUntil) {
            Run_GCPart();
            LeaveGameRandom();
            return;
        }
        s.waitUntil = 0;
    }
    Run_IOPart();
    if (!s.gameRunning) {
        Rollback_LockManaged("Managed object can't be changed before the game has started");
        Run_UpdateWrapper(state);
        Rollback_UnlockManaged();
    } else {
        RunningFrame();
    }
    LeaveGameRandom();
    // Drawing happens with the normal generator active, so random calls in draw events do not
    // advance the state the simulation depends on.
    Rollback_LockManaged("Managed object can't be changed during the draw event");
    Run_DrawPart();
    Rollback_UnlockManaged();
    EnterGameRandom();
    Run_GCPart();
    LeaveGameRandom();
}

bool Rollback_SyncOnFrame() {
    RollbackState& s = g_Rollback;
    RollbackInputState& in = g_RollbackInputs;
    if (!g_RollbackSession) return false;
    int32_t disconnected[8] = {};
    if (g_RollbackSession->SynchronizeInputs(in.frame.data(), int32_t(in.frame.size()),
                                             disconnected) != 0)
        return false;
    Rollback_CopyFrameInputs();
    Run_UpdateWrapper(Run_GetFrameState());
    // The update runs game code that may request a reset or end the session, so both are checked
    // before the session is used again.
    if (s.resetRequested || !g_RollbackSession) return false;
    if (PendingRoom != PENDING_ROOM_NONE) {
        // A room change needs the session's consent. If it is refused, the pending room is dropped
        // and the frame number stays put, so the same frame can run again.
        if (g_RollbackSession->MarkSyncFrame(1) != 0) {
            RunnerConsole->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun "
                                  "the frame.\n",
                                  long(s.currentFrame), PendingRoom);
            PendingRoom = PENDING_ROOM_NONE;
            return false;
        }
        RunnerConsole->Output("Success sync_on_frame: %ld, change room to %d.\n",
                              long(s.currentFrame), PendingRoom);
    }
    ++s.currentFrame;
    Run_SetStepStamp(s.currentFrame);
    Run_SetFrameValue(g_RollbackSession->GetConfirmedFrame());
    if (PendingRoom != PENDING_ROOM_NONE) {
        if (Run_HandleRoomChangePart()) return false;
        Rollback_CheckPersistentReferences();
        // The new room needs its own player instances, made before the start event is posted with
        // first_start false.
        Rollback_CreatePlayerObjects();
        RValue param{};
        Rollback_StartParam(&param, false, false);
        Rollback_PostEvent(77, 0, &param);
        RValue_Free(&param);
    }
    g_RollbackSession->AdvanceFrame();
    return true;
}
