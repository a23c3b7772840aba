// Scenario "gui_random": a new game's player gets wood, rock and a sword, then a seeded random
// recording clicks, drags and presses keys over the open windows. Every step the probe counts
// each item kind in the player's grid, the hand, the world and any creative window, and prints
// the counts when they change ("count": frame|epoch|kind:units,...|units in the world). The
// epoch counts the creative window's comings and goings, the one place where items may appear
// or vanish besides crafting. It also prints how often the grid and the hand changed.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"

GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)

namespace {

constexpr int32_t kEndFrame = 890;
constexpr int32_t kObjCreative = 45;
constexpr int32_t kFirstKind = 58;
constexpr int32_t kLastKind = 88;
constexpr int32_t kCreativeSide = 7;

int32_t g_frame = 0;
bool g_ready = false;
int32_t g_gridChanges = 0;
int32_t g_epoch = 0;
bool g_creative = false;
std::string g_grid;
std::string g_counts;

double CreativeUnits(VVObjectBase* self, int32_t item) {
    double total = 0;
    const int32_t n = Game_Call(self, f_instance_number, kObjCreative).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue inventory =
            Game_GetOf(Game_Call(self, f_instance_find, kObjCreative, i), v_inventory);
        for (int32_t c = 0; c < kCreativeSide; ++c)
            for (int32_t r = 0; r < inventory[c].Length(); ++r)
                if (Game_GetOf(inventory[c][r], v_item_asset) == CValue(item))
                    total += Game_GetOf(inventory[c][r], v_amount).Real();
    }
    return total;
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
        ProbeGui_Put(self, 2, 4, kGuiProbeRock, 2);
        ProbeGui_Put(self, 3, 2, kGuiProbeWood, 1);
    }
    const std::string grid = ProbeGui_Grid(CValue(103)) + "|" + ProbeGui_Hand();
    if (grid != g_grid) ++g_gridChanges;
    g_grid = grid;
    const bool creative = Game_Call(self, f_instance_number, kObjCreative).Int() > 0;
    if (creative != g_creative) ++g_epoch;
    g_creative = creative;
    std::string units;
    double thrown = 0;
    for (int32_t item = kFirstKind; item <= kLastKind; ++item) {
        const double world = ProbeGui_CountWorld(self, item);
        const double total =
            ProbeGui_CountGrid(item) + ProbeGui_CountHand(item) + world + CreativeUnits(self, item);
        thrown += world;
        if (total != 0)
            units += (units.empty() ? "" : ",") + std::to_string(item) + ":" +
                     std::to_string(int64_t(total));
    }
    const std::string counts =
        std::to_string(g_epoch) + "|" + units + "|" + std::to_string(int64_t(thrown));
    if (counts != g_counts) Probe_Print("count", std::to_string(g_frame) + "|" + counts);
    g_counts = counts;
    if (g_frame < kEndFrame) return;
    Probe_Print("grid_changes", g_gridChanges);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"gui_random", nullptr, RandomStep});

} // namespace
