// What input draws, on Mesa's llvmpipe and read back: the visible virtual keys as white
// rectangles mapped from GUI pixels to the window, and the high-score table's names and
// right-aligned scores, on a game loaded through the real loader.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/run/window/main_window.h"
#include "tests/draw/font_test_game.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/lib/lib_test_util.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
const Pixel kClear = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kRed = {255, 0, 0, 255};

struct Box {
    int32_t left, top, width, height;
};

class InputDrawTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        g_MainWindow = window;
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
        // The test font with every glyph 2 pixels tall, so that rows 4 apart stay apart.
        datafile::FontRecord font = TestFont_Record("fnt_flat");
        for (datafile::FontGlyphRecord& glyph : font.glyphs)
            if (glyph.height > 0) glyph.height = 2;
        datafile::DataFileWriter writer;
        TestFont_AddWithPage(writer, font);
        FontGame_Load(writer);
        IO_Init();
        GR_SetTextureInterpolation(false);
    }
    void TearDown() override {
        RValue_Free(&result.v);
        IO_Shutdown();
        g_GuiSettings = GuiSettings();
        FontGame_Unload();
        Function_FreeAll();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        g_MainWindow = nullptr;
        GlDeviceTest::TearDown();
    }

    // Runs the built-in by name; its result is kept in `result`.
    template <typename... T> void Call(const char* name, const T&... values) {
        constexpr size_t n = sizeof...(values);
        RValue block[n + 1];
        RValue* pointers[n + 1];
        size_t i = 0;
        ((PutArgument(&block[i], values), pointers[i] = &block[i], ++i), ...);
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        RValue_Free(&result.v);
        Builtin_Call(nullptr, nullptr, &result.v, int32_t(n), index, pointers);
        for (size_t k = 0; k < n; ++k)
            RValue_Free(&block[k]);
    }

    template <typename Draw> std::vector<Pixel> DrawAndRead(Draw draw) {
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBlack, 1.0f, 0, 7);
        draw();
        std::vector<Pixel> screen = ReadScreen();
        GR_D3D_EndFrame(false);
        return screen;
    }

    static void ExpectBoxes(const std::vector<Pixel>& screen, const std::vector<Box>& boxes,
                            Pixel colour) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                bool inside = false;
                for (const Box& b : boxes)
                    inside |=
                        x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
                ASSERT_EQ(screen[size_t(y * kWidth + x)], inside ? colour : kClear)
                    << x << "," << y;
            }
    }

    TV result;
};

TEST_F(InputDrawTest, ShownVirtualKeysDrawAsWhiteRectangles) {
    Call("virtual_key_add", 10, 5, 20, 15, 65);
    const double shown = result.v.val;
    Call("virtual_key_add", 40, 30, 10, 10, 66); // never shown
    Call("virtual_key_add", 35, 2, 25, 8, 67);
    const double deleted = result.v.val;
    Call("virtual_key_show", shown);
    // Shown after deletion: drawn though it is no longer in use.
    Call("virtual_key_delete", deleted);
    Call("virtual_key_show", deleted);
    std::vector<Pixel> screen = DrawAndRead([] { IO_DrawVirtualKeys(); });
    ExpectBoxes(screen, {{10, 5, 20, 15}, {35, 2, 25, 8}}, kWhite);

    // A GUI of half the window's size doubles every key.
    g_GuiSettings.width = 32;
    g_GuiSettings.height = 24;
    Call("virtual_key_hide", shown);
    Call("virtual_key_delete", deleted);
    Call("virtual_key_add", 4, 2, 8, 6, 68);
    Call("virtual_key_show", result.v.val);
    screen = DrawAndRead([] { IO_DrawVirtualKeys(); });
    ExpectBoxes(screen, {{8, 4, 16, 12}}, kWhite);
    EXPECT_EQ(console, "");
}

TEST_F(InputDrawTest, DrawingTheKeysLeavesTheDrawingStateAsItWas) {
    Call("virtual_key_add", 0, 0, 8, 8, 65);
    Call("virtual_key_show", result.v.val);
    ASSERT_TRUE(GR_D3D_BeginFrame());
    Matrix before[3], after[3];
    for (int i = 0; i < 3; ++i)
        GR_GetMatrix(MatrixIndex(i), before[i]);
    const int32_t depth = RenderStateManager::StackDepth();
    IO_DrawVirtualKeys();
    for (int i = 0; i < 3; ++i) {
        GR_GetMatrix(MatrixIndex(i), after[i]);
        EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof(Matrix)), 0) << i;
    }
    EXPECT_EQ(RenderStateManager::StackDepth(), depth);
    GR_D3D_EndFrame(false);
}

// The boxes of a line of the flat test font: letters 5 wide on a pen step of 6, characters
// it lacks drawn as its 6-wide fallback on a step of 7.
void AddLine(std::vector<Box>& boxes, int32_t x, int32_t y, const std::string& text) {
    for (char c : text) {
        const bool letter = c >= 'a' && c <= 'z';
        boxes.push_back({x, y, letter ? 5 : 6, 2});
        x += letter ? 6 : 7;
    }
}

TEST_F(InputDrawTest, TheHighScoreTableDrawsNamesAndRightAlignedScores) {
    Call("draw_set_font", 0);
    Call("draw_set_colour", 0x0000FF);
    Call("highscore_clear");
    Call("highscore_add", "ab", 100);
    Call("highscore_add", "w", 100); // an equal score goes below
    struct Case {
        const char* name;
        int32_t y1, y2;
        int32_t first, step; // where the first row lies, and the rows' step
    };
    // 41 / 10 and -41 / 10 both round towards zero.
    const Case cases[] = {{"down", 4, 45, 4, 4}, {"upwards", 44, 3, 44, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes;
        for (int32_t place = 1; place <= 10; ++place) {
            const int32_t y = c.first + (place - 1) * c.step;
            const char* name = place == 1 ? "ab" : place == 2 ? "w" : "<nobody>";
            const std::string score = place <= 2 ? "100" : "0";
            AddLine(boxes, 2, y, name);
            AddLine(boxes, 62 - 7 * int32_t(score.size()), y, score);
        }
        const std::vector<Pixel> screen =
            DrawAndRead([&] { Call("draw_highscore", 2, c.y1, 62, c.y2); });
        ExpectBoxes(screen, boxes, kRed);
    }
    EXPECT_EQ(console, "");
}

} // namespace
