// "gui_picture": a new game whose world a black veil hides (the brightness at its darkest), the
// player's grid empty; the recording opens the pause menu, the inventory and the creative window
// in turn (gui_picture_frames.h). At each shot the open windows' boxes and their
// first cells are printed (GUI pixels "left|top|right|bottom"), the back buffer is saved as
// NAME.png, and the probe leaves the mark file "shot_NAME" and waits for the test to take the
// window and answer with "shot_NAME.done".

#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/gui_picture_frames.h"
#include "tests/game/probe_gui.h"

GAME_BUILTIN_VAR(object_index)
GAME_VAR(open_guis)
GAME_VAR(left)
GAME_VAR(top)
GAME_VAR(right)
GAME_VAR(bottom)
GAME_VAR(get_button_data)
GAME_VAR(fade_alpha)
GAME_VAR(BRIGHTNESS)
GAME_FUNCTION(screen_save)

namespace {

constexpr int32_t kObjGuiManager = 47;
// A brightness whose veil is wholly opaque: (1 - brightness) x 0.8 = 1.
constexpr double kBlackVeil = -0.25;

int32_t g_frame = 0;
bool g_ready = false;

std::string Box(const CValue& of) {
    std::string text;
    for (const NameRef* side : {&v_left, &v_top, &v_right, &v_bottom})
        text += (text.empty() ? "" : "|") + std::to_string(Game_GetOf(of, *side).Real());
    return text;
}

void Shot(VVObjectBase* self, const std::string& name) {
    const CValue open = Game_GetOf(kObjGuiManager, v_open_guis);
    Probe_Print(name + "_windows", open.Length());
    for (int32_t i = 0; i < open.Length(); ++i) {
        const std::string window = name + "_" + std::to_string(i);
        Probe_Print(window + "_object", Game_GetOf(open[i], v_object_index));
        Probe_Print(window + "_box", Box(open[i]));
        Probe_Print(window + "_cell",
                    Box(Game_CallMethodOf(self, open[i], v_get_button_data, 0, 0)));
    }
    Game_Call(self, f_screen_save, name + ".png");
    Probe_AwaitTest("shot_" + name);
}

void PictureStep(VVObjectBase* self) {
    using namespace GuiPictureFrames;
    if (++g_frame > kFrames) {
        Probe_Print("timeout", g_frame);
        Probe_End(self);
        return;
    }
    if (!ProbeGui_World(self)) return;
    if (!g_ready) {
        g_ready = true;
        Probe_Print("ready_frame", g_frame);
        ProbeGui_ClearInventory(self);
    }
    Game_Set(self, v_fade_alpha, 0);
    Game_SetGlobal(v_BRIGHTNESS, kBlackVeil);
    for (const Shown& shown : kShown)
        if (g_frame == shown.shot) Shot(self, shown.name);
    if (g_frame == kShown[kShownCount - 1].shot) Probe_End(self);
}

const bool g_registered = Probe_Register({"gui_picture", nullptr, PictureStep});

} // namespace
