// What the particle flags and group flags do: groups landing on the ground keep their shape or
// spread, columns of grains heap where water runs flat, spinning groups hold together or fly
// apart, rigid groups move as one, colours mix, zombies go, particles push bodies and bodies
// push particles and rigid groups, barriers fence fast particles off, solid groups keep others
// out, static pressure holds a pile up, reactive particles hold on and repulsive ones push other
// groups away.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/physics/particle_system.h"
#include "platform/physics/physics_engine.h"
#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_world.h"
#include "tests/motion/physics_fixture.h"

namespace {

constexpr uint32_t kZombie = 0x2, kWall = 0x4, kSpring = 0x8, kElastic = 0x10, kViscous = 0x20,
                   kPowder = 0x40, kTensile = 0x80, kColourMixing = 0x100, kBarrier = 0x400,
                   kStaticPressure = 0x800, kReactive = 0x1000, kRepulsive = 0x2000;
constexpr uint32_t kSolid = 0x1, kRigid = 0x2;
constexpr float kScale = 0.1f; // metres per pixel in the test room

// A group's particles in pixels: their box and their reach from the group's centre.
struct Spread {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, radius = 0.0f;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

// A row's name as a test name: its words run together, each capitalised.
template <typename Row> std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string out;
    bool start = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        start = false;
    }
    return out;
}

class PhysicsParticleBehaviourTest : public PhysicsTest {
  protected:
    // Enters the room with particles of radius 2 pixels, with or without gravity.
    void EnterWith(bool gravity) {
        Enter();
        if (!gravity) Value(nullptr, "physics_world_gravity", {0, 0});
        Value(nullptr, "physics_particle_set_radius", {2});
    }
    // The ground instance's top at y = 290, from x = -200 to 400.
    void Ground() { Bind(kGroundId, 300, 0, 0, 10); }
    // A group of the pending shape; its slot.
    double Group(uint32_t flags, uint32_t groupFlags, double x, double y, double strength = 1,
                 double angularVelocity = 0, double xv = 0, double colour = 0xFF,
                 double category = 0) {
        Value(nullptr, "physics_particle_group_begin",
              {double(flags), double(groupFlags), x, y, 0, xv, 0, angularVelocity, colour, 1,
               strength, category});
        return Value(nullptr, "physics_particle_group_end", {});
    }
    PhysParticleGroup* GroupIn(double slot) { return World()->ParticleGroup(int32_t(slot)); }
    PhysVec Position(int32_t i) {
        const PhysVec p = PhysParticles_GetPosition(World()->world, i);
        return PhysVec{p.x / kScale, p.y / kScale};
    }
    Spread SpreadOf(double slot) {
        PhysParticleGroup* g = GroupIn(slot);
        Spread s;
        if (!g) return s;
        const PhysVec c = PhysParticleGroup_Centre(World()->world, g);
        for (int32_t i = PhysParticleGroup_First(g);
             i < PhysParticleGroup_First(g) + PhysParticleGroup_Count(g); ++i) {
            const PhysVec p = Position(i);
            s.minX = std::min(s.minX, p.x);
            s.maxX = std::max(s.maxX, p.x);
            s.minY = std::min(s.minY, p.y);
            s.maxY = std::max(s.maxY, p.y);
            s.radius = std::max(s.radius, std::hypot(p.x - c.x / kScale, p.y - c.y / kScale));
        }
        return s;
    }
    // The largest change of distance, in pixels, between the group's particles and its first.
    float Distortion(double slot, const std::vector<PhysVec>& before) {
        PhysParticleGroup* g = GroupIn(slot);
        const int32_t first = PhysParticleGroup_First(g);
        float worst = 0.0f;
        for (size_t k = 1; k < before.size(); ++k) {
            const PhysVec a = Position(first), b = Position(first + int32_t(k));
            const float now = std::hypot(b.x - a.x, b.y - a.y);
            const float then = std::hypot(before[k].x - before[0].x, before[k].y - before[0].y);
            worst = std::max(worst, std::fabs(now - then));
        }
        return worst;
    }
    std::vector<PhysVec> Positions(double slot) {
        PhysParticleGroup* g = GroupIn(slot);
        std::vector<PhysVec> out;
        for (int32_t i = 0; i < PhysParticleGroup_Count(g); ++i)
            out.push_back(Position(PhysParticleGroup_First(g) + i));
        return out;
    }
};

// A 27 x 27 pixel block dropped 25 pixels onto the ground, two seconds later: its width and
// height against the block's, within bounds.
struct Landing {
    const char* name;
    uint32_t flags, groupFlags;
    float strength;
    float widthLow, widthHigh, heightLow, heightHigh;
};

const Landing kLandings[] = {
    {"water spreads flat", 0, 0, 1, 2.0f, 10.0f, 0.0f, 0.3f},
    {"an elastic block keeps its shape", kElastic, 0, 1, 0.95f, 1.05f, 0.8f, 1.05f},
    {"a weak elastic block gives way", kElastic, 0, 0.1f, 1.1f, 1.6f, 0.5f, 1.1f},
    {"an elastic block of strength 0 spreads", kElastic, 0, 0, 2.0f, 10.0f, 0.0f, 0.3f},
    {"springs hold the block's width", kSpring, 0, 1, 0.95f, 1.3f, 0.3f, 1.05f},
    {"a rigid block keeps its shape", 0, kRigid, 1, 0.99f, 1.01f, 0.99f, 1.01f},
    {"a wall block keeps its shape", kWall, 0, 1, 0.99f, 1.01f, 0.99f, 1.01f},
};

class ParticleLanding : public PhysicsParticleBehaviourTest,
                        public ::testing::WithParamInterface<Landing> {};

TEST_P(ParticleLanding, ShapeAfterTheLanding) {
    const Landing& c = GetParam();
    EnterWith(true);
    Ground();
    Value(nullptr, "physics_particle_group_box", {15, 15});
    const double slot = Group(c.flags, c.groupFlags, 100, 250, c.strength);
    const Spread before = SpreadOf(slot);
    Step(120);
    const Spread after = SpreadOf(slot);
    const float w = after.Width() / before.Width(), h = after.Height() / before.Height();
    EXPECT_GE(w, c.widthLow);
    EXPECT_LE(w, c.widthHigh);
    EXPECT_GE(h, c.heightLow);
    EXPECT_LE(h, c.heightHigh);
    // Every block but the wall came down to the ground; none went through it.
    EXPECT_LT(after.maxY, 290.5f);
    if (c.flags != kWall) {
        EXPECT_GT(after.maxY, 287.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleLanding, ::testing::ValuesIn(kLandings), RowName<Landing>);

// A 6 x 57 pixel column set on the ground beside a column of water, three seconds later: its
// width and height against the water's.
struct Column {
    const char* name;
    uint32_t flags;
    float widthHigh, heightLow;
};

const Column kColumns[] = {
    {"powder heaps", kPowder, 0.6f, 2.0f},
    {"viscous liquid spreads slower", kViscous, 0.8f, 0.0f},
    {"tensile liquid holds together", kTensile, 0.7f, 1.2f},
};

class ParticleColumn : public PhysicsParticleBehaviourTest,
                       public ::testing::WithParamInterface<Column> {};

TEST_P(ParticleColumn, AgainstWater) {
    const Column& c = GetParam();
    EnterWith(true);
    Ground();
    Value(nullptr, "physics_particle_group_box", {4, 30});
    const double water = Group(0, 0, -60, 258);
    const double column = Group(c.flags, 0, 260, 258);
    Step(180);
    const Spread w = SpreadOf(water), s = SpreadOf(column);
    EXPECT_GT(w.Width(), 50.0f); // the water ran out to a thin layer
    EXPECT_LE(s.Width(), c.widthHigh * w.Width());
    EXPECT_GE(s.Height(), c.heightLow * w.Height());
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleColumn, ::testing::ValuesIn(kColumns), RowName<Column>);

// A disc of radius 15 pixels spinning at 60 degrees a second with no gravity, one second later:
// its reach from its centre against the start.
struct Spin {
    const char* name;
    uint32_t flags, groupFlags;
    float reachLow, reachHigh;
};

const Spin kSpins[] = {
    {"water flies apart", 0, 0, 1.4f, 10.0f},
    {"elastic holds", kElastic, 0, 0.95f, 1.05f},
    {"springs hold", kSpring, 0, 0.95f, 1.05f},
    {"rigid holds", 0, kRigid, 0.999f, 1.001f},
};

class ParticleSpin : public PhysicsParticleBehaviourTest,
                     public ::testing::WithParamInterface<Spin> {};

TEST_P(ParticleSpin, ReachFromTheCentre) {
    const Spin& c = GetParam();
    EnterWith(false);
    Value(nullptr, "physics_particle_group_circle", {15});
    const double slot = Group(c.flags, c.groupFlags, 300, 200, 1, 60);
    const float before = SpreadOf(slot).radius;
    Step(60);
    const float after = SpreadOf(slot).radius / before;
    EXPECT_GE(after, c.reachLow);
    EXPECT_LE(after, c.reachHigh);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleSpin, ::testing::ValuesIn(kSpins), RowName<Spin>);

TEST_F(PhysicsParticleBehaviourTest, RigidGroupsMoveAsOne) {
    EnterWith(false);
    Value(nullptr, "physics_particle_group_box", {10, 5});
    const double slot = Group(0, kRigid, 200, 200, 1, 60, 30);
    const std::vector<PhysVec> start = Positions(slot);
    const auto get = [this, slot](const char* name) { return Value(nullptr, name, {slot}); };
    const double vx = get("physics_particle_group_get_vel_x");
    const double vy = get("physics_particle_group_get_vel_y");
    const double cx = get("physics_particle_group_get_centre_x");
    const double cy = get("physics_particle_group_get_centre_y");
    EXPECT_NEAR(get("physics_particle_group_get_ang_vel"), 60, 0.01);
    Step(30);
    EXPECT_LT(Distortion(slot, start), 1e-3f);
    // Half a second later: the same motion, the centre carried along, the group turned.
    EXPECT_NEAR(get("physics_particle_group_get_vel_x"), vx, 0.01);
    EXPECT_NEAR(get("physics_particle_group_get_vel_y"), vy, 0.01);
    EXPECT_NEAR(get("physics_particle_group_get_ang_vel"), 60, 0.01);
    EXPECT_NEAR(get("physics_particle_group_get_centre_x"), cx + vx / 2, 0.01);
    EXPECT_NEAR(get("physics_particle_group_get_centre_y"), cy + vy / 2, 0.01);
    EXPECT_NEAR(get("physics_particle_group_get_angle"), 30, 0.01);
    // A water group made rigid keeps the shape it has from then on, after some spreading.
    Value(nullptr, "physics_particle_group_circle", {10});
    const double water = Group(0, 0, 400, 200, 1, 90);
    Step(20);
    const std::vector<PhysVec> spread = Positions(water);
    Value(nullptr, "physics_particle_set_group_flags", {water, kRigid});
    Step(30);
    EXPECT_LT(Distortion(water, spread), 1e-3f);
    EXPECT_EQ(Value(nullptr, "physics_particle_get_group_flags", {water}), kRigid);
}

TEST_F(PhysicsParticleBehaviourTest, MixingNeighboursShareTheirColours) {
    EnterWith(false);
    Value(nullptr, "physics_particle_group_box", {6, 6});
    // Two touching pairs of red and blue blocks, the first pair mixing.
    const double red = Group(kColourMixing, 0, 100, 100, 1, 0, 0, 0x0000FF);
    const double blue = Group(kColourMixing, 0, 112, 100, 1, 0, 0, 0xFF0000);
    const double plainRed = Group(0, 0, 300, 100, 1, 0, 0, 0x0000FF);
    const double plainBlue = Group(0, 0, 312, 100, 1, 0, 0, 0xFF0000);
    Step(30);
    const auto mixed = [this](double slot) {
        PhysParticleGroup* g = GroupIn(slot);
        int32_t n = 0, red = 0;
        for (int32_t i = 0; i < PhysParticleGroup_Count(g); ++i) {
            const PhysParticleColour c =
                PhysParticles_GetColour(World()->world, PhysParticleGroup_First(g) + i);
            n += c.r > 0 && c.b > 0;
            red += c.r;
        }
        return std::pair{n, red};
    };
    const auto [mixedRed, redInRed] = mixed(red);
    const auto [mixedBlue, redInBlue] = mixed(blue);
    EXPECT_GT(mixedRed, 0);
    EXPECT_GT(mixedBlue, 0);
    // What red leaves one block, the other takes (within the rounding of each share).
    const int32_t total = 255 * PhysParticleGroup_Count(GroupIn(red));
    EXPECT_NEAR(redInRed + redInBlue, total, total / 50);
    EXPECT_EQ(mixed(plainRed).first, 0);
    EXPECT_EQ(mixed(plainBlue).first, 0);
}

TEST_F(PhysicsParticleBehaviourTest, ZombiesGoTogetherInTheNextStep) {
    EnterWith(false);
    for (int k = 0; k < 6; ++k)
        Value(nullptr, "physics_particle_create",
              {0, 100.0 + 20 * k, 100, 0, 0, 0xFF, 1, double(k % 2 + 1)});
    Value(nullptr, "physics_particle_group_box", {6, 6});
    const double slot = Group(0, 0, 300, 300, 1, 0, 0, 0xFF, 3);
    const double inGroup = Value(nullptr, "physics_particle_group_count", {slot});
    Value(nullptr, "physics_particle_set_category_flags", {1, kZombie});
    Value(nullptr, "physics_particle_set_category_flags", {3, kZombie | kPowder});
    EXPECT_EQ(Value(nullptr, "physics_particle_count", {}), 6 + inGroup);
    Step(1);
    EXPECT_EQ(Value(nullptr, "physics_particle_count", {}), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(PhysParticles_GetUserData(World()->world, i), 2);
    EXPECT_EQ(Value(nullptr, "physics_particle_group_count", {slot}), 0);
}

// Particles and a ball meeting with no gravity: the ball at rest is pushed along by particles
// thrown at it, or the thrown ball pushes resting particles aside; either way the momentum of
// ball and particles together stays what was thrown, and no particle ends inside the ball.
struct Push {
    const char* name;
    int32_t groupFlags;  // -1: single particles, not a group
    float particleSpeed; // pixels a second, to the right
    float ballSpeed;     // the same
};

const Push kPushes[] = {{"single particles", -1, 200, 0},
                        {"a water group", 0, 200, 0},
                        {"a rigid group", kRigid, 200, 0},
                        {"a ball thrown into water", 0, 0, 200},
                        {"a ball thrown into single particles", -1, 0, 200},
                        {"a ball thrown into a rigid group", kRigid, 0, 200}};

class ParticlePush : public PhysicsParticleBehaviourTest,
                     public ::testing::WithParamInterface<Push> {};

TEST_P(ParticlePush, MomentumGoesAcross) {
    const Push& c = GetParam();
    EnterWith(false);
    Bind(kBallId, 10, 1); // at (100, 100)
    PhysBody* ball = Instance(kBallId)->physicsObject->body;
    PhysBody_SetLinearVelocity(ball, PhysVec{c.ballSpeed * kScale, 0.0f});
    // The particles lie to the left of the ball, or to its right when the ball comes.
    const double from = c.ballSpeed > 0 ? 130 : 40;
    if (c.groupFlags < 0) {
        for (int k = 0; k < 20; ++k)
            Value(nullptr, "physics_particle_create",
                  {0, from + 4 * (k % 5), 92.0 + 4 * (k / 5), c.particleSpeed, 0, 0xFF, 1, 0});
    } else {
        Value(nullptr, "physics_particle_group_box", {6, 6});
        Group(0, uint32_t(c.groupFlags), from + 6, 100, 1, 0, c.particleSpeed);
    }
    const int32_t n = PhysParticles_Count(World()->world);
    const float mass = 1.0f * 0.3f * 0.3f; // density times the stride squared
    const auto particleMomentum = [&] {
        float p = 0.0f;
        for (int32_t i = 0; i < n; ++i)
            p += mass * PhysParticles_GetVelocity(World()->world, i).x;
        return p;
    };
    const auto ballMomentum = [&] {
        return PhysBody_GetMass(ball) * PhysBody_GetLinearVelocity(ball).x;
    };
    const float thrown = particleMomentum() + ballMomentum();
    ASSERT_GT(thrown, 0.0f);
    Step(60);
    // What the thrower lost went to the other side.
    const float taken = c.ballSpeed > 0 ? particleMomentum() : ballMomentum();
    EXPECT_GT(taken, 0.2f * thrown);
    EXPECT_NEAR(ballMomentum() + particleMomentum(), thrown, 0.02f * thrown);
    const PhysVec centre = PhysBody_GetWorldCentre(ball);
    for (int32_t i = 0; i < n; ++i) {
        const PhysVec p = PhysParticles_GetPosition(World()->world, i);
        EXPECT_GE(std::hypot(p.x - centre.x, p.y - centre.y), 1.0f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParticlePush, ::testing::ValuesIn(kPushes), RowName<Push>);

// Ten particles thrown at 360 pixels a second (six pixels a step, more than a particle's width)
// at a fence one particle thick with no gravity: how many came through half a second later.
struct Fence {
    const char* name;
    uint32_t flags;
    int32_t throughLow, throughHigh;
};

const Fence kFences[] = {{"fast particles jump a wall", kWall, 8, 10},
                         {"a barrier wall stops them", kWall | kBarrier, 0, 0},
                         {"a free barrier stops them too", kBarrier, 0, 0}};

class ParticleFence : public PhysicsParticleBehaviourTest,
                      public ::testing::WithParamInterface<Fence> {};

TEST_P(ParticleFence, ParticlesThrownAtIt) {
    const Fence& c = GetParam();
    EnterWith(false);
    Value(nullptr, "physics_particle_group_box", {1.5, 50});
    const double fence = Group(c.flags, 0, 200, 200);
    for (int k = 0; k < 10; ++k)
        Value(nullptr, "physics_particle_create", {0, 150, 160.0 + 8 * k, 360, 0, 0xFF, 1, 1});
    Step(30);
    const float fenceX = SpreadOf(fence).maxX;
    int32_t through = 0;
    for (int32_t i = 0; i < PhysParticles_Count(World()->world); ++i)
        through += PhysParticles_GetUserData(World()->world, i) == 1 && Position(i).x > fenceX;
    EXPECT_GE(through, c.throughLow);
    EXPECT_LE(through, c.throughHigh);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleFence, ::testing::ValuesIn(kFences), RowName<Fence>);

// Five particles thrown at 60 pixels a second into a 20 x 20 pixel block centred on x = 200,
// with no gravity: how many are past the block's middle a second later.
struct Intrusion {
    const char* name;
    uint32_t groupFlags;
    int32_t pastLow, pastHigh;
};

const Intrusion kIntrusions[] = {{"they go through water", 0, 5, 5},
                                 {"a solid group keeps them out", kSolid, 0, 0}};

class ParticleIntrusion : public PhysicsParticleBehaviourTest,
                          public ::testing::WithParamInterface<Intrusion> {};

TEST_P(ParticleIntrusion, ParticlesThrownIn) {
    const Intrusion& c = GetParam();
    EnterWith(false);
    Value(nullptr, "physics_particle_group_box", {10, 10});
    const double block = Group(0, c.groupFlags, 200, 200);
    for (int k = 0; k < 5; ++k)
        Value(nullptr, "physics_particle_create", {0, 170, 192.0 + 4 * k, 60, 0, 0xFF, 1, 1});
    Step(60);
    int32_t past = 0;
    for (int32_t i = 0; i < PhysParticles_Count(World()->world); ++i)
        past += PhysParticles_GetUserData(World()->world, i) == 1 && Position(i).x > 200;
    EXPECT_GE(past, c.pastLow);
    EXPECT_LE(past, c.pastHigh);
    EXPECT_EQ(Value(nullptr, "physics_particle_get_group_flags", {block}), c.groupFlags);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleIntrusion, ::testing::ValuesIn(kIntrusions),
                         RowName<Intrusion>);

// A 28 x 60 pixel pile poured into a box 30 pixels wide on the ground: its height two seconds
// later against the height it was made with.
struct Pile {
    const char* name;
    uint32_t flags;
    float heightLow, heightHigh;
};

const Pile kPiles[] = {{"water sinks into itself", 0, 0.0f, 0.3f},
                       {"static pressure holds the pile up", kStaticPressure, 0.7f, 1.0f}};

class ParticlePile : public PhysicsParticleBehaviourTest,
                     public ::testing::WithParamInterface<Pile> {};

TEST_P(ParticlePile, HeightInABox) {
    const Pile& c = GetParam();
    EnterWith(true);
    Ground();
    for (const double side : {-20.0, 20.0}) { // walls from x = 75 to 85 and 115 to 125
        const double f = Value(nullptr, "physics_fixture_create", {});
        Value(nullptr, "physics_fixture_set_box_shape", {f, 5, 50});
        Value(nullptr, "physics_fixture_set_density", {f, 0});
        Value(nullptr, "physics_fixture_bind_ext", {f, double(kGroundId), side, -60});
        Value(nullptr, "physics_fixture_delete", {f});
    }
    Value(nullptr, "physics_particle_group_box", {14, 30});
    const double pile = Group(c.flags, 0, 100, 255);
    const float made = SpreadOf(pile).Height();
    Step(120);
    const Spread now = SpreadOf(pile);
    EXPECT_GE(now.Height(), c.heightLow * made);
    EXPECT_LE(now.Height(), c.heightHigh * made);
    EXPECT_LT(now.maxY, 290.5f);
    EXPECT_GT(now.minX, 84.5f);
    EXPECT_LT(now.maxX, 115.5f);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticlePile, ::testing::ValuesIn(kPiles), RowName<Pile>);

// Two touching particles moving apart at 60 pixels a second each with no gravity: their
// distance one second later.
struct Parting {
    const char* name;
    uint32_t flagsA, flagsB;
    float distanceLow, distanceHigh;
};

const Parting kPartings[] = {{"plain particles part", 0, 0, 100, 130},
                             {"a reactive particle holds on to a plain one", kReactive, 0, 2, 5},
                             {"reactive particles hold on", kReactive, kReactive, 2, 5}};

class ParticleParting : public PhysicsParticleBehaviourTest,
                        public ::testing::WithParamInterface<Parting> {};

TEST_P(ParticleParting, DistanceASecondLater) {
    const Parting& c = GetParam();
    EnterWith(false);
    Value(nullptr, "physics_particle_create", {double(c.flagsA), 100, 100, -60, 0, 0xFF, 1, 0});
    Value(nullptr, "physics_particle_create", {double(c.flagsB), 103, 100, 60, 0, 0xFF, 1, 0});
    Step(60);
    const PhysVec a = Position(0), b = Position(1);
    const float distance = std::hypot(a.x - b.x, a.y - b.y);
    EXPECT_GE(distance, c.distanceLow);
    EXPECT_LE(distance, c.distanceHigh);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleParting, ::testing::ValuesIn(kPartings), RowName<Parting>);

// Two touching 12 x 12 pixel blocks with no gravity, the left one with the flags, and a third
// block of the same flags alone: one second later, the distance between the pair's centres and
// the lone block's width.
struct Neighbours {
    const char* name;
    uint32_t flags;
    float apartLow, apartHigh;
};

const Neighbours kNeighbours[] = {{"water blocks stay together", 0, 12, 17},
                                  {"a repulsive block pushes the other away", kRepulsive, 22, 40}};

class ParticleNeighbours : public PhysicsParticleBehaviourTest,
                           public ::testing::WithParamInterface<Neighbours> {};

TEST_P(ParticleNeighbours, CentresApart) {
    const Neighbours& c = GetParam();
    EnterWith(false);
    Value(nullptr, "physics_particle_group_box", {6, 6});
    const double left = Group(c.flags, 0, 100, 100);
    const double right = Group(0, 0, 112, 100);
    const double alone = Group(c.flags, 0, 300, 100);
    Step(60);
    const auto centre = [this](double slot) {
        return Value(nullptr, "physics_particle_group_get_centre_x", {slot});
    };
    const double apart = centre(right) - centre(left);
    EXPECT_GE(apart, c.apartLow);
    EXPECT_LE(apart, c.apartHigh);
    // Within its own group a repulsive particle pushes no harder than water.
    EXPECT_LT(SpreadOf(alone).Width(), 13.0f);
}

INSTANTIATE_TEST_SUITE_P(Flags, ParticleNeighbours, ::testing::ValuesIn(kNeighbours),
                         RowName<Neighbours>);

} // namespace
