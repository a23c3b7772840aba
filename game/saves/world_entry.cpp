// The road into a saved world that waits over frames: a load or a passage waits for its world
// files' checks, a slice of each frame, and a passage then for its save's write, so that no
// frame waits for the whole world.
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "game/saves/save_files.h"
#include "game/saves/world_check.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(current_time)
GAME_VAR(paused)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)

namespace {

// The part of a frame a road may work, in milliseconds of the game's clock.
constexpr double kSliceMs = 30;

struct CEntry {
    // ENDING: the checks ended in the last frame; what follows them has a frame of its own.
    enum Stage { NONE, CHECKING, SAVING, ENDING };

    Stage stage = NONE;
    // Not stepped in the frame it was asked for.
    bool fresh = false;
    // The world waits with the road; it was paused before when true.
    bool paused = false;
    int32_t room = -1;
    // The slot whose files are checked, and the worlds whose files must be there.
    std::string slot;
    std::vector<int32_t> worlds;
    std::vector<int32_t> visited;
    size_t next = 0;
    int32_t kept = -1;
    // False once no world file is left to check.
    bool checking = false;
    bool whole = true;
    SaveFile_Then then = nullptr;
    CWorldCheck check;
};

CEntry g_entry;

int32_t Room(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_room).Int();
}

// The world is paused while the road waits, so that the player and the world are as they were
// when it was asked for (a passage saves them as they stand beside it).
void Begin(VVObjectBase* self, CEntry::Stage stage, SaveFile_Then then) {
    g_entry.paused = Game_GetGlobal(v_paused).Bool();
    Game_SetGlobal(v_paused, true);
    g_entry.stage = stage;
    g_entry.fresh = true;
    g_entry.room = Room(self);
    g_entry.then = then;
}

void Stop() {
    g_entry.stage = CEntry::NONE;
    Game_SetGlobal(v_paused, g_entry.paused);
}

void End(VVObjectBase* self, bool whole) {
    const SaveFile_Then then = g_entry.then;
    Stop();
    g_entry.then = nullptr;
    g_entry.check.Drop();
    if (!whole) SaveFile_DropWorld();
    then(self, whole);
}

// The checks ended: what follows them (a save, a room change) waits for the next frame unless
// the road is taken to its end at once.
void ChecksEnded(VVObjectBase* self, bool whole, bool wait) {
    if (wait) {
        End(self, whole);
        return;
    }
    g_entry.stage = CEntry::ENDING;
    g_entry.whole = whole;
}

// Starts the check of the next world file that exists; false when the file of a visited world
// is missing.
bool CheckNext(VVObjectBase* self) {
    g_entry.checking = false;
    while (!g_entry.checking && g_entry.next < g_entry.worlds.size()) {
        const int32_t world = g_entry.worlds[g_entry.next++];
        const std::string name = SaveFile_WorldName(g_entry.slot, world);
        if (!Game_Call(self, f_file_exists, name).Bool()) {
            if (std::find(g_entry.visited.begin(), g_entry.visited.end(), world) ==
                g_entry.visited.end())
                continue;
            SaveFile_Refuse(self, name, "it is missing, but the player has been in its world");
            return false;
        }
        g_entry.check.Start(name, world == g_entry.kept);
        g_entry.checking = true;
    }
    return true;
}

// Works until the time given, or to the road's end when told to wait.
void Work(VVObjectBase* self, double until, bool wait) {
    if (g_entry.stage == CEntry::ENDING) {
        End(self, g_entry.whole);
        return;
    }
    if (g_entry.stage == CEntry::SAVING) {
        if (!wait && SaveFile_SaveWaits()) return;
        SaveFile_FinishSave(self);
        End(self, SaveFile_LastSaved());
        return;
    }
    for (;;) {
        if (!g_entry.checking) {
            ChecksEnded(self, true, wait);
            return;
        }
        if (wait)
            g_entry.check.Finish(self);
        else if (!g_entry.check.Step(self, until))
            return;
        if (!g_entry.check.Whole()) {
            ChecksEnded(self, false, wait);
            return;
        }
        if (std::unique_ptr<CCheckedWorld> world = g_entry.check.TakeWorld())
            SaveFile_KeepWorld(g_entry.check.Name(), std::move(world));
        if (!CheckNext(self)) {
            ChecksEnded(self, false, wait);
            return;
        }
    }
}

} // namespace

bool SaveFile_CheckWorlds(VVObjectBase* self, const std::string& slot, std::vector<int32_t> worlds,
                          std::vector<int32_t> visited, int32_t kept, SaveFile_Then then) {
    if (g_entry.stage != CEntry::NONE) return false;
    SaveFile_DropWorld();
    Begin(self, CEntry::CHECKING, then);
    g_entry.slot = slot;
    g_entry.worlds = std::move(worlds);
    g_entry.visited = std::move(visited);
    g_entry.next = 0;
    g_entry.kept = kept;
    if (!CheckNext(self)) ChecksEnded(self, false, false);
    return true;
}

bool SaveFile_AfterSave(VVObjectBase* self, SaveFile_Then then) {
    if (g_entry.stage != CEntry::NONE) return false;
    Begin(self, CEntry::SAVING, then);
    return true;
}

CValue SaveFile_ReadWorld(VVObjectBase* self, const std::string& name) {
    // One world file is checked at a time: a road into a world still waiting for its check goes
    // first.
    SaveFile_FinishEntry(self);
    CWorldCheck check;
    check.Start(name, false);
    check.Finish(self);
    if (!check.Whole()) return CValue();
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    const CValue text = Game_Call(self, f_file_text_read_string, file);
    Game_Call(self, f_file_text_close, file);
    return Game_Call(self, f_json_parse, text);
}

bool SaveFile_EntryUnderWay() {
    return g_entry.stage != CEntry::NONE;
}

void SaveFile_StepEntry(VVObjectBase* self) {
    if (g_entry.stage == CEntry::NONE) return;
    // The road belongs to the room it was asked for in.
    if (Room(self) != g_entry.room) {
        Stop();
        g_entry.check.Drop();
        SaveFile_DropWorld();
        return;
    }
    if (g_entry.fresh) {
        g_entry.fresh = false;
        return;
    }
    Work(self, Game_GetBuiltin(self, v_current_time).Real() + kSliceMs, false);
}

void SaveFile_FinishEntry(VVObjectBase* self) {
    // A road's end may start the next one (a passage's save after its check).
    while (g_entry.stage != CEntry::NONE)
        Work(self, std::numeric_limits<double>::infinity(), true);
}
