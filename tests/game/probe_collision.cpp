// The collision scenarios of the game probe. "collision" runs in MainMenu on instances it
// creates: the blocking rule, the zero-move test, the push-out from instances, the line of
// sight, then the collider's and trigger's steps over the next frames.
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Checks the game's collision scripts by building small arrangements of instances and printing
// each result under a name. When room 1 starts, CollisionRoom runs the groups of immediate checks
// in one pass and calls StartTriggers last, because that call sets g_run.step to 0 and lets
// CollisionStep begin. From then on TriggerStep moves two colliders in and out of a trigger on
// fixed steps, while RecordCollide, put in place of the triggers' collide method, appends to
// g_run.calls. Step 15 prints that list and ends the probe. Some groups leave their instances
// alive, so each group works in its own band of y.
GAME_VAR(COLLIDEABLE)
GAME_VAR(COLLISION_OBJECT)
GAME_VAR(DEBUG)
GAME_VAR(collide)
GAME_VAR(in_boat)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(visible)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_BUILTIN_VAR(image_xscale)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(collision_rectangle_list)
GAME_FUNCTION(is_undefined)
GAME_FUNCTION(json_parse)

namespace {

constexpr int32_t kRoomMainMenu = 1;
// GameMaker's value for no instance; the tables below pass it both in place of an instance and in
// place of a tile.
constexpr int32_t kNoone = -4;
constexpr int32_t kObjCollider = 17;
constexpr int32_t kObjCollisionEvent = 18;
constexpr int32_t kObjRock = 75;
constexpr int32_t kObjItem = 89;
// Only ever passed as the object filter of a script or query; nothing here creates an instance of
// it.
constexpr int32_t kObjFamily = 98;
constexpr int32_t kObjPlayer = 103;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

CValue Create(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

// COLLIDEABLE is written after creation, so the argument wins over whatever value the instance was
// created with.
CValue Collider(VVObjectBase* self, double x, double y, bool collideable = true) {
    const CValue c = Create(self, kObjCollider, x, y);
    Game_SetOf(c, v_COLLIDEABLE, collideable);
    return c;
}

// Scripts take an object pointer as self while the probe holds ids, so call this while the
// instance still exists.
VVObjectBase* Self(const CValue& instance) {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(instance.Int()));
}

void PrintPosition(const std::string& name, const CValue& instance) {
    Print(name + "_x", Game_GetOf(instance, v_x));
    Print(name + "_y", Game_GetOf(instance, v_y));
}

// Colliders are 64 pixels square with the origin at the top-left corner.
void ProbeCollideable(VVObjectBase* self) {
    const CValue mover = Collider(self, 0, 1000);
    const CValue wall = Collider(self, 200, 1000);
    const CValue open = Collider(self, 400, 1000, false);
    const CValue player = Create(self, kObjPlayer, 600, 1000);
    Game_SetOf(player, v_COLLIDEABLE, true);
    // Rock and item keep the COLLIDEABLE they were created with, unlike the player above.
    const CValue rock = Create(self, kObjRock, 800, 1000);
    const CValue item = Create(self, kObjItem, 1000, 1000);
    const CValue cases[][2] = {
        {kNoone, wall}, {mover, kNoone}, {mover, mover}, {mover, wall},   {mover, open},
        {rock, player}, {rock, wall},    {item, player}, {mover, player},
    };
    // All nine results print under one name, so the order of the rows is what identifies them.
    for (const auto& c : cases)
        Print("collideable", Game_Script(lfc_Script_scr_object_collideable, self, c[0], c[1]));
    for (const CValue& i : {mover, wall, open, player, rock, item})
        Game_Call(self, f_instance_destroy, i);
}

// Tile records of each kind against each kind of instance, in rows of tiles.
void ProbeTileCollideable(VVObjectBase* self) {
    const CValue other = Collider(self, 0, 1000);
    // Another instance's own in_boat does not count.
    Game_SetOf(other, v_in_boat, true);
    // Walker and sailor differ in in_boat and position only, so a difference between their columns
    // points to the boat rule.
    const CValue walker = Create(self, kObjPlayer, 200, 1000);
    Game_SetOf(walker, v_in_boat, false);
    const CValue sailor = Create(self, kObjPlayer, 400, 1000);
    Game_SetOf(sailor, v_in_boat, true);
    const char* records[] = {
        R"({"wall_tile": -4, "water": false})",
        R"({"wall_tile": -4, "water": true})",
        R"({"wall_tile": 7, "water": false})",
        R"({"wall_tile": 7, "water": true})",
    };
    // The first entry is no tile at all, which makes five rows with the four records.
    std::vector<CValue> tiles = {kNoone};
    for (const char* record : records)
        tiles.push_back(Game_Call(self, f_json_parse, record));
    for (const CValue& tile : tiles) {
        std::string row;
        // The explicit CValue gives the braced list a single element type, without which it would
        // not compile. The columns are none, other, walker, sailor, so "0010" means that only the
        // walker is stopped.
        for (const CValue& instance : {CValue(kNoone), other, walker, sailor})
            row += Game_Script(lfc_Script_scr_tile_collideable, self, instance, tile).Bool() ? '1'
                                                                                             : '0';
        Print("tile_collideable", row);
    }
    for (const CValue& i : {other, walker, sailor})
        Game_Call(self, f_instance_destroy, i);
}

// Moves that count as none, and an instance that is gone, are never tested against tiles.
void ProbeNoMove(VVObjectBase* self) {
    const CValue mover = Collider(self, 0, 1200);
    // The wall covers 54 by 54 pixels of the mover, so there is a blocker to report if a zero move
    // were tested after all.
    const CValue wall = Collider(self, 10, 1210);
    VVObjectBase* me = Self(mover);
    Print("xy_zero", Game_Script(lfc_Script_scr_collision_xy, me, mover, 0, 0, kObjFamily));
    Print("xy_tiny",
          Game_Script(lfc_Script_scr_collision_xy, me, mover, 0.000001, -0.000001, kObjFamily));
    Game_Call(self, f_instance_destroy, wall);
    const CValue gone = Collider(self, 0, 1400);
    // The script gets the destroyed instance as its argument, but me still belongs to the live
    // mover, which is therefore destroyed last.
    Game_Call(self, f_instance_destroy, gone);
    Print("xy_gone", Game_Script(lfc_Script_scr_collision_xy, me, gone, 5, 5, kObjFamily));
    Game_Call(self, f_instance_destroy, mover);
}

// The final true skips the tile phase. The script moves the mover itself, so callers print the
// position afterwards.
CValue Overlap(const CValue& mover) {
    return Game_Script(lfc_Script_scr_overlap, Self(mover), mover, kObjFamily, true);
}

// The object phase of the push-out, with the tiles skipped.
void ProbeOverlap(VVObjectBase* self) {
    // The cases stand 500 pixels apart, so the instances left by one do not touch the next.
    const CValue alone = Collider(self, 0, 2000);
    Print("overlap_alone", Overlap(alone));
    PrintPosition("overlap_alone", alone);

    const CValue one = Collider(self, 500, 2000);
    // Offset by 30 and 20, this box overlaps the mover's by 64 - 30 = 34 pixels across and 64 - 20
    // = 44 down.
    Collider(self, 530, 2020);
    Print("overlap_one", Overlap(one));
    PrintPosition("overlap_one", one);

    // The first entry does not block: the push goes away from the other one.
    const CValue past = Collider(self, 1000, 2000);
    Collider(self, 1030, 2020, false);
    // This one overlaps the mover's top-left corner, opposite the open collider, so the direction
    // of the push tells which of the two was used.
    Collider(self, 970, 1970);
    Print("overlap_past", Overlap(past));
    PrintPosition("overlap_past", past);

    const CValue both = Collider(self, 1500, 2000);
    Collider(self, 1530, 2020);
    Collider(self, 1470, 1970);
    // The push goes away from the first entry of the same query.
    const CValue list = Game_Call(self, f_ds_list_create);
    // Must run before Overlap moves the mover. The mover is self and the second true leaves self
    // out, so entry 0 is one of the two neighbours; the last false leaves the list unsorted by
    // distance.
    Game_Call(Self(both), f_collision_rectangle_list, Game_GetOf(both, v_bbox_left),
              Game_GetOf(both, v_bbox_top), Game_GetOf(both, v_bbox_right),
              Game_GetOf(both, v_bbox_bottom), kObjFamily, true, true, list, false);
    PrintPosition("overlap_both_first", Game_Call(self, f_ds_list_find_value, list, 0));
    // A ds_list is not garbage collected and has to be destroyed by hand.
    Game_Call(self, f_ds_list_destroy, list);
    Print("overlap_both", Overlap(both));
    PrintPosition("overlap_both", both);

    // A blocker outside the collision family.
    const CValue outside = Collider(self, 2000, 2000);
    const CValue trigger = Create(self, kObjCollisionEvent, 2020, 2020);
    // With the flag set, the object filter is what remains to keep this instance out of the push.
    Game_SetOf(trigger, v_COLLIDEABLE, true);
    Print("overlap_outside", Overlap(outside));
    PrintPosition("overlap_outside", outside);
}

CValue Raycast(VVObjectBase* self, double x1, double y1, const CValue& target, int32_t obj,
               const CValue& source) {
    return Game_Script(lfc_Script_scr_collision_raycast, self, x1, y1, target, obj, source);
}

void ProbeRaycast(VVObjectBase* self) {
    const CValue source = Collider(self, 0, 3000);
    const CValue target = Collider(self, 300, 3000);
    Print("ray_own_position", Raycast(self, 300, 3000, target, kObjFamily, source));
    // The start point lies inside the source's own box, which spans 0 to 64 and 3000 to 3064.
    Print("ray_clear", Raycast(self, 10, 3010, target, kObjFamily, source));
    // The target is never met when its object is outside the filter.
    Print("ray_unseen", Raycast(self, 10, 3010, target, kObjCollisionEvent, source));
    // A blocker made before a wide target stands inside the target's box, near its origin:
    // the points there report the blocker.
    const CValue blocker = Collider(self, 1100, 2990);
    const CValue wide = Collider(self, 1000, 3000);
    // Four times 64 makes the target span x 1000 to 1256, with the blocker at 1100 to 1164 inside
    // that range.
    Game_SetOf(wide, v_image_xscale, 4);
    Print("ray_blocked", Raycast(self, 1400, 3010, wide, kObjFamily, source));
    // The same ray is cast again with only this flag changed, so a different result comes from the
    // blocking rule.
    Game_SetOf(blocker, v_COLLIDEABLE, false);
    Print("ray_see_through", Raycast(self, 1400, 3010, wide, kObjFamily, source));
    // A blocker between the start and the target.
    const CValue far = Collider(self, 2000, 3000);
    Collider(self, 2300, 3000);
    Print("ray_between", Raycast(self, 2600, 3010, far, kObjFamily, source));
}

// The collider's and trigger's steps: the probe acts after the post-processing object's Step.
struct TriggerRun {
    // Negative means not started, and CollisionStep does nothing until StartTriggers sets it to 0.
    int32_t step = -1;
    CValue collider;
    CValue trigger;
    CValue self_trigger;
    CValue lazy_trigger;
    CValue first;
    CValue second;
    std::vector<std::string> calls;
};
TriggerRun g_run;

RValue* RecordCollide(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc,
                      RValue** argv) {
    // A call without arguments leaves this undefined, and it is then recorded as "other".
    const CValue entered = argc > 0 ? CValue(argv[0]) : CValue();
    std::string who = "other";
    if (entered == g_run.first) who = "first";
    if (entered == g_run.second) who = "second";
    // The same function is hooked to three triggers; calls from the other two are recorded as
    // "elsewhere".
    const char* where = self == Self(g_run.trigger) ? "trigger" : "elsewhere";
    g_run.calls.push_back(std::string(where) + ":" + who);
    return result;
}

void Hook(const CValue& trigger) {
    VVObjectBase* self = Self(trigger);
    // The method is bound to the trigger, which is how RecordCollide can tell from self who was
    // called.
    Game_Set(self, v_collide, Game_MakeMethod(RecordCollide, self));
}

void StartTriggers(VVObjectBase* self) {
    Game_SetGlobal(v_DEBUG, 0);
    g_run.collider = Collider(self, 0, 5000);
    g_run.trigger = Create(self, kObjCollisionEvent, 0, 6000);
    Game_SetOf(g_run.trigger, v_COLLISION_OBJECT, kObjCollider);
    // Calls the method the trigger was created with, so it has to come before Hook replaces it.
    Print("collide_default_undefined",
          Game_Call(self, f_is_undefined,
                    Game_CallMethod(self, Game_GetOf(g_run.trigger, v_collide), g_run.collider)));
    Hook(g_run.trigger);
    g_run.self_trigger = Create(self, kObjCollisionEvent, 500, 6000);
    Game_SetOf(g_run.self_trigger, v_COLLISION_OBJECT, kObjCollisionEvent);
    Hook(g_run.self_trigger);
    // COLLISION_OBJECT is left at its created value here, unlike for the two triggers above.
    g_run.lazy_trigger = Create(self, kObjCollisionEvent, 1000, 6000);
    Hook(g_run.lazy_trigger);
    // Both wait at y 7000, a thousand pixels below the triggers' origins, until TriggerStep places
    // them.
    g_run.first = Collider(self, 0, 7000);
    g_run.second = Collider(self, 0, 7000);
    g_run.step = 0;
}

void Place(const CValue& instance, double x, double y) {
    Game_SetOf(instance, v_x, x);
    Game_SetOf(instance, v_y, y);
}

void PrintVisible(const char* when) {
    Print(std::string("collider_visible_") + when, Game_GetOf(g_run.collider, v_visible));
    Print(std::string("trigger_visible_") + when, Game_GetOf(g_run.trigger, v_visible));
}

// first enters, stays, leaves for one step, comes back; second joins; first leaves for good.
void TriggerStep(VVObjectBase* self) {
    // The increment follows the test, so case 0 runs on the first step after StartTriggers.
    switch (g_run.step++) {
    case 0:
        Place(g_run.first, 10, 6010);
        break;
    case 3:
        // Printed before DEBUG changes, so it shows the state after steps with DEBUG at 0; the
        // matching print comes two steps later.
        PrintVisible("debug_off");
        Game_SetGlobal(v_DEBUG, 1);
        break;
    case 5:
        PrintVisible("debug_on");
        // Step 6 brings it back, so the absence lasts one step and shows whether a return counts
        // as a new entry.
        Place(g_run.first, 10, 7000);
        break;
    case 6:
        Place(g_run.first, 10, 6010);
        break;
    case 9:
        // First has been back inside since step 6, so this tests a second arrival while the
        // trigger is occupied.
        Place(g_run.second, 20, 6020);
        break;
    case 12:
        Place(g_run.first, 10, 7000);
        break;
    case 15:
        // The calls print in the order they were made, which the total alone would not show.
        for (const std::string& call : g_run.calls)
            Print("collide_call", call);
        Print("collide_calls", int32_t(g_run.calls.size()));
        Probe_End(self);
        break;
    default:
        break;
    }
}

void CollisionRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    ProbeCollideable(self);
    ProbeTileCollideable(self);
    ProbeNoMove(self);
    ProbeOverlap(self);
    ProbeRaycast(self);
    StartTriggers(self);
}

void CollisionStep(VVObjectBase* self) {
    if (g_run.step >= 0) TriggerStep(self);
}

// Initialising this constant registers the scenario during static initialisation, so no other code
// here has to call for it.
const bool g_registered = Probe_Register({"collision", CollisionRoom, CollisionStep});

} // namespace
