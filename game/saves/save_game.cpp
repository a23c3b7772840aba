// scr_save_game: the slot's player file and the current world's file as one pair, then the
// settings. The world's text is taken in the frame of the save and its file written beside the
// pair on a worker thread; then the player file is written beside it and both are put in place,
// so that a run cut short anywhere leaves the old pair or the new one. The old world file is
// moved aside until the player file is in place, and goes back when it cannot be.
#include <string>
#include <utility>

#include "game/saves/save_files.h"
#include "game/link/game_entries.h"
#include "game/link/game_script.h"
#include "game/player/inventory.h"
#include "runner/core/threads/game_clock.h"

GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_VAR(in_boat)
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_rename)
GAME_FUNCTION(file_delete)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kObjPlayer = 103;

// Shared texts of a world file a frame's wait for its write takes, while the clock follows the
// frames: about a frame's worth of the worker's work.
constexpr size_t kPiecesAFrame = 512;

void (*g_stepHook)(int32_t step) = nullptr;

void Step(int32_t step) {
    if (g_stepHook) g_stepHook(step);
}

CValue PlayerText(VVObjectBase* self) {
    const CValue player = kObjPlayer;
    const CValue data = Game_Call(
        self, f_new_struct, "rm", Game_GetBuiltin(self, v_room), "x", Game_GetOf(player, v_x), "y",
        Game_GetOf(player, v_y), "life", Game_GetOf(player, v_life), "food",
        Game_GetOf(player, v_food), "inventory", Game_GetOf(player, v_inventory), "visited_worlds",
        Game_GetOf(player, v_visited_worlds), "in_boat", Game_GetOf(player, v_in_boat));
    return Game_Call(self, f_json_stringify, data);
}

bool Exists(VVObjectBase* self, const std::string& name) {
    return Game_Call(self, f_file_exists, name).Bool();
}

bool Rename(VVObjectBase* self, const std::string& from, const std::string& to) {
    return Game_Call(self, f_file_rename, from, to).Bool();
}

// The save under way: its world file is being written beside the pair, under the names of the
// slot it was started in.
struct CSaveUnderWay {
    bool underWay = false;
    // Frames the write has been waited for while the clock follows the frames.
    int32_t frames = 0;
    std::string slot;
    std::string world;
    std::string playerText;
};

CSaveUnderWay g_save;
bool g_lastSaved = true;

// A save that failed: each world file placed goes back beside and each old one back in place,
// then the player file beside goes and with it the save, so the old pair is whole. Each step
// leaves files that the next recovery settles: while the player file beside is there, the save
// is finished instead, so a rename that fails here loses neither pair.
void PutBack(VVObjectBase* self, const SaveFile_WorldMoves& moves) {
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world) {
        const std::string name = SaveFile_WorldName(g_save.slot, world);
        if (moves.placed[world] && !Rename(self, name, name + SaveFile_Beside)) return;
        if (moves.aside[world] && !Rename(self, name + SaveFile_Aside, name)) return;
    }
    const std::string player = SaveFile_PlayerName(g_save.slot) + SaveFile_Beside;
    if (Exists(self, player) && !Game_Call(self, f_file_delete, player).Bool()) return;
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        Game_Call(self, f_file_delete, SaveFile_WorldName(g_save.slot, world) + SaveFile_Beside);
}

// Writes the player file beside the world file that was written, then puts the pair in place.
bool PutPairInPlace(VVObjectBase* self, bool saved) {
    const std::string player = SaveFile_PlayerName(g_save.slot);
    if (saved) {
        Step(1);
        saved = SaveFile_Write(self, player + SaveFile_Beside, g_save.playerText);
    }
    SaveFile_WorldMoves moves;
    if (saved) {
        Step(2);
        saved = SaveFile_PlaceWorlds(self, g_save.slot, moves);
    }
    if (saved) {
        Step(3);
        saved = Rename(self, player + SaveFile_Beside, player);
    }
    if (!saved) {
        PutBack(self, moves);
        SaveFile_Tell(self, "The game could not be saved.");
        return false;
    }
    Step(4);
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        Game_Call(self, f_file_delete, SaveFile_WorldName(g_save.slot, world) + SaveFile_Aside);
    Game_Script(lfc_Script_scr_save_settings, self);
    return true;
}

// True while the world file of the save under way is still being written.
bool SaveWriting() {
    return g_save.underWay && !SaveWriter_Ended();
}

} // namespace

void SaveFile_SetStepHook(void (*hook)(int32_t step)) {
    g_stepHook = hook;
}

bool SaveFile_SaveGame(VVObjectBase* self) {
    // Without a player there is no game to save, and the slot's files stay as they are.
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return true;
    // While a road into a world waits the world it read stays as it was read: a save asked for
    // meanwhile is ignored, as the road's own presses are.
    if (SaveFile_EntryUnderWay()) return false;
    // A stack still held on the pointer is saved with the inventory.
    Inventory_StowHand(self);
    // A save still being written goes in place first (saves never interleave), then what a save
    // cut short left is finished or dropped; a slot that cannot be settled is not written over.
    const std::string slot = SaveFile_Slot(self);
    if (!SaveFile_Recover(self, slot)) {
        g_lastSaved = false;
        SaveFile_Tell(self, "The game could not be saved.");
        return false;
    }
    std::string world;
    SaveWriter_Pieces pieces;
    const bool hasWorld = SaveFile_WorldText(self, world, pieces);
    g_save.playerText = PlayerText(self).Text();
    g_save.underWay = true;
    g_save.frames = 0;
    g_save.slot = slot;
    g_save.world = hasWorld ? world + SaveFile_Beside : "";
    if (!hasWorld) return SaveFile_FinishSave(self);
    if (!SaveWriter_Start(g_save.world, std::move(pieces))) {
        g_save.underWay = false;
        g_lastSaved = false;
        Game_Call(self, f_show_debug_message, "Save file " + g_save.world + " not written");
        SaveFile_Tell(self, "The game could not be saved.");
        return false;
    }
    return true;
}

bool SaveFile_FinishSave(VVObjectBase* self) {
    if (!g_save.underWay) return true;
    g_save.underWay = false;
    bool saved = SaveWriter_Wait();
    if (!saved) Game_Call(self, f_show_debug_message, "Save file " + g_save.world + " not written");
    g_lastSaved = PutPairInPlace(self, saved);
    return g_lastSaved;
}

bool SaveFile_SaveUnderWay() {
    return g_save.underWay;
}


bool SaveFile_LastSaved() {
    return g_lastSaved;
}

bool SaveFile_SaveWaits() {
    if (!GameClock_FollowsFrames()) return SaveWriting();
    if (!g_save.underWay) return false;
    // Each frame waits for a share of the write: the frame the pair goes in place in depends on
    // the world's texts, not on the worker's speed.
    return SaveWriter_Held() || !SaveWriter_WaitForPieces(size_t(++g_save.frames) * kPiecesAFrame);
}

void SaveFile_PollSave(VVObjectBase* self) {
    if (g_save.underWay && !SaveFile_SaveWaits()) SaveFile_FinishSave(self);
}

GAME_SCRIPT(scr_save_game) {
    SaveFile_SaveGame(call.self);
    return CValue();
}
