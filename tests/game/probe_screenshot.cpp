// "screenshot": a new game with the default settings, windowed; once the world is generated and
// faded in, the screen is saved as screenshot.png in the save area (scripts/screenshot.sh copies
// it to docs/) and the game ends.
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(fade_alpha)
GAME_VAR(FULLSCREEN)
GAME_FUNCTION(screen_save)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjPostProcessing = 104;
// Frames after the fade for the camera and the creatures to settle, and for the read-out of the
// frame rates to cover whole seconds of play.
constexpr int32_t kSettleFrames = 240;

struct State {
    bool started = false;
    int32_t shown = 0;
} g;

void Room(VVObjectBase*, int32_t room) {
    if (room == kRoomMainMenu) Game_SetGlobal(v_FULLSCREEN, false);
}

// In a step the screen still holds the last frame drawn, HUD included.
void Step(VVObjectBase* self) {
    if (!g.started) {
        Game_Script(lfc_Script_scr_new_game, self);
        g.started = true;
        return;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    if (Game_GetOf(kObjPostProcessing, v_fade_alpha) > CValue(0)) return;
    if (++g.shown == kSettleFrames) Game_Call(self, f_screen_save, "screenshot.png");
    if (g.shown == kSettleFrames + 1) Probe_End(self);
}

const bool g_registered = Probe_Register({"screenshot", Room, Step});

} // namespace
