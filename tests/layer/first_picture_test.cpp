// The first picture: a writer-built room drawn on the real device (SDL's offscreen driver on
// Mesa's llvmpipe) through the whole draw pass, its room colour, a tilemap of mirrored,
// flipped and rotated tiles from a texture page and two views read back and compared with an
// image computed here from the tile rules alone.
#include "runner/code/code_link.h"
#include "runner/core/instance_id_map.h"
#include "runner/draw/sprite.h"
#include "runner/draw/surface_table.h"
#include "runner/gfx/display_device.h"
#include "runner/gfx/texture_load_manager.h"
#include "runner/gfx/texture_table.h"
#include "runner/layer/application_surface.h"
#include "runner/layer/camera_manager.h"
#include "runner/layer/draw_all.h"
#include "runner/layer/layer.h"
#include "runner/layer/view_ports.h"
#include "runner/run/carried_instances.h"
#include "runner/run/game_flow.h"
#include "runner/run/loader_state.h"
#include "runner/run/object_lists.h"
#include "runner/run/room_table.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/layer/layer_game.h"
#include "tests/layer/picture_expected.h"
#include "tests/support/game_load.h"

namespace {

// The element picture's colour at a window pixel (one pixel per room unit): the drawers' rules
// applied by hand, the nearest layer first.
Pixel ExpectedElements(int32_t x, int32_t y) {
    auto inside = [&](int32_t left, int32_t top, int32_t w, int32_t h) {
        return x >= left && x < left + w && y >= top && y < top + h;
    };
    auto quadrant = [](int32_t u, int32_t v) { return (v < 4 ? 0 : 2) + (u < 4 ? 0 : 1); };
    if (inside(kElementsInstanceX, kElementsInstanceY, 8, 8))
        return PixelFromWord(kPictureQuadrants[1][quadrant(x - kElementsInstanceX,
                                                      y - kElementsInstanceY)]);
    if (inside(kElementsTileX, kElementsTileY, 4, 8))
        return PixelFromWord(kPictureQuadrants[1][quadrant(4 + x - kElementsTileX, y - kElementsTileY)]);
    if (inside(kElementsSpriteX, kElementsSpriteY, 16, 16))
        return PixelFromWord(kPictureQuadrants[1][quadrant((x - kElementsSpriteX) / 2,
                                                      (y - kElementsSpriteY) / 2)]);
    return PixelFromWord(kPictureQuadrants[2][quadrant(x % 8, y % 8)]);
}

class FirstPictureTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
        ApplicationSurface_Reset();
        ViewPort_ResetAll();
    }
    void TearDown() override {
        FreeGame();
        ApplicationSurface_Reset();
        GlDeviceTest::TearDown();
    }

    // What the runner's shut-down frees of a game, the layer pools included.
    void FreeGame() {
        Run_FreeLiveRooms();
        Room_FreeAll();
        Carried_FreeAll();
        Instance_FreeAll();
        ObjectLists_Free();
        CameraManager::Clear();
        GR_Surface_FreeAll();
        Sprite_FreeAll();
        // Page images lie in the game image: the textures go while it is still loaded.
        GR_Texture_FreeAll();
        TestGame_Unload();
        Loader_ForgetImage();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        LayerPools_Free();
    }

    // Starts the element picture's room, draws one frame and counts the pixels that differ
    // from the expected image.
    int32_t DrawElementsAndCompare() {
        if (!TestGame_Load(LayerGame_BuildElements(), TestGame_FillWithoutCode)) return -1;
        ObjectLists_Build(0);
        Room_Start(0, false);
        GR_D3D_BeginFrame();
        Run_DrawAll();
        const std::vector<Pixel> screen = ReadScreen();
        if (screen.size() != size_t(kWidth * kHeight)) return -1;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const Pixel want = ExpectedElements(x, y);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 10)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got
                                  << ", expected " << want;
            }
        }
        return wrong;
    }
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

} // namespace
