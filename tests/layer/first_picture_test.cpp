// The first picture: a writer-built room drawn on the real device (SDL's offscreen driver on
// Mesa's llvmpipe) through the whole draw pass, its room colour, a tilemap of mirrored,
// flipped and rotated tiles from a texture page and two views read back and compared with an
// image computed here from the tile rules alone.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/window/window_display.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/layer/layer_game.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/layer/picture_expected.h"
#include "tests/support/game_load.h"

namespace {

// The element picture's colour at a window pixel (one pixel per room unit): the drawers' rules
// applied by hand, the nearest layer first; the background shows the frame given.
Pixel ExpectedElements(int32_t x, int32_t y, int32_t backgroundFrame) {
    auto inside = [&](int32_t left, int32_t top, int32_t w, int32_t h) {
        return x >= left && x < left + w && y >= top && y < top + h;
    };
    auto quadrant = [](int32_t u, int32_t v) { return (v < 4 ? 0 : 2) + (u < 4 ? 0 : 1); };
    if (inside(kElementsInstanceX, kElementsInstanceY, 8, 8))
        return PixelFromWord(
            kPictureQuadrants[1][quadrant(x - kElementsInstanceX, y - kElementsInstanceY)]);
    if (inside(kElementsTileX, kElementsTileY, 4, 8))
        return PixelFromWord(
            kPictureQuadrants[1][quadrant(4 + x - kElementsTileX, y - kElementsTileY)]);
    if (inside(kElementsSpriteX, kElementsSpriteY, 16, 16))
        return PixelFromWord(
            kPictureQuadrants[1][quadrant((x - kElementsSpriteX) / 2, (y - kElementsSpriteY) / 2)]);
    return PixelFromWord(kPictureQuadrants[1 + backgroundFrame][quadrant(x % 8, y % 8)]);
}

class FirstPictureTest : public LayerGlTest {
  protected:
    // Starts the element picture's room, draws one frame and counts the pixels that differ
    // from the expected image; the text item's box is left to TextPixels.
    int32_t DrawElementsAndCompare(int32_t cursorSprite = -1, float backgroundIndex = 1,
                                   int32_t backgroundFrame = 1) {
        if (!TestGame_Load(LayerGame_BuildElements(backgroundIndex), TestGame_FillWithoutCode))
            return -1;
        ObjectLists_Build(0);
        Room_Start(0, false);
        if (cursorSprite >= 0) {
            Variable_BuiltIn_Init();
            RValue value{};
            RValue_InitReal(&value, cursorSprite);
            Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find("cursor_sprite"), ARRAY_INDEX_NONE,
                                 &value);
        }
        GR_D3D_BeginFrame();
        Run_DrawAll();
        screen = ReadScreen();
        if (screen.size() != size_t(kWidth * kHeight)) return -1;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (InTextBox(x, y)) continue;
                Pixel want = ExpectedElements(x, y, backgroundFrame);
                if (cursorSprite >= 0 && x < 8 && y < 8)
                    want = PixelFromWord(kPictureQuadrants[1][(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)]);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 10)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                                  << want;
            }
        }
        return wrong;
    }

    // The text item's box, from its position to the window's edges, and the clipped item's
    // frame with the one pixel its mask adds.
    static bool InTextBox(int32_t x, int32_t y) {
        const int32_t clipEnd = kElementsClipSize + 1;
        return (x >= kElementsTextX && y >= kElementsTextY) ||
               (x >= kElementsClipX && x < kElementsClipX + clipEnd && y >= kElementsClipY &&
                y < kElementsClipY + clipEnd);
    }

    // The white pixels of the text item's box.
    int32_t TextPixels() const {
        int32_t white = 0;
        for (int32_t y = kElementsTextY; y < kHeight; ++y)
            for (int32_t x = kElementsTextX; x < kWidth; ++x)
                if (Near(screen[size_t(y * kWidth + x)], Pixel{255, 255, 255, 255}, 2)) ++white;
        return white;
    }

    std::vector<Pixel> screen;
};

TEST_F(FirstPictureTest, TheRoomColourTilesAndViewsReachTheWindow) {
    ASSERT_TRUE(TestGame_Load(LayerGame_BuildPicture(), TestGame_FillWithoutCode));
    ObjectLists_Build(0);
    Room_Start(0, false);
    GR_D3D_BeginFrame();
    Run_DrawAll();
    const std::vector<Pixel> screen = ReadScreen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    int32_t wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const Pixel want = PictureExpectedAt(x, y);
            const Pixel got = screen[size_t(y * kWidth + x)];
            if (!Near(got, want, 2) && wrong++ < 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

TEST_F(FirstPictureTest, BackgroundSpriteTileAndInstanceElementsDrawThroughTheSpriteDrawer) {
    EXPECT_EQ(DrawElementsAndCompare(), 0);
    // The text item is drawn where it stands, without its layer's x offset of 100; the
    // wrapped one stays inside its frame, and the stencil is off again afterwards.
    EXPECT_GT(TextPixels(), 10);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILENABLE), 0u);
}

// The cursor sprite is drawn last, over the room, at the mouse's window position (0, 0) with
// the drawn-frame counter's frame.
TEST_F(FirstPictureTest, TheCursorSpriteIsDrawnOverTheRoomAtTheMouse) {
    EXPECT_EQ(DrawElementsAndCompare(0), 0);
    Variable_BuiltIn_Clear();
}

// A background's image index far beyond its frames (as a data file or a saved game may hold)
// shows the frame its whole part wraps to: 2^33 is even, so frame 0 of two.
TEST_F(FirstPictureTest, AFarBackgroundIndexShowsTheFrameItWrapsTo) {
    EXPECT_EQ(DrawElementsAndCompare(-1, 8589934592.0f, 0), 0);
}

// The layer pools are freed with the game; a second start takes fresh records and leaves
// nothing of the first behind.
TEST_F(FirstPictureTest, ASecondStartAfterShutDownDrawsTheSamePicture) {
    EXPECT_EQ(DrawElementsAndCompare(), 0);
    FreeGame();
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    ApplicationSurface_Reset();
    ViewPort_ResetAll();
    EXPECT_EQ(DrawElementsAndCompare(), 0);
}

// Where the surface's copy does not reach, the window shows its own colour and never what it
// held before the frame: the bars beside a narrower surface kept to its aspect, then the whole
// window once the surface is not drawn.
TEST_F(FirstPictureTest, WhatTheSurfaceLeavesOfTheWindowShowsTheWindowColour) {
    ASSERT_TRUE(TestGame_Load(LayerGame_BuildPicture(), TestGame_FillWithoutCode));
    ObjectLists_Build(0);
    Room_Start(0, false);
    const uint32_t savedColour = Window_GetColour();
    const bool savedAspect = g_DisplayDevice.keepAspect;
    Window_SetColour(0x906030);
    g_DisplayDevice.keepAspect = true;
    g_ApplicationSurface.resizePending = true;
    g_ApplicationSurface.pendingWidth = kWidth / 2;
    g_ApplicationSurface.pendingHeight = kHeight;
    GR_D3D_BeginFrame();
    GR_SetViewport(0, 0, kWidth, kHeight);
    GR_D3D_Clear(0xFF382210, 1.0f, 0, 7);
    auto pixelsOf = [&](Pixel colour, int32_t left, int32_t right) {
        const std::vector<Pixel> screen = ReadScreen();
        int32_t count = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = left; x < right; ++x)
                if (Near(screen[size_t(y * kWidth + x)], colour, 2)) ++count;
        return count;
    };
    const Pixel window{0x30, 0x60, 0x90, 255};
    const Pixel stale{0x10, 0x22, 0x38, 255};

    Run_DrawAll();
    EXPECT_EQ(pixelsOf(window, 0, kWidth / 4), kWidth / 4 * kHeight);
    EXPECT_EQ(pixelsOf(window, kWidth * 3 / 4, kWidth), kWidth / 4 * kHeight);
    EXPECT_EQ(pixelsOf(stale, 0, kWidth), 0);

    g_ApplicationSurface.drawEnabled = false;
    GR_D3D_BeginFrame();
    Run_DrawAll();
    EXPECT_EQ(pixelsOf(window, 0, kWidth), kWidth * kHeight);
    Window_SetColour(savedColour);
    g_DisplayDevice.keepAspect = savedAspect;
}

} // namespace

namespace {

bool SameMatrix(const Matrix& a, const Matrix& b) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Binding a surface inside a view draws through the default camera over the surface; the
// matching reset makes the view's camera and its matrices current again, or, when that camera
// was destroyed meanwhile, shows the saved rectangle.
class SurfaceCameraTest : public FirstPictureTest {
  protected:
    void SetUp() override {
        FirstPictureTest::SetUp();
        Layer_RegisterBuiltins();
        ASSERT_TRUE(TestGame_Load(LayerGame_BuildPicture(), TestGame_FillWithoutCode));
        ObjectLists_Build(0);
        Room_Start(0, false);
        GR_D3D_BeginFrame();
        camera = Run_CurrentRoom->views[1].cameraId;
        CameraManager::SetActive(camera);
        CameraManager::GetActive()->Apply();
        GR_GetMatrix(MATRIX_VIEW, view);
        GR_GetMatrix(MATRIX_PROJECTION, projection);
        surface = GR_Surface_Create(20, 10, -1, int32_t(SURFACE_FORMAT_RGBA8UNORM));
    }
    void TearDown() override {
        Function_FreeAll();
        FirstPictureTest::TearDown();
    }

    int32_t camera = -1;
    int32_t surface = -1;
    Matrix view{}, projection{};
};

TEST_F(SurfaceCameraTest, TheResetGivesBackTheViewsCameraAndItsMatricesAfterAnotherCamera) {
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
    Matrix inside;
    GR_GetMatrix(MATRIX_VIEW, inside);
    EXPECT_FALSE(SameMatrix(inside, view));
    EXPECT_EQ(g_ViewArea.width, 20);
    EXPECT_EQ(g_ViewArea.height, 10);
    // What a Draw event applying another camera into the surface does.
    const int32_t other = Run_CurrentRoom->views[0].cameraId;
    CameraManager::SetActive(other);
    CameraManager::GetActive()->Apply();
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_NE(CameraManager::GetActive(), nullptr);
    EXPECT_EQ(CameraManager::GetActive()->id, camera);
    Matrix after, afterProjection;
    GR_GetMatrix(MATRIX_VIEW, after);
    GR_GetMatrix(MATRIX_PROJECTION, afterProjection);
    EXPECT_TRUE(SameMatrix(after, view));
    EXPECT_TRUE(SameMatrix(afterProjection, projection));
}

TEST_F(SurfaceCameraTest, ACameraDestroyedWhileBoundLeavesTheSavedRectangle) {
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
    CameraManager::Destroy(camera);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(g_ViewArea.x, 16);
    EXPECT_EQ(g_ViewArea.y, 0);
    EXPECT_EQ(g_ViewArea.width, 32);
    EXPECT_EQ(g_ViewArea.height, 48);
    Matrix after;
    GR_GetMatrix(MATRIX_VIEW, after);
    EXPECT_TRUE(SameMatrix(after, view));
}

} // namespace
