// obj_structure, the built pieces (fences, walls): each shows the frame that joins it to the
// pieces of its own object on its four sides, refreshes its neighbourhood two steps after it
// appears and at once when it is broken, and loses one life per hit whatever the tool.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/link/game_script.h"
#include "game/world_objects/world_object_sound.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(alarm)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_VAR(COLLIDEABLE)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(MAX_LIFE)
GAME_VAR(DROP_ITEM)
GAME_VAR(life)
GAME_VAR(life_regain_delay)
GAME_VAR(n)
GAME_VAR(s)
GAME_VAR(e)
GAME_VAR(w)
GAME_VAR(damage)
GAME_VAR(update_all_structures)
GAME_VAR(update)
GAME_VAR(drops)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(collision_point)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kSoundWoodPlace = 15;
constexpr int32_t kItemWoodFence = 83;
constexpr int32_t kItemWoodWall = 87;
constexpr double kTile = 64;
constexpr double kReach = 200;
constexpr double kRegainDelay = 120;

// The join frame for the sides n, s, e, w (bits 8, 4, 2, 1).
constexpr int32_t kJoinFrame[16] = {
    0,  // -
    5,  // w
    13, // e
    8,  // e w
    9,  // s
    10, // s w
    14, // s e
    11, // s e w
    1,  // n
    6,  // n w
    2,  // n e
    3,  // n e w
    4,  // n s
    7,  // n s w
    15, // n s e
    12, // n s e w
};

// The distance from the instance's bounding box to the point; 0 inside it.
double BoxDistance(const CValue& instance, double px, double py) {
    const double left = Game_GetOf(instance, v_bbox_left).Real();
    const double right = Game_GetOf(instance, v_bbox_right).Real();
    const double top = Game_GetOf(instance, v_bbox_top).Real();
    const double bottom = Game_GetOf(instance, v_bbox_bottom).Real();
    const double dx = std::max({left - px, 0.0, px - right});
    const double dy = std::max({top - py, 0.0, py - bottom});
    return std::sqrt(dx * dx + dy * dy);
}

CValue Method(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

} // namespace

GAME_EVENT(obj_structure, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
    Game_Set(self, v_HIT_SOUND, kSoundWoodHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodPlace);
    Game_Set(self, v_MAX_LIFE, 3);
}

GAME_EVENT(obj_structure, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_SetBuiltin(self, v_image_speed, 0);
    Game_SetBuiltin(self, v_image_index, 0);
    Game_SetElement(self, v_alarm, 0, 2);
    for (const NameRef* side : {&v_n, &v_s, &v_e, &v_w})
        Game_Set(self, *side, false);
    Game_BindMethod(self, v_damage, GAME_METHOD_SYMBOL(obj_structure, damage));
    Game_BindMethod(self, v_update_all_structures,
                    GAME_METHOD_SYMBOL(obj_structure, update_all_structures));
    Game_BindMethod(self, v_update, GAME_METHOD_SYMBOL(obj_structure, update));
}

GAME_EVENT(obj_structure, Alarm_0) {
    Method(self, v_update_all_structures);
}

// Every hit takes one life, with any tool or none; the breaking hit refreshes the
// neighbourhood before the piece drops.
GAME_METHOD(obj_structure, damage) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_life, Game_Get(self, v_life).Real() - 1);
    WorldObject_PlaySound(self, Game_Get(self, v_HIT_SOUND), 0.95, 1.05);
    Game_Set(self, v_life_regain_delay, kRegainDelay);
    if (Game_Get(self, v_life) > CValue(0)) return CValue();
    Game_Call(self, f_instance_destroy, CValue::Object(self));
    Method(self, v_update_all_structures);
    Method(self, v_drops);
    return CValue();
}

GAME_METHOD(obj_structure, update_all_structures) {
    VVObjectBase* self = call.self;
    const double x = Game_Get(self, v_x).Real();
    const double y = Game_Get(self, v_y).Real();
    const CValue object = Game_Get(self, v_object_index);
    const int32_t count = Game_Call(self, f_instance_number, object).Int();
    std::vector<CValue> pieces;
    for (int32_t i = 0; i < count; ++i)
        pieces.push_back(Game_Call(self, f_instance_find, object, i));
    for (const CValue& piece : pieces)
        if (!(BoxDistance(piece, x, y) > kReach)) Game_CallMethodOf(self, piece, v_update);
    return CValue();
}

GAME_METHOD(obj_structure, update) {
    VVObjectBase* self = call.self;
    const double x = Game_Get(self, v_x).Real();
    const double y = Game_Get(self, v_y).Real();
    const CValue object = Game_Get(self, v_object_index);
    struct Side {
        const NameRef* flag;
        double dx, dy;
        int32_t bit;
    };
    const Side sides[] = {
        {&v_n, 0, -kTile, 8}, {&v_s, 0, kTile, 4}, {&v_e, kTile, 0, 2}, {&v_w, -kTile, 0, 1}};
    int32_t joins = 0;
    for (const Side& side : sides) {
        const bool found = Game_Call(self, f_collision_point, x + side.dx, y + side.dy, object,
                                     false, true) != CValue(kNoone);
        Game_Set(self, *side.flag, found);
        if (found) joins |= side.bit;
    }
    Game_SetBuiltin(self, v_image_index, kJoinFrame[joins]);
    return CValue();
}

GAME_EVENT(obj_wood_fence, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
    Game_Set(self, v_DROP_ITEM, kItemWoodFence);
}

GAME_EVENT(obj_wood_walls, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
    Game_Set(self, v_DROP_ITEM, kItemWoodWall);
}
