// Scenario "gui_session": a new game's player gets wood, rock and a sword, then the played-back
// recording alone opens, clicks and closes the windows. The probe prints the menu's state
// whenever it changes ("snap": frame|player state|open window objects|hand|grid|world items)
// and the keyboard cursor whenever it moves ("cursor": frame|window object|column|row), and at
// the end saves the game.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"

GAME_BUILTIN_VAR(object_index)
GAME_VAR(state)
GAME_VAR(open_guis)
GAME_VAR(selected_gui)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(using_controller)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kNoone = -4;
constexpr int32_t kEndFrame = 820;

int32_t g_frame = 0;
bool g_ready = false;
std::string g_snap;
std::string g_cursor;

std::string Number(double value) {
    return std::to_string(int64_t(value));
}

std::string Windows() {
    const CValue open = Game_GetOf(kObjGuiManager, v_open_guis);
    std::string text;
    for (int32_t i = 0; i < open.Length(); ++i)
        text += (i ? "," : "") + Number(Game_GetOf(open[i], v_object_index).Real());
    return text.empty() ? "none" : text;
}

void PrintChanges(VVObjectBase* self) {
    const std::string snap = Game_GetOf(kObjPlayer, v_state).Text() + "|" + Windows() + "|" +
                             ProbeGui_Hand() + "|" + ProbeGui_Grid(kObjPlayer) + "|" +
                             Number(ProbeGui_CountWorld(self, kGuiProbeRock)) + "," +
                             Number(ProbeGui_CountWorld(self, kGuiProbeWood));
    if (snap != g_snap) Probe_Print("snap", std::to_string(g_frame) + "|" + snap);
    g_snap = snap;
    const CValue selected = Game_GetOf(kObjGuiManager, v_selected_gui);
    std::string cursor = "none";
    if (selected != CValue(kNoone) && Game_GetOf(kObjGuiManager, v_using_controller).Bool())
        cursor = Number(Game_GetOf(selected, v_object_index).Real()) + "|" +
                 Number(Game_GetOf(kObjGuiManager, v_sel_x).Real()) + "|" +
                 Number(Game_GetOf(kObjGuiManager, v_sel_y).Real());
    if (cursor != g_cursor) Probe_Print("cursor", std::to_string(g_frame) + "|" + cursor);
    g_cursor = cursor;
}

void SessionStep(VVObjectBase* self) {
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
    }
    PrintChanges(self);
    if (g_frame < kEndFrame) return;
    Game_Script(lfc_Script_scr_save_game, self);
    Probe_Print("saved", g_frame);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"gui_session", nullptr, SessionStep});

} // namespace
