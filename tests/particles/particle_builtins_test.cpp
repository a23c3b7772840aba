// The particle built-ins on a writer-built game: the PSEM and PSYS records as read, systems made
// from assets, the info struct, the loader's refusals, and the handle and argument errors.
#include "runner/core/gc/gc_thread.h"
#include "runner/core/util/random.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "tests/lib/lib_test_util.h"
#include "tests/particles/particle_game.h"
#include "tests/support/game_load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The particle tables, the loaded game and the random generator are global, so each test starts
// them afresh and takes them down again. Load and LoadError replace the game of an earlier call.
class ParticleBuiltinsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        Particles_Init();
        // A fixed seed makes the random draws the same on every run.
        Random_SetSeed(7);
    }
    void TearDown() override {
        Particles_Shutdown();
        Unload();
        LibTest::TearDown();
    }
    void Load(const std::vector<uint8_t>& file) {
        Unload();
        // Set before loading, so that a load that fails or throws halfway is still cleaned up by
        // the next Unload.
        loaded = true;
        ASSERT_TRUE(TestGame_Load(file, TestGame_FillWithoutCode));
    }
    // Gives the text of the CLoadError a load throws. A load that succeeds gives "(loaded)", which
    // holds none of the expected fragments, so a missing refusal shows up as a readable failure.
    // Other exceptions pass through.
    std::string LoadError(const std::vector<uint8_t>& file) {
        Unload();
        loaded = true;
        try {
            TestGame_Load(file, TestGame_FillWithoutCode);
        } catch (const CLoadError& e) {
            return e.what();
        }
        return "(loaded)";
    }
    // Does nothing unless a load was begun, so it may be called at any time. The particle tables
    // are started afresh before the game goes, and this also serves TearDown, which has already
    // shut them down.
    void Unload() {
        if (!loaded) return;
        Particles_Init();
        TestGame_Unload();
        Loader_ForgetImage();
        GC_Shutdown();
        loaded = false;
    }
    // The index a call's reference result holds.
    template <typename... T> int32_t Handle(const char* name, const T&... values) {
        // The kind is checked with EXPECT, so after a wrong kind the function still goes on and
        // returns the low bits.
        const RValue* r = Call(name, values...);
        EXPECT_EQ(r->Kind(), VALUE_REF) << name;
        return int32_t(r->v32);
    }
    // A struct member as text.
    static std::string Member(const RValue* object, const char* name) {
        // A wrong kind or an absent member comes back as a text, so the comparison fails with a
        // message instead of following a bad pointer. Strings are shown in quotes, as in
        // 'ps_sparks', and numbers bare.
        if (object->Kind() != VALUE_OBJECT) return "(no struct)";
        RValue* v = object->pObj->FindVarByName(name);
        return v ? Show(v) : "(missing)";
    }

    bool loaded = false;
};

TEST_F(ParticleBuiltinsTest, TheChunksGiveTypesEmitterAssetsAndSystemAssets) {
    Load(ParticleGame_Build());
    ASSERT_EQ(ParticleType_Count(), 2);
    const ParticleType* dim = ParticleType_Get(1);
    EXPECT_EQ(uint32_t(dim->colour[0]), kDimColour);
    // An alpha of 128 out of 255 becomes about 0.502.
    EXPECT_FLOAT_EQ(dim->alpha1, 128.0f / 255.0f);
    EXPECT_EQ(dim->colourMode, PARTICLE_COLOUR_THREE);
    // The lifetimes 7.9 and 12.2 lose their fractions and become 7 and 12.
    EXPECT_EQ(dim->lifeMin, 7);
    EXPECT_EQ(dim->lifeMax, 12);
    const ParticleEmitter* sparks = ParticleEmitterAsset_Get(0);
    ASSERT_NE(sparks, nullptr);
    EXPECT_STREQ(sparks->name, "em_sparks");
    EXPECT_EQ(sparks->xmin, kSparkLeft);
    EXPECT_EQ(sparks->xmax, kSparkRight);
    EXPECT_EQ(sparks->ymin, kSparkTop);
    EXPECT_EQ(sparks->ymax, kSparkBottom);
    EXPECT_EQ(sparks->type, 0);
    // The empty system slot takes no index.
    EXPECT_EQ(ParticleSystemAsset_Count(), 1);
    EXPECT_EQ(Text("particle_exists", Ref(REF_TYPE_PARTICLE_ASSET, 0)), "true");
    // With one asset the valid index is 0. Had the empty slot been counted, 1 would exist as well.
    EXPECT_EQ(Text("particle_exists", 1), "false");

    // A system made from the asset: emitter 0 is the asset's last emitter, and the burst
    // emitter has emitted at once.
    const int32_t ps = Handle("part_system_create", Ref(REF_TYPE_PARTICLE_ASSET, 0));
    const ParticleSystemInstance* s = ParticleSystem_Get(ps);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->emitters.size(), 2u);
    EXPECT_STREQ(s->emitters[0]->name, "em_dim");
    EXPECT_EQ(s->emitters[1]->count, 40);
    // The total equals the burst of em_sparks alone, so em_dim has emitted nothing before the
    // first update.
    EXPECT_EQ(Number("part_particles_count", Ref(REF_TYPE_PARTICLE_SYSTEM, ps)), 40);
    for (int32_t i = 0; i < 40; ++i) {
        const Particle& p = s->emitters[1]->particles[size_t(i)];
        EXPECT_TRUE(p.x >= kSparkLeft && p.x <= kSparkRight && p.y >= kSparkTop &&
                    p.y <= kSparkBottom);
    }

    const RValue* info = Call("particle_get_info", Ref(REF_TYPE_PARTICLE_ASSET, 0));
    EXPECT_EQ(Member(info, "name"), "'ps_sparks'");
    EXPECT_EQ(Member(info, "xorigin"), "5");
    const RValue* systemInfo = Call("part_system_get_info", Ref(REF_TYPE_PARTICLE_SYSTEM, ps));
    EXPECT_EQ(Member(systemInfo, "name"), "'ps_sparks'");
    RValue* emitters = systemInfo->pObj->FindVarByName("emitters");
    ASSERT_EQ(emitters->Kind(), VALUE_ARRAY);
    // The length is asserted first because Item(1) is read from here on. The struct lists the
    // emitters in the order of the instance, so em_sparks is at 1.
    ASSERT_EQ(emitters->pRefArray->length, 2);
    EXPECT_EQ(Member(emitters->pRefArray->Item(1), "name"), "'em_sparks'");
    const RValue* type = emitters->pRefArray->Item(1)->pObj->FindVarByName("parttype");
    EXPECT_EQ(Member(type, "shape"), "2");
    // The size is held as a float, and 0.1f widened to a double is not 0.1. Passing 0.1f through
    // "real" gives the expected text the same rounding.
    EXPECT_EQ(Member(type, "size_xmin"), Show(Call("real", 0.1f)));
}

TEST_F(ParticleBuiltinsTest, AnEmitterLifeOutsideTheIntegerRangeIsHeldAtItsEnd) {
    // em_dim lives 7.9 to 12.2 steps, stored as floats; a file may hold any float there.
    std::vector<uint8_t> file = ParticleGame_Build();
    // 3e9 is above INT32_MAX, 2147483647, and must be held there, while NAN must become 0.
    // Converting either directly to an integer would be undefined in C++.
    const std::pair<float, float> far[] = {{7.9f, 3e9f}, {12.2f, NAN}};
    for (const auto& [was, now] : far) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&was);
        // The value is found by its four bytes as they lie in memory, so this relies on the file
        // using the host's byte order and on the first match being the lifetime. The assertion
        // stops the test if the writer no longer stores that value.
        auto at = std::search(file.begin(), file.end(), bytes, bytes + 4);
        ASSERT_NE(at, file.end());
        // Four bytes replace four, so the offsets in the file stay right.
        std::memcpy(&*at, &now, 4);
    }
    Load(file);
    const ParticleType* dim = ParticleType_Get(1);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->lifeMin, INT32_MAX);
    EXPECT_EQ(dim->lifeMax, 0);
}

TEST_F(ParticleBuiltinsTest, TheLoaderRefusesFaultyRecords) {
    // The text is the part of the message that tells which check refused the file, so that a
    // refusal for another reason does not pass.
    const struct {
        ParticleGameFault fault;
        const char* text;
    } rows[] = {
        {FAULT_SHAPE, "particle shape 14"},
        {FAULT_SPRITE, "sprite 5"},
        {FAULT_EMITTER_COUNT, "PSYS"},
        {FAULT_ENTRY_COUNT, "PSEM"},
        // That the system read so far is not left behind only LeakSanitizer sees: the
        // sanitizer build's own, and the plain build's ParticleLoaderLeaks test, which runs
        // this test with the standalone leak checker preloaded.
        {FAULT_SYSTEM_NAME, "string offset"},
    };
    for (const auto& r : rows) {
        const std::string error = LoadError(ParticleGame_BuildFaulty(r.fault));
        EXPECT_NE(error.find("Error on load"), std::string::npos) << error;
        EXPECT_NE(error.find(r.text), std::string::npos) << error;
    }
}

TEST_F(ParticleBuiltinsTest, HandlesAndArgumentsAreChecked) {
    const TV type = Ref(REF_TYPE_PARTICLE_TYPE, Handle("part_type_create"));
    // The reference in type now names a destroyed slot. The first row expects "requested 0 max is
    // 1": the table keeps its length of 1 although the slot is empty.
    Call("part_type_destroy", type);
    EXPECT_EQ(TakeError(), "");
    // The order of the rows counts. The third expects "max is 0", so no system may exist yet: the
    // refused create in the second must leave none, and the fourth is the first to make one.
    const struct {
        std::function<void()> call;
        const char* error;
    } rows[] = {
        {[&] { Call("part_type_destroy", type); },
         "part_type_destroy argument 1 invalid reference to (particle_type) - requested 0 max is "
         "1"},
        {[&] { Call("part_system_create", Ref(REF_TYPE_PARTICLE_ASSET, 99)); },
         "part_system_create particle system resource 99 does not exist"},
        {[&] { Call("part_system_clear", Ref(REF_TYPE_PARTICLE_SYSTEM, 5)); },
         "part_system_clear argument 1 invalid reference to (particle_system_instance) - "
         "requested 5 max is 0"},
        {[&] {
             // The system and the emitter are real, so the fifth argument, 2, is what gets
             // refused.
             const TV ps = Ref(REF_TYPE_PARTICLE_SYSTEM, Handle("part_system_create"));
             const TV em = Ref(REF_TYPE_PARTICLE_EMITTER, Handle("part_emitter_create", ps));
             Call("part_emitter_delay", ps, em, 1, 2, 2);
         },
         "part_emitter_delay invalid argument 5 expecting a time source unit"},
        {[&] { Call("part_system_create_layer", "nowhere"); },
         "part_system_create_layer invalid argument 1 layer name (nowhere) does not exist"},
    };
    for (const auto& r : rows) {
        r.call();
        EXPECT_NE(TakeError().find(r.error), std::string::npos) << r.error;
    }
    // Existence tests never raise.
    EXPECT_EQ(Number("part_type_exists", -1), 0);
    EXPECT_EQ(Number("part_system_exists", Ref(REF_TYPE_PARTICLE_SYSTEM, 40)), 0);
    EXPECT_EQ(Number("part_emitter_exists", 40, 2), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ParticleBuiltinsTest, SettersDoWhatTheirNamesSay) {
    const TV type = Ref(REF_TYPE_PARTICLE_TYPE, Handle("part_type_create"));
    const int32_t t = int32_t(type.v.v32);
    // This form takes the two ends and puts their mean in the middle: 1 and 0 give 0.5.
    Call("part_type_alpha2", type, 1, 0);
    // One size increment is given for both axes, so sizeYIncr must receive the 0.1 too.
    Call("part_type_size", type, 0.5, 0.5, 0.1, 0);
    Call("part_type_blend", type, 1);
    ParticleType* p = ParticleType_Get(t);
    EXPECT_EQ(p->alpha1, 1.0f);
    EXPECT_EQ(p->alpha2, 0.5f);
    EXPECT_EQ(p->alpha3, 0.0f);
    EXPECT_EQ(p->sizeYIncr, 0.1f);
    // Clearing keeps additive blending and resets the rest.
    Call("part_type_clear", type);
    EXPECT_TRUE(p->additive);
    EXPECT_EQ(p->sizeYIncr, 0.0f);
    EXPECT_EQ(p->alpha3, 1.0f);

    const TV ps = Ref(REF_TYPE_PARTICLE_SYSTEM, Handle("part_system_create"));
    const TV em = Ref(REF_TYPE_PARTICLE_EMITTER, Handle("part_emitter_create", ps));
    Call("part_emitter_region", ps, em, 0, 10, 0, 10, 0, 0);
    // The built-in drops the fraction, so 2.9 streams 2 particles and the burst of 0.5 below adds
    // none. The engine function underneath treats a fraction as a chance of one more.
    Call("part_emitter_stream", ps, em, type, 2.9);
    Call("part_system_update", ps);
    EXPECT_EQ(Number("part_particles_count", ps), 2);
    Call("part_emitter_burst", ps, em, type, 0.5);
    EXPECT_EQ(Number("part_particles_count", ps), 2);
    // The three particles join the two streamed ones in emitter 0, at places 2 to 4, so the last
    // of them is particles[4].
    Call("part_particles_create_colour", ps, 1, 2, type, 0x00FF00, 3);
    EXPECT_EQ(Number("part_particles_count", ps), 5);
    const ParticleSystemInstance* s = ParticleSystem_Get(int32_t(ps.v.v32));
    EXPECT_EQ(s->emitters[0]->particles[4].colour, 0x00FF00);
    Call("part_emitter_destroy", ps, em);
    EXPECT_EQ(Number("part_emitter_exists", ps, em), 0);
    Call("part_particles_clear", ps);
    EXPECT_EQ(Number("part_particles_count", ps), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ParticleBuiltinsTest, EffectsScaleWithTheFrameRateAndMakeTheirParticles) {
    Call("effect_create_above", 0, 50, 60, 0, 0x0000FF);
    // Kind 12 must raise no error and leave the system below without particles.
    Call("effect_create_below", 12, 0, 0, 1, 0);
    EXPECT_EQ(TakeError(), "");
    // The effects' types are made as a set, not just those of the effect asked for.
    EXPECT_EQ(ParticleType_Count(), 35);
    const int32_t above = Effect_SystemAbove();
    ASSERT_TRUE(ParticleSystem_Exists(above));
    // A small explosion: 20 main particles in the colour and one black smoke particle.
    EXPECT_EQ(ParticleSystem_CountParticles(above), 21);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemBelow()), 0);
    const ParticleEmitter& e = *ParticleSystem_Get(above)->emitters[0];
    // The main particles take places 0 to 19 and the smoke place 20, an order the next two tests
    // rely on as well.
    EXPECT_EQ(e.particles[0].colour, 0x0000FF);
    EXPECT_EQ(e.particles[20].colour, 0);
    Call("effect_clear");
    EXPECT_EQ(ParticleSystem_CountParticles(above), 0);
}

// A script that destroys an effect's type, or takes its freed slot with a type of its own, gets
// whole effects the next time, and its own type stays as it set it.
TEST_F(ParticleBuiltinsTest, EffectsMakeAgainTheTypesAScriptDestroyed) {
    Call("effect_create_above", 0, 50, 60, 0, 0x0000FF);
    const int32_t above = Effect_SystemAbove();
    const ParticleSystemInstance* s = ParticleSystem_Get(above);
    // The type indexes are read from the particles themselves, so the test does not depend on
    // where the effects' types lie in the table.
    const int32_t main = s->emitters[0]->particles[0].type;
    const int32_t smoke = s->emitters[0]->particles[20].type;
    Call("part_type_destroy", Ref(REF_TYPE_PARTICLE_TYPE, main));
    Call("effect_create_above", 0, 50, 60, 0, 0x0000FF);
    // Nothing was updated in between, so the first 21 particles are still there: 21 + 21 = 42.
    EXPECT_EQ(ParticleSystem_CountParticles(above), 42);
    Call("part_type_destroy", Ref(REF_TYPE_PARTICLE_TYPE, smoke));
    const int32_t own = Handle("part_type_create");
    // The effect before has refilled the slot of main, so the one freed last is the lowest free
    // slot and the script's type lands in it. Without that the rest would prove nothing.
    ASSERT_EQ(own, smoke);
    Call("part_type_life", Ref(REF_TYPE_PARTICLE_TYPE, own), 7, 7);
    Call("effect_create_above", 0, 50, 60, 0, 0x0000FF);
    EXPECT_EQ(ParticleSystem_CountParticles(above), 63);
    EXPECT_EQ(ParticleType_Get(own)->lifeMin, 7);
    EXPECT_EQ(ParticleType_Get(own)->shape, 0);
    // The third effect fills places 42 to 62, so 62 is its smoke particle. It must have a new type
    // and not the script's, whose life of 7 and shape 0 stay untouched.
    EXPECT_NE(s->emitters[0]->particles[62].type, own);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ParticleBuiltinsTest, EffectsRunAtTheFrameRateScale) {
    // The clock's rate and g_FPS are global, so they are saved here and put back at the end.
    const double rate = g_FrameClock.GetRate();
    const int32_t fps = g_FPS;
    // The scale is 30 over the measured rate, at most 1: 30 / 60 = 0.5, 30 / 40 = 0.75, and 30 /
    // 20 is held at 1. A target of 30 or less gives 1 whatever was measured, as with 25 and 60.
    const struct {
        double target;
        int32_t measured;
        float scale;
    } rows[] = {{60, 60, 0.5f}, {60, 40, 0.75f}, {30, 10, 1}, {25, 60, 1}, {60, 20, 1}};
    for (const auto& r : rows) {
        g_FrameClock.SetFPS(r.target);
        g_FPS = r.measured;
        EXPECT_FLOAT_EQ(Effect_FrameRateScale(), r.scale) << r.target << " " << r.measured;
    }
    // At half scale a small explosion's main particles start at speed 1 and live 20 to 30 steps.
    g_FrameClock.SetFPS(60);
    // The last row left 20 here, which would give a scale of 1 instead of one half.
    g_FPS = 60;
    Call("effect_create_below", 0, 0, 0, 0, 0xFFFFFF);
    const ParticleEmitter& e = *ParticleSystem_Get(Effect_SystemBelow())->emitters[0];
    // Stops at 20 because the smoke particle after them has values of its own.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(e.particles[size_t(i)].speed, 1);
        EXPECT_GE(e.particles[size_t(i)].life, 20);
        EXPECT_LE(e.particles[size_t(i)].life, 30);
    }
    g_FrameClock.SetFPS(rate);
    g_FPS = fps;
}

} // namespace
