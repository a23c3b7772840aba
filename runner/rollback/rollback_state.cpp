// The rollback record, its session reset and the per-player information records.
#include "runner/rollback/rollback_state.h"

#include <cstring>

#include "runner/core/values/rvalue_copy.h"
#include "runner/lib/system/file_system_builtins.h"
#include "runner/rollback/player_avatar.h"
#include "runner/rollback/state_curves.h"

// Keeps the one shared session record and restores it at two depths. The session reset drops
// players, preferences, the frame counter and the last event; the full reset runs that first and
// then restores the settings that otherwise outlive a session, such as the input delay. Player
// records sit in a map keyed by player number, and the command-line lookup does not touch the
// record.
RollbackState g_Rollback;
std::string g_RollbackApiHost = "api.qvxplay.net";

void Rollback_ResetState() {
    RollbackState& s = g_Rollback;
    s.needPlayerObjects = true;
    s.startEventSent = s.definitionsLocked = s.resetRequested = false;
    s.connected = s.gameRunning = s.lateJoin = false;
    s.playerCount = 0;
    s.playerObjects.clear();
    s.playerInfo.clear();
    s.pendingPrefs = RollbackPrefsRecord{};
    s.playerPrefs.clear();
    s.localPlayer = -1;
    s.sessionSeed = 0;
    s.sessionType = ROLLBACK_NO_SESSION;
    s.currentFrame = 0;
    s.eventId = 0;
    // The held value is released before the field is initialised as unset, so the record does not
    // keep the last event's struct alive.
    RValue_Free(&s.eventParam);
    RValue_InitUnset(&s.eventParam);
    s.usePlayerPrefs = false;
    s.waitUntil = 0;
    // The set of curve copies lives outside this record, so it has to be cleared by its own call.
    Rollback_ForgetCurveCopies();
}

void Rollback_ResetAll() {
    Rollback_ResetState();
    RollbackState& s = g_Rollback;
    s.inputFrameDelay = -1;
    s.extraNetworkLatency = 0;
    s.playerObject = -1;
    s.playerLayer.clear();
    s.displayEvents = s.randomInput = true;
    s.manualStart = s.lateJoinAllowed = false;
    s.randomState = RandomState{};
}

void Rollback_SetPlayerInfo(int32_t player, bool guest) {
    RollbackPlayerInfo& info = g_Rollback.playerInfo[player];
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    // A new record starts at -1 and gets a sprite here; a repeated call for the same player keeps
    // the one it has.
    if (info.avatarSprite < 0) info.avatarSprite = Rollback_MakeAvatarSprite();
    info.status = "JOINED";
    info.guest = guest;
    info.userId.clear();
}

void Rollback_SetPlayerStatus(int32_t player, const char* status) {
    auto found = g_Rollback.playerInfo.find(player);
    // An unknown player is ignored; indexing the map instead would insert an empty record.
    if (found != g_Rollback.playerInfo.end()) found->second.status = status;
}

std::string Rollback_CommandLineValue(const char* key) {
    const size_t keyLength = std::strlen(key);
    for (int32_t i = 1; i < Parameter_Count(); ++i) {
        const char* p = Parameter_Get(i);
        if (!p || std::strncmp(p, key, keyLength) != 0) continue;
        const char* equals = std::strchr(p, '=');
        // Only the first "=" splits, so "api_env=a=b" gives "a=b". A matching parameter without
        // one does not end the search.
        if (equals) return equals + 1;
    }
    return "";
}

void Rollback_ShowNotice(const char*) {}
