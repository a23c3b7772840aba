// The session events a back end reports: console lines, changes of the rollback record, and
// Other event 78 with the event's struct.
#include <cstring>
#include <string>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/random.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_prefs.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/collision/rollback_mode.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room.h"

namespace {

// Handles each session event in one switch: a case updates g_Rollback, fills the struct in param
// and breaks to the common end, which posts the event and frees param. The running and wait events
// free param themselves and return without posting. The player number event stores the local
// player, the player count and the start frame that GameRuns later relies on. Endings only set
// flags through EndSession, so their event is still posted. Message bytes pass through Text, which
// stops at the first zero or at the limit and so needs no terminator.
std::string Text(const uint8_t* data, size_t limit) {
    const void* end = std::memchr(data, 0, limit);
    return std::string(reinterpret_cast<const char*>(data),
                       end ? size_t(static_cast<const uint8_t*>(end) - data) : limit);
}

// Only marks the session as over; nothing is torn down here, so the rest of the event can still
// use the session record.
void EndSession() {
    g_Rollback.resetRequested = true;
    g_Rollback.gameRunning = false;
}

// Event 1003: the game runs.
void GameRuns() {
    RollbackState& s = g_Rollback;
    RunnerConsole->Output("Game is running! You are player %u.\n", uint32_t(s.localPlayer));
    // An entry of -1 stands for a player with no instance yet. emplace leaves an existing entry
    // alone, so an object already noted for a player is kept. A sync test enters all its players,
    // other sessions only the local one.
    if (!s.lateJoin) {
        if (s.sessionType == ROLLBACK_SYNC_TEST)
            for (int32_t p = 0; p < s.playerCount; ++p)
                s.playerObjects.emplace(p, -1);
        else
            s.playerObjects.emplace(s.localPlayer, -1);
    }
    // The other session types get their input buffers with the player number event; these two get
    // them here.
    if (s.sessionType == ROLLBACK_SINGLE_PLAYER || s.sessionType == ROLLBACK_SYNC_TEST)
        Rollback_SetupInputBuffers(s.playerCount);
    s.gameRunning = true;
    // For a late joiner the current frame is the one given with its player number; the step count
    // has to go on from there.
    Run_SetStepStamp(s.currentFrame);
    // A late joiner enters a game already under way, so the restart of random numbers and
    // animations below is not for it.
    if (s.lateJoin) return;
    // Seeding again at the start discards draws made while waiting, so players with the same seed
    // begin with the same sequence.
    Random_SetSeed(uint32_t(s.sessionSeed));
    for (CInstance* i : Rollback_ManagedInstances())
        i->image_index = 0.0f;
}

void PlayerJoined(int32_t player) {
    RunnerConsole->Output("Player %d joined the game.\n", player);
    // Without a player layer there is nowhere to create the object, and the join gives only the
    // console line and the posted event.
    CLayer* layer = Rollback_PlayerLayer();
    if (!layer) return;
    Rollback_CreatePlayerObject(layer, player);
}

} // namespace

namespace Rollback {

bool LFSessionListener::OnEvent(const RollbackEventRecord& r) {
    RollbackState& s = g_Rollback;
    RValue param{};
    // The struct belongs to param, so every way out of this method must free param, the early
    // returns included.
    VVObjectBase* p = Struct_CreateValue(&param);
    switch (r.type) {
    case ROLLBACK_EVENT_CONNECTED:
        RunnerConsole->Output("Connected to player %d.\n", r.a);
        // Assignment and not emplace: a player who connects again starts with no instance, even if
        // an old entry is still there.
        s.playerObjects[r.a] = -1;
        p->AddReal("player_id", r.a, 0);
        break;
    case ROLLBACK_EVENT_SYNCHRONIZING:
        // Printed for the first step only, where one step of r.c is 100 / r.c percent: a total of
        // 5 prints 20%. The test for zero guards the division.
        if (r.b == 1 && r.c != 0)
            RunnerConsole->Output("Synchronizing with player %d, progress: %d%%\n", r.a, 100 / r.c);
        p->AddReal("player_id", r.a, 0);
        p->AddReal("count", r.b, 0);
        p->AddReal("total", r.c, 0);
        break;
    case ROLLBACK_EVENT_SYNCHRONIZED:
        RunnerConsole->Output("Synchronized with player %d.\n", r.a);
        p->AddReal("player_id", r.a, 0);
        break;
    case ROLLBACK_EVENT_RUNNING:
        RValue_Free(&param);
        GameRuns();
        return true;
    case ROLLBACK_EVENT_DISCONNECTED: {
        RunnerConsole->Output("Disconnected from player %u.\n", uint32_t(r.a));
        auto found = s.playerObjects.find(r.a);
        if (found != s.playerObjects.end()) {
            // -1 means that no instance was created for this player, so there is nothing to
            // destroy, but the entry is erased all the same.
            if (found->second != -1)
                Instance_DestroyByTarget(nullptr, nullptr, found->second, true, false);
            s.playerObjects.erase(found);
        }
        Rollback_SetPlayerStatus(r.a, "DISCONNECTED");
        p->AddReal("player_id", r.a, 0);
        break;
    }
    case ROLLBACK_EVENT_WAIT: {
        const double fps = g_FrameClock.GetFPS();
        // Turns a number of frames into microseconds from now: 3 frames at 60 per second give
        // 50000. A frame rate of zero or less counts as 60, which avoids a division by zero.
        s.waitUntil = Timing_Time() + int64_t(double(r.a) * 1000000.0 / (fps > 0 ? fps : 60.0));
        RValue_Free(&param);
        return true;
    }
    case ROLLBACK_EVENT_INTERRUPTED:
        RunnerConsole->Output("Connection to player %u interrupted, timeout: %d\n", uint32_t(r.a),
                              r.b);
        Rollback_SetPlayerStatus(r.a, "INTERRUPTED");
        p->AddReal("player_id", r.a, 0);
        p->AddReal("timeout", r.b, 0);
        break;
    case ROLLBACK_EVENT_RESUMED:
        RunnerConsole->Output("Connection to player %u resumed.\n", uint32_t(r.a));
        Rollback_SetPlayerStatus(r.a, "RESUMED");
        p->AddReal("player_id", r.a, 0);
        break;
    case ROLLBACK_EVENT_GAME_FULL:
        RunnerConsole->Output("Game is full!\n");
        EndSession();
        break;
    case ROLLBACK_EVENT_PLAYER_NUMBER:
        RunnerConsole->Output("Server says you are player %d of total %d players.\n", r.a, r.b);
        // A session has 1 to 4 players; a server that says otherwise cannot be played with.
        if (r.b < 1 || r.b > ROLLBACK_MAX_PLAYERS || r.a < 0 || r.a >= r.b) {
            // Nothing from the event has been stored yet, so the session record keeps its earlier
            // player number and count.
            RunnerConsole->Output("Player number out of range, ending the session.\n");
            EndSession();
            break;
        }
        Random_SetSeed(uint32_t(s.sessionSeed));
        s.currentFrame = 0;
        // A frame of zero or more marks a late join and replaces the 0 set above; a negative one
        // means a start from frame 0.
        if (r.c >= 0) {
            s.lateJoin = true;
            s.currentFrame = r.c;
        }
        s.localPlayer = r.a;
        s.playerCount = r.b;
        s.connected = true;
        // The delay and latency settings go to the session only if one exists. Preferences are
        // sent only when they are in use and some are pending.
        if (g_RollbackSession) {
            g_RollbackSession->SetInputFrameDelay(s.inputFrameDelay);
            g_RollbackSession->SetExtraNetworkLatency(s.extraNetworkLatency);
            if (s.usePlayerPrefs && s.pendingPrefs.present)
                g_RollbackSession->SetPlayerPrefs(s.pendingPrefs.data,
                                                  int32_t(s.pendingPrefs.size));
        }
        Rollback_SetupInputBuffers(r.b);
        p->AddReal("player_id", r.a, 0);
        p->AddReal("num_players", r.b, 0);
        break;
    case ROLLBACK_EVENT_VERSION:
        RunnerConsole->Output("Client version unsupported\n");
        EndSession();
        break;
    case ROLLBACK_EVENT_PROTOCOL: {
        // The text starts at the second byte, so the limit is one less than the array to stay
        // inside it.
        const std::string error = Text(r.data + 1, sizeof r.data - 1);
        RunnerConsole->Output("Unsupported protocol version. Error: %s\n", error.c_str());
        Rollback_ShowNotice(error.c_str());
        EndSession();
        break;
    }
    case ROLLBACK_EVENT_ENDED: {
        const std::string error = Text(r.data, sizeof r.data);
        RunnerConsole->Output("The game has ended. Error: %s\n", error.c_str());
        // The notice shows the back end's own text, which may be empty.
        Rollback_ShowNotice(error.c_str());
        Run_ClearRollbackMode();
        EndSession();
        break;
    }
    case ROLLBACK_EVENT_CHAT: {
        const std::string text = Text(r.data, ROLLBACK_CHAT_MAX);
        // snprintf cuts the notice to fit, while the struct below gets the message as Text
        // returned it.
        char notice[512];
        // A recipient of -1 addresses everyone.
        if (r.b == -1)
            std::snprintf(notice, sizeof notice,
                          "Received chat message from player %d to everyone: \"%s\".", r.a,
                          text.c_str());
        else
            std::snprintf(notice, sizeof notice,
                          "Received chat message from player %d to %d: \"%s\".", r.a, r.b,
                          text.c_str());
        RunnerConsole->Output("%s\n", notice);
        if (s.displayEvents) Rollback_ShowNotice(notice);
        p->AddString("message", text.c_str(), 0);
        p->AddReal("from", r.a, 0);
        p->AddReal("to", r.b, 0);
        break;
    }
    case ROLLBACK_EVENT_PREFS: {
        RunnerConsole->Output("Preferences set for player %d.\n", r.a);
        RollbackPrefsRecord& record = s.playerPrefs[r.a];
        // Clearing the record first keeps bytes of earlier, longer preferences from staying behind
        // the new ones.
        record = RollbackPrefsRecord{};
        // Limits the reported size to the range from 0 to ROLLBACK_PREFS_MAX before it is used for
        // the copy: -5 becomes 0, and one above the maximum becomes the maximum.
        const uint32_t size = r.b < 0                              ? 0
                              : uint32_t(r.b) > ROLLBACK_PREFS_MAX ? ROLLBACK_PREFS_MAX
                                                                   : uint32_t(r.b);
        record.size = size;
        record.present = true;
        std::memcpy(record.data, r.data, size);
        RValue prefs{};
        // Decoded from the stored record, so scripts see the preferences at the limited size.
        Rollback_DecodePrefs(record, &prefs);
        p->AddRValue("preferences", &prefs, 0);
        RValue_Free(&prefs);
        p->AddReal("player_id", r.a, 0);
        break;
    }
    case ROLLBACK_EVENT_LATENCY:
        RunnerConsole->Output("Latency too high, not allowed to join game.\n");
        EndSession();
        break;
    case ROLLBACK_EVENT_JOINED:
        PlayerJoined(r.a);
        break;
    // An unknown type changes no state but is still posted, with an empty struct.
    default:
        break;
    }
    // The struct must still be alive while the event runs, so param is freed only afterwards.
    Rollback_PostEvent(78, r.type, &param);
    RValue_Free(&param);
    return true;
}

} // namespace Rollback
