// The particle engine stepped directly: motion, growth, colour and alpha over life against
// values worked out by hand from the type's formulas, spawns, emission counts and timing, the
// tables' slot rules, and determinism for a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "runner/core/util/random.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// The helpers work on the system named by the member system. A test that starts the tables afresh
// has to assign it again before using them.
class ParticleEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Particles_Init();
        // The counts checked further down involve chance, so the seed makes them repeatable.
        Random_SetSeed(1234);
        system = ParticleSystem_CreateSlot(-1, true);
    }
    void TearDown() override { Particles_Shutdown(); }

    // The reference serves to fill in the type and the index to name it in engine calls; a test
    // that needs no index passes none.
    ParticleType& NewType(int32_t* index = nullptr) {
        const int32_t t = ParticleType_Create();
        if (index) *index = t;
        return *ParticleType_Get(t);
    }
    ParticleEmitter& Emitter(int32_t e = 0) { return *ParticleEmitter_Get(system, e); }
    // Valid while emitter 0 holds a particle. ParticleSystem_CreateParticles puts its particles
    // into that emitter.
    Particle& First() { return Emitter().particles[0]; }
    // One call of the update per step; 0 steps leave the system as it is.
    void Step(int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            ParticleSystem_Update(system);
    }
    int32_t Count() { return ParticleSystem_CountParticles(system); }

    int32_t system = -1;
};

TEST_F(ParticleEngineTest, MotionSizeAndOrientationFollowTheirIncrements) {
    // The fields up to steps are put into the type and the rest are what the particle must hold
    // afterwards.
    struct Row {
        const char* what;
        float speed, speedIncr, dir, dirIncr, grav, gravDir, size, sizeIncr, ang, angIncr;
        int32_t steps;
        float x, y, speedOut, dirOut, sizeOut, angleOut;
    };
    // The speed changes before the move: from 2 growing by 0.5, three steps cover 2.5 + 3 + 3.5 =
    // 9. From 1 falling by 0.6, the steps cover 0.4 and then 0, as the speed stops at 0. Turning
    // from 90 by 90, the moves go at 180, 270 and 360, and since y grows downwards they end at (0,
    // 1); the direction stays 360 and is not wrapped to 0. Gravity of 0.5 from rest gives 0.5 + 1
    // = 1.5.
    const Row rows[] = {
        {"at rest", 0, 0, 0, 0, 0, 270, 1, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0},
        {"speed grows", 2, 0.5f, 0, 0, 0, 270, 1, 0, 0, 0, 3, 9, 0, 3.5f, 0, 1, 0},
        {"speed stops at 0", 1, -0.6f, 0, 0, 0, 270, 1, 0, 0, 0, 2, 0.4f, 0, 0, 0, 1, 0},
        {"turning a quarter each step", 1, 0, 90, 90, 0, 270, 1, 0, 0, 0, 3, 0, 1, 1, 360, 1, 0},
        {"gravity from rest", 0, 0, 0, 0, 0.5f, 270, 1, 0, 0, 0, 2, 0, 1.5f, 1, 270, 1, 0},
        {"gravity against a rise", 1, 0, 90, 0, 0.25f, 270, 1, 0, 0, 0, 2, 0, -1.25f, 0.5f, 90, 1,
         0},
        {"size shrinks to 0", 0, 0, 0, 0, 0, 270, 1, -0.3f, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        {"size grows", 0, 0, 0, 0, 0, 270, 2, 0.25f, 0, 0, 4, 0, 0, 0, 0, 3, 0},
        {"orientation turns", 0, 0, 0, 0, 0, 270, 1, 0, 10, 5, 3, 0, 0, 0, 0, 1, 25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this First() would still be the particle of the row before.
        ParticleSystem_ClearParticles(system);
        int32_t index = -1;
        ParticleType& t = NewType(&index);
        // Equal ends of a range take chance out of the starting value, here and for the direction,
        // size and angle.
        t.speedMin = t.speedMax = r.speed;
        t.speedIncr = r.speedIncr;
        t.dirMin = t.dirMax = r.dir;
        t.dirIncr = r.dirIncr;
        t.gravAmount = r.grav;
        t.gravDir = r.gravDir;
        t.sizeXMin = t.sizeXMax = t.sizeYMin = t.sizeYMax = r.size;
        t.sizeXIncr = t.sizeYIncr = r.sizeIncr;
        t.angMin = t.angMax = r.ang;
        t.angIncr = r.angIncr;
        ParticleSystem_CreateParticles(system, 0, 0, index, 1);
        Step(r.steps);
        ASSERT_EQ(Count(), 1);
        const Particle& p = First();
        EXPECT_EQ(p.age, r.steps);
        // Sines and cosines of whole quarters are not exact in floating point, so positions are
        // compared with a tolerance.
        EXPECT_NEAR(p.x, r.x, 1e-4);
        EXPECT_NEAR(p.y, r.y, 1e-4);
        EXPECT_NEAR(p.speed, r.speedOut, 1e-4);
        EXPECT_NEAR(p.direction, r.dirOut, 1e-3);
        EXPECT_NEAR(p.xsize, r.sizeOut, 1e-5);
        EXPECT_NEAR(p.ysize, r.sizeOut, 1e-5);
        EXPECT_NEAR(p.angle, r.angleOut, 1e-5);
    }
}

TEST_F(ParticleEngineTest, ColourAndAlphaChangeOverLife) {
    int32_t index = -1;
    ParticleType& t = NewType(&index);
    // With a life of 10 the age in tenths is the place in the blend.
    t.lifeMin = t.lifeMax = 10;
    t.alpha1 = 1;
    t.alpha2 = 0.5f;
    t.alpha3 = 0;
    t.colourMode = PARTICLE_COLOUR_THREE;
    t.colour[0] = 0x0000FF;
    t.colour[1] = 0x00FF00;
    t.colour[2] = 0xFF0000;
    ParticleSystem_CreateParticles(system, 0, 0, index, 1);
    EXPECT_EQ(First().colour, 0x0000FF);
    EXPECT_EQ(First().alpha, 1.0f);
    // Worked out by hand: two blends of the three colours, each channel rounded.
    const struct {
        int32_t age;
        float alpha;
        int32_t colour;
    } rows[] = {{2, 0.8f, 0x006699}, {5, 0.5f, 0x00FF00}, {8, 0.2f, 0x996600}, {9, 0.1f, 0xCC3300}};
    int32_t age = 0;
    // At age 2 the particle is 2/5 of the way from the first colour to the second: red 255 * 0.6 =
    // 153 = 0x99 and green 255 * 0.4 = 102 = 0x66, which makes 0x006699. Alpha goes from 1 towards
    // 0.5 by the same 2/5, to 0.8. From age 5 on the second and third values are blended.
    for (const auto& r : rows) {
        // The ages in the rows count from birth, so the steps taken are the differences: 2, 3, 3
        // and 1.
        Step(r.age - age);
        age = r.age;
        SCOPED_TRACE(r.age);
        EXPECT_NEAR(First().alpha, r.alpha, 1e-6);
        EXPECT_EQ(First().colour, r.colour);
    }
    // The tenth step brings the age to the life of 10, and the particle is removed in that step.
    Step(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ParticleEngineTest, DeathSpawnsAreAgedAndMovedInTheSameStep) {
    int32_t spark = -1, child = -1;
    // The child comes first because the spark's deathType needs its index.
    ParticleType& c = NewType(&child);
    c.speedMin = c.speedMax = 1;
    c.lifeMin = c.lifeMax = 5;
    ParticleType& s = NewType(&spark);
    // With a life of 1 the spark dies in the first step, so the two particles left are its
    // children.
    s.lifeMin = s.lifeMax = 1;
    s.deathType = child;
    s.deathNumber = 2;
    ParticleSystem_CreateParticles(system, 10, 20, spark, 1);
    Step(1);
    ASSERT_EQ(Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const Particle& p = Emitter().particles[size_t(i)];
        EXPECT_EQ(p.type, child);
        // An age of 1 and an x of 10 + 1 show that the children were stepped in the update that
        // made them.
        EXPECT_EQ(p.age, 1);
        EXPECT_FLOAT_EQ(p.x, 11);
        EXPECT_FLOAT_EQ(p.y, 20);
    }
    // A particle whose type is gone still ages and dies but no longer moves.
    ParticleType_Destroy(child);
    Step(1);
    EXPECT_FLOAT_EQ(First().x, 11);
    // The children reach age 5, the life they were given at birth, although their type is gone by
    // now.
    Step(3);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ParticleEngineTest, EmissionCountsAndTiming) {
    int32_t index = -1;
    // Such a long life keeps particles from dying during the test, so a difference in Count() is
    // the number emitted.
    NewType(&index).lifeMin = 1000000;
    ParticleType_Get(index)->lifeMax = 1000000;
    const int32_t e = ParticleEmitter_Create(system);
    Emitter(e).xmax = Emitter(e).ymax = 100;
    // A fraction adds one particle with its probability; a negative number is a chance.
    auto counts = [&](float number, int32_t bursts) {
        std::vector<int32_t> seen;
        for (int32_t k = 0; k < bursts; ++k) {
            const int32_t before = Count();
            ParticleEmitter_Emit(system, e, index, number);
            seen.push_back(Count() - before);
        }
        return seen;
    };
    // Half of the 200 bursts should give 3, about 100 of each kind, so a bound of 60 leaves wide
    // room for chance.
    int32_t twos = 0, threes = 0;
    for (int32_t n : counts(2.5f, 200)) {
        ASSERT_TRUE(n == 2 || n == 3);
        (n == 2 ? twos : threes) += 1;
    }
    EXPECT_GT(twos, 60);
    EXPECT_GT(threes, 60);
    // A number of -4 means one chance in four: about 100 of 400 bursts, with 40 allowed either
    // way.
    int32_t ones = 0;
    for (int32_t n : counts(-4, 400)) {
        ASSERT_TRUE(n == 0 || n == 1);
        ones += n;
    }
    EXPECT_GT(ones, 60);
    EXPECT_LT(ones, 140);
    Emitter(e).relative = true;
    // For a relative emitter the number is no longer a count: 10 over this region of 100 by 100
    // makes 3 particles.
    EXPECT_EQ(counts(10, 1), std::vector<int32_t>{3});
    Emitter(e).relative = false;

    // Streams and delays, counted per update.
    struct Row {
        const char* what;
        int32_t mode;
        float interval, delay;
        std::vector<int32_t> emitted;
    };
    // An interval of 2 emits at the second and fourth update. A delay of 3 holds the stream back
    // until the third update, after which it emits at each one. A delayed burst fires once, and a
    // burst without a delay emits nothing during updates.
    const Row rows[] = {
        {"stream, interval 0", 0, 0, 0, {1, 1, 1, 1}},
        {"stream, interval 2", 0, 2, 0, {0, 1, 0, 1}},
        {"stream, delay 3", 0, 0, 3, {0, 0, 1, 1}},
        {"burst, delay 2", 1, 0, 2, {0, 1, 0, 0}},
        {"burst", 1, 0, 0, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Removes the emitter of the row before, which would otherwise go on emitting into the
        // count.
        ParticleSystem_Reset(system, false);
        const int32_t em = ParticleEmitter_Create(system);
        ParticleEmitter_SetStream(system, em, index, 1);
        // Written after SetStream, so that the burst rows keep the type and number just set and
        // differ in mode alone.
        Emitter(em).mode = r.mode;
        // Equal ends make the interval, and the delay below, exact.
        ParticleEmitter_SetInterval(system, em, r.interval, r.interval, 1);
        ParticleEmitter_SetDelay(system, em, r.delay, r.delay, 1);
        std::vector<int32_t> emitted;
        for (size_t k = 0; k < r.emitted.size(); ++k) {
            const int32_t before = Count();
            Step(1);
            emitted.push_back(Count() - before);
        }
        EXPECT_EQ(emitted, r.emitted);
    }
}

TEST_F(ParticleEngineTest, TablesReuseTheLowestSlotAndGrowByTheirRules) {
    // Starts the tables again, which also drops the system made in SetUp; it is made anew below.
    Particles_Init();
    for (int32_t k = 0; k < 4; ++k)
        NewType();
    // Slots 0 to 3 are taken. Freeing 2 makes it the next one handed out, and with no gap left the
    // type after that goes to the end, at 4.
    ParticleType_Destroy(2);
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_Create(), 4);

    system = ParticleSystem_CreateSlot(-1, true);
    const int32_t e = ParticleEmitter_Create(system);
    // When the particles no longer fit, the room grows to the number needed plus 100: 1 gives 101.
    // The next 99 bring the count to 100 and still fit; 50 more need 150, which gives 250.
    ParticleEmitter_CreateParticles(system, e, 0, 0, 0, 1, false, 0);
    EXPECT_EQ(Emitter(e).Capacity(), 101);
    ParticleEmitter_CreateParticles(system, e, 0, 0, 0, 99, false, 0);
    EXPECT_EQ(Emitter(e).Capacity(), 101);
    ParticleEmitter_CreateParticles(system, e, 0, 0, 0, 50, false, 0);
    EXPECT_EQ(Emitter(e).Capacity(), 250);

    // A destroyed emitter keeps its slot while its particles live.
    ParticleEmitter_Destroy(system, e);
    EXPECT_FALSE(ParticleEmitter_Exists(system, e));
    // Slot e is still held by the living particles, so the new emitter goes behind it.
    EXPECT_EQ(ParticleEmitter_Create(system), e + 1);
    // With the particles gone and one update run, slot e is free and is handed out before a new
    // one is added.
    ParticleSystem_ClearParticles(system);
    Step(1);
    EXPECT_EQ(ParticleEmitter_Create(system), e);
    EXPECT_EQ(ParticleEmitter_CountExisting(), 2);

    // One emitter holds a bounded number of particles.
    ParticleEmitter_CreateParticles(system, e, 0, 0, 0, PARTICLE_EMITTER_LIMIT + 5, false, 0);
    EXPECT_EQ(Emitter(e).count, PARTICLE_EMITTER_LIMIT);
    // 3e9 does not fit an int32_t, so this checks that a huge number neither wraps round nor lifts
    // a full emitter above the limit.
    ParticleEmitter_EmitInRegion(system, e, 0, 0, 1, 1, 0, 0, 0, 3e9f);
    EXPECT_EQ(Emitter(e).count, PARTICLE_EMITTER_LIMIT);
}

TEST_F(ParticleEngineTest, AFixedSeedStepsAlike) {
    auto run = [&]() {
        // Tables, seed and system are set up again inside the run, so that nothing carries over
        // from the first run to the second.
        Particles_Init();
        Random_SetSeed(99);
        system = ParticleSystem_CreateSlot(-1, true);
        int32_t index = -1;
        ParticleType& t = NewType(&index);
        t.speedMin = 0.5f;
        // The ranges and wiggles are left open here, so that motion, size, life and colour draw on
        // the random generator.
        t.speedMax = 3;
        t.dirMin = 0;
        t.dirMax = 360;
        t.dirWiggle = 10;
        t.speedWiggle = 0.5f;
        t.sizeXMin = 0.2f;
        t.lifeMin = 5;
        t.lifeMax = 30;
        t.colourMode = PARTICLE_COLOUR_HSV;
        for (int32_t k = 0; k < 6; ++k)
            t.colour[k] = k % 2 ? 255 : 0;
        t.gravAmount = 0.1f;
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter& em = Emitter(e);
        em.xmax = 50;
        em.ymax = 30;
        em.shape = 1;
        em.distribution = 1;
        ParticleEmitter_SetStream(system, e, index, 4.5f);
        Step(40);
        // Takes the first count entries, since the vector also holds spare room. It has to be a
        // copy because the next run clears the tables.
        return std::vector<Particle>(em.particles.begin(), em.particles.begin() + em.count);
    };
    const std::vector<Particle> first = run(), second = run();
    ASSERT_EQ(first.size(), second.size());
    // Guards against two runs that agree because they hold next to nothing.
    ASSERT_GT(first.size(), 50u);
    for (size_t i = 0; i < first.size(); ++i) {
        // The comparison is exact, without a tolerance: the same seed must give the same values to
        // the last bit.
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].y, second[i].y);
        EXPECT_EQ(first[i].colour, second[i].colour);
        EXPECT_EQ(first[i].seed, second[i].seed);
        EXPECT_EQ(first[i].life, second[i].life);
    }
}

TEST_F(ParticleEngineTest, RegionShapesAndDistributionsKeepInside) {
    int32_t index = -1;
    NewType(&index);
    const int32_t e = ParticleEmitter_Create(system);
    struct Row {
        // The tests work on a region scaled to 1 by 1: shape 0 fills it, 1 is the circle of radius
        // 0.5, 2 the diamond touching the middle of the sides, and 3 the diagonal from the top
        // left corner. The small excess in the bounds allows for rounding.
        int32_t shape, distribution;
        std::function<bool(float, float)> inside; // a, b in [0, 1]
    } rows[] = {
        {0, 0, [](float, float) { return true; }},
        {1, 1,
         [](float a, float b) { return (a - .5f) * (a - .5f) + (b - .5f) * (b - .5f) <= .2501f; }},
        {2, 0, [](float a, float b) { return std::fabs(a - .5f) + std::fabs(b - .5f) <= .5001f; }},
        {3, 2, [](float a, float b) { return std::fabs(a - b) < 1e-5f; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shape);
        ParticleSystem_ClearParticles(system);
        ParticleEmitter_EmitInRegion(system, e, 10, 20, 100, 100, r.shape, r.distribution, index,
                                     300);
        ASSERT_EQ(Count(), 300);
        int32_t nearEnds = 0;
        for (int32_t i = 0; i < 300; ++i) {
            const Particle& p = Emitter(e).particles[size_t(i)];
            // Undoes the region's corner at (10, 20) and its size of 100 by 100.
            const float a = (p.x - 10) / 100, b = (p.y - 20) / 100;
            ASSERT_TRUE(a >= 0 && a <= 1 && b >= 0 && b <= 1);
            ASSERT_TRUE(r.inside(a, b)) << a << ", " << b;
            nearEnds += a < 0.2f || a > 0.8f;
        }
        // The inverse gaussian on a line crowds both ends.
        if (r.shape == 3) {
            // The two end strips together make up 40 percent of the line, so an even spread would
            // put about 120 of 300 there.
            EXPECT_GT(nearEnds, 150);
        }
    }
}

TEST_F(ParticleEngineTest, BlendStatesComeBackAfterEveryRange) {
    int32_t glow = -1, plain = -1, odd = -1;
    NewType(&glow).additive = true;
    NewType(&plain);
    // Set directly in the type, since the loader refuses a file with this shape.
    NewType(&odd).shape = 14;
    const int32_t states[4] = {6, 7, 34, 35};
    // Read before the first draw and compared after each one, so a range that leaves a state
    // changed is caught at once.
    uint32_t before[4];
    for (int32_t k = 0; k < 4; ++k)
        before[k] = RenderStateManager::GetRenderState(states[k]);
    // A range that ends normally on an additive particle, and one cut short by a shape that
    // does not exist while additive blending is on.
    const std::vector<std::vector<int32_t>> ranges = {{glow, plain, glow},
                                                      {plain, glow, odd, plain}};
    for (const std::vector<int32_t>& types : ranges) {
        ParticleSystem_ClearParticles(system);
        for (int32_t type : types)
            ParticleSystem_CreateParticles(system, 5, 5, type, 1);
        // Both directions count. In the second range oldest first reaches the odd shape right
        // after glow, with additive blending on, while newest first reaches it right after plain.
        for (bool oldtonew : {true, false}) {
            ParticleSystem_SetDrawOrder(system, oldtonew);
            ParticleSystem_Draw(system, 0xFFFFFF, 1);
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(RenderStateManager::GetRenderState(states[k]), before[k]) << states[k];
        }
    }
}

TEST_F(ParticleEngineTest, ASkeletonSpriteAnimatesOverItsFirstAnimationAndTheFrameRate) {
    // A skeleton sprite whose first animation lasts 2 seconds; its frame count is the skeleton
    // marker, not a length.
    auto* skeleton = new CSkeletonSprite();
    // The one key at time 2 is what makes the animation last 2 seconds.
    ASSERT_TRUE(skeleton->LoadTexts(
        R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": )"
        R"({"rotate": [{"time": 2}]}}}}})",
        "p.png\nsize: 1,1\n", {}))
        << skeleton->error;
    auto* sprite = new CSprite();
    sprite->kind = SPRITE_KIND_SKELETON;
    sprite->frameCount = SPRITE_SKELETON_FRAMES;
    sprite->skeletonData = skeleton;
    const int32_t index = Sprite_Add(sprite);
    const double rate = g_FrameClock.GetRate();
    // At 40 frames a second one draw advances an unstretched animation by 1/40 = 0.025, so two
    // draws give 0.05.
    g_FrameClock.SetFPS(40);
    struct Row {
        bool stretch;
        int32_t steps, draws;
        float frame;
    };
    // Stretched: 5 of 10 steps through 2 units; unstretched: 1/40 for each draw.
    const Row rows[] = {{true, 5, 1, 1.0f}, {false, 0, 2, 0.05f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stretch ? "stretched" : "unstretched");
        ParticleSystem_ClearParticles(system);
        int32_t type = -1;
        ParticleType& t = NewType(&type);
        t.sprite = index;
        t.animate = true;
        t.stretch = r.stretch;
        t.lifeMin = t.lifeMax = 10;
        ParticleSystem_CreateParticles(system, 0, 0, type, 1);
        Step(r.steps);
        // The frame of an unstretched animation moves on when drawn and not when updated, which is
        // why its row has no steps. For the stretched one, age 5 of 10 is half of 2, so the frame
        // is 1.
        for (int32_t k = 0; k < r.draws; ++k)
            ParticleSystem_Draw(system, 0xFFFFFF, 1);
        EXPECT_NEAR(First().frame, r.frame, 1e-5);
    }
    // The clock is shared with other tests, so the rate found at the start is put back.
    g_FrameClock.SetFPS(rate);
    Sprite_Delete(index);
}

} // namespace
