// Physics particles: groups made in slots, moved by gravity, stopped by fixtures, destroyed by
// region, counted, and their data written into buffers.
#include <cstring>

#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/rooms/game_flow.h"
#include "tests/motion/physics_fixture.h"

namespace {

class PhysicsParticlesTest : public PhysicsTest {
  protected:
    // A group of the pending shape at (x, y) with the category; its slot.
    double Group(double x, double y, double category = 0) {
        Value(nullptr, "physics_particle_group_begin",
              {0, 0, x, y, 0, 0, 0, 0, 0xFF0000, 1, 1, category});
        return Value(nullptr, "physics_particle_group_end", {});
    }
    double Count() { return Value(nullptr, "physics_particle_count", {}); }
};

TEST_F(PhysicsParticlesTest, GroupsTakeTheLowestFreeSlot) {
    Enter();
    Value(nullptr, "physics_particle_group_circle", {20});
    EXPECT_EQ(Group(100, 100), 0);
    EXPECT_EQ(Group(300, 100), 1);
    EXPECT_EQ(Group(500, 100), 2);
    double counts[3];
    for (int slot = 0; slot < 3; ++slot) {
        counts[slot] = Value(nullptr, "physics_particle_group_count", {double(slot)});
        EXPECT_GT(counts[slot], 3);
    }
    EXPECT_EQ(Count(), counts[0] + counts[1] + counts[2]);
    Value(nullptr, "physics_particle_group_delete", {1});
    EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {1}), 0);
    Step(1); // deleted particles go in the next step
    EXPECT_EQ(Count(), counts[0] + counts[2]);
    EXPECT_EQ(Group(300, 300), 1);
    // A group whose particles were all deleted another way leaves its slot free too.
    Value(nullptr, "physics_particle_delete_region_circle", {500, 100, 40});
    Step(1);
    EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {2}), 0);
    EXPECT_EQ(Group(500, 300), 2);
    EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {7}), 0);
}

// Slots whose groups went with their particles stay empty when a newer group takes another slot,
// wherever the newer group's record lies: reading, deleting or joining through them reaches
// nothing.
TEST_F(PhysicsParticlesTest, AnEmptiedSlotNeverNamesANewerGroup) {
    Enter();
    Value(nullptr, "physics_world_gravity", {0, 0});
    Value(nullptr, "physics_particle_set_radius", {2});
    Value(nullptr, "physics_particle_group_circle", {10});
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(Group(100 + 100 * slot, 100), slot);
    Value(nullptr, "physics_particle_group_delete", {0});
    Value(nullptr, "physics_particle_delete_region_box", {500, 100, 400, 20});
    Step(1);
    ASSERT_EQ(Count(), 0);
    EXPECT_EQ(Group(100, 300), 0);
    const double inGroup = Value(nullptr, "physics_particle_group_count", {0});
    EXPECT_GT(inGroup, 3);
    for (int slot = 1; slot < 5; ++slot) {
        EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {double(slot)}), 0) << slot;
        Value(nullptr, "physics_particle_group_join", {double(slot), 0});
        Value(nullptr, "physics_particle_group_delete", {double(slot)});
    }
    Step(1);
    EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {0}), inGroup);
    EXPECT_EQ(Count(), inGroup);
}

TEST_F(PhysicsParticlesTest, GroupsFallUnderGravityAndLandOnFixtures) {
    Enter();
    Value(nullptr, "physics_particle_set_radius", {2});
    EXPECT_NEAR(Value(nullptr, "physics_particle_get_radius", {}), 2, 1e-5);
    Value(nullptr, "physics_particle_group_box", {10, 10});
    const double slot = Group(300, 100);
    const double y0 = Value(nullptr, "physics_particle_group_get_centre_y", {slot});
    EXPECT_NEAR(y0, 100, 1.0);
    // Pushes between particles are equal and opposite: the centre falls freely.
    Step(30);
    double v = 0, y = 0;
    for (int k = 0; k < 30; ++k) {
        v += 10.0 / 60;
        y += v / 60;
    }
    EXPECT_NEAR(Value(nullptr, "physics_particle_group_get_centre_y", {slot}), y0 + y / 0.1, 0.05);
    EXPECT_NEAR(Value(nullptr, "physics_particle_group_get_vel_y", {slot}), v / 0.1, 0.05);
    // A static box under them stops them on its top at y = 290.
    Bind(kGroundId, 300, 0, 0, 10);
    Step(120);
    const int32_t n = int32_t(Count());
    ASSERT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i) {
        const PhysVec p = PhysParticles_GetPosition(World()->world, i);
        EXPECT_LT(p.y / 0.1f, 290.5f) << i;
    }
}

TEST_F(PhysicsParticlesTest, RegionsDeleteWhatLiesInside) {
    Enter();
    Value(nullptr, "physics_world_gravity", {0, 0});
    for (int k = 0; k < 10; ++k)
        Value(nullptr, "physics_particle_create",
              {0, 100.0 + 30 * k, 100, 0, 0, 0xFF, 1, double(k % 2 + 1)});
    EXPECT_EQ(Count(), 10);
    Value(nullptr, "physics_particle_delete_region_box", {160, 100, 45, 10}); // x 115 .. 205
    Value(nullptr, "physics_particle_delete_region_circle", {370, 100, 5});   // x 370 only
    Value(nullptr, "physics_particle_delete", {0});
    Value(nullptr, "physics_particle_delete", {99}); // out of range: nothing
    EXPECT_EQ(Count(), 10);
    Step(1);
    EXPECT_EQ(Count(), 5); // 100, 130, 160, 190 and 370 went
    // Category 0 reaches every particle; another category only its own.
    Value(nullptr, "physics_particle_set_category_flags", {2, 8});
    Value(nullptr, "physics_particle_set_category_flags", {0, 16});
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(PhysParticles_GetFlags(World()->world, i), 16u);
}

TEST_F(PhysicsParticlesTest, DataGoesIntoTheBufferAtItsPosition) {
    Enter();
    for (int k = 0; k < 3; ++k)
        Value(nullptr, "physics_particle_create",
              {double(k), 10.0 * k, 20, 0, 0, 0x332211, 0.5, 7});
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    IBuffer* b = Buffer_Get(index);
    b->position = 4;
    Value(nullptr, "physics_particle_get_data", {double(index), 3});
    EXPECT_EQ(b->position, 4);
    for (int k = 0; k < 3; ++k) {
        uint32_t flags;
        float xy[2];
        std::memcpy(&flags, b->data + 4 + 12 * k, 4);
        std::memcpy(xy, b->data + 8 + 12 * k, 8);
        EXPECT_EQ(flags, uint32_t(k));
        EXPECT_FLOAT_EQ(xy[0], 10.0f * k);
        EXPECT_FLOAT_EQ(xy[1], 20.0f);
    }
    b->position = 0;
    Value(nullptr, "physics_particle_get_data_particle", {1, double(index), 8 | 16});
    uint32_t colour;
    int32_t category;
    std::memcpy(&colour, b->data, 4);
    std::memcpy(&category, b->data + 4, 4);
    EXPECT_EQ(colour, 0x7F112233u); // alpha, red, green, blue
    EXPECT_EQ(category, 7);
    Buffer_Delete(index);
}

TEST_F(PhysicsParticlesTest, SettingsAndMissingWorld) {
    Enter();
    Value(nullptr, "physics_particle_set_max_count", {4});
    Value(nullptr, "physics_particle_group_box", {0, 0}); // half extents of 0 become 1 pixel
    EXPECT_EQ(Group(100, 100), -1);                       // 2 x 2 pixels hold no particle
    Value(nullptr, "physics_particle_group_box", {50, 50});
    EXPECT_EQ(Group(100, 100), 0);
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Value(nullptr, "physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1);
    EXPECT_EQ(Value(nullptr, "physics_particle_get_max_count", {}), 4);
    Room_Start(1, false);
    EXPECT_EQ(Call(nullptr, "physics_particle_count", {}),
              "physics_particle_count() The current room does not have a physics world "
              "representation");
    EXPECT_EQ(result.val, -1);
    EXPECT_EQ(Call(nullptr, "physics_particle_draw", {0, 0, 0, 0}),
              "physics_particles_draw() The current room does not have a physics world "
              "representation");
}

} // namespace
