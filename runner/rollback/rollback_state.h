// The process-wide record of the rollback session that the built-ins read and write: players,
// preferences, the frame counter, the last event and the settings of the next session.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runner/core/util/random.h"
#include "runner/core/values/rvalue.h"

// Session types.
constexpr int32_t ROLLBACK_SINGLE_PLAYER = 0;
constexpr int32_t ROLLBACK_SYNC_TEST = 1;
constexpr int32_t ROLLBACK_NETWORKED = 2;
constexpr int32_t ROLLBACK_NO_SESSION = 3;
// The players a session may have.
constexpr int32_t ROLLBACK_MAX_PLAYERS = 4;

// The encoded bytes of one player's preferences.
constexpr uint32_t ROLLBACK_PREFS_MAX = 800;
struct RollbackPrefsRecord {
    uint32_t size = 0;
    bool present = false;
    uint8_t data[ROLLBACK_PREFS_MAX] = {};
};

struct RollbackPlayerInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool guest = false;
    std::string userId;
};

struct RollbackState {
    bool needPlayerObjects = true;
    bool startEventSent = false;
    bool definitionsLocked = false;
    bool resetRequested = false;
    bool connected = false;
    bool gameRunning = false;
    bool lateJoin = false;
    int32_t playerCount = 0;
    std::map<int32_t, int32_t> playerObjects;
    std::map<int32_t, RollbackPlayerInfo> playerInfo;
    int32_t localPlayer = -1;
    int32_t inputFrameDelay = -1;
    int32_t extraNetworkLatency = 0;
    int32_t sessionSeed = 0;
    int32_t playerObject = -1;
    std::string playerLayer;
    int32_t sessionType = ROLLBACK_NO_SESSION;
    bool displayEvents = true;
    bool randomInput = true;
    bool manualStart = false;
    bool lateJoinAllowed = false;
    bool usePlayerPrefs = false;
    RollbackPrefsRecord pendingPrefs;
    std::map<int32_t, RollbackPrefsRecord> playerPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    RValue eventParam{}; // a struct value, or unset before the first event
    RandomState randomState{};
    int64_t waitUntil = 0;
};

extern RollbackState g_Rollback;
// The web API host that rollback_api_server names.
extern std::string g_RollbackApiHost;

// The fields marked for the session reset go back to their defaults.
void Rollback_ResetState();
// Every field back to its start-up default (tests and shut-down).
void Rollback_ResetAll();

// Finds or inserts the player's record and fills all its fields.
void Rollback_SetPlayerInfo(int32_t player, bool guest);
// Replaces the status of a known player.
void Rollback_SetPlayerStatus(int32_t player, const char* status);

// The value after the first "=" of the first command-line parameter (from index 1) that begins
// with the key and holds a "="; empty when none.
std::string Rollback_CommandLineValue(const char* key);
// The hook for on-screen notices; shows nothing.
void Rollback_ShowNotice(const char* text);
