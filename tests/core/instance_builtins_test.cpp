// The instance built-in variables read and written through real instances: slot order, setter
// conversions and boolean tests, read-only rows, refs, the path record and the physics rows.
#include "instance_test_util.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/layer/layers/layer.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/frame/frame_tick.h"
#include "tests/support/script_error.h"

#include <bit>
#include <cmath>
#include <set>
#include <string>

namespace {

// A test value, released at the end of its scope.
struct TV {
    RValue v{};
    TV() { v.kind = VALUE_UNDEFINED; }
    // Takes the raw 64-bit payload, so one constructor serves reals, booleans, integers and refs;
    // the helpers below do the packing.
    TV(uint32_t kind, uint64_t bits) {
        v.v64 = static_cast<int64_t>(bits);
        v.kind = kind;
    }
    explicit TV(const char* text) { RValue_InitString(&v, text); }
    // A copy would free the same value twice. The helpers can still return a TV by value, and the
    // case tables can hold them, because the result is built in place without a copy.
    TV(const TV&) = delete;
    ~TV() { RValue_Free(&v); }
    // Lets a test write &value where the runner wants an RValue pointer, for reading and for
    // writing alike.
    RValue* operator&() { return &v; }
    const RValue* operator&() const { return &v; }
};

TV Real(double d) {
    // The payload is the bit pattern of the double, which is read back through v.val.
    return TV(VALUE_REAL, std::bit_cast<uint64_t>(d));
}
TV Bool(bool b) {
    // A boolean carries its truth as a double, 1.0 or 0.0, and differs from a real only in its
    // kind.
    return TV(VALUE_BOOL, std::bit_cast<uint64_t>(b ? 1.0 : 0.0));
}
TV I32(int32_t n) {
    // Going through uint32_t keeps the sign from spreading into the upper half: -6 is stored as
    // 0x00000000FFFFFFFA.
    return TV(VALUE_INT32, static_cast<uint32_t>(n));
}

class InstanceBuiltins : public InstanceFixture {
  protected:
    void SetUp() override {
        InstanceFixture::SetUp();
        // The table has to be filled before a test runs, because Slot looks names up in it.
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        // Bodies go first, while the instances still exist and before the base fixture tears down.
        // The room of the physics fixture is a member, so it is still alive at this point.
        for (CInstance* i : instances)
            i->ReleasePhysicsBody();
        Variable_BuiltIn_Clear();
        InstanceFixture::TearDown();
    }

    static int32_t Slot(const char* name) {
        int32_t slot = Variable_BuiltIn_Find(name);
        // A failed lookup is recorded but does not stop the test; the negative slot is still
        // returned to the caller.
        EXPECT_GE(slot, 0) << name;
        return slot;
    }
    static bool SetValue(CInstance* i, const char* name, const RValue* value,
                         int32_t index = ARRAY_INDEX_NONE) {
        // The result tells whether the write was accepted; the read-only and missing-body tests
        // rely on it being false.
        return Variable_SetOnObject(i, Slot(name), index, value);
    }
    static bool Set(CInstance* i, const char* name, double value,
                    int32_t index = ARRAY_INDEX_NONE) {
        TV v = Real(value);
        return SetValue(i, name, &v, index);
    }
    // The value read, as a number (reals and refs' indices); NaN for undefined.
    static double Get(CInstance* i, const char* name, int32_t index = ARRAY_INDEX_NONE) {
        TV out;
        EXPECT_TRUE(Variable_GetFromObject(i, Slot(name), index, &out, false, false)) << name;
        // The low half of a ref is its index. The cast to int32_t brings back the sign, so an
        // index word of 0xFFFFFFFF reads as -1.
        if (out.v.Kind() == VALUE_REF) return static_cast<int32_t>(out.v.v64 & 0xFFFFFFFF);
        // NaN is unequal to every number, so an undefined result cannot pass a numeric check by
        // accident; tests look for it with std::isnan.
        if (out.v.Kind() == VALUE_UNDEFINED) return std::nan("");
        EXPECT_EQ(out.v.Kind(), VALUE_REAL) << name;
        return out.v.val;
    }
    static uint32_t RefTag(CInstance* i, const char* name) {
        TV out;
        Variable_GetFromObject(i, Slot(name), ARRAY_INDEX_NONE, &out, false, false);
        EXPECT_EQ(out.v.Kind(), VALUE_REF) << name;
        // The upper half of a ref holds its type word, which the index check in Get drops.
        return static_cast<uint32_t>(static_cast<uint64_t>(out.v.v64) >> 32);
    }
};

TEST_F(InstanceBuiltins, RowsRunInSlotOrderAndOnlyTheStatedOnesAreReadOnly) {
    EXPECT_EQ(instanceBuiltinCount, 90);
    EXPECT_EQ(builtinVariableCount, 90 + 103); // the global rows follow
    // The global rows start right after the instance rows, so adding or removing an instance row
    // shifts both this total and the slots below.
    const struct {
        const char* name;
        int32_t slot;
    } order[] = {{"x", 0},        {"id", 15},          {"alarm", 16},  {"depth", 21},
                 {"image_index", 27}, {"mask_index", 40}, {"async_load", 53},
                 {"phy_rotation", 55}, {"phy_col_normal_y", 82}, {"layer", 86},
                 {"drawn_by_sequence", 89}};
    // Spot checks spread from the first slot to the last: a row inserted in the middle moves each
    // later name and shows up at the next one listed.
    for (const auto& c : order)
        EXPECT_EQ(Variable_BuiltIn_Find(c.name), c.slot) << c.name;

    const std::set<std::string> readOnly = {
        "in_collision_tree", "object_index", "id", "managed", "bbox_left", "bbox_right",
        "bbox_top", "bbox_bottom", "image_number", "sprite_width", "sprite_height",
        "sprite_xoffset", "sprite_yoffset", "path_index", "async_load", "event_data",
        "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic",
        "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
        "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
        "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "in_sequence",
        "sequence_instance"};
    // The comparison runs both ways: a row in the list must refuse writes, and a row outside it
    // must accept them. A new read-only row therefore has to be added to the list too.
    for (int32_t slot = 0; slot < instanceBuiltinCount; ++slot) {
        const BuiltinVariableRow& row = g_BuiltinVariables[slot];
        EXPECT_EQ(row.canSet == 0, readOnly.count(row.name) == 1) << row.name;
        EXPECT_NE(row.getter, nullptr) << row.name;
    }
}

TEST_F(InstanceBuiltins, WritingAReadOnlyRowRaisesTheSetError) {
    CInstance* i = Make(0, 0);
    // The error text is only half of it: the write must also return false, which is checked inside
    // the callback while the error is being captured.
    for (const char* name : {"id", "object_index", "bbox_left", "phy_mass", "path_index"})
        EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Set(i, name, 3)); }),
                  std::string("unable to set built in variable ") + name + "\n");
}

TEST_F(InstanceBuiltins, NumbersAreStoredAndMotionSettersKeepTheCouplings) {
    CInstance* i = Make(10, 20);
    // Values such as 7.25 and 1.5 have exact binary forms, so they survive storage as float and
    // can be compared for equality.
    ASSERT_TRUE(Set(i, "x", 7.25));
    EXPECT_EQ(Get(i, "x"), 7.25);
    EXPECT_EQ(Get(i, "y"), 20);
    ASSERT_TRUE(Set(i, "y", -3));
    EXPECT_EQ(Get(i, "x"), 7.25);
    EXPECT_EQ(Get(i, "y"), -3);

    ASSERT_TRUE(Set(i, "hspeed", 3));
    ASSERT_TRUE(Set(i, "vspeed", -4));
    // The components drive the speed: the length of (3, -4) is 5.
    EXPECT_FLOAT_EQ(Get(i, "speed"), 5);
    // Setting the speed keeps the direction, so doubling 5 to 10 doubles both components to (6,
    // -8).
    ASSERT_TRUE(Set(i, "speed", 10));
    EXPECT_FLOAT_EQ(Get(i, "hspeed"), 6);
    EXPECT_FLOAT_EQ(Get(i, "vspeed"), -8);
    // Setting the direction keeps the speed of 10. Since y grows downwards, 90 degrees points up
    // and gives a vspeed of -10; hspeed only comes near zero because of rounding in the cosine.
    ASSERT_TRUE(Set(i, "direction", 90));
    EXPECT_NEAR(Get(i, "hspeed"), 0, 1e-4);
    EXPECT_FLOAT_EQ(Get(i, "vspeed"), -10);

    for (const char* name : {"xprevious", "yprevious", "xstart", "ystart", "friction", "gravity",
                             "gravity_direction", "image_speed", "image_alpha", "image_angle",
                             "image_xscale", "image_yscale", "depth"}) {
        ASSERT_TRUE(Set(i, name, 1.5)) << name;
        EXPECT_EQ(Get(i, name), 1.5) << name;
    }
}

TEST_F(InstanceBuiltins, SettersConvertOtherKindsToNumbers) {
    CInstance* i = Make(0, 0);
    const struct {
        // One value for each convertible kind: a boolean, a 32-bit integer and a string holding a
        // number.
        TV value;
        double read;
    } cases[] = {{Bool(true), 1}, {I32(-6), -6}, {TV("2.5"), 2.5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetValue(i, "x", &c.value));
        EXPECT_EQ(Get(i, "x"), c.read);
    }
    TV array;
    // The new array is handed to the TV, whose destructor passes it to RValue_Free. An array has
    // no numeric value, so the setter must raise an error.
    array.v.pRefArray = Array_Create();
    array.v.kind = VALUE_ARRAY;
    EXPECT_NE(ScriptError_Of([&] { SetValue(i, "x", &array); }), "");
}

TEST_F(InstanceBuiltins, FlagRowsUseTheirBooleanTests) {
    const struct {
        const char* name;
        double value;
        double read;
    } cases[] = {
        {"solid", -1, 1},   {"solid", 0.4, 0},  {"solid", 0.6, 1},
        {"visible", 0.5, 0}, {"visible", 1.5, 1}, {"persistent", -2, 1},
        {"timeline_running", -1, 0}, {"timeline_running", 0.6, 1}, {"timeline_loop", 2, 1},
        {"drawn_by_sequence", 0.5, 0}, {"drawn_by_sequence", 0.51, 1},
    };
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0);
        // Writes the opposite value first, so the check cannot pass merely because the flag
        // already had the expected value.
        ASSERT_TRUE(Set(i, c.name, 1 - c.read));
        ASSERT_TRUE(Set(i, c.name, c.value));
        EXPECT_EQ(Get(i, c.name), c.read) << c.name << " = " << c.value;
    }
}

TEST_F(InstanceBuiltins, ClearingSolidLeavesTheTreeOnlyWithoutCollisionInterest) {
    AddObject(1, OBJECT_NEW_FLAGS);
    AddObject(2, OBJECT_NEW_FLAGS | OBJECT_COLLISIONS);
    // An instance stays in the tree if its object has the collisions flag or if the tree is told
    // that all objects collide. Only the first case has neither, so only there does clearing solid
    // take it out.
    const struct {
        int32_t object;
        bool allCollide;
        double inTree;
    } cases[] = {{1, false, 0}, {2, false, 1}, {1, true, 1}};
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, c.object);
        // Sets the membership flag by hand, so the result depends on the setter alone and not on
        // an earlier box computation.
        i->SetInTree(true);
        g_CollisionTree.allObjectsCollide = c.allCollide;
        ASSERT_TRUE(Set(i, "solid", 0));
        EXPECT_EQ(Get(i, "in_collision_tree"), c.inTree) << c.object << " " << c.allCollide;
    }
}

TEST_F(InstanceBuiltins, AlarmElementsOutsideTheRangeMeanAlarmZero) {
    CInstance* i = Make(0, 0);
    // The valid elements are 0 to 11, so 12 is the first one past the end and the write lands on
    // alarm 0. Reads with -1 or with no index go there too.
    ASSERT_TRUE(Set(i, "alarm", 5, 12));
    EXPECT_EQ(i->alarm[0], 5);
    EXPECT_EQ(Get(i, "alarm", -1), 5);
    EXPECT_EQ(Get(i, "alarm", ARRAY_INDEX_NONE), 5);
    // Fractions are cut towards zero, not rounded: 3.9 becomes 3 here and -2.7 becomes -2 below.
    // Element 11 is the last valid one and must not fall back to alarm 0.
    ASSERT_TRUE(Set(i, "alarm", 3.9, 11));
    EXPECT_EQ(Get(i, "alarm", 11), 3);
    ASSERT_TRUE(Set(i, "alarm", -2.7, 4));
    EXPECT_EQ(Get(i, "alarm", 4), -2);
}

TEST_F(InstanceBuiltins, ImageSingleStopsOrRestartsTheAnimation) {
    CInstance* i = Make(0, 0);
    i->image_index = 3;
    i->image_speed = 0.5f;
    // While the animation runs, image_single reads -1; once the speed is 0 it reads the frame.
    EXPECT_EQ(Get(i, "image_single"), -1);
    ASSERT_TRUE(Set(i, "image_single", 2));
    EXPECT_EQ(i->image_speed, 0.0f);
    EXPECT_EQ(Get(i, "image_single"), 2);
    // Writing -1 sets the speed to 1, not back to the earlier 0.5, and leaves the frame where it
    // was.
    ASSERT_TRUE(Set(i, "image_single", -1));
    EXPECT_EQ(i->image_speed, 1.0f);
    EXPECT_EQ(i->image_index, 2.0f);

    // A pending advance belongs to the old frame, so writing image_index must drop it.
    i->pendingFrames = 0.75f;
    ASSERT_TRUE(Set(i, "image_index", 1));
    EXPECT_EQ(i->pendingFrames, 0.0f);
}

TEST_F(InstanceBuiltins, ImageBlendTakesTheUnsignedWord) {
    CInstance* i = Make(0, 0);
    // The value wraps to the unsigned word instead of being clamped: -1 sets all 32 bits.
    ASSERT_TRUE(Set(i, "image_blend", -1));
    EXPECT_EQ(i->image_blend, 0xFFFFFFFFu);
    ASSERT_TRUE(Set(i, "image_blend", 0x102030));
    EXPECT_EQ(Get(i, "image_blend"), 0x102030);
}

TEST_F(InstanceBuiltins, SpriteMeasuresFollowTheScale) {
    int32_t sprite = AddSprite(16, 8, 4, 2);
    CInstance* i = Make(0, 0);
    // Without a sprite the measures read 0 instead of failing.
    for (const char* name : {"sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset"})
        EXPECT_EQ(Get(i, name), 0) << name;
    ASSERT_TRUE(Set(i, "sprite_index", sprite));
    // Sizes and origins keep the sign of the scale: 16 * 2 = 32 and 8 * -3 = -24, with offsets of
    // 4 * 2 = 8 and 2 * -3 = -6.
    i->SetImageXScale(2);
    i->SetImageYScale(-3);
    EXPECT_EQ(Get(i, "sprite_width"), 32);
    EXPECT_EQ(Get(i, "sprite_height"), -24);
    EXPECT_EQ(Get(i, "sprite_xoffset"), 8);
    EXPECT_EQ(Get(i, "sprite_yoffset"), -6);
    EXPECT_EQ(Get(i, "image_number"), 1);
}

TEST_F(InstanceBuiltins, RefRowsCarryTheirTypes) {
    AddObject(3);
    CInstance* i = Make(0, 0, 3);
    // The tag is the type word in the upper half of the ref. A row that refers to nothing still
    // yields a ref of its own type with index -1, not undefined.
    const struct {
        const char* name;
        uint32_t tag;
        double index;
    } cases[] = {{"id", 0x04000001, static_cast<double>(i->id)},     {"object_index", 0x01000000, 3},
                 {"sprite_index", 0x01000001, -1}, {"mask_index", 0x01000001, -1},
                 {"path_index", 0x01000004, -1}, {"async_load", 0x02000002, -1},
                 {"event_data", 0x02000002, -1}, {"layer", 0x08000006, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(RefTag(i, c.name), c.tag) << c.name;
        EXPECT_EQ(Get(i, c.name), c.index) << c.name;
    }
    // A ref is checked by type: this one has a plausible index, 2, but its type word is not the
    // 0x01000001 that sprite rows carry.
    TV bufferRef(VALUE_REF, (uint64_t{0x08000001} << 32) | 2);
    EXPECT_NE(ScriptError_Of([&] { SetValue(i, "sprite_index", &bufferRef); }), "");
}

TEST_F(InstanceBuiltins, ThePathRecordIsMadeByTheFirstWrite) {
    CInstance* i = Make(0, 0);
    // With no record the getters answer from fixed fallbacks, which are not zero throughout: the
    // scale is 1 and the timeline rows are -1.
    const struct {
        const char* name;
        double before;
    } fallbacks[] = {{"path_position", 0}, {"path_positionprevious", 0}, {"path_speed", 0},
                     {"path_scale", 1},    {"path_orientation", 0},      {"path_endaction", 0},
                     {"timeline_index", -1}, {"timeline_position", -1}, {"timeline_speed", -1}};
    for (const auto& f : fallbacks)
        EXPECT_EQ(Get(i, f.name), f.before) << f.name;
    ASSERT_TRUE(Set(i, "path_speed", 2));
    ASSERT_NE(i->pathState, nullptr);
    // The first write made a zeroed record, so the scale now reads the stored 0 and no longer the
    // fallback of 1.
    EXPECT_EQ(Get(i, "path_scale"), 0);

    // Path positions are held between 0 and 1, so 1.5 reads 1 and -1 reads 0. The end action and
    // timeline index round to the nearest integer with ties to even: 2.5 gives 2, 3.5 gives 4 and
    // 1.5 gives 2. Timeline position and speed keep their fractions.
    const struct {
        const char* name;
        double value;
        double read;
    } writes[] = {{"path_position", 1.5, 1},   {"path_positionprevious", -1, 0},
                  {"path_endaction", 2.5, 2},  {"path_endaction", 3.5, 4},
                  {"timeline_index", 1.5, 2},  {"timeline_position", 7.25, 7.25},
                  {"timeline_speed", 0.5, 0.5}};
    for (const auto& w : writes) {
        ASSERT_TRUE(Set(i, w.name, w.value));
        EXPECT_EQ(Get(i, w.name), w.read) << w.name << " = " << w.value;
    }
}

// Numbers beyond the 32-bit integers convert without leaving them: the rounded rows take the
// integer the value conversion gives, and a per-pixel test with an image index far out of range
// still looks at a frame of the sprite.
TEST_F(InstanceBuiltins, FarNumbersStayWithinTheIntegers) {
    CInstance* i = Make(0, 0);
    for (const char* name : {"path_endaction", "timeline_index"}) {
        ASSERT_TRUE(Set(i, name, 1e10));
        EXPECT_EQ(Get(i, name), INT32_MIN) << name;
    }
    const int32_t sprite = AddSprite(4, 4, 0, 0, SPRITE_COLLISION_PRECISE);
    // Only pixel (0, 0) is set, so the hit at (0.5, 0.5) and the miss at (1.5, 0.5) together show
    // that a real frame was looked at; the box alone would answer yes to both.
    AddMask(sprite, {"#...", "....", "....", "...."});
    ASSERT_TRUE(Set(i, "sprite_index", sprite));
    for (double index : {1e30, -1e30}) {
        ASSERT_TRUE(Set(i, "image_index", index));
        EXPECT_TRUE(i->CollisionPoint(0.5f, 0.5f, true)) << index;
        EXPECT_FALSE(i->CollisionPoint(1.5f, 0.5f, true)) << index;
    }
}

TEST_F(InstanceBuiltins, DepthChangesAreQueuedOnce) {
    CInstance* i = Make(0, 0);
    // Writing the depth the instance already has is no change and queues nothing.
    ASSERT_TRUE(Set(i, "depth", 0));
    EXPECT_EQ(Run_DepthChangeList().count, 0);
    ASSERT_TRUE(Set(i, "depth", 5));
    // A second change before the queue is handled reuses the entry already there, while the depth
    // itself reads the newest value at once.
    ASSERT_TRUE(Set(i, "depth", -5));
    EXPECT_EQ(Run_DepthChangeList().count, 1);
    EXPECT_EQ(Get(i, "depth"), -5);
}

TEST_F(InstanceBuiltins, LayerReadsOnlyARealLayerTheInstanceIsOn) {
    CRoom room;
    // The layer setter finds layers by id in the current room, so the room has to be set first.
    Run_SetCurrentRoom(&room);
    CLayer* fixed = Layer_Create(&room, 100, nullptr);
    CLayer* dynamic = Layer_Create(&room, 200, nullptr);
    dynamic->dynamic = true;
    CInstance* i = Make(0, 0);
    ASSERT_TRUE(Set(i, "layer", fixed->id));
    EXPECT_EQ(Get(i, "layer"), fixed->id);
    // Joining a layer also takes over its depth.
    EXPECT_EQ(Get(i, "depth"), 100);
    ASSERT_TRUE(Set(i, "layer", dynamic->id));
    // The instance has left the fixed layer, yet a dynamic layer is hidden from the getter, which
    // answers -1.
    EXPECT_EQ(Get(i, "layer"), -1);
    EXPECT_EQ(fixed->elements.count, 0);
    // No layer has this id. The number is stored as given, but the instance is on no layer, so the
    // built-in reads -1 while the field says 77.
    ASSERT_TRUE(Set(i, "layer", 77));
    EXPECT_FALSE(i->IsOnLayer());
    EXPECT_EQ(i->layer, 77);
    EXPECT_EQ(Get(i, "layer"), -1);
    // The room is a local, so the global pointer must be cleared before it goes out of scope.
    Run_SetCurrentRoom(nullptr);
}

TEST_F(InstanceBuiltins, SystemAndSequenceRows) {
    CInstance* i = Make(0, 0);
    EXPECT_EQ(Get(i, "webgl_enabled"), 1);
    // Outside a sequence there is no sequence instance to return, so the row is undefined and not
    // a ref with -1.
    EXPECT_TRUE(std::isnan(Get(i, "sequence_instance")));
    EXPECT_EQ(Get(i, "in_sequence"), 0);
    i->SetInSequence(true);
    EXPECT_EQ(Get(i, "in_sequence"), 1);
}

class InstancePhysicsBuiltins : public InstanceBuiltins {
  protected:
    CRoom room;
    CInstance* body = nullptr;
    CInstance* plain = nullptr;

    void SetUp() override {
        InstanceBuiltins::SetUp();
        // The first argument is the scale of 0.1 metres per pixel that the conversions below use:
        // 50 pixels are 5 metres.
        room.physicsWorld = new CPhysicsWorld(0.1f, 30);
        Run_SetCurrentRoom(&room);
        int32_t sprite = AddSprite(16, 16);
        CObject* o = AddObject(1, OBJECT_NEW_FLAGS, sprite);
        // The object needs its physics settings before an instance of it asks for a body. Object 2
        // gets none, which leaves plain as the instance without a body.
        o->usesPhysics = true;
        o->physicsShape = 0;
        o->physicsDensity = 1;
        std::vector<PhysicsVertex> v{{8, 8}, {8, 0}};
        o->SetPhysicsVertices(v.data(), 2);
        AddObject(2);
        body = Make(100, 50, 1);
        body->CreatePhysicsBody(&room);
        plain = Make(0, 0, 2);
    }
};

TEST_F(InstancePhysicsBuiltins, WritesGoToTheBodyInMetresAndRadians) {
    ASSERT_NE(body->physicsObject, nullptr);
    CPhysicsObject& b = *body->physicsObject;
    double fps = g_FrameClock.GetFPS();
    ASSERT_TRUE(Set(body, "phy_position_x", 50));
    ASSERT_TRUE(Set(body, "phy_position_y", 20));
    // Reads the body directly, so a setter and getter that shared the same wrong scale could not
    // hide it: 50 * 0.1 = 5.
    EXPECT_FLOAT_EQ(PhysBody_GetPosition(b.body).x, 5.0f);
    EXPECT_FLOAT_EQ(PhysBody_GetPosition(b.body).y, 2.0f);
    EXPECT_FLOAT_EQ(Get(body, "phy_position_x"), 50);
    ASSERT_TRUE(Set(body, "phy_rotation", 90));
    EXPECT_FLOAT_EQ(PhysBody_GetAngle(b.body), 3.1415927f / 2);
    EXPECT_FLOAT_EQ(Get(body, "phy_rotation"), 90);
    // Puts the body to sleep so that the next write can show that setting a velocity wakes it.
    PhysBody_SetAwake(b.body, false);
    EXPECT_EQ(Get(body, "phy_sleeping"), 1);
    ASSERT_TRUE(Set(body, "phy_angular_velocity", 180));
    EXPECT_EQ(Get(body, "phy_sleeping"), 0);
    EXPECT_FLOAT_EQ(Get(body, "phy_angular_velocity"), 180);
    // The speed rows count pixels per step and the linear velocity rows pixels per second. So 3
    // per step is 3 * 0.1 * fps metres per second, and 4 * fps per second is 4 per step; together
    // they give a phy_speed of 5.
    ASSERT_TRUE(Set(body, "phy_speed_x", 3));
    ASSERT_TRUE(Set(body, "phy_linear_velocity_y", 4 * fps));
    EXPECT_FLOAT_EQ(PhysBody_GetLinearVelocity(b.body).x, static_cast<float>(3 * 0.1f * fps));
    EXPECT_FLOAT_EQ(Get(body, "phy_speed"), 5);
    EXPECT_FLOAT_EQ(Get(body, "phy_speed_y"), 4);
    // Exactly 0.5 is still false for a flag; 0.6 below is true.
    ASSERT_TRUE(Set(body, "phy_bullet", 0.5));
    EXPECT_EQ(Get(body, "phy_bullet"), 0);
    ASSERT_TRUE(Set(body, "phy_fixed_rotation", 0.6));
    EXPECT_EQ(Get(body, "phy_fixed_rotation"), 1);
    // Each row reads 0 or 1, so a sum of 1 means that exactly one of them holds.
    EXPECT_EQ(Get(body, "phy_dynamic") + Get(body, "phy_kinematic"), 1);
}

TEST_F(InstancePhysicsBuiltins, MassPropertiesAndCentre) {
    CPhysicsObject& b = *body->physicsObject;
    // Inertia 3 about the centre of mass, which lies 1 m from the origin: 3 + 2 * 1 about it.
    ASSERT_TRUE(PhysBody_SetMassData(b.body, 2, {1, 0}, 3 + 2 * 1));
    // A quarter turn takes the local centre (1, 0) to (0, 1); added to the position (5, 2) that is
    // (5, 3) metres, or (50, 30) pixels.
    ASSERT_TRUE(PhysBody_SetTransform(b.body, {5, 2}, 3.1415927f / 2));
    EXPECT_FLOAT_EQ(Get(body, "phy_mass"), 2);
    EXPECT_FLOAT_EQ(Get(body, "phy_inertia"), 3 + 2 * 1);
    EXPECT_NEAR(Get(body, "phy_com_x"), 50, 1e-3);
    EXPECT_NEAR(Get(body, "phy_com_y"), 30, 1e-3);
}

TEST_F(InstancePhysicsBuiltins, ContactRows) {
    PhysFixture* f = body->physicsObject->FindFixture(0);
    PhysicsContactRecord record{2, f, f, {}};
    // Two manifolds with different points and normals, so a read with the wrong index shows. The
    // second points are decoys: index 1 must give 3 m = 30 pixels, not 90.
    record.manifolds[0] = PhysContact{f, f, 1, {0.0f, 1.0f}, {{1.0f, 2.0f}, {9, 9}}};
    record.manifolds[1] = PhysContact{f, f, 1, {-1.0f, 0.0f}, {{3.0f, 4.0f}, {9, 9}}};
    EXPECT_EQ(Get(body, "phy_collision_points"), 0); // outside a collision event
    room.physicsWorld->currentContact = &record;
    EXPECT_EQ(Get(body, "phy_collision_points"), 2);
    EXPECT_TRUE(std::isnan(Get(plain, "phy_collision_points"))); // no body
    EXPECT_FLOAT_EQ(Get(body, "phy_collision_x", 1), 30);
    EXPECT_FLOAT_EQ(Get(body, "phy_collision_y", 0), 20);
    EXPECT_EQ(Get(body, "phy_col_normal_x", 1), -1);
    EXPECT_EQ(Get(body, "phy_col_normal_y", 0), 1);

    // An index past the last manifold succeeds without writing the result, so the 42 put there
    // beforehand must survive. A negative index is different: it raises an error and the read
    // returns false.
    TV out = Real(42);
    EXPECT_TRUE(Variable_GetFromObject(body, Slot("phy_collision_x"), 5, &out, false, false));
    EXPECT_EQ(out.v.val, 42);
    for (const char* name :
         {"phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y"})
        EXPECT_EQ(ScriptError_Of([&] {
                      TV r;
                      EXPECT_FALSE(Variable_GetFromObject(body, Slot(name), -1, &r, false, false));
                  }),
                  std::string("Invalid index passed to ") + name + " -1");
    // The record lives on the stack of this test, so the world must not keep pointing to it.
    room.physicsWorld->currentContact = nullptr;
}

TEST_F(InstancePhysicsBuiltins, MissingBodyOrWorld) {
    // Reading a physics row without a body quietly gives undefined, while writing one raises an
    // error that names the object.
    EXPECT_TRUE(std::isnan(Get(plain, "phy_mass")));
    EXPECT_TRUE(std::isnan(Get(plain, "phy_collision_x", 0)));
    EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Set(plain, "phy_rotation", 1)); }),
              "Can not set the physics property for object \"obj2\", as physics have not been "
              "enabled for this object.");

    CRoom noWorld;
    Run_SetCurrentRoom(&noWorld);
    EXPECT_TRUE(std::isnan(Get(body, "phy_position_x")));
    // The mass needs no pixel scale, so it can be read from the body even when the current room
    // has no world; the position needs the scale and is undefined.
    EXPECT_FLOAT_EQ(Get(body, "phy_mass"), PhysBody_GetMass(body->physicsObject->body));
    EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Set(body, "phy_position_x", 10)); }),
              "Can not set any physics properties as physics has not been in this room.");

    Run_SetCurrentRoom(nullptr);
    float before = PhysBody_GetPosition(body->physicsObject->body).x;
    // With no current room at all, the write reports success without an error and changes nothing,
    // even for an instance that has no body.
    EXPECT_EQ(ScriptError_Of([&] { EXPECT_TRUE(Set(plain, "phy_speed_x", 10)); }), "");
    EXPECT_EQ(PhysBody_GetPosition(body->physicsObject->body).x, before);
    // Puts back the room from SetUp, so teardown starts from the usual state.
    Run_SetCurrentRoom(&room);
}

} // namespace
