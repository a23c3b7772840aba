// Built-in queries whose answers the game walks at once, as values or vectors of values.
#pragma once

#include <vector>

#include "game/link/game_script.h"

// The references collision_rectangle_list(x1, y1, x2, y2, obj, prec, notme, list, false) appends
// to a list of its own, in that order.
std::vector<CValue> Game_CollisionRectangleListArgs(VVObjectBase* self, const CArgument* args);
template <class X1, class Y1, class X2, class Y2, class Obj>
std::vector<CValue> Game_CollisionRectangleList(VVObjectBase* self, const X1& x1, const Y1& y1,
                                                const X2& x2, const Y2& y2, const Obj& obj,
                                                bool precise, bool notme) {
    const CArgument values[] = {CArgument(x1),  CArgument(y1),      CArgument(x2),   CArgument(y2),
                                CArgument(obj), CArgument(precise), CArgument(notme)};
    return Game_CollisionRectangleListArgs(self, values);
}

// instance_exists(target) as self would call it.
bool Game_InstanceExists(VVObjectBase* self, const CValue& target);

// What instance_find(target, i) answers for each i from 0 below instance_number(target), as self
// would call them while no game code runs between the calls: the same references in the same
// order, and noone for an i that no live instance fills.
std::vector<CValue> Game_InstanceFindAll(VVObjectBase* self, const CValue& target);

// instance_find(target, n) as self would call it.
CValue Game_InstanceFind(VVObjectBase* self, const CValue& target, int32_t n);
