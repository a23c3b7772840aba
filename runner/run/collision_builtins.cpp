// The collision, instance-counting and motion built-ins over the run loop's commands: targets
// from numbers, instance and object references or a tilemap's reference, instances answered as
// references or -4, and the list forms appending their hits to a ds_list, optionally by distance.
#include "runner/run/collision_builtins.h"

#include <algorithm>

#include "runner/code/arguments.h"
#include "runner/code/builtin_registry.h"
#include "runner/data/ds_list.h"
#include "runner/data/ds_list_api.h"
#include "runner/lib/builtin_args.h"
#include "runner/run/collision_candidates.h"
#include "runner/run/tilemap_collision.h"

namespace {

// Handlers whose target may be a tilemap test for that reference first and call the Tilemap_
// functions; otherwise the target becomes a plain number and goes to a Command_ function.
// Single-result forms pass a null hit list and turn the returned instance into a reference or -4.
// List forms let the command fill a CollisionHits, which ListQuery and ListResult sort if asked
// and append to the script's ds_list. The table at the end binds the handlers to their script
// names and argument counts.
constexpr uint32_t kRefTagInstance = 0x04000001;
constexpr uint32_t kRefTagObject = 0x01000000;
constexpr double kNoone = -4.0;

// The tag fills the high 32 bits and the id the low 32, so id 100001 gives 0x04000001000186A1. The
// cast to uint32_t keeps a negative id from sign-extending over the tag. The old value is
// overwritten without being freed, so pass a fresh RValue or free it first.
void SetInstanceRef(RValue* value, const CInstance* instance) {
    value->v64 = static_cast<int64_t>((uint64_t{kRefTagInstance} << 32) |
                                      static_cast<uint32_t>(instance->id));
    value->flags = 0;
    value->kind = VALUE_REF;
}

void InstanceResult(RValue* result, const CInstance* instance) {
    if (!instance) {
        Result_SetReal(result, kNoone);
        return;
    }
    // SetInstanceRef writes the fields directly, so whatever the result held has to be released
    // before it.
    RValue_Free(result);
    SetInstanceRef(result, instance);
}

// The tilemap reference when a tilemap was met, else noone.
void TilemapResult(RValue* result, bool met, int32_t element) {
    if (!met) {
        Result_SetReal(result, kNoone);
        return;
    }
    RValue_Free(result);
    Tilemap_SetRef(result, element);
}

// The list form against a tilemap: its reference appended when met; the count.
template <int32_t ListArg, class Test> void TilemapList(RValue* result, RValue* args, Test&& test) {
    // A tilemap counts as one hit however many tiles are met, so the answer is 0 or 1. With no
    // list the test is not run at all: the Tilemap_ functions accept a null list, and would report
    // a hit that was appended nowhere.
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(args, ListArg));
    Result_SetReal(result, list && test(list) ? 1 : 0);
}

// A target number from a number or an instance or object reference.
int32_t TargetArg(RValue* args, int32_t position) {
    const RValue& v = args[position];
    if (v.Kind() == VALUE_REF) {
        // The high half is the tag and the low half the number, so 0x0100000000000007 is object 7.
        // A reference with another tag falls through to the ordinary integer conversion.
        auto tag = static_cast<uint32_t>(static_cast<uint64_t>(v.v64) >> 32);
        if (tag == kRefTagInstance || tag == kRefTagObject) return static_cast<int32_t>(v.v64);
    }
    return Arg_GetInt32(args, position);
}

// -1 and -2 become self's and other's ids, for the tests where an instance never meets itself.
int32_t SelfOtherTarget(int32_t target, VVObjectBase* self, VVObjectBase* other) {
    // Any target other than -1 and -2 leaves this null, and the target is then returned unchanged.
    // The same happens when self or other is not an instance, so the caller can still receive -1
    // or -2.
    VVObjectBase* named = target == -1 ? self : (target == -2 ? other : nullptr);
    if (CInstance* i = Collision_AsInstance(named)) return i->id;
    return target;
}

// Appends the hits to the list, ordered by squared distance from (px, py) when asked; the
// number of hits.
void ListResult(RValue* result, CDS_List* list, CollisionHits& hits, bool ordered, float px,
                float py) {
    // Without ordering, the hits keep the order in which the command found them.
    if (ordered) {
        // Measured to the instance's x and y, not to the nearest edge of its box. Squares sort the
        // same way as true distances and save the root: from (0, 0), an instance at (3, 4) scores
        // 25 and goes after one at (0, 2), which scores 4.
        auto distance = [px, py](const CInstance* i) {
            float dx = i->x - px, dy = i->y - py;
            return dx * dx + dy * dy;
        };
        // The stable sort leaves instances at equal distance in the order the query found them.
        std::stable_sort(hits.begin(), hits.end(), [&](const CInstance* a, const CInstance* b) {
            return distance(a) < distance(b);
        });
    }
    for (CInstance* i : hits) {
        RValue ref;
        SetInstanceRef(&ref, i);
        list->Add(&ref);
    }
    // Counts this query's hits only; entries the list already held are not included.
    Result_SetReal(result, static_cast<double>(hits.size()));
}

// ListArg is the position of the ds_list argument, and the ordering flag must come right after it.
// The query receives an empty CollisionHits to fill, and (px, py) is the point distances are
// measured from.
template <int32_t ListArg, class Query>
void ListQuery(RValue* result, RValue* args, float px, float py, Query query) {
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(args, ListArg));
    // Without a list the answer is 0 and the query is skipped, so the arguments its lambda reads
    // are not converted either.
    if (!list) {
        Result_SetReal(result, 0);
        return;
    }
    CollisionHits hits;
    query(&hits);
    ListResult(result, list, hits, Arg_GetBool(args, ListArg + 1), px, py);
}

void F_collision_point(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    // map has no value until Tilemap_RefElement succeeds, so it may only be read inside this
    // branch. The tilemap point test takes no flags, so arguments 3 and 4 matter only for
    // instances.
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        TilemapResult(r, Tilemap_PointPlace(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map, nullptr),
                      map);
        return;
    }
    InstanceResult(r, Command_CollisionPoint(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1),
                                             TargetArg(a, 2), Arg_GetBool(a, 3), Arg_GetBool(a, 4),
                                             nullptr));
}

void F_collision_point_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        // The list is argument 5 here and in the instance path below; the two template arguments
        // have to agree.
        TilemapList<5>(r, a, [&](CDS_List* list) { return Tilemap_PointPlace(x, y, map, list); });
        return;
    }
    ListQuery<5>(r, a, x, y, [&](CollisionHits* hits) {
        // The returned instance is ignored, because passing hits makes the command collect what it
        // meets there.
        Command_CollisionPoint(self, x, y, TargetArg(a, 2), Arg_GetBool(a, 3), Arg_GetBool(a, 4),
                               hits);
    });
}

// The four-coordinate shapes share their argument layout.
using ShapeCommand = CInstance* (*)(VVObjectBase*, float, float, float, float, int32_t, bool, bool,
                                    CollisionHits*);

// The same shapes against a tilemap.
using TilemapShape = bool (*)(float, float, float, float, int32_t, CDS_List*, bool);

// Command and Tiles must be the same shape, since the target's type alone decides which one runs.
// Arguments 0 to 3 are the coordinates, 4 the target and 5 the precise flag; argument 6 is used
// only for instances.
template <ShapeCommand Command, TilemapShape Tiles>
void F_Shape(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    if (int32_t map; Tilemap_RefElement(&a[4], &map)) {
        TilemapResult(r,
                      Tiles(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2),
                            Arg_GetFloat(a, 3), map, nullptr, Arg_GetBool(a, 5)),
                      map);
        return;
    }
    InstanceResult(r, Command(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2),
                              Arg_GetFloat(a, 3), TargetArg(a, 4), Arg_GetBool(a, 5),
                              Arg_GetBool(a, 6), nullptr));
}

// The list form; lines measure from their first end, the others from their centre.
template <ShapeCommand Command, TilemapShape Tiles, bool FromFirstEnd>
void F_ShapeList(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x1 = Arg_GetFloat(a, 0), y1 = Arg_GetFloat(a, 1);
    float x2 = Arg_GetFloat(a, 2), y2 = Arg_GetFloat(a, 3);
    if (int32_t map; Tilemap_RefElement(&a[4], &map)) {
        TilemapList<7>(r, a, [&](CDS_List* list) {
            return Tiles(x1, y1, x2, y2, map, list, Arg_GetBool(a, 5));
        });
        return;
    }
    // A rectangle from (10, 20) to (30, 60) orders its hits from (20, 40), whereas a line between
    // the same points orders them from (10, 20). The tilemap branch has no need of this point, as
    // it appends at most one entry.
    float px = FromFirstEnd ? x1 : (x1 + x2) / 2.0f, py = FromFirstEnd ? y1 : (y1 + y2) / 2.0f;
    ListQuery<7>(r, a, px, py, [&](CollisionHits* hits) {
        Command(self, x1, y1, x2, y2, TargetArg(a, 4), Arg_GetBool(a, 5), Arg_GetBool(a, 6), hits);
    });
}

void F_collision_circle(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    // The circle is tested as the ellipse inscribed in its square: centre (100, 50) with radius 8
    // becomes the box (92, 42) to (108, 58).
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1), radius = Arg_GetFloat(a, 2);
    if (int32_t map; Tilemap_RefElement(&a[3], &map)) {
        TilemapResult(r,
                      Tilemap_CollisionEllipse(x - radius, y - radius, x + radius, y + radius, map,
                                               nullptr, Arg_GetBool(a, 4)),
                      map);
        return;
    }
    InstanceResult(r, Command_CollisionEllipse(self, x - radius, y - radius, x + radius, y + radius,
                                               TargetArg(a, 3), Arg_GetBool(a, 4),
                                               Arg_GetBool(a, 5), nullptr));
}

void F_collision_circle_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1), radius = Arg_GetFloat(a, 2);
    if (int32_t map; Tilemap_RefElement(&a[3], &map)) {
        // A circle has one coordinate argument fewer than the other shapes, so the target, flags
        // and list each sit one place earlier: the list is argument 6 and the precise flag 4.
        TilemapList<6>(r, a, [&](CDS_List* list) {
            return Tilemap_CollisionEllipse(x - radius, y - radius, x + radius, y + radius, map,
                                            list, Arg_GetBool(a, 4));
        });
        return;
    }
    // The centre is already known, so distances are measured from it directly.
    ListQuery<6>(r, a, x, y, [&](CollisionHits* hits) {
        Command_CollisionEllipse(self, x - radius, y - radius, x + radius, y + radius,
                                 TargetArg(a, 3), Arg_GetBool(a, 4), Arg_GetBool(a, 5), hits);
    });
}

void F_instance_place(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        // The script function has no precise argument, so the tile test is always asked to be
        // precise.
        TilemapResult(
            r,
            Tilemap_InstancePlace(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map, nullptr, true),
            map);
        return;
    }
    InstanceResult(r, Command_InstancePlace(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1),
                                            TargetArg(a, 2), nullptr));
}

void F_instance_place_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    // Distances are measured from the trial position (x, y), not from where self stands now.
    ListQuery<3>(r, a, x, y, [&](CollisionHits* hits) {
        Command_InstancePlace(self, x, y, TargetArg(a, 2), hits);
    });
}

void F_instance_position(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        TilemapResult(r, Tilemap_PointPlace(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map, nullptr),
                      map);
        return;
    }
    // Only the point matters here, so self is not passed on.
    InstanceResult(r, Command_InstancePosition(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1),
                                               TargetArg(a, 2), nullptr));
}

void F_instance_position_list(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    ListQuery<3>(r, a, x, y, [&](CollisionHits* hits) {
        Command_InstancePosition(x, y, TargetArg(a, 2), hits);
    });
}

void F_place_meeting(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        Result_SetReal(r, Tilemap_InstancePlace(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map,
                                                nullptr, true));
        return;
    }
    // Self and other are turned into ids before the command sees them; the tilemap branch above
    // has no target number to convert.
    int32_t target = SelfOtherTarget(TargetArg(a, 2), self, other);
    Result_SetReal(r, Command_PlaceMeeting(self, target, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1)));
}

void F_place_free(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, Command_PlaceFree(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1)));
}

// The target is optional, so argc must be checked before a[2] is touched. With two arguments the
// tilemap branch is skipped and the target becomes -3.
void F_place_empty(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* a) {
    if (int32_t map; argc >= 3 && Tilemap_RefElement(&a[2], &map)) {
        // Negated because the tilemap test reports a meeting while this function reports
        // emptiness; Command_PlaceEmpty already answers in the right sense.
        Result_SetReal(r, !Tilemap_InstancePlace(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map,
                                                 nullptr, true));
        return;
    }
    int32_t target = argc >= 3 ? TargetArg(a, 2) : -3;
    Result_SetReal(r, Command_PlaceEmpty(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), target));
}

void F_position_empty(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // The command answers whether the point is occupied, hence the negation.
    Result_SetReal(r, !Command_PositionOccupied(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), -3));
}

void F_position_meeting(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    if (int32_t map; Tilemap_RefElement(&a[2], &map)) {
        Result_SetReal(r, Tilemap_PointPlace(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), map, nullptr));
        return;
    }
    int32_t target = SelfOtherTarget(TargetArg(a, 2), self, other);
    Result_SetReal(r, Command_PositionOccupied(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), target));
}

void F_instance_nearest(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    InstanceResult(
        r, Command_InstanceNearest(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), TargetArg(a, 2)));
}

void F_instance_furthest(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    InstanceResult(
        r, Command_InstanceFurthest(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), TargetArg(a, 2)));
}

void F_instance_number(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    int32_t target = TargetArg(a, 0);
    // Self and other are counted here: 1 when the value is a live instance, 0 when it is not live
    // or not an instance. Other targets go to the command.
    if (target == -1 || target == -2) {
        CInstance* i = Collision_AsInstance(target == -1 ? self : other);
        Result_SetReal(r, i && i->IsLive() ? 1 : 0);
        return;
    }
    Result_SetReal(r, Command_InstanceNumber(target));
}

// All chooses between the two script names: false serves the _solid form and true the _all form,
// as in the two templates that follow.
template <bool All>
void F_move_contact(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveContact(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), All);
    Result_SetUndefined(r);
}

template <bool All>
void F_move_outside(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveOutside(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), All);
    Result_SetUndefined(r);
}

template <bool All>
void F_move_bounce(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_Bounce(self, Arg_GetBool(a, 0), All);
    Result_SetUndefined(r);
}

void F_move_towards_point(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveTowardsPoint(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2));
    Result_SetUndefined(r);
}

void F_move_snap(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveSnap(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1));
    Result_SetUndefined(r);
}

// N goes both to the Builtin_Fixed wrapper and to the table's argument count, so the two cannot
// drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Each count must cover the highest argument its handler reads: F_ShapeList has its list at 7 and
// the ordering flag at 8, so it needs 9. place_empty is written out by hand because its wrapper
// count of 2 differs from its table count of -1.
const BuiltinFunction kRows[] = {
    Row<5, F_collision_point>("collision_point"),
    Row<7, F_collision_point_list>("collision_point_list"),
    Row<7, F_Shape<Command_CollisionRectangle, Tilemap_CollisionRect>>("collision_rectangle"),
    Row<9, F_ShapeList<Command_CollisionRectangle, Tilemap_CollisionRect, false>>(
        "collision_rectangle_list"),
    Row<6, F_collision_circle>("collision_circle"),
    Row<8, F_collision_circle_list>("collision_circle_list"),
    Row<7, F_Shape<Command_CollisionEllipse, Tilemap_CollisionEllipse>>("collision_ellipse"),
    Row<9, F_ShapeList<Command_CollisionEllipse, Tilemap_CollisionEllipse, false>>(
        "collision_ellipse_list"),
    Row<7, F_Shape<Command_CollisionLine, Tilemap_CollisionLine>>("collision_line"),
    Row<9, F_ShapeList<Command_CollisionLine, Tilemap_CollisionLine, true>>("collision_line_list"),
    Row<3, F_instance_place>("instance_place"),
    Row<5, F_instance_place_list>("instance_place_list"),
    Row<3, F_instance_position>("instance_position"),
    Row<5, F_instance_position_list>("instance_position_list"),
    Row<3, F_place_meeting>("place_meeting"),
    Row<2, F_place_free>("place_free"),
    {"place_empty", Builtin_Fixed<2, F_place_empty>, -1},
    Row<2, F_position_empty>("position_empty"),
    Row<3, F_position_meeting>("position_meeting"),
    Row<3, F_instance_nearest>("instance_nearest"),
    Row<3, F_instance_furthest>("instance_furthest"),
    Row<1, F_instance_number>("instance_number"),
    Row<2, F_move_contact<false>>("move_contact_solid"),
    Row<2, F_move_contact<true>>("move_contact_all"),
    Row<2, F_move_outside<false>>("move_outside_solid"),
    Row<2, F_move_outside<true>>("move_outside_all"),
    Row<1, F_move_bounce<false>>("move_bounce_solid"),
    Row<1, F_move_bounce<true>>("move_bounce_all"),
    Row<3, F_move_towards_point>("move_towards_point"),
    Row<2, F_move_snap>("move_snap"),
};

} // namespace

void CollisionBuiltins_AddRows() {
    Function_AddRows(kRows);
}
