// obj_title, a centred label that the navigator never selects.
#include "game/link/game_script.h"

// The whole object is its PreCreate event, which replaces inherited defaults and clears NAVIGABLE,
// the flag that obj_ui_controls requires before it will select an element.
GAME_VAR(TEXT)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(FONT)
GAME_VAR(NAVIGABLE)
GAME_FUNCTION(event_inherited)

namespace {

constexpr int32_t kFontDialog = 0;

} // namespace

GAME_EVENT(obj_title, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_TEXT, "Default Title");
    Game_Set(self, v_TEXT_CENTERED_X, true);
    Game_Set(self, v_TEXT_CENTERED_Y, true);
    Game_Set(self, v_FONT, kFontDialog);
    Game_Set(self, v_NAVIGABLE, false);
}
