// Layer settings and the tile-drawing built-ins on the real device (SDL's offscreen driver on
// Mesa's llvmpipe): scrolling, visibility, a layer's shader and scripts, draw_tile and
// draw_tilemap with and without culling, and a shader the game left selected, each drawn
// through the whole frame and read back against pixels computed here from the tile rules.
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/gfx/device/display_device.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/main_window.h"
#include "tests/layer/layer_game.h"
#include "tests/layer/layer_game_code.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/layer/picture_expected.h"
#include "tests/support/game_load.h"

namespace {

// Runs a built-in as the game's code does, with self as the calling instance.
void Invoke(VVObjectBase* self, const char* name, RValue* args, int32_t count, RValue* result) {
    int32_t index = -1;
    ASSERT_TRUE(Function_Find(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (int32_t i = 0; i < count; ++i)
        pointers.push_back(&args[i]);
    Builtin_Call(self, self, result, count, index, pointers.data());
}

// The same with numbers; the result as a number (a reference gives its index).
double Call(VVObjectBase* self, const char* name, std::initializer_list<double> numbers) {
    std::vector<RValue> args(numbers.size());
    size_t n = 0;
    for (double number : numbers) {
        args[n].val = number;
        args[n++].kind = VALUE_REAL;
    }
    RValue result{};
    RValue_InitUnset(&result);
    Invoke(self, name, args.data(), int32_t(n), &result);
    const double value = result.Kind() == VALUE_REF ? double(result.v32) : result.val;
    RValue_Free(&result);
    return value;
}

// The world matrix becomes a translation, as matrix_set(matrix_world, matrix_build(...)) does.
void SetWorldTranslation(VVObjectBase* self, double x, double y) {
    RValue build[9] = {};
    const double values[9] = {x, y, 0, 0, 0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 9; ++i) {
        build[i].val = values[i];
        build[i].kind = VALUE_REAL;
    }
    RValue set[2] = {};
    set[0].val = 2; // matrix_world
    set[0].kind = VALUE_REAL;
    Invoke(self, "matrix_build", build, 9, &set[1]);
    RValue result{};
    Invoke(self, "matrix_set", set, 2, &result);
    RValue_Free(&result);
    RValue_Free(&set[1]);
}

constexpr double kTileset = 1;
constexpr double kTilesLayer = 1;
constexpr uint32_t kMirror = 0x10000000;

// A tile of ts_quads drawn at a window position (one pixel per room unit), in a colour
// (0xBBGGRR) that each channel is multiplied by.
struct Shown {
    int32_t x, y;
    uint32_t tile;
    bool mirrored = false;
    uint32_t colour = 0xFFFFFF;
};

// The window pixel: the last tile drawn over it, else the room colour; `inverted` tiles show
// 1 - their colour.
Pixel Expected(const std::vector<Shown>& tiles, bool inverted, int32_t x, int32_t y) {
    for (auto t = tiles.rbegin(); t != tiles.rend(); ++t) {
        int32_t u = x - t->x;
        const int32_t v = y - t->y;
        if (u < 0 || u >= 8 || v < 0 || v >= 8) continue;
        if (t->mirrored) u = 7 - u;
        Pixel p = PixelFromWord(kPictureQuadrants[t->tile][(v < 4 ? 0 : 2) + (u < 4 ? 0 : 1)]);
        auto times = [](uint8_t channel, uint32_t by) {
            return uint8_t(channel * (by & 0xFF) / 255);
        };
        p = {times(p.r, t->colour), times(p.g, t->colour >> 8), times(p.b, t->colour >> 16), p.a};
        if (inverted) p = {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b), p.a};
        return p;
    }
    return PixelFromWord(0xFF000000 | kPictureRoomColour);
}

// The room's own tilemap: tile 1 in both cells of (0, 0)-(16, 8).
const std::vector<Shown> kRoomTiles = {{0, 0, 1}, {8, 0, 1}};

class LayerPathsTest : public LayerGlTest {
  protected:
    void SetUp() override {
        LayerGlTest::SetUp();
        Function_FreeAll();
        Layer_RegisterBuiltins();
        InitShaderFunctions();
        Init3DFunctions();
        InitDrawStateFunctions();
        ASSERT_TRUE(TestGame_Load(LayerGame_BuildPaths(), LayerGame_FillCode));
        Run_InitGame();
        ASSERT_NE(Run_CurrentRoom, nullptr);
    }
    void TearDown() override {
        g_LayerEventHook = nullptr;
        g_LayerScriptHook = nullptr;
        g_SpriteCullingOff = 0;
        g_MainWindow = nullptr;
        LayerGlTest::TearDown();
    }

    // Draws one frame and counts the pixels that differ from the expected picture.
    int32_t FrameWrong(const std::vector<Shown>& tiles, bool inverted = false) {
        GR_D3D_BeginFrame();
        Run_DrawAll();
        const std::vector<Pixel> screen = ReadScreen();
        if (screen.size() != size_t(kWidth * kHeight)) return -1;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const Pixel want = Expected(tiles, inverted, x, y);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 10)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                                  << want;
            }
        return wrong;
    }
};

// Each room step adds the layer's speeds to its offsets, and its elements move with it.
TEST_F(LayerPathsTest, ScrollingMovesTheLayerEachStep) {
    Call(nullptr, "layer_hspeed", {kTilesLayer, 8});
    Call(nullptr, "layer_vspeed", {kTilesLayer, 4});
    EXPECT_EQ(Call(nullptr, "layer_get_hspeed", {kTilesLayer}), 8);
    Run_Update();
    Run_Update();
    EXPECT_EQ(Call(nullptr, "layer_get_x", {kTilesLayer}), 16);
    EXPECT_EQ(Call(nullptr, "layer_get_y", {kTilesLayer}), 8);
    EXPECT_EQ(FrameWrong({{16, 8, 1}, {24, 8, 1}}), 0);
}

TEST_F(LayerPathsTest, AnInvisibleLayerDrawsNothing) {
    const struct {
        double visible;
        std::vector<Shown> tiles;
    } rows[] = {{0, {}}, {1, kRoomTiles}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.visible);
        Call(nullptr, "layer_set_visible", {kTilesLayer, row.visible});
        EXPECT_EQ(Call(nullptr, "layer_get_visible", {kTilesLayer}), row.visible);
        EXPECT_EQ(FrameWrong(row.tiles), 0);
    }
}

// A layer's shader is selected while its elements draw: the room's clear stays as it is, and
// no shader is selected after the layer.
TEST_F(LayerPathsTest, ALayersShaderDrawsItsElementsOnly) {
    Call(nullptr, "layer_shader", {kTilesLayer, 0});
    EXPECT_EQ(Call(nullptr, "layer_get_shader", {kTilesLayer}), 0);
    EXPECT_EQ(FrameWrong(kRoomTiles, true), 0);
    EXPECT_EQ(Call(nullptr, "shader_current", {}), -1);
}

// The begin script draws before the layer's elements (under them), the end script after them
// (over them).
TEST_F(LayerPathsTest, LayerScriptsDrawBeforeAndAfterTheElements) {
    Call(nullptr, "layer_script_begin", {kTilesLayer, 0}); // scr_hook
    Call(nullptr, "layer_script_end", {kTilesLayer, 0});
    EXPECT_EQ(Call(nullptr, "layer_get_script_end", {kTilesLayer}), 0);
    int32_t calls = 0;
    g_LayerScriptHook = [&](VVObjectBase* self) {
        if (g_EventNumber != 0 || g_EventObject != int32_t(kTilesLayer)) return;
        Call(self, "draw_set_colour", {0xFFFFFF});
        if (calls++ % 2 == 0) {
            Call(self, "draw_tile", {kTileset, 2, 0, 0, 0});
            Call(self, "draw_tile", {kTileset, 2, 0, 24, 0});
        } else {
            Call(self, "draw_tile", {kTileset, 2, 0, 8, 0});
        }
    };
    EXPECT_EQ(FrameWrong({{0, 0, 2}, {24, 0, 2}, {0, 0, 1}, {8, 0, 1}, {8, 0, 2}}), 0);
    EXPECT_EQ(calls, 2);
}

// draw_tile draws one cell with its flags in the draw colour; draw_tilemap the whole tilemap
// at the position given, without the element's or the layer's own position.
TEST_F(LayerPathsTest, DrawTileAndDrawTilemapInADrawEvent) {
    const double map = Call(nullptr, "layer_tilemap_get_id", {kTilesLayer});
    Call(nullptr, "layer_x", {kTilesLayer, 4});
    constexpr uint32_t kYellow = 0x00FFFF;
    g_LayerEventHook = [&](VVObjectBase* self) {
        if (g_EventNumber != 0) return;
        Call(self, "draw_set_colour", {kYellow});
        Call(self, "draw_tile", {kTileset, 1 | kMirror, 0, 40, 20});
        Call(self, "draw_tilemap", {map, 24, 32});
    };
    EXPECT_EQ(
        FrameWrong({{4, 0, 1}, {12, 0, 1}, {40, 20, 1, true, kYellow}, {24, 32, 1}, {32, 32, 1}}),
        0);
}

// With sprite culling on, draw_tilemap leaves out the cells outside the view, however far they
// lie; with it off every cell is drawn, here moved into the window by the world matrix.
TEST_F(LayerPathsTest, DrawTilemapCullsOnlyWhileSpriteCullingIsOn) {
    const double map = Call(nullptr, "layer_tilemap_get_id", {kTilesLayer});
    const struct {
        double cull, x;
        std::vector<Shown> drawn;
    } rows[] = {
        {1, 100, {}},
        {0, 100, {{20, 24, 1}, {28, 24, 1}}},
        {1, 1e12, {}},
        {1, -1e12, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        g_LayerEventHook = [&](VVObjectBase* self) {
            if (g_EventNumber != 0) return;
            Call(self, "gpu_set_sprite_cull", {row.cull});
            SetWorldTranslation(self, -80, 24);
            Call(self, "draw_tilemap", {map, row.x, 0});
            Call(self, "gpu_set_sprite_cull", {1});
            SetWorldTranslation(self, 0, 0);
        };
        std::vector<Shown> tiles = kRoomTiles;
        tiles.insert(tiles.end(), row.drawn.begin(), row.drawn.end());
        EXPECT_EQ(FrameWrong(tiles), 0);
    }
}

// In maximise mode the GUI is the window over the GUI scale; a scale so small that the size
// passes an int32 gives the nearest end of its range.
TEST_F(LayerPathsTest, TheGuiSizeOfATinyScaleIsHeldAtTheEndsOfTheIntegerRange) {
    g_MainWindow = window; // the window whose client size the GUI follows
    const struct {
        double scale, width;
    } rows[] = {{0.5, 128}, {1e-30, 2147483647.0}, {-1e-30, -2147483648.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        Call(nullptr, "display_set_gui_maximise", {row.scale, 1});
        EXPECT_EQ(Call(nullptr, "display_get_gui_width", {}), row.width);
    }
}

// A shader the game leaves selected after Post-Draw is not used for copying the application
// surface to the window, and is selected again for the GUI events.
TEST_F(LayerPathsTest, AShaderLeftSelectedIsNotUsedForTheApplicationSurface) {
    double inGui = -2;
    g_LayerEventHook = [&](VVObjectBase* self) {
        if (g_EventNumber == 77) Call(self, "shader_set", {0});
        if (g_EventNumber == 64) inGui = Call(self, "shader_current", {});
        if (g_EventNumber == 75) Call(self, "shader_reset", {});
    };
    EXPECT_EQ(FrameWrong(kRoomTiles), 0);
    EXPECT_EQ(inGui, 0);
}

} // namespace
