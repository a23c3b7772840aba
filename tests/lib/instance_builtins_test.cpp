// The instance, motion and room built-ins on a game loaded through the real loader with its
// first room started: targets and references, region activation, distances, wrapping and
// random moves, moving with collision response, and the room definitions.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/lib/game/instance_builtins.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/lib/instance_game.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/game_load.h"

#include <cmath>
#include <functional>
#include <set>

namespace {

// The values are the object indices in the built game. OBJ_B descends from OBJ_A, so a target of
// OBJ_A also takes in instance 100002; the tests rely on this in their counts.
enum Objects { OBJ_A, OBJ_B, OBJ_WALL, OBJ_POINT };
// The upper 32 bits of a reference hold its kind and the lower 32 bits its index or id. This is
// the kind of an instance reference; object references in these tests use 0x01000000.
constexpr uint32_t kInstanceTag = 0x04000001;

class InstanceGameTest : public LibTest {
  protected:
    // The game has to be loaded before the object lists are built and room 0 starts, which puts
    // instances 100001 to 100004 in place. The console text is cleared last so that a test can
    // compare the whole text with what its own calls printed.
    void SetUp() override {
        LibTest::SetUp();
        Function_FreeAll();
        GC_SetEnabled(false);
        ASSERT_TRUE(TestGame_Load(InstanceGame_Build(), TestGame_FillWithoutCode));
        ObjectLists_Build(0);
        Room_Start(0, false);
        console.text.clear();
    }
    void TearDown() override {
        // self points at an instance of the room, so it is dropped before the rooms are freed. The
        // collector, off since SetUp, is switched on again once the game's data is gone.
        self = nullptr;
        TestGame_FreeRooms();
        DS_FreeAll();
        TestGame_Unload();
        Sprite_FreeAll();
        GC_SetEnabled(true);
        LibTest::TearDown();
    }

    // Callers dereference the result unchecked, so they must pass the id of an instance that
    // exists at that moment.
    static CInstance* I(int32_t id) { return Instance_FindById(id); }

    // The id of an instance reference; NaN for anything else.
    static double RefId(const RValue* r) {
        // The kind is compared before the id is taken. NaN equals nothing, not even itself, so an
        // EXPECT_EQ on the result of RefOf also fails when the built-in answers a plain number
        // instead of a reference.
        if (r->Kind() != VALUE_REF || static_cast<uint32_t>(uint64_t(r->v64) >> 32) != kInstanceTag)
            return std::nan("");
        // The low word is read as signed, so a reference holding 0xFFFFFFFF comes out as -1.
        return static_cast<int32_t>(r->v64);
    }
    template <typename... T> double RefOf(const char* name, const T&... values) {
        return RefId(Call(name, values...));
    }

    // The ids of the live instances of the current room.
    static std::set<int32_t> Live() {
        // Both lists are walked because a deactivated instance still lives; leaving out the second
        // would make deactivation look like destruction. Run_CurrentRoom must not be null here.
        std::set<int32_t> ids;
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
            if (i->IsLive()) ids.insert(i->id);
        for (CInstance* i = Run_CurrentRoom->deactivated.first; i; i = i->nextInRoom)
            if (i->IsLive()) ids.insert(i->id);
        return ids;
    }
};

TEST_F(InstanceGameTest, CreationAnswersReferencesOrItsNoResultValues) {
    const double made = RefOf("instance_create_layer", 5, 6, "THINGS", OBJ_A);
    // The room's own instances end at 100004, so a new id has to lie above that. The next creation
    // is expected to take the id directly after it.
    ASSERT_GT(made, 100004);
    EXPECT_EQ(I(int32_t(made))->x, 5.0f);
    EXPECT_EQ(I(int32_t(made))->layer, 3);
    const double deep = RefOf("instance_create_depth", 1, 2, -5, Ref(0x01000000, OBJ_B));
    ASSERT_EQ(deep, made + 1);
    EXPECT_EQ(I(int32_t(deep))->depth, -5.0f);
    EXPECT_EQ(I(int32_t(deep))->object_index, OBJ_B);

    // An unknown layer number prints to the console and answers an instance reference holding -4,
    // while an unknown layer name raises an error. RefOf would turn a plain -4 into NaN and fail.
    EXPECT_EQ(RefOf("instance_create_layer", 0, 0, 99, OBJ_A), -4);
    EXPECT_EQ(console.text, "Specified layer does not exist\n");
    Call("instance_create_layer", 0, 0, "nowhere", OBJ_A);
    EXPECT_EQ(TakeError(), "instance_create_layer :: specified layer \"nowhere\" does not exist");
    Call("instance_create_depth", 0, 0, 0, 42);
    EXPECT_EQ(TakeError(), "Creating instance for non-existing object: 42");
    Call("instance_create_depth", 0, 0, 0, OBJ_A, 7);
    EXPECT_EQ(TakeError(), "argument 5 needs to be a struct");

    // The struct's variables must end up on the new instance: hp is set to 3 on the struct and
    // then read from the instance itself.
    TV variables;
    VVObjectBase* s = Struct_CreateValue(&variables.v);
    TV three = Real(3);
    Variable_SetOnObject(s, Variable_GetIdOrAdd("hp"), ARRAY_INDEX_NONE, &three.v);
    const double withVars = RefOf("instance_create_depth", 0, 0, 0, OBJ_A, variables);
    RValue hp{};
    ASSERT_TRUE(Variable_GetFromObject(I(int32_t(withVars)), Variable_GetIdOrAdd("hp"),
                                       ARRAY_INDEX_NONE, &hp, false, false));
    EXPECT_EQ(hp.val, 3);

    CRoom* room = Run_CurrentRoom;
    // Without a current room the creating calls answer their no-result values, which differ: -1 by
    // depth, -4 by layer. The room is put back before the test ends so that the teardown finds the
    // state that SetUp left.
    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(RefOf("instance_create_depth", 0, 0, 0, OBJ_A), -1) << "index 0xFFFFFFFF";
    EXPECT_EQ(RefOf("instance_create_layer", 0, 0, 3, OBJ_A), -4);
    EXPECT_EQ(Number("instance_copy", 0), -1);
    Run_SetCurrentRoom(room);
}

TEST_F(InstanceGameTest, ExistsFindsAndCountsByTarget) {
    self = I(100001);
    // The ds_list reference carries index 0, the same number as OBJ_A. It answers 0 only if the
    // kind is looked at and not just the index.
    const struct {
        const char* what;
        TV value;
        double exists;
    } cases[] = {
        {"object with a descendant", Real(OBJ_A), 1},
        {"object without a sprite", Real(OBJ_POINT), 1},
        {"object reference", Ref(0x01000000, OBJ_WALL), 1},
        {"instance id", Real(100003), 1},
        {"instance reference", Ref(kInstanceTag, 100003), 1},
        {"missing id", Real(100099), 0},
        {"noone", Real(-4), 0},
        {"self", Real(-1), 1},
        {"all", Real(-3), 1},
        {"ds_list reference", Ref(0x02000001, 0), 0},
        {"undefined", Undefined(), 0},
        {"array", TV({1.0}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number("instance_exists", c.value), c.exists) << c.what;
    EXPECT_EQ(TakeError(), "");

    EXPECT_EQ(RefOf("instance_find", OBJ_A, 0), 100001);
    EXPECT_EQ(RefOf("instance_find", OBJ_A, 1), 100002) << "descendants count";
    // OBJ_A has two instances, its own and its descendant's, so index 2 is the first past the end.
    // Both ends of the range answer -4 and raise no error.
    EXPECT_EQ(Number("instance_find", OBJ_A, 2), -4);
    EXPECT_EQ(Number("instance_find", OBJ_A, -1), -4);
    EXPECT_EQ(RefOf("instance_find", -3, 3), 100004);
    EXPECT_EQ(Number("instance_id_get", 0), 100001);
    EXPECT_EQ(Number("instance_id_get", 3), 100004);
    EXPECT_EQ(Number("instance_id_get", 4), -4);
    EXPECT_EQ(Number("instance_id_get", -1), -4);

    self = nullptr;
    EXPECT_EQ(Number("instance_exists", -1), 0) << "a struct or nothing is not an instance";

    // The direct entries of compiled scripts.
    EXPECT_EQ(Script_InstanceExists(I(100001), nullptr, -1), 1);
    // The target -2 depends on the second argument, which is null here, so the answer is 0
    // although the first argument is an instance.
    EXPECT_EQ(Script_InstanceExists(I(100001), nullptr, -2), 0);
    // The direct entry answers a count, not a flag: an instance of OBJ_A and one of its descendant
    // give 2.
    EXPECT_EQ(Script_InstanceExists(nullptr, nullptr, OBJ_A), 2);
    // The fraction is cut off, not rounded: 100002.7 destroys 100002 and leaves 100003 alive, as
    // the set below shows.
    TV target = Real(100002.7);
    Script_InstanceDestroy(nullptr, nullptr, 1, &target.v);
    EXPECT_EQ(Live(), (std::set<int32_t>{100001, 100003, 100004}));
}

TEST_F(InstanceGameTest, CollisionTargetsOfAnotherReferenceKindRaiseTheHandleError) {
    self = I(100001);
    const int32_t list = ListNew();
    // The list queries below pass a literal 0 as their list argument, so the new list must have
    // index 0.
    ASSERT_EQ(list, 0);
    // Every call would meet obj_a's instance at (12, 12) if the target were read as object 0.
    using Query = std::function<const RValue*(const TV&)>;
    // The forms that take a place test self as if moved to (50, 10), where its box falls on
    // 100002, a descendant of OBJ_A. The point and area forms cover (12, 12), inside the box of
    // self.
    const struct {
        const char* name;
        Query query;
        // The text's start; "Collision test" for the shared one.
        const char* error;
    } cases[] = {
        {"collision_point",
         [this](const TV& v) { return Call("collision_point", 12, 12, v, 0, 0); },
         "collision_point"},
        {"collision_point_list",
         [this](const TV& v) { return Call("collision_point_list", 12, 12, v, 0, 0, 0, 0); },
         "collision_point_list"},
        {"collision_rectangle",
         [this](const TV& v) { return Call("collision_rectangle", 0, 0, 30, 30, v, 0, 0); },
         "collision_rectangle"},
        {"collision_rectangle_list",
         [this](const TV& v) {
             return Call("collision_rectangle_list", 0, 0, 30, 30, v, 0, 0, 0, 0);
         },
         "collision_rectangle_list"},
        {"collision_circle",
         [this](const TV& v) { return Call("collision_circle", 12, 12, 5, v, 0, 0); },
         "Collision test"},
        {"collision_circle_list",
         [this](const TV& v) { return Call("collision_circle_list", 12, 12, 5, v, 0, 0, 0, 0); },
         "Collision test"},
        {"collision_ellipse",
         [this](const TV& v) { return Call("collision_ellipse", 0, 0, 30, 30, v, 0, 0); },
         "Collision test"},
        {"collision_ellipse_list",
         [this](const TV& v) {
             return Call("collision_ellipse_list", 0, 0, 30, 30, v, 0, 0, 0, 0);
         },
         "Collision test"},
        {"collision_line",
         [this](const TV& v) { return Call("collision_line", 0, 0, 30, 30, v, 0, 0); },
         "collision_line"},
        {"collision_line_list",
         [this](const TV& v) { return Call("collision_line_list", 0, 0, 30, 30, v, 0, 0, 0, 0); },
         "collision_line_list"},
        {"instance_place", [this](const TV& v) { return Call("instance_place", 50, 10, v); },
         "Collision test"},
        {"instance_place_list",
         [this](const TV& v) { return Call("instance_place_list", 50, 10, v, 0, 0); },
         "instance_place_list"},
        {"instance_position", [this](const TV& v) { return Call("instance_position", 12, 12, v); },
         "instance_position"},
        {"instance_position_list",
         [this](const TV& v) { return Call("instance_position_list", 12, 12, v, 0, 0); },
         "instance_position_list"},
        {"place_meeting", [this](const TV& v) { return Call("place_meeting", 50, 10, v); },
         "Collision test"},
        {"place_empty", [this](const TV& v) { return Call("place_empty", 50, 10, v); },
         "Collision test"},
        {"position_meeting", [this](const TV& v) { return Call("position_meeting", 12, 12, v); },
         "position_meeting"},
    };
    // A ds_map and a sprite of index 0, in turn.
    const TV refused[] = {Ref(0x02000002, OBJ_A), Ref(0x01000001, OBJ_A)};
    // These are the two kinds in decimal, as the error text prints them: 0x02000002 is 33554434
    // and 0x01000001 is 16777217. The order must match that of `refused`, since both are indexed
    // by `k % 2`.
    const char* tags[] = {"33554434", "16777217"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        // The kinds alternate over the cases, so a given built-in is tried with one of the two.
        // Adding a case in the middle shifts the kind for those after it.
        c.query(refused[k % 2]);
        EXPECT_EQ(TakeError(), std::string(c.error) +
                                   " being called with handle that isn't a tilemap, instance or "
                                   "object " +
                                   tags[k % 2] + "\n")
            << c.name;
        // The object reference of the same number is met.
        const RValue* met = c.query(Ref(0x01000000, OBJ_A));
        EXPECT_EQ(TakeError(), "") << c.name;
        // A hit is a reference or a nonzero number, except for place_empty, where a hit is 0. The
        // comparison covers both: the right side is 1 for place_empty and 0 for the rest, and val
        // must differ from it.
        EXPECT_TRUE(met->Kind() == VALUE_REF || met->val != (std::string(c.name) == "place_empty"))
            << c.name << " " << Show(met);
    }
    // Seven of the cases fill a list, and their hits pile up in the same one. A refused call that
    // still added something would push the count above 7.
    EXPECT_EQ(DsList_GetChecked(list)->Count(), 7) << "one hit per list form";

    // A reference of another kind names no list either.
    Call("collision_point_list", 12, 12, OBJ_A, 0, 0, Ref(0x02000002, list), 0);
    EXPECT_EQ(TakeError(), "Data structure with index does not exist.");
    // The reference has the list's own number but another kind, so the count stays as it was.
    EXPECT_EQ(DsList_GetChecked(list)->Count(), 7);
}

TEST_F(InstanceGameTest, DeactivationAndActivationByObjectAndId) {
    self = I(100001);
    // Deactivating by object takes the descendant along, which makes the count 0. Activating
    // 100002 by id then brings back that one alone, and the count for OBJ_A becomes 1.
    Call("instance_deactivate_object", OBJ_A);
    EXPECT_EQ(Number("instance_number", OBJ_A), 0);
    EXPECT_EQ(Number("instance_exists", 100002), 0);
    Call("instance_activate_object", 100002);
    EXPECT_EQ(Number("instance_number", OBJ_A), 1);
    EXPECT_EQ(RefOf("instance_find", OBJ_A, 0), 100002);
    Call("instance_activate_all");
    EXPECT_EQ(Number("instance_number", -3), 4);

    Call("instance_deactivate_all", true);
    EXPECT_EQ(Number("instance_number", -3), 1);
    EXPECT_EQ(Number("instance_exists", -1), 1) << "notme keeps self active";
    Call("instance_activate_object", -3);
    EXPECT_EQ(Number("instance_number", -3), 4);

    self = I(100003);
    Call("instance_destroy");
    EXPECT_EQ(Number("instance_exists", OBJ_WALL), 0);
    // self still points at the wall that the call before destroyed. A second destroy on it has to
    // pass without an error and without touching the other instances.
    Call("instance_destroy");
    Call("instance_destroy", 100002, false);
    EXPECT_EQ(Live(), (std::set<int32_t>{100001, 100004}));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(InstanceGameTest, RegionsSelectByBoundingBoxOrPosition) {
    // a covers 10..18, b 50..58, the wall 100..108 (all rows 10..18); the point is at (150, 50).
    Call("instance_deactivate_region", 0, 0, 50, 20, true, false);
    EXPECT_EQ(Number("instance_exists", 100001), 0);
    EXPECT_EQ(Number("instance_exists", 100002), 0) << "touching the edge is inside";
    EXPECT_EQ(Number("instance_number", -3), 2);
    // This region ends at x = 20: it reaches a's box at 10..18 but not b's at 50..58, so b stays
    // deactivated.
    Call("instance_activate_region", 0, 0, 20, 20, true);
    EXPECT_EQ(Number("instance_exists", 100001), 1);
    EXPECT_EQ(Number("instance_exists", 100002), 0);
    Call("instance_activate_all");

    self = I(100004);
    // With the inside flag false the same region selects what lies outside it. The wall goes, b
    // stays because it touches the edge, and the point would go too if notme did not spare self.
    Call("instance_deactivate_region", 0, 0, 50, 20, false, true);
    EXPECT_EQ(Number("instance_exists", 100003), 0) << "wholly outside";
    EXPECT_EQ(Number("instance_exists", 100004), 1) << "notme";
    EXPECT_EQ(Number("instance_exists", 100002), 1);
    Call("instance_deactivate_object", 100004);
    // The region spans (140, 40) to (160, 60) and so contains the point's position (150, 50). The
    // wall, deactivated earlier, is outside it and must stay so.
    Call("instance_activate_region", 140, 40, 20, 20, true);
    EXPECT_EQ(Number("instance_exists", 100004), 1) << "no sprite: tested by position";
    EXPECT_EQ(Number("instance_exists", 100003), 0);
}

TEST_F(InstanceGameTest, CopiesTakeANewIdAndChangesCheckTheObject) {
    self = I(100001);
    I(100001)->SetHSpeed(2);
    const double copy = RefOf("instance_copy", false);
    ASSERT_GT(copy, 100004);
    EXPECT_EQ(I(int32_t(copy))->x, 10.0f);
    EXPECT_EQ(I(int32_t(copy))->hspeed, 2.0f);
    EXPECT_EQ(I(100001)->id, 100001);
    EXPECT_EQ(Number("instance_number", OBJ_A), 3);
    // The original and its copy both cover (12, 12), so asking by the copy's id shows that the
    // copy can be met under its new id.
    EXPECT_EQ(RefOf("instance_position", 12, 12, I(int32_t(copy))->id), copy);

    Call("instance_change", 42, false);
    EXPECT_EQ(TakeError(), "Asking to change into non-existing object: 42");
    // With no self there is nothing to copy, and the call must report that instead of reading a
    // null instance.
    self = nullptr;
    Call("instance_copy", true);
    EXPECT_EQ(TakeError(), "instance_copy : source is not an instance");
}

TEST_F(InstanceGameTest, DistancesAndGridSnapOfSelf) {
    self = I(100001);
    // a's box reaches from (10, 10) to (18, 18).
    const struct {
        // The distance runs to the nearest edge of the box: (20, 13) is 20 - 18 = 2 away, (0, 0)
        // is 10 away on both axes, which gives sqrt(200), and a point inside gives 0.
        double x, y, distance;
    } points[] = {{20, 13, 2}, {12, 12, 0}, {0, 0, std::sqrt(200.0)}, {17, 30, 12}};
    for (const auto& p : points)
        EXPECT_DOUBLE_EQ(Number("distance_to_point", p.x, p.y), p.distance) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(Number("distance_to_object", OBJ_B), 32);
    EXPECT_FLOAT_EQ(Number("distance_to_object", OBJ_A), 32) << "self is not measured";
    // Without a sprite the target is measured from its position (150, 50): 150 - 18 = 132 across
    // and 50 - 18 = 32 down.
    EXPECT_FLOAT_EQ(Number("distance_to_object", OBJ_POINT), std::hypot(132.0f, 32.0f));
    EXPECT_FLOAT_EQ(Number("distance_to_object", -3), 32);
    // The one instance this target names is self, which is left out, so the answer is the value
    // for nothing measured.
    EXPECT_EQ(Number("distance_to_object", 100001), 1000000);
    I(100002)->SetPosition(14, 14);
    EXPECT_EQ(Number("distance_to_object", OBJ_B), 0) << "overlapping boxes";

    const struct {
        double h, v, snapped;
    } snaps[] = {{5, 5, 1}, {0, 0, 1}, {4, 0, 0}, {0, 16, 0}, {16, 0, 0}, {-2, 5, 1}, {10, 0, 1}};
    for (const auto& s : snaps)
        EXPECT_EQ(Number("place_snapped", s.h, s.v), s.snapped) << s.h << "," << s.v;
}

TEST_F(InstanceGameTest, MotionVectorsWrapAndRandomPlaces) {
    CInstance* a = I(100001);
    self = a;
    // Direction 90 points up the screen, where y falls, so vspeed is -4. Adding 3 to the right
    // gives the sides 3 and 4 and a speed of 5. hspeed is compared with a tolerance because the
    // cosine of 90 degrees does not come out as exactly 0.
    Call("motion_set", 90, 4);
    EXPECT_NEAR(a->hspeed, 0, 1e-5);
    EXPECT_FLOAT_EQ(a->vspeed, -4);
    Call("motion_add", 0, 3);
    EXPECT_FLOAT_EQ(a->hspeed, 3);
    EXPECT_FLOAT_EQ(a->speed, 5);

    const struct {
        float x;
        double margin;
        // The room is 200 wide and a wrap adds or takes the width plus twice the margin: -11 with
        // margin 10 becomes -11 + 200 + 20 = 209. At -5 the instance is still within the margin
        // and stays.
        float wrapped;
    } wraps[] = {{-1, 0, 199}, {201, 0, 1}, {-11, 10, 209}, {-5, 10, -5}, {100, 0, 100}};
    for (const auto& w : wraps) {
        a->SetPosition(w.x, 10);
        Call("move_wrap", true, false, w.margin);
        EXPECT_EQ(a->x, w.wrapped) << w.x << " margin " << w.margin;
    }
    a->SetPosition(10, -1);
    Call("move_wrap", false, true, 0);
    EXPECT_EQ(a->y, 99);

    // The places are random, so the draw is repeated. A horizontal snap of 32 must give a multiple
    // of 32, while the vertical snap of 0 asks for no grid, which is why y is checked against the
    // room's height alone.
    for (int k = 0; k < 30; ++k) {
        Call("move_random", 32, 0);
        EXPECT_EQ(std::fmod(a->x, 32.0f), 0) << a->x;
        EXPECT_GE(a->x, 0);
        EXPECT_LE(a->x + 7, 200);
        EXPECT_LE(a->y + 7, 100);
        EXPECT_EQ(Number("place_meeting", a->x, a->y, OBJ_WALL), 0);
    }
}

TEST_F(InstanceGameTest, MoveAndCollideListsWhatItMetOnce) {
    CInstance* a = I(100001);
    self = a;
    const RValue* met = Call("move_and_collide", 120, 0, OBJ_WALL);
    ASSERT_EQ(met->Kind(), VALUE_ARRAY);
    // The way is blocked over several steps, yet the wall may appear in the array just once.
    ASSERT_EQ(met->pRefArray->length, 1);
    EXPECT_EQ(RefId(met->pRefArray->Item(0)), 100003);
    EXPECT_EQ(Number("place_meeting", a->x, a->y, OBJ_WALL), 0);
    EXPECT_GT(a->x, 10) << "moved up to the wall and along it";

    // At x = 98 the box of self reaches to 106 and already overlaps the wall at 100..108. The call
    // then lists nothing and leaves x alone.
    a->SetPosition(98, 10);
    EXPECT_EQ(Text("move_and_collide", 10, 0, OBJ_WALL), "[]") << "starts inside";
    EXPECT_EQ(a->x, 98);
    // At y = 40 self is below the wall's rows 10..18, so the moves that follow meet nothing. A
    // target of -4 does not move self at all, hence x is still 10 afterwards.
    a->SetPosition(10, 40);
    EXPECT_EQ(Text("move_and_collide", 0, 0, OBJ_WALL), "[]");
    EXPECT_EQ(Text("move_and_collide", 10, 0, -4), "[]");
    EXPECT_EQ(a->x, 10);

    EXPECT_EQ(Text("move_and_collide", 30, 0, OBJ_WALL, 4, 0, 0, 5), "[]");
    // The full 30 is moved, 10 to 40, although a 5 was passed as the seventh argument. With the
    // eighth present the next move stops at 40 + 5 = 45 instead of 70.
    EXPECT_EQ(a->x, 40) << "seven arguments: no limit";
    EXPECT_EQ(Text("move_and_collide", 30, 0, OBJ_WALL, 4, 0, 0, 5, 5), "[]");
    EXPECT_EQ(a->x, 45) << "eight arguments: x stays within 5 of the start";

    self = nullptr;
    Call("move_and_collide", 1, 0, OBJ_WALL);
    EXPECT_EQ(TakeError(), "Error:: move_and_collide::current self is not an instance");
}

TEST_F(InstanceGameTest, RoomDefinitionsChangeWithoutTouchingTheRunningRoom) {
    EXPECT_EQ(Number("room_next", 0), 1);
    EXPECT_EQ(Number("room_next", 1), -1);
    EXPECT_EQ(Number("room_previous", 0), -1);
    EXPECT_EQ(Number("room_exists", 1), 1);
    EXPECT_EQ(Number("room_exists", 7), 0);
    // Room 0 exists, but this reference carries the kind used above for a sprite, so its index
    // must not be read as a room.
    EXPECT_EQ(Number("room_exists", Ref(0x01000001, 0)), 0);
    EXPECT_EQ(Text("room_get_name", 1), "'rm_second'");
    EXPECT_EQ(Text("room_get_name", 9), "'<undefined>'");
    EXPECT_EQ(TakeError(), "");

    // The game has rooms 0 and 1, so the added room becomes 2 and takes that number into its name.
    // The duplicate becomes 3 and brings along the four instance records of room 0.
    EXPECT_EQ(Number("room_add"), 2);
    EXPECT_EQ(Text("room_get_name", 2), "'__newroom2'");
    EXPECT_EQ(Number("room_duplicate", 0), 3);
    EXPECT_EQ(Room_Data(3)->records.size(), 4u);

    Call("room_set_width", 0, 320);
    // The definition changes to 320 while the running room keeps 200, so the two must not share
    // their width.
    EXPECT_EQ(Room_Data(0)->width, 320);
    EXPECT_EQ(Run_CurrentRoom->width, 200);
    Call("room_set_persistent", 1, true);
    EXPECT_TRUE(Room_Data(1)->persistent);
    Call("room_set_background_color", 1, 255, false);
    EXPECT_EQ(Room_Data(1)->colour, 255u);
    EXPECT_FALSE(Room_Data(1)->drawBackgroundColour);

    Call("room_set_viewport", 1, 2, true, 1, 2, 3, 4);
    EXPECT_EQ(Text("room_get_viewport", 1, 2), "[1, 1, 2, 3, 4]");
    // View 8 is out of range and answers zeros without an error, just as view -1 answers -1 for
    // the camera.
    EXPECT_EQ(Text("room_get_viewport", 1, 8), "[0, 0, 0, 0, 0]");
    Call("room_set_camera", 1, 0, 7);
    EXPECT_EQ(Number("room_get_camera", 1, 0), 7);
    EXPECT_EQ(Number("room_get_camera", 1, -1), -1);

    const double placed = RefOf("room_instance_add", 1, 5.7, 6.2, OBJ_A);
    ASSERT_EQ(Room_Data(1)->records.size(), 1u);
    // The position is cut to whole numbers, 5.7 to 5. The record's id must equal the returned one,
    // since that is how the caller refers to the placed instance.
    EXPECT_EQ(Room_Data(1)->records[0]->x, 5);
    EXPECT_EQ(Room_Data(1)->records[0]->id, placed);
    Call("room_instance_clear", 1);
    EXPECT_TRUE(Room_Data(1)->records.empty());

    // Unlike room_exists and room_get_name, a setter on a missing room raises an error.
    Call("room_set_width", 42, 1);
    EXPECT_NE(TakeError().find("invalid reference to (room)"), std::string::npos);
}

} // namespace
