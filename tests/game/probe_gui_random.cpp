// Scenario "gui_random": a new game's player gets wood, rock and a sword, then a seeded random
// recording clicks, drags and presses keys over the open windows. Every step the probe counts
// each kind in the grid, in the hand and lying in the world and prints the counts when they
// change ("count": frame|wood|crafting station|rock|sword|units in the world); it also prints
// how often the grid and the hand changed, and the open windows whenever they change
// ("windows": frame|window objects).
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"

GAME_BUILTIN_VAR(object_index)
GAME_VAR(open_guis)

namespace {

constexpr int32_t kEndFrame = 890;

int32_t g_frame = 0;
bool g_ready = false;
int32_t g_gridChanges = 0;
std::string g_grid;
std::string g_counts;
std::string g_windows;

std::string Windows() {
    const CValue open = Game_GetOf(47, v_open_guis);
    std::string text = "none";
    for (int32_t i = 0; i < open.Length(); ++i)
        text = (i ? text + "," : "") + std::to_string(Game_GetOf(open[i], v_object_index).Int());
    return text;
}

double Units(VVObjectBase* self, int32_t item) {
    return ProbeGui_CountGrid(item) + ProbeGui_CountHand(item) + ProbeGui_CountWorld(self, item);
}

void RandomStep(VVObjectBase* self) {
    ++g_frame;
    if (!ProbeGui_World(self)) return;
    if (!g_ready) {
        g_ready = true;
        Probe_Print("ready_frame", g_frame);
        ProbeGui_ClearInventory(self);
        ProbeGui_Put(self, 0, 1, kGuiProbeWood, 5);
        ProbeGui_Put(self, 1, 1, kGuiProbeWood, 3);
        ProbeGui_Put(self, 2, 1, kGuiProbeRock, 4);
        ProbeGui_Put(self, 3, 1, kGuiProbeSword, 1);
        ProbeGui_Put(self, 0, 4, kGuiProbeWood, 2);
        ProbeGui_Put(self, 1, 4, kGuiProbeRock, 1);
    }
    const std::string grid = ProbeGui_Grid(CValue(103)) + "|" + ProbeGui_Hand();
    if (grid != g_grid) ++g_gridChanges;
    g_grid = grid;
    std::string counts;
    double thrown = 0;
    for (int32_t item : {kGuiProbeWood, kGuiProbeStation, kGuiProbeRock, kGuiProbeSword}) {
        counts += "|" + std::to_string(int64_t(Units(self, item)));
        thrown += ProbeGui_CountWorld(self, item);
    }
    counts += "|" + std::to_string(int64_t(thrown));
    if (counts != g_counts) Probe_Print("count", std::to_string(g_frame) + counts);
    g_counts = counts;
    if (Windows() != g_windows) Probe_Print("windows", std::to_string(g_frame) + "|" + Windows());
    g_windows = Windows();
    if (g_frame < kEndFrame) return;
    Probe_Print("grid_changes", g_gridChanges);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"gui_random", nullptr, RandomStep});

} // namespace
