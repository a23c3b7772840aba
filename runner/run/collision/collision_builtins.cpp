// The collision, instance-counting and motion built-ins over the run loop's commands: targets
// from numbers, instance and object references, tilemap references or arrays of them, hits
// answered as references or -4, and the list forms appending their hits to a ds_list,
// optionally by distance.
#include "runner/run/collision/collision_builtins.h"

#include <algorithm>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/collision/tilemap_collision.h"

namespace {

// Answers scripts' questions about what lies at a point, inside a shape or where an instance would
// stand, and forwards the motion commands. A collision test unpacks its coordinates and supplies
// two callbacks, one for tilemaps and one for instance targets. VisitTargets splits the target
// argument and calls the matching one, and the callback's answer decides whether the walk goes on.
// FirstHit stops at the first hit; AllHits lets the walk run to its end, then Transfer orders the
// hits if asked and appends them to the list. kRows ties the handlers to their script names.
constexpr uint32_t kRefTagInstance = 0x04000001;
constexpr uint32_t kRefTagObject = 0x01000000;
// Answered as a plain real and not as a reference, so scripts can compare the result with a
// number.
constexpr double kNoone = -4.0;
constexpr uint32_t kRefTagDsList = 0x02000001;

// The names of the handle error of the shape built-ins; several built-ins share "Collision test".
constexpr char kRectangle[] = "collision_rectangle";
// Named arrays and not literals, because F_Shape and F_ShapeList take the name as a template
// argument, which a string literal cannot be.
constexpr char kRectangleList[] = "collision_rectangle_list";
constexpr char kLine[] = "collision_line";
constexpr char kLineList[] = "collision_line_list";
constexpr char kShared[] = "Collision test";

// The tag fills the upper 32 bits and the id the lower 32: id 100001 gives 0x04000001000186A1. The
// id passes through uint32_t so that a negative one could not spread its sign over the tag. The
// old content is not released, so value must be new or already freed.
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
    // SetInstanceRef overwrites the fields directly, so the earlier content has to be released
    // first.
    RValue_Free(result);
    SetInstanceRef(result, instance);
}

// The tilemap reference of a met tilemap.
void TilemapResult(RValue* result, int32_t element) {
    RValue_Free(result);
    Tilemap_SetRef(result, element);
}

// A target number from a number or an instance or object reference.
int32_t TargetNumber(const RValue& v) {
    // The tag is shifted down from the upper half and the cast keeps the lower half:
    // 0x0100000000000005 is an object reference and gives 5. A reference with another tag falls
    // through to the general conversion.
    if (v.Kind() == VALUE_REF) {
        auto tag = static_cast<uint32_t>(static_cast<uint64_t>(v.v64) >> 32);
        if (tag == kRefTagInstance || tag == kRefTagObject) return static_cast<int32_t>(v.v64);
    }
    return RValue_ToInt32(&v);
}

int32_t TargetArg(RValue* args, int32_t position) {
    const RValue& v = args[position];
    // References are unpacked here, while other values are read by their argument position. Array
    // elements have no such position, which is why VisitTargets uses TargetNumber for them.
    if (v.Kind() == VALUE_REF) return TargetNumber(v);
    return Arg_GetInt32(args, position);
}

// A reference of another kind than tilemap, instance or object raises the handle error naming
// who and the tag; true then.
bool RefusedReference(const RValue& target, const char* who) {
    // Numbers and other plain values are left for the later conversion; only references are judged
    // here.
    if (target.Kind() != VALUE_REF) return false;
    auto tag = static_cast<uint32_t>(static_cast<uint64_t>(target.v64) >> 32);
    if (tag == REF_TAG_TILEMAP || tag == kRefTagInstance || tag == kRefTagObject) return false;
    Error_Report("%s being called with handle that isn't a tilemap, instance or object %d\n", who,
                 static_cast<int32_t>(tag));
    return true;
}

// Visits the target argument's parts in order: an array's elements, else the argument itself. A
// tilemap reference goes to tiles(element id), anything else to instances(target number); the
// walk stops at the first visit that answers true, and then answers true. A lone reference of
// another kind meets nothing after the handle error.
template <class Tiles, class Instances>
bool VisitTargets(RValue* args, int32_t position, const char* who, Tiles&& tiles,
                  Instances&& instances) {
    const RValue& target = args[position];
    // An array value with a null pointer is not walked and falls through to the single-target
    // path. An array of length 0 makes no visit and answers false.
    if (target.Kind() == VALUE_ARRAY && target.pRefArray) {
        RValueArray* array = target.pRefArray;
        for (int32_t i = 0; i < array->Length(); ++i) {
            const RValue& element = *array->Item(i);
            // Filled in by Tilemap_RefElement and used only when that call answers true.
            int32_t map;
            if (Tilemap_RefElement(&element, &map) ? tiles(map) : instances(TargetNumber(element)))
                return true;
        }
        return false;
    }
    // This test comes before any conversion, so a refused reference is never taken for a target
    // number. To the caller, false looks the same as meeting nothing.
    if (RefusedReference(target, who)) return false;
    if (int32_t map; Tilemap_RefElement(&target, &map)) return tiles(map);
    return instances(TargetArg(args, position));
}

// A single form: the first instance or tilemap met, else noone.
template <class Tiles, class Instances>
void FirstHit(RValue* result, RValue* args, int32_t position, const char* who, Tiles&& tiles,
              Instances&& instances) {
    // Set before the walk, so every way of ending without a hit leaves -4 in place: no overlap, an
    // empty array or a refused reference.
    Result_SetReal(result, kNoone);
    VisitTargets(
        args, position, who,
        [&](int32_t map) {
            // Answering false sends the walk on to the next part of the target.
            if (!tiles(map)) return false;
            TilemapResult(result, map);
            return true;
        },
        [&](int32_t target) {
            CInstance* hit = instances(target);
            if (hit) InstanceResult(result, hit);
            // A non-null hit ends the walk, so with an array the order of its elements decides
            // which hit is reported.
            return hit != nullptr;
        });
}

// What a list form gathers: an instance, or a tilemap (instance null).
struct CollisionItem {
    // Also tells the two kinds apart: while it is set, the tilemap field is not read.
    CInstance* instance;
    int32_t tilemap;
};

// Appends the items to the list, ordered by squared distance from (px, py) when asked (a
// tilemap by its element's position); the number of items.
void Transfer(RValue* result, CDS_List* list, std::vector<CollisionItem>& items, bool ordered,
              float px, float py) {
    // Without the ordering the items keep the order in which the walk met them.
    if (ordered) {
        // Squared distance sorts the same way as distance and needs no square root: from the
        // origin, (3, 4) gives 25 and comes before (0, 6) with 36.
        auto distance = [px, py](const CollisionItem& item) {
            float x = 0, y = 0;
            if (item.instance) {
                x = item.instance->x;
                y = item.instance->y;
            } else {
                Tilemap_Position(item.tilemap, &x, &y);
            }
            float dx = x - px, dy = y - py;
            return dx * dx + dy * dy;
        };
        // The sort is stable, so items at equal distance stay in the order they were met.
        std::stable_sort(items.begin(), items.end(),
                         [&](const CollisionItem& a, const CollisionItem& b) {
                             return distance(a) < distance(b);
                         });
    }
    for (const CollisionItem& item : items) {
        // A new value for each item, as SetInstanceRef fills it without releasing anything.
        RValue ref;
        if (item.instance)
            SetInstanceRef(&ref, item.instance);
        else
            Tilemap_SetRef(&ref, item.tilemap);
        // Entries already in the list stay in front; the distance order covers just the items of
        // this call.
        list->Add(&ref);
    }
    // Counts what this call added, not the length of the list.
    Result_SetReal(result, static_cast<double>(items.size()));
}

// A list form: every instance and tilemap that every part of the target meets, appended to the
// list argument; ListArg + 1 asks for the distance order from (px, py).
template <int32_t ListArg, class Tiles, class Instances>
void AllHits(RValue* result, RValue* args, int32_t position, const char* who, float px, float py,
             Tiles&& tiles, Instances&& instances) {
    // A reference of another kind names no list.
    CDS_List* list = DsList_GetChecked(Arg_GetRefIndex(args, ListArg, kRefTagDsList, true));
    // The list is looked up before any testing, so without one the call answers 0 and the targets
    // are not examined.
    if (!list) {
        Result_SetReal(result, 0);
        return;
    }
    std::vector<CollisionItem> items;
    VisitTargets(
        args, position, who,
        [&](int32_t map) {
            // Both callbacks answer false even after a hit; answering true would end the walk and
            // lose the remaining parts of the target.
            if (tiles(map)) items.push_back({nullptr, map});
            return false;
        },
        [&](int32_t target) {
            // A fresh set for each target, and the items are not compared with each other. An
            // instance matched by two elements of an array, say its object and its own id, is
            // therefore added and counted twice.
            CollisionHits hits;
            instances(target, &hits);
            for (CInstance* i : hits)
                items.push_back({i, -1});
            return false;
        });
    // The order flag sits directly after the list: with ListArg 5 it is argument 6.
    Transfer(result, list, items, Arg_GetBool(args, ListArg + 1), px, py);
}

// -1 and -2 become self's and other's ids, for the tests where an instance never meets itself.
int32_t SelfOtherTarget(int32_t target, VVObjectBase* self, VVObjectBase* other) {
    // With self's id at 100005, a target of -1 becomes 100005. If the lookup gives no instance,
    // the target is returned as it came.
    VVObjectBase* named = target == -1 ? self : (target == -2 ? other : nullptr);
    if (CInstance* i = Collision_AsInstance(named)) return i->id;
    return target;
}

// The null in the last place asks for a single hit, which is the returned instance. Arguments 3
// and 4 are read inside the callback, so only when an instance target is visited.
void F_collision_point(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    FirstHit(
        r, a, 2, "collision_point",
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map, nullptr); },
        [&](int32_t target) {
            return Command_CollisionPoint(self, x, y, target, Arg_GetBool(a, 3), Arg_GetBool(a, 4),
                                          nullptr);
        });
}

// The tested point is also the point that distances are measured from. The command's returned
// instance is ignored here, as the hits arrive through the set.
void F_collision_point_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    AllHits<5>(
        r, a, 2, "collision_point_list", x, y,
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map, nullptr); },
        [&](int32_t target, CollisionHits* hits) {
            Command_CollisionPoint(self, x, y, target, Arg_GetBool(a, 3), Arg_GetBool(a, 4), hits);
        });
}

// The four-coordinate shapes share their argument layout.
using ShapeCommand = CInstance* (*)(VVObjectBase*, float, float, float, float, int32_t, bool, bool,
                                    CollisionHits*);

// The same shapes against a tilemap.
using TilemapShape = bool (*)(float, float, float, float, int32_t, CDS_List*, bool);

template <ShapeCommand Command, TilemapShape Tiles, const char* Who>
void F_Shape(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    // Arguments 0 to 3 are the two corners or ends, 4 is the target and 5 the precise flag, which
    // applies to tilemaps and instances alike. Argument 6 goes to the instance command only.
    float x1 = Arg_GetFloat(a, 0), y1 = Arg_GetFloat(a, 1);
    float x2 = Arg_GetFloat(a, 2), y2 = Arg_GetFloat(a, 3);
    bool precise = Arg_GetBool(a, 5);
    FirstHit(
        r, a, 4, Who, [&](int32_t map) { return Tiles(x1, y1, x2, y2, map, nullptr, precise); },
        [&](int32_t target) {
            return Command(self, x1, y1, x2, y2, target, precise, Arg_GetBool(a, 6), nullptr);
        });
}

// The list form; lines measure from their first end, the others from their centre.
template <ShapeCommand Command, TilemapShape Tiles, bool FromFirstEnd, const char* Who>
void F_ShapeList(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x1 = Arg_GetFloat(a, 0), y1 = Arg_GetFloat(a, 1);
    float x2 = Arg_GetFloat(a, 2), y2 = Arg_GetFloat(a, 3);
    bool precise = Arg_GetBool(a, 5);
    // For corners (10, 20) and (30, 60) the distance is measured from (20, 40); a line between the
    // same points measures from (10, 20).
    float px = FromFirstEnd ? x1 : (x1 + x2) / 2.0f, py = FromFirstEnd ? y1 : (y1 + y2) / 2.0f;
    // Seven arguments come before the list, so it is argument 7 and the order flag is argument 8.
    AllHits<7>(
        r, a, 4, Who, px, py,
        [&](int32_t map) { return Tiles(x1, y1, x2, y2, map, nullptr, precise); },
        [&](int32_t target, CollisionHits* hits) {
            Command(self, x1, y1, x2, y2, target, precise, Arg_GetBool(a, 6), hits);
        });
}

// A circle is tested as the ellipse inside its bounding square: centre (100, 50) with radius 10
// becomes (90, 40) to (110, 60). One radius replaces two coordinates of the ellipse form, so the
// target and what follows it come one place earlier.
void F_collision_circle(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1), radius = Arg_GetFloat(a, 2);
    bool precise = Arg_GetBool(a, 4);
    FirstHit(
        r, a, 3, kShared,
        [&](int32_t map) {
            return Tilemap_CollisionEllipse(x - radius, y - radius, x + radius, y + radius, map,
                                            nullptr, precise);
        },
        [&](int32_t target) {
            return Command_CollisionEllipse(self, x - radius, y - radius, x + radius, y + radius,
                                            target, precise, Arg_GetBool(a, 5), nullptr);
        });
}

// The centre is given directly, so it serves as the point for the distance order without being
// worked out from corners.
void F_collision_circle_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1), radius = Arg_GetFloat(a, 2);
    bool precise = Arg_GetBool(a, 4);
    AllHits<6>(
        r, a, 3, kShared, x, y,
        [&](int32_t map) {
            return Tilemap_CollisionEllipse(x - radius, y - radius, x + radius, y + radius, map,
                                            nullptr, precise);
        },
        [&](int32_t target, CollisionHits* hits) {
            Command_CollisionEllipse(self, x - radius, y - radius, x + radius, y + radius, target,
                                     precise, Arg_GetBool(a, 5), hits);
        });
}

// The target is argument 2 and there are no flags to pass on. Both callbacks receive self together
// with the asked position, which need not be where self is now.
void F_instance_place(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    FirstHit(
        r, a, 2, kShared,
        [&](int32_t map) { return Tilemap_InstancePlace(self, x, y, map, nullptr, true); },
        [&](int32_t target) { return Command_InstancePlace(self, x, y, target, nullptr); });
}

// Distances are measured from the position asked about, not from self's current one.
void F_instance_place_list(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    AllHits<3>(
        r, a, 2, "instance_place_list", x, y,
        [&](int32_t map) { return Tilemap_InstancePlace(self, x, y, map, nullptr, true); },
        [&](int32_t target, CollisionHits* hits) {
            Command_InstancePlace(self, x, y, target, hits);
        });
}

// Neither callback is given self, so the answer does not depend on which instance makes the call.
void F_instance_position(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    FirstHit(
        r, a, 2, "instance_position",
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map, nullptr); },
        [&](int32_t target) { return Command_InstancePosition(x, y, target, nullptr); });
}

void F_instance_position_list(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    AllHits<3>(
        r, a, 2, "instance_position_list", x, y,
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map, nullptr); },
        [&](int32_t target, CollisionHits* hits) { Command_InstancePosition(x, y, target, hits); });
}

// Whether self at (x, y) meets any part of the target argument; a plain -1 or -2 first becomes
// self's or other's id.
bool PlaceTarget(VVObjectBase* self, VVObjectBase* other, RValue* a, float x, float y) {
    // Settled once for the whole walk. Elements of an array skip the replacement of -1 and -2 and
    // take the InstancePlace route with their numbers as they are.
    const bool plain = a[2].Kind() != VALUE_ARRAY;
    return VisitTargets(
        a, 2, kShared,
        [&](int32_t map) { return Tilemap_InstancePlace(self, x, y, map, nullptr, true); },
        [&](int32_t target) {
            if (plain)
                return Command_PlaceMeeting(self, SelfOtherTarget(target, self, other), x, y);
            return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
        });
}

void F_place_meeting(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    // The bool is stored as a real, so scripts receive 1 or 0.
    Result_SetReal(r, PlaceTarget(self, other, a, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1)));
}

void F_place_free(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, Command_PlaceFree(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1)));
}

void F_place_empty(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* a) {
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    // The third argument is optional, so a[2] may be touched only once argc shows that it was
    // passed. Without it the command runs with the fixed target -3.
    if (argc < 3) {
        Result_SetReal(r, Command_PlaceEmpty(self, x, y, -3));
        return;
    }
    // The callback turns "empty" into "met" so that the walk stops at the first part that is in
    // the way, and the result is turned back below. If the first of two elements is clear and the
    // second is not, the walk answers true and the script gets 0.
    const bool met = VisitTargets(
        a, 2, kShared,
        [&](int32_t map) { return Tilemap_InstancePlace(self, x, y, map, nullptr, true); },
        [&](int32_t target) { return !Command_PlaceEmpty(self, x, y, target); });
    Result_SetReal(r, !met);
}

void F_position_empty(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // The command answers whether the position is occupied, hence the negation. It uses the same
    // fixed target as place_empty does without a third argument.
    Result_SetReal(r, !Command_PositionOccupied(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), -3));
}

void F_position_meeting(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* a) {
    // Unlike in PlaceTarget, -1 and -2 are replaced inside arrays as well, since the callback
    // applies SelfOtherTarget to each number it is given.
    float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
    Result_SetReal(r, VisitTargets(
                          a, 2, "position_meeting",
                          [&](int32_t map) { return Tilemap_PointPlace(x, y, map, nullptr); },
                          [&](int32_t target) {
                              return Command_PositionOccupied(x, y,
                                                              SelfOtherTarget(target, self, other));
                          }));
}

// Takes one target number and does not go through VisitTargets, so arrays are not split here.
// InstanceResult turns a null answer into -4.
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
    // These two numbers name a single instance, so the count is 1 when it exists and is live, else
    // 0. Other targets are counted by the command.
    if (target == -1 || target == -2) {
        CInstance* i = Collision_AsInstance(target == -1 ? self : other);
        Result_SetReal(r, i && i->IsLive() ? 1 : 0);
        return;
    }
    Result_SetReal(r, Command_InstanceNumber(target));
}

// All is a compile-time choice, so the _solid and _all names share this body and differ only in
// the flag handed to the command.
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

// Its one script argument is a flag, passed to the command ahead of All.
template <bool All>
void F_move_bounce(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_Bounce(self, Arg_GetBool(a, 0), All);
    Result_SetUndefined(r);
}

// The third number is passed on after the point's coordinates; like the other motion handlers,
// this one leaves undefined as its result.
void F_move_towards_point(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveTowardsPoint(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2));
    Result_SetUndefined(r);
}

void F_move_snap(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    Command_MoveSnap(self, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1));
    Result_SetUndefined(r);
}

// N is given once and used both for the wrapper and for the stored count, so the two cannot drift
// apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// A row's count must cover the highest argument its handler reads without asking argc: the list
// forms of the four-coordinate shapes read argument 8 and so need 9. place_empty states 2 because
// it checks argc before reading its third.
const BuiltinFunction kRows[] = {
    Row<5, F_collision_point>("collision_point"),
    Row<7, F_collision_point_list>("collision_point_list"),
    Row<7, F_Shape<Command_CollisionRectangle, Tilemap_CollisionRect, kRectangle>>(
        "collision_rectangle"),
    Row<9, F_ShapeList<Command_CollisionRectangle, Tilemap_CollisionRect, false, kRectangleList>>(
        "collision_rectangle_list"),
    Row<6, F_collision_circle>("collision_circle"),
    Row<8, F_collision_circle_list>("collision_circle_list"),
    Row<7, F_Shape<Command_CollisionEllipse, Tilemap_CollisionEllipse, kShared>>(
        "collision_ellipse"),
    Row<9, F_ShapeList<Command_CollisionEllipse, Tilemap_CollisionEllipse, false, kShared>>(
        "collision_ellipse_list"),
    Row<7, F_Shape<Command_CollisionLine, Tilemap_CollisionLine, kLine>>("collision_line"),
    Row<9, F_ShapeList<Command_CollisionLine, Tilemap_CollisionLine, true, kLineList>>(
        "collision_line_list"),
    Row<3, F_instance_place>("instance_place"),
    Row<5, F_instance_place_list>("instance_place_list"),
    Row<3, F_instance_position>("instance_position"),
    Row<5, F_instance_position_list>("instance_position_list"),
    Row<3, F_place_meeting>("place_meeting"),
    Row<2, F_place_free>("place_free"),
    {"place_empty", Builtin_Fixed<2, F_place_empty>, 2},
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

// The script names have no handlers from this table until this has run. kRows has static storage,
// so the rows stay valid after the call.
void CollisionBuiltins_AddRows() {
    Function_AddRows(kRows);
}
