/*
 * Writes the slot straight into the first text box, then goes through the button instances by
 * index and activates each whose TEXT equals the label; a label that matches no button leaves only
 * the slot changed.
 */
#include "tests/game/probe_main_menu.h"

#include "game/link/game_script.h"

GAME_VAR(TEXT)
GAME_VAR(activate)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kObjButton = 2;
constexpr int32_t kObjTextbox = 115;

} // namespace

void ProbeMenu_Press(VVObjectBase* self, const char* label, const std::string& slot) {
    Game_SetOf(Game_Call(self, f_instance_find, kObjTextbox, 0), v_TEXT, slot);
    const int32_t n = Game_Call(self, f_instance_number, kObjButton).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue button = Game_Call(self, f_instance_find, kObjButton, i);
        if (Game_GetOf(button, v_TEXT) == CValue(label)) Game_CallMethodOf(self, button, v_activate);
    }
}
