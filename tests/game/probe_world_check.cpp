// Scenarios of a world file's check, run from the main menu on the world files named in
// GAME_PROBE_SLOTS (comma-separated), one after the other.
// "world_check_frames": each file is checked as a road into a world checks it, a step a frame,
// with the worker slowed when GAME_PROBE_SLOW is set (see game_probe_main.cpp); the frames it
// took ("frames_NAME") and whether it read back whole ("whole_NAME").
// "world_check_cells": each file is checked whole at once and its kept world compared with the
// one the chunk loader makes of the file's parsed struct for a room entered unchecked: the cells
// ("cells_NAME"), those with a record ("defined_NAME"), their ladders ("ladders_NAME") and
// bosses ("bosses_NAME"), and the cells or head fields that differ ("differing_NAME").
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "game/saves/checked_world.h"
#include "game/saves/save_files.h"
#include "game/saves/world_check.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(current_time)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(json_stringify)

namespace {

constexpr int32_t kRoomMainMenu = 1;
// The part of a frame a road into a world works, in milliseconds.
constexpr double kSliceMs = 30;

std::vector<std::string> Files() {
    const char* slots = std::getenv("GAME_PROBE_SLOTS");
    std::istringstream list(slots ? slots : "");
    std::vector<std::string> files;
    for (std::string file; std::getline(list, file, ',');)
        files.push_back(file);
    return files;
}

// "world_check_frames"
std::vector<std::string> g_files;
size_t g_next = 0;
int32_t g_frames = 0;
CWorldCheck g_check;
bool g_checking = false;

void FramesRoom(VVObjectBase*, int32_t room) {
    if (room != kRoomMainMenu || !g_files.empty()) return;
    g_files = Files();
}

void FramesStep(VVObjectBase* self) {
    if (g_files.empty()) return;
    if (!g_checking) {
        if (g_next == g_files.size()) {
            Probe_End(self);
            return;
        }
        g_check.Start(g_files[g_next], false);
        g_checking = true;
        g_frames = 0;
    }
    ++g_frames;
    if (!g_check.Step(self, Game_GetBuiltin(self, v_current_time).Real() + kSliceMs)) return;
    const std::string& file = g_files[g_next++];
    Probe_Print("frames_" + file, g_frames);
    Probe_Print("whole_" + file, g_check.Whole());
    g_check.Drop();
    g_checking = false;
}

// "world_check_cells"
std::string TextOf(VVObjectBase* self, const std::string& name) {
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    const std::string text = Game_Call(self, f_file_text_read_string, file).Text();
    Game_Call(self, f_file_text_close, file);
    return text;
}

// Two texts of JSON that parse to the same values.
bool SameValues(VVObjectBase* self, const std::string& a, const std::string& b) {
    const auto again = [&](const std::string& text) {
        return Game_Call(self, f_json_stringify, Game_Call(self, f_json_parse, text)).Text();
    };
    return again(a) == again(b);
}

bool SameCells(VVObjectBase* self, const CCheckedCell& a, const CCheckedCell& b) {
    if (a.defined != b.defined) return false;
    if (!a.defined) return true;
    return a.boss == b.boss && a.ladders == b.ladders &&
           SameValues(self, a.tiles->Text(), b.tiles->Text()) &&
           SameValues(self, *a.creatures, *b.creatures) && SameValues(self, a.items, b.items);
}

void CellsRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    for (const std::string& file : Files()) {
        CWorldCheck check;
        check.Start(file, true);
        check.Finish(self);
        const std::unique_ptr<CCheckedWorld> kept = check.TakeWorld();
        if (!kept) continue;
        const std::unique_ptr<CCheckedWorld> parsed =
            CheckedWorld_FromValue(self, Game_Call(self, f_json_parse, TextOf(self, file)),
                                   kept->countX, kept->countY);
        int32_t defined = 0, ladders = 0, bosses = 0;
        int32_t differing = kept->seed != parsed->seed || kept->time != parsed->time ||
                            kept->cells.size() != parsed->cells.size();
        for (size_t i = 0; i < kept->cells.size() && i < parsed->cells.size(); ++i) {
            const CCheckedCell& cell = kept->cells[i];
            defined += cell.defined;
            ladders += int32_t(cell.ladders.size());
            bosses += cell.boss;
            differing += !SameCells(self, cell, parsed->cells[i]);
        }
        Probe_Print("cells_" + file, double(kept->cells.size()));
        Probe_Print("defined_" + file, defined);
        Probe_Print("ladders_" + file, ladders);
        Probe_Print("bosses_" + file, bosses);
        Probe_Print("differing_" + file, differing);
    }
    Probe_End(self);
}

const bool g_registered = Probe_Register({"world_check_frames", FramesRoom, FramesStep}) &&
                          Probe_Register({"world_check_cells", CellsRoom, nullptr});

} // namespace
