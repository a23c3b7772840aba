// The player objects created for every player of the session, and the player-info struct.
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_prefs.h"
#include "runner/rollback/rollback_state.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

namespace {

// Creates one instance per session player, fills in its player_* variables and runs its creation
// events, and also builds the struct that describes a player to scripts. Both paths look the
// player up in g_Rollback.playerInfo through InfoOf and fall back to LocalName when there is no
// record. Rollback_CreatePlayerObjects finds the layer once and then handles each player listed in
// g_Rollback.playerObjects, whose values become the new instance ids.
const RollbackPlayerInfo* InfoOf(int32_t player) {
    auto found = g_Rollback.playerInfo.find(player);
    return found == g_Rollback.playerInfo.end() ? nullptr : &found->second;
}

// A player without a record is named only in local sessions.
bool LocalName(int32_t player, std::string* name) {
    // In a sync test, player 1 without a record becomes "local player 1". On failure the name is
    // left untouched, and neither caller goes on to set player_name.
    if (g_Rollback.playerCount == 1 || g_Rollback.sessionType == ROLLBACK_SYNC_TEST) {
        *name = "local player " + std::to_string(player);
        return true;
    }
    Error_Report("Failed to get user info for player_id %d.", player);
    return false;
}

} // namespace

CLayer* Rollback_PlayerLayer() {
    // An empty configured name falls back to "Instances". Having no current room ends in the same
    // error as a missing layer.
    const std::string& name = g_Rollback.playerLayer;
    CLayer* layer = Run_CurrentRoom ? Layer_FindByName(Run_CurrentRoom,
                                                       name.empty() ? "Instances" : name.c_str())
                                    : nullptr;
    if (!layer)
        Error_Report("Could not get the layer to create players. You should pass layer name to the "
                     "rollback_define_player function or create Instances layer.");
    return layer;
}

void Rollback_CreatePlayerObjects() {
    RunnerConsole->Output("Creating %d player objects in room.\n",
                          int32_t(g_Rollback.playerObjects.size()));
    CLayer* layer = Rollback_PlayerLayer();
    if (!layer) return;
    // The keys are copied first because Rollback_CreatePlayerObject writes to this map and runs
    // creation events while the loop is going.
    std::vector<int32_t> players;
    for (const auto& [player, instance] : g_Rollback.playerObjects)
        players.push_back(player);
    for (int32_t player : players)
        Rollback_CreatePlayerObject(layer, player);
}

void Rollback_CreatePlayerObject(CLayer* layer, int32_t player) {
    RunnerConsole->Output("Creating player object for player %d.\n", player);
    const int32_t object = g_Rollback.playerObject;
    // With -1 the game makes its own player objects, so nothing is created and the map entry stays
    // as it was.
    if (object == -1) {
        RunnerConsole->Output("If player objects are created manually, make sure they are managed "
                              "or multiplayer may not work correctly.\n");
        return;
    }
    if (!Object_Exists(object)) {
        RunnerConsole->Output("Could not find the provided player object: %d.\n", object);
        return;
    }
    CInstance* instance = Run_CurrentRoom->CreateInstanceOnLayer(0.0f, 0.0f, layer, object);
    if (!instance) return;
    if (!instance->IsManaged()) {
        Error_Report("Player objects must be managed when running multiplayer games.");
        return;
    }
    // Stored before the creation events run, so code in them already finds this instance under its
    // player.
    g_Rollback.playerObjects[player] = instance->id;
    const RollbackPlayerInfo* info = InfoOf(player);
    std::string name;
    if (info)
        name = info->name;
    else if (!LocalName(player, &name))
        return;
    instance->AddString("player_name", name.c_str(), 0);
    instance->AddReal("player_id", player, 0);
    instance->AddBool("player_local", player == g_Rollback.localPlayer, 0);
    instance->AddString("player_avatar_url", info ? info->avatarUrl.c_str() : "", 0);
    instance->AddReal("player_avatar_sprite", info ? info->avatarSprite : -1, 0);
    instance->AddString("player_type", info && info->guest ? "Guest" : "User", 0);
    instance->AddString("player_user_id", info ? info->userId.c_str() : "", 0);
    // A player with no stored preferences gets player_prefs as undefined, so the variable exists
    // either way.
    RValue prefs{};
    RValue_InitUndefined(&prefs);
    auto found = g_Rollback.playerPrefs.find(player);
    if (found != g_Rollback.playerPrefs.end()) Rollback_DecodePrefs(found->second, &prefs);
    instance->AddRValue("player_prefs", &prefs, 0);
    RValue_Free(&prefs);
    // The events come after the variables so that Pre-Create and Create code can read them.
    PerformEventInstance(instance, instance, EVENT_PRE_CREATE, 0);
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    instance->SetCreated(true);
}

void Rollback_PlayerInfoStruct(RValue* out, int32_t player) {
    VVObjectBase* s = Struct_CreateValue(out);
    // The struct is made before this check, so a bad index still leaves an empty struct in out.
    // With two players, 0 and 1 are valid.
    if (player < 0 || player >= g_Rollback.playerCount) {
        Error_Report("Info player_id %d is out of range.", player);
        return;
    }
    if (const RollbackPlayerInfo* info = InfoOf(player)) {
        s->AddString("player_name", info->name.c_str(), 0);
        s->AddString("player_avatar_url", info->avatarUrl.c_str(), 0);
        s->AddReal("player_avatar_sprite", info->avatarSprite, 0);
        s->AddString("player_type", info->guest ? "Guest" : "User", 0);
        s->AddString("player_user_id", info->userId.c_str(), 0);
        return;
    }
    std::string name;
    if (LocalName(player, &name)) s->AddString("player_name", name.c_str(), 0);
}
