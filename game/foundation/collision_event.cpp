// obj_collision_event: a trigger area that calls its collide hook once for each instance of its
// COLLISION_OBJECT that newly enters its bounding box.
#include "game/link/game_script.h"

GAME_VAR(COLLISION_OBJECT)
GAME_VAR(DEBUG)
GAME_VAR(last_col)
GAME_VAR(col)
GAME_VAR(collide)
GAME_BUILTIN_VAR(visible)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(collision_rectangle)

namespace {

constexpr int32_t kNoone = -4;

} // namespace

// A placed instance names its own object; one that keeps this default looks for nothing.
GAME_EVENT(obj_collision_event, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLISION_OBJECT, kNoone);
}

GAME_EVENT(obj_collision_event, Create_0) {
    Game_Set(self, v_last_col, kNoone);
    Game_BindMethod(self, v_collide, GAME_METHOD_SYMBOL(obj_collision_event, collide));
}

// The hook a child object or a placed instance replaces.
GAME_METHOD(obj_collision_event, collide) {
    return CValue();
}

GAME_EVENT(obj_collision_event, Step_0) {
    Game_Set(self, v_visible, Game_GetGlobal(v_DEBUG));
    const CValue col =
        Game_Call(self, f_collision_rectangle, Game_Get(self, v_bbox_left),
                  Game_Get(self, v_bbox_top), Game_Get(self, v_bbox_right),
                  Game_Get(self, v_bbox_bottom), Game_Get(self, v_COLLISION_OBJECT), false, true);
    Game_Set(self, v_col, col);
    if (col != CValue(kNoone) && Game_Get(self, v_last_col) != col)
        Game_CallMethod(self, Game_Get(self, v_collide), col);
    Game_Set(self, v_last_col, col);
}
