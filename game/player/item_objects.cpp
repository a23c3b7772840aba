// The item objects whose look differs from obj_item's: a fixed frame of their sprite.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(image_index)
GAME_FUNCTION(event_inherited)

namespace {

void Still(VVObjectBase* self) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_image_speed, 0);
}

void StillAt(VVObjectBase* self, int32_t frame) {
    Still(self);
    Game_Set(self, v_image_index, frame);
}

constexpr int32_t kWallFrame = 8;

} // namespace

GAME_EVENT(obj_item_sapling, Create_0) { StillAt(self, 0); }
GAME_EVENT(obj_item_dark_sapling, Create_0) { StillAt(self, 0); }
GAME_EVENT(obj_item_pine_sapling, Create_0) { StillAt(self, 0); }
GAME_EVENT(obj_item_wood_fence, Create_0) { Still(self); }
GAME_EVENT(obj_item_wood_wall, Create_0) { StillAt(self, kWallFrame); }
