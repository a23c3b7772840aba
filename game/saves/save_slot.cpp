// The slot's pair of files: their names, finishing or dropping a save that was cut short, and
// telling the player what became of a save or a load.
#include "game/saves/save_files.h"
#include "game/saves/world_check.h"
#include "game/link/game_script.h"

#include <utility>
#include <vector>

GAME_VAR(SAVE_SLOT)
GAME_FUNCTION(string)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_rename)
GAME_FUNCTION(file_delete)
GAME_FUNCTION(file_find_first)
GAME_FUNCTION(file_find_next)
GAME_FUNCTION(file_find_close)
GAME_FUNCTION(show_debug_message)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
const char* const kWorldNames[SaveFile_WorldCount] = {"overworld", "caves"};

// The kept world and the file it is of (empty when none is kept).
std::string g_checkedName;
std::unique_ptr<CCheckedWorld> g_checked;

bool Exists(VVObjectBase* self, const std::string& name) {
    return Game_Call(self, f_file_exists, name).Bool();
}

bool Rename(VVObjectBase* self, const std::string& from, const std::string& to) {
    return Game_Call(self, f_file_rename, from, to).Bool();
}

// The save whose both files were written goes in place as a save puts its pair there. Kept until
// the end, the player file beside marks the save as one to finish, so a rename that fails leaves
// it to be retried with every world's file kept.
bool FinishPair(VVObjectBase* self, const std::string& slot) {
    SaveFile_WorldMoves moves;
    const std::string player = SaveFile_PlayerName(slot);
    return SaveFile_PlaceWorlds(self, slot, moves) &&
           Rename(self, player + SaveFile_Beside, player);
}

// A save that never wrote its player file is dropped. A world file moved aside whose place is
// empty is the only copy of that world, and goes back.
bool DropUnfinished(VVObjectBase* self, const std::string& slot) {
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world) {
        const std::string name = SaveFile_WorldName(slot, world);
        Game_Call(self, f_file_delete, name + SaveFile_Beside);
        if (!Exists(self, name) && Exists(self, name + SaveFile_Aside) &&
            !Rename(self, name + SaveFile_Aside, name))
            return false;
    }
    return true;
}

// Deletes what a write of the named file (or of it written beside) cut short left: the runner
// writes a file as a hidden temporary one first.
void DropWriteLeftovers(VVObjectBase* self, const std::string& name) {
    std::vector<std::string> found;
    for (std::string f = Game_Call(self, f_file_find_first, "." + name + "*.tmp", 0).Text();
         !f.empty(); f = Game_Call(self, f_file_find_next).Text())
        found.push_back(f);
    Game_Call(self, f_file_find_close);
    for (const std::string& f : found)
        Game_Call(self, f_file_delete, f);
}

} // namespace

std::string SaveFile_Slot(VVObjectBase* self) {
    return Game_Call(self, f_string, Game_GetGlobal(v_SAVE_SLOT)).Text();
}

std::string SaveFile_PlayerName(const std::string& slot) {
    return "player" + slot + ".json";
}

std::string SaveFile_WorldName(const std::string& slot, int32_t world) {
    return "world" + std::to_string(world) + "_" + slot + ".json";
}

std::string SaveFile_PlayerName(VVObjectBase* self) {
    return SaveFile_PlayerName(SaveFile_Slot(self));
}

std::string SaveFile_WorldName(VVObjectBase* self, int32_t world) {
    return SaveFile_WorldName(SaveFile_Slot(self), world);
}

bool SaveFile_PlaceWorlds(VVObjectBase* self, const std::string& slot,
                          SaveFile_WorldMoves& moves) {
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world) {
        const std::string name = SaveFile_WorldName(slot, world);
        if (!Exists(self, name + SaveFile_Beside)) continue;
        if (Exists(self, name)) {
            if (!Rename(self, name, name + SaveFile_Aside)) return false;
            moves.aside[world] = true;
        }
        if (!Rename(self, name + SaveFile_Beside, name)) return false;
        moves.placed[world] = true;
    }
    return true;
}

int32_t SaveFile_WorldOfRoom(const CValue& room) {
    if (room == CValue(kRoomOverworld)) return 0;
    if (room == CValue(kRoomCaves)) return 1;
    return -1;
}

// The player file is written beside last: once it is there, the world file beside it is whole
// and the pair goes in place; without it, the world file beside is from a save that never
// finished.
bool SaveFile_Recover(VVObjectBase* self, const std::string& slot) {
    // A save still being written goes in place before the slot's files are looked at.
    SaveFile_FinishSave(self);
    const std::string player = SaveFile_PlayerName(slot);
    const bool settled = Exists(self, player + SaveFile_Beside) ? FinishPair(self, slot)
                                                                 : DropUnfinished(self, slot);
    if (!settled) {
        Game_Call(self, f_show_debug_message,
                  "Save slot \"" + slot + "\" could not be recovered: a file could not be renamed");
        return false;
    }
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world) {
        const std::string name = SaveFile_WorldName(slot, world);
        Game_Call(self, f_file_delete, name + SaveFile_Aside);
        DropWriteLeftovers(self, name);
    }
    DropWriteLeftovers(self, player);
    return true;
}

bool SaveFile_SlotSaved(VVObjectBase* self) {
    const std::string slot = SaveFile_Slot(self);
    return !SaveFile_Recover(self, slot) || Exists(self, SaveFile_PlayerName(slot));
}

bool SaveFile_WorldEnterable(VVObjectBase* self, int32_t world) {
    SaveFile_FinishEntry(self);
    SaveFile_DropWorld();
    if (world < 0) return true;
    const std::string slot = SaveFile_Slot(self);
    if (!SaveFile_Recover(self, slot)) {
        SaveFile_TellClosed(self, world);
        return false;
    }
    const std::string name = SaveFile_WorldName(slot, world);
    if (!Exists(self, name)) return true;
    // One world file is checked at a time: a road into a world still waiting for its check went
    // first.
    CWorldCheck check;
    check.Start(name, true);
    check.Finish(self);
    if (check.Whole()) {
        SaveFile_KeepWorld(name, check.TakeWorld());
        return true;
    }
    SaveFile_TellClosed(self, world);
    return false;
}

void SaveFile_TellClosed(VVObjectBase* self, int32_t world) {
    SaveFile_Tell(self, std::string("The way is closed: the saved ") + kWorldNames[world] +
                            " of slot \"" + SaveFile_Slot(self) + "\" could not be read.");
}

void SaveFile_KeepWorld(const std::string& name, std::unique_ptr<CCheckedWorld> world) {
    g_checkedName = name;
    g_checked = std::move(world);
}

std::unique_ptr<CCheckedWorld> SaveFile_TakeWorld(const std::string& name) {
    std::unique_ptr<CCheckedWorld> world;
    if (!g_checkedName.empty() && g_checkedName == name) world = std::move(g_checked);
    SaveFile_DropWorld();
    return world;
}

void SaveFile_DropWorld() {
    g_checkedName.clear();
    g_checked.reset();
}

void SaveFile_DropWorldOf(const std::string& name) {
    if (g_checkedName == name) SaveFile_DropWorld();
}

void SaveFile_Tell(VVObjectBase* self, const std::string& text) {
    Game_Call(self, f_show_debug_message, text);
    Game_Script(lfc_Script_scr_dialog, self, text);
}
