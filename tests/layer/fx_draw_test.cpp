// Layers drawn through a filter on the real device (SDL's offscreen driver on Mesa's
// llvmpipe): a writer-built game with a FEDS definition and its GLSL shader, started and drawn
// through the whole draw pass, its pixels read back against colours computed here; the
// uniforms the filter wrote and the temporary-surface pool.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/threads/clock.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/core/manual_clock.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/layer/fx_game.h"
#include "tests/layer/layer_game.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/layer/picture_expected.h"
#include "tests/support/game_load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kTint[4] = {1, 0.5, 0.25, 1};

Pixel Tinted(Pixel p, int32_t times) {
    for (int32_t i = 0; i < times; ++i) {
        p.r = uint8_t(std::lround(p.r * kTint[0]));
        p.g = uint8_t(std::lround(p.g * kTint[1]));
        p.b = uint8_t(std::lround(p.b * kTint[2]));
        p.a = uint8_t(std::lround(p.a * kTint[3]));
    }
    return p;
}

// The room at a window pixel: the tiled quadrants, the sprite element scaled by 2 over them,
// tinted by its own filter, everything tinted `wholeTint` more times.
Pixel Expected(int32_t x, int32_t y, int32_t wholeTint) {
    auto quadrant = [](int32_t u, int32_t v) { return (v < 4 ? 0 : 2) + (u < 4 ? 0 : 1); };
    const int32_t sx = x - kFxSpriteX, sy = y - kFxSpriteY;
    if (sx >= 0 && sx < 16 && sy >= 0 && sy < 16)
        return Tinted(PixelFromWord(kPictureQuadrants[1][quadrant(sx / 2, sy / 2)]), 1 + wholeTint);
    return Tinted(PixelFromWord(kPictureQuadrants[1][quadrant(x % 8, y % 8)]), wholeTint);
}

class FxDrawTest : public LayerGlTest {
  protected:
    void SetUp() override {
        LayerGlTest::SetUp();
        Layer_RegisterBuiltins();
    }
    void TearDown() override {
        Clock_Set(nullptr);
        EffectsManager::Shutdown();
        LayerGlTest::TearDown();
    }

    // Loads the effect game and starts it in room 0 as the runner does.
    bool Start(bool wholeTarget) {
        if (!TestGame_Load(FxGame_Build(wholeTarget), TestGame_FillWithoutCode)) return false;
        Run_InitGame();
        return Run_CurrentRoom != nullptr;
    }

    // One frame: the effects step, then the draw pass; the window read back.
    void Frame() {
        EffectsManager::StepLayerEffects(nullptr);
        GR_D3D_BeginFrame();
        Run_DrawAll();
        screen = ReadScreen();
    }

    int32_t CountWrong(int32_t wholeTint) {
        if (screen.size() != size_t(kWidth * kHeight)) return -1;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const Pixel want = Expected(x, y, wholeTint);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 10)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                                  << want;
            }
        }
        return wrong;
    }

    // The floats the tint shader holds for a uniform.
    static std::vector<float> Uniform(const char* name, int32_t count) {
        const ShaderRecord* record = Shader_Get(Shader_FindByName("_filter_tint_shader"));
        const int32_t handle = Shader_GetUniform(record, name);
        if (handle < 0) return {};
        const NativeShader* native = NativeShader_Get(record->nativeShader);
        std::vector<float> out(static_cast<size_t>(count));
        std::memcpy(out.data(), native->uniforms[size_t(handle)].data, sizeof(float) * out.size());
        return out;
    }

    // Runs the built-in registered under the name; the result goes to `result` when given.
    void CallBuiltin(const char* name, std::vector<RValue*> args, RValue* result = nullptr) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        RValue scratch{};
        Builtin_Call(nullptr, nullptr, result ? result : &scratch, int32_t(args.size()), index,
                     args.data());
        RValue_Free(&scratch);
    }

    std::vector<Pixel> screen;
};

// A single-layer filter draws its layer into a temporary surface and composites it through
// the shader: only the sprite is tinted, upright and in place, the tiles around it untouched.
TEST_F(FxDrawTest, ASingleLayerFilterTintsItsLayerOnly) {
    ManualClock clock(1000, 0);
    Clock_Set(&clock);
    ASSERT_TRUE(Start(false));
    EffectsManager::StepLayerEffects(nullptr);
    clock.SleepUntil(1000 + 5000000);
    Frame();
    EXPECT_EQ(CountWrong(0), 0);

    EXPECT_EQ(Uniform("lf_pSurfaceDimensions", 2), (std::vector<float>{64, 48}));
    EXPECT_EQ(Uniform("lf_pSurfaceTexelSize", 2), (std::vector<float>{1.0f / 64, 1.0f / 48}));
    EXPECT_EQ(Uniform("lf_pPreMultiplyAlpha", 1), std::vector<float>{1});
    EXPECT_EQ(Uniform("lf_pCamOffset", 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(Uniform("lf_pTime", 1), std::vector<float>{5});
    // 0.75 with period 2 restarts every 8/3 s: at 5 s it has run 7/3 of them.
    EXPECT_FLOAT_EQ(Uniform("g_Amount", 1)[0], 0.875f);
    EXPECT_EQ(Uniform("g_NoiseDimensions", 2), (std::vector<float>{8, 8}));
    EXPECT_EQ(Uniform("g_NoiseTexelSize", 2), (std::vector<float>{0.125f, 0.125f}));
    const ShaderRecord* record = Shader_Get(Shader_FindByName("_filter_tint_shader"));
    const int32_t slot = Shader_GetSamplerIndex(record, "g_Noise");
    ASSERT_GT(slot, 0);
    const TPE* entry = Sprite_Get(0)->GetFrameTPE(0);
    EXPECT_EQ(GR_Texture_GetStageBinding(slot), GR_Texture_GetGPU(entry->texture));

    // The layer's surface stays pooled while it was released at most one frame ago.
    ASSERT_EQ(EffectsManager::PoolSize(), 1);
    EffectsManager::StepLayerEffects(nullptr);
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(EffectsManager::PoolSize(), 1);
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(EffectsManager::PoolSize(), 0);
}

// An effect layer's filter runs over everything drawn into the target before it, replacing
// its pixels: the tiles are tinted once, the sprite's own filter makes it twice.
TEST_F(FxDrawTest, AWholeTargetFilterTintsEverythingBelowIt) {
    ASSERT_TRUE(Start(true));
    Frame();
    EXPECT_EQ(CountWrong(1), 0);
    EXPECT_EQ(Uniform("lf_pPreMultiplyAlpha", 1), std::vector<float>{0});
}

// Straight into the back buffer a whole-target filter does nothing, while a single-layer one
// works on a surface of the back buffer's size.
TEST_F(FxDrawTest, WithoutTheApplicationSurfaceOnlySingleLayerFiltersRun) {
    ASSERT_TRUE(Start(true));
    RValue off{};
    CallBuiltin("application_surface_enable", {&off});
    Frame();
    EXPECT_EQ(CountWrong(0), 0);
}

// The hooks act in the Draw event only: called for a GUI event they take no surface and
// leave the target alone.
TEST_F(FxDrawTest, TheHooksDoNothingOutsideTheDrawEvent) {
    ASSERT_TRUE(Start(false));
    CLayer* glow = Layer_FindByName(Run_CurrentRoom, "Glow");
    GR_D3D_BeginFrame();
    Layer_CallEffectHook(glow, "layer_begin", 8, 64);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    EXPECT_EQ(EffectsManager::PoolSize(), 0);
    Layer_CallEffectHook(glow, "layer_end", 8, 64);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

// A sampler parameter binds its sprite with wrapping for "repeat", else clamped to its edges.
TEST_F(FxDrawTest, ASamplerParameterWrapsOnlyWithRepeat) {
    InitResourceFunctions();
    for (const char* effect : {"_filter_wrap", "_filter_clamp"}) {
        SCOPED_TRACE(effect);
        ASSERT_TRUE(Start(false));
        RValue name{}, layer{}, on{}, fx{};
        RValue_InitString(&name, effect);
        CallBuiltin("fx_create", {&name}, &fx);
        RValue_InitString(&layer, "filter_none");
        on.val = 1;
        CallBuiltin("layer_set_fx", {&layer, &fx});
        CallBuiltin("layer_enable_fx", {&layer, &on});
        Frame();
        const bool wrap = effect[8] == 'w';
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const int32_t u = wrap ? x % 8 : std::min(x, 7);
                const int32_t v = wrap ? y % 8 : std::min(y, 7);
                const Pixel want =
                    PixelFromWord(kPictureQuadrants[1][(v < 4 ? 0 : 2) + (u < 4 ? 0 : 1)]);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                                  << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        for (RValue* v : {&name, &layer, &fx})
            RValue_Free(v);
        EffectsManager::Shutdown();
        Run_FreeLiveRooms();
        Room_FreeAll();
    }
}

TEST_F(FxDrawTest, TemporarySurfacesArePooledBySize) {
    ASSERT_TRUE(Start(false));
    const int32_t a = EffectsManager::AcquireTempSurface(16, 8);
    const int32_t b = EffectsManager::AcquireTempSurface(16, 8);
    EXPECT_NE(a, b);
    EXPECT_EQ(GR_Surface_GetWidth(a), 16);
    EffectsManager::ReleaseTempSurface(a);
    EXPECT_EQ(EffectsManager::AcquireTempSurface(16, 8), a);
    const int32_t c = EffectsManager::AcquireTempSurface(8, 8);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EffectsManager::ReleaseTempSurface(c);
    console.clear();
    EffectsManager::ReleaseTempSurface(c);
    EXPECT_NE(console.find("Trying to release temp surface " + std::to_string(c) +
                           " which isn't in use\n"),
              std::string::npos)
        << console;
    // A pooled surface freed behind the pool's back is not handed out again.
    GR_Surface_Free(c, true);
    EXPECT_NE(EffectsManager::AcquireTempSurface(8, 8), c);
}

} // namespace
