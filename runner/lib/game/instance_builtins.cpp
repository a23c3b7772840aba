// The instance built-ins: creation, destruction, existence, finding, copying, changing, and
// activation by object or region; plus the distance and grid-snap queries of self.
#include "runner/lib/game/instance_builtins.h"

#include <cmath>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/lib/game/instance_target.h"
#include "runner/net/rollback_frame.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

namespace {

// Script arguments are read here into targets, positions and flags, and the work is then done by
// the command functions or directly on instances. A target can be an instance id, an object index
// or a negative keyword such as -1 for self and -2 for other. Collision_AsInstance turns a caller
// or an iterated entry into an instance, and its result is tested for null before use. The
// functions after the namespace give other code the same destroy, exists, activate and distance
// operations without the built-in table.
constexpr double kNoone = -4.0;

// The fifth argument of the creation built-ins: a struct, or null (with the error).
bool CreationStruct(int32_t argc, RValue* args, VVObjectBase** variables) {
    *variables = nullptr;
    // The struct is optional: without it the variables stay null and creation goes on.
    if (argc < 5) return true;
    // The kind is tested first because pObj is meaningful only for an object value.
    if (args[4].Kind() != VALUE_OBJECT || !args[4].pObj) {
        Error_Report("argument 5 needs to be a struct");
        return false;
    }
    *variables = args[4].pObj;
    return true;
}

void F_instance_create_depth(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    VVObjectBase* variables = nullptr;
    // A wrong fifth argument ends the call before anything is created.
    if (!CreationStruct(argc, a, &variables)) return;
    CInstance* made =
        Command_CreateInstanceDepth(InstanceTarget_Read(a, 3), Arg_GetFloat(a, 0),
                                    Arg_GetFloat(a, 1), Arg_GetInt32(a, 2), nullptr, variables);
    InstanceTarget_SetRef(r, made ? made->id : -1);
}

void F_instance_create_layer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    VVObjectBase* variables = nullptr;
    if (!CreationStruct(argc, a, &variables)) return;
    const int32_t object = InstanceTarget_Read(a, 3);
    const float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    // A text as third argument names the layer, and any other kind is read as its number.
    CInstance* made =
        a[2].Kind() == VALUE_STRING
            ? Command_CreateInstanceLayerByName(object, x, y, Arg_GetString(a, 2), nullptr,
                                                variables)
            : Command_CreateInstanceLayer(object, x, y, Arg_GetInt32(a, 2), nullptr, variables);
    // A failed creation refers to -4 here, but to -1 in instance_create_depth.
    InstanceTarget_SetRef(r, made ? made->id : -4);
}

void F_instance_destroy(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* a) {
    // With no arguments the target is self, and the flag that asks for the destroy event defaults
    // to true.
    const int32_t target = argc >= 1 ? InstanceTarget_Read(a, 0) : -1;
    const bool runDestroy = argc >= 2 ? Arg_GetBool(a, 1) : true;
    Instance_DestroyByTarget(self, other, target, runDestroy, false);
    Result_SetUndefined(r);
}

void F_instance_exists(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    Result_SetReal(r, InstanceTarget_Exists(self, other, &a[0]) ? 1 : 0);
}

void F_instance_find(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    const int32_t target = InstanceTarget_Read(a, 0);
    const int32_t n = Arg_GetInt32(a, 1);
    // Set in advance, so it stands when n is negative or there are too few live matches.
    Result_SetReal(r, kNoone);
    int32_t count = 0;
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next()) {
        CInstance* i = Collision_AsInstance(it.Current());
        if (!i || !i->IsLive()) continue;
        // Only live matches are counted, from zero: n = 2 returns the third of them.
        if (count++ == n) {
            InstanceTarget_SetRef(r, i->id);
            return;
        }
    }
}

void F_instance_id_get(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t n = Arg_GetInt32(a, 0);
    Result_SetReal(r, kNoone);
    CRoom* room = Run_CurrentRoom;
    // An index outside the active list keeps the noone result set above.
    if (!room || n < 0 || n >= room->active.count) return;
    CInstance* i = room->active.first;
    // The list is linked, so each call walks from its head and takes longer as n grows.
    for (int32_t k = 0; k < n && i; ++k)
        i = i->nextInRoom;
    // The id is returned as a plain number, not as the reference that instance_find gives.
    if (i) Result_SetReal(r, i->id);
}

void F_instance_copy(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const bool performEvents = Arg_GetBool(a, 0);
    CRoom* room = Run_CurrentRoom;
    if (!room) {
        Result_SetReal(r, -1);
        return;
    }
    CInstance* source = Collision_AsInstance(self);
    if (!source) {
        Error_Report("instance_copy : source is not an instance");
        return;
    }
    const int32_t id = ++InstanceIdCounter;
    auto* copy = new CInstance(source->x, source->y, id, source->object_index, false);
    copy->CopyFrom(source, true);
    // Written again after CopyFrom, so the copy keeps its own id whatever was copied from the
    // source.
    copy->id = id;
    // The copy joins the room before its events run, so their code already finds it there.
    room->AddCopiedInstance(copy);
    if (performEvents) {
        PerformEventInstance(copy, copy, EVENT_PRE_CREATE, 0);
        PerformEventInstance(copy, copy, EVENT_CREATE, 0);
        // The mark is set only after both events have run; without events this function doesn't
        // touch it.
        copy->SetCreated(true);
    }
    InstanceTarget_SetRef(r, copy->id);
}

void F_instance_change(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const int32_t object = InstanceTarget_Read(a, 0);
    const bool performEvents = Arg_GetBool(a, 1);
    CInstance* i = Collision_AsInstance(self);
    // The test comes before any change and concerns only instances whose present object is
    // managed; others are changed even while the counter is above zero.
    if (i && i->object && i->object->HasFlag(OBJECT_MANAGED) &&
        Rollback_ManagedCreationForbid > 0) {
        Error_Report("Unable to change managed object: %s",
                     Rollback_PhaseText ? Rollback_PhaseText : "");
        return;
    }
    Command_ChangeInstance(self, object, performEvents);
    Result_SetUndefined(r);
}

void F_position_change(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Command_PositionChange(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), InstanceTarget_Read(a, 2),
                           Arg_GetBool(a, 3));
    Result_SetUndefined(r);
}

void F_position_destroy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Command_PositionDestroy(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1));
    Result_SetUndefined(r);
}

// Self activated again after a deactivation that should spare it.
void SpareSelf(VVObjectBase* self) {
    CInstance* i = Collision_AsInstance(self);
    // An instance that is dead or waiting to be destroyed stays deactivated, so sparing self can't
    // bring it back.
    if (i && !i->IsDead() && !i->IsDestroyDeferred() && i->IsDeactivated()) i->Activate();
}

void F_instance_deactivate_all(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const bool notMe = Arg_GetBool(a, 0);
    // Self is deactivated with the rest and activated again below, rather than skipped.
    for (CInstance* i : InstanceList_GetActive())
        i->Deactivate();
    if (notMe) SpareSelf(self);
    Result_SetUndefined(r);
}

void F_instance_deactivate_object(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t,
                                  RValue* a) {
    const int32_t target = InstanceTarget_Read(a, 0);
    // Matches are gathered first and deactivated afterwards, so the iterator doesn't walk lists
    // that are changing under it.
    std::vector<CInstance*> found;
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next()) {
        CInstance* i = Collision_AsInstance(it.Current());
        if (i && i->IsLive()) found.push_back(i);
    }
    for (CInstance* i : found)
        i->Deactivate();
    Result_SetUndefined(r);
}

// Two opposite corners, which BoxOutside expects in rising order; a negative width or height would
// swap them.
struct Region {
    float x1, y1, x2, y2;
};

Region ReadRegion(RValue* a) {
    const float left = Arg_GetFloat(a, 0), top = Arg_GetFloat(a, 1);
    // The script passes a corner and a size: 10, 20, 100, 50 becomes the corners 10, 20 and 110,
    // 70.
    return {left, top, left + Arg_GetFloat(a, 2), top + Arg_GetFloat(a, 3)};
}

// The comparisons are strict, so a box that overlaps the region partly or just touches its edge is
// not outside.
bool BoxOutside(const CInstance* i, const Region& g) {
    return i->bbox_top > g.y2 || g.y1 > i->bbox_bottom || i->bbox_left > g.x2 ||
           g.x1 > i->bbox_right;
}

void F_instance_deactivate_region(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t,
                                  RValue* a) {
    const Region region = ReadRegion(a);
    const bool inside = Arg_GetBool(a, 4), notMe = Arg_GetBool(a, 5);
    for (CInstance* i : InstanceList_GetActive()) {
        i->ComputeBoundingBox(true);
        // With inside true this picks the boxes that meet the region, and with inside false those
        // wholly outside it.
        if (BoxOutside(i, region) != inside) i->Deactivate();
    }
    if (notMe) SpareSelf(self);
    Result_SetUndefined(r);
}

void F_instance_activate_all(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    for (CInstance* i : InstanceList_GetDeactivated())
        i->Activate();
    Result_SetUndefined(r);
}

void F_instance_activate_object(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t,
                                RValue* a) {
    Instance_ActivateObject(self, other, InstanceTarget_Read(a, 0));
    Result_SetUndefined(r);
}

void F_instance_activate_region(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const Region region = ReadRegion(a);
    const bool inside = Arg_GetBool(a, 4);
    for (CInstance* i : InstanceList_GetDeactivated()) {
        bool outside;
        // An instance without a mask sprite is tested by its position alone, and a point on the
        // region's edge counts as inside, as it does for boxes.
        if (i->GetMaskSprite()) {
            i->ComputeBoundingBox(false);
            outside = BoxOutside(i, region);
        } else {
            outside = i->y > region.y2 || region.y1 > i->y || i->x > region.x2 || i->x < region.x1;
        }
        // The same selection as in instance_deactivate_region: inside chooses which side of the
        // test is activated.
        if (outside != inside) i->Activate();
    }
    Result_SetUndefined(r);
}

void F_place_snapped(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const double hsnap = Arg_GetReal(a, 0), vsnap = Arg_GetReal(a, 1);
    CInstance* i = Collision_AsInstance(self);
    if (!i) {
        Result_SetReal(r, 0);
        return;
    }
    auto off = [](double v, double snap) {
        // A snap of zero or less leaves that axis unchecked. Otherwise the distance to the nearest
        // multiple counts: with a snap of 16, 33 is 1 away from 32 and so off the grid, while
        // 32.0005 passes.
        return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001;
    };
    Result_SetReal(r, off(i->x, hsnap) || off(i->y, vsnap) ? 0 : 1);
}

void F_distance_to_point(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const double x = Arg_GetReal(a, 0), y = Arg_GetReal(a, 1);
    CInstance* i = Collision_AsInstance(self);
    if (!i) {
        Result_SetReal(r, 0);
        return;
    }
    i->ComputeBoundingBox(true);
    // The gap is zero while the point lies within the box on that axis, else it runs to the nearer
    // edge. With edges at 10 and 20, x = 23 gives 3; its sign doesn't matter once squared.
    const double dx =
        x < i->bbox_left ? x - i->bbox_left : (x > i->bbox_right ? x - i->bbox_right : 0);
    const double dy =
        y < i->bbox_top ? y - i->bbox_top : (y > i->bbox_bottom ? y - i->bbox_bottom : 0);
    Result_SetReal(r, std::sqrt(dx * dx + dy * dy));
}

void F_distance_to_object(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    const int32_t target = InstanceTarget_Read(a, 0);
    // This value is returned when self isn't an instance or no other live instance matches, and it
    // is also the largest possible result.
    float best = 1000000.0f;
    CInstance* me = Collision_AsInstance(self);
    if (me) {
        InstanceIterator it;
        for (it.Init(target, self, other); it.Current(); it.Next()) {
            CInstance* o = Collision_AsInstance(it.Current());
            // Self is passed over, so asking for its own object measures to the nearest other
            // instance of it.
            if (!o || o == me || !o->IsLive()) continue;
            best = std::fmin(best, Instance_BBoxDistance(me, o));
        }
    }
    Result_SetReal(r, best);
}

// N sets both the wrapper's argument count and the one in the table, so the two can't drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// instance_destroy is entered without the wrapper and with -1, since it reads argc itself and
// supplies defaults for missing arguments.
const BuiltinFunction kRows[] = {
    Row<4, F_instance_create_depth>("instance_create_depth"),
    Row<4, F_instance_create_layer>("instance_create_layer"),
    {"instance_destroy", F_instance_destroy, -1},
    Row<1, F_instance_exists>("instance_exists"),
    Row<2, F_instance_find>("instance_find"),
    Row<1, F_instance_id_get>("instance_id_get"),
    Row<1, F_instance_copy>("instance_copy"),
    Row<2, F_instance_change>("instance_change"),
    Row<4, F_position_change>("position_change"),
    Row<2, F_position_destroy>("position_destroy"),
    Row<1, F_instance_deactivate_all>("instance_deactivate_all"),
    Row<1, F_instance_deactivate_object>("instance_deactivate_object"),
    Row<6, F_instance_deactivate_region>("instance_deactivate_region"),
    Row<0, F_instance_activate_all>("instance_activate_all"),
    Row<1, F_instance_activate_object>("instance_activate_object"),
    Row<5, F_instance_activate_region>("instance_activate_region"),
    Row<2, F_place_snapped>("place_snapped"),
    Row<2, F_distance_to_point>("distance_to_point"),
    Row<1, F_distance_to_object>("distance_to_object"),
};

} // namespace

float Instance_BBoxDistance(CInstance* a, CInstance* b) {
    // Pairs that can't be measured get the value distance_to_object starts from, so they never win
    // its minimum. Only b is tested for being live.
    if (!a || !b || a == b || !b->IsLive()) return 1000000.0f;
    a->ComputeBoundingBox(true);
    b->ComputeBoundingBox(true);
    float dx = 0, dy = 0;
    // An axis on which the boxes overlap keeps its gap of 0, so overlapping boxes are at distance
    // 0. Gaps of 3 across and 4 down give 5.
    if (a->bbox_left > b->bbox_right)
        dx = b->bbox_right - a->bbox_left;
    else if (a->bbox_right < b->bbox_left)
        dx = b->bbox_left - a->bbox_right;
    if (a->bbox_top > b->bbox_bottom)
        dy = b->bbox_bottom - a->bbox_top;
    else if (a->bbox_bottom < b->bbox_top)
        dy = b->bbox_top - a->bbox_bottom;
    return std::sqrt(dx * dx + dy * dy);
}

void Instance_ActivateObject(VVObjectBase* self, VVObjectBase* other, int32_t target) {
    // Instances that are already active, dead or waiting to be destroyed are passed over, as is a
    // null from a failed lookup.
    auto activate = [](CInstance* i) {
        if (i && !i->IsDead() && !i->IsDestroyDeferred() && i->IsDeactivated()) i->Activate();
    };
    if (target == -1 || target == -2) {
        activate(Collision_AsInstance(target == -1 ? self : other));
        return;
    }
    // Here -3 takes every deactivated instance, and a number below COLLISION_FIRST_INSTANCE_ID is
    // matched as an object. Ids go to the lookup further down, and other negative targets such as
    // -4 do nothing.
    if (target == -3 || (target >= 0 && target < COLLISION_FIRST_INSTANCE_ID)) {
        for (CInstance* i : InstanceList_GetDeactivated())
            if (target == -3 || Collision_TargetMatches(i, target)) activate(i);
        return;
    }
    if (target >= COLLISION_FIRST_INSTANCE_ID) activate(Instance_FindById(target));
}

// Keeps the same defaults as F_instance_destroy, so a change to one belongs in the other as well.
void Script_InstanceDestroy(VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    const int32_t target = argc >= 1 ? RValue_ToInt32(&args[0]) : -1;
    const bool runDestroy = argc >= 2 ? RValue_ToBool(&args[1]) : true;
    Instance_DestroyByTarget(self, other, target, runDestroy, false);
}

int32_t Script_InstanceExists(VVObjectBase* self, VVObjectBase* other, int32_t target) {
    if (target == -1 || target == -2) {
        CInstance* i = Collision_AsInstance(target == -1 ? self : other);
        return i && i->IsLive() ? 1 : 0;
    }
    // This number is passed on unchanged, so callers should test for non-zero and not for 1.
    return Command_InstanceNumber(target);
}

void InstanceBuiltins_AddRows() {
    Function_AddRows(kRows);
}
