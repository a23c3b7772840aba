// The first picture: a writer-built room drawn on the real device (SDL's offscreen driver on
// Mesa's llvmpipe) through the whole draw pass, its room colour, a tilemap of mirrored,
// flipped and rotated tiles from a texture page and two views read back and compared with an
// image computed here from the tile rules alone.
#include "runner/code/code_link.h"
#include "runner/core/instance_id_map.h"
#include "runner/draw/surface_table.h"
#include "runner/gfx/display_device.h"
#include "runner/gfx/texture_load_manager.h"
#include "runner/gfx/texture_table.h"
#include "runner/layer/application_surface.h"
#include "runner/layer/camera_manager.h"
#include "runner/layer/draw_all.h"
#include "runner/layer/view_ports.h"
#include "runner/run/carried_instances.h"
#include "runner/run/game_flow.h"
#include "runner/run/loader_state.h"
#include "runner/run/object_lists.h"
#include "runner/run/room_table.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/layer/layer_game.h"
#include "tests/support/game_load.h"

namespace {

Pixel FromWord(uint32_t rgba) {
    return {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
}

// The colour of the room point at a pixel centre: the tile rules applied by hand.
Pixel Expected(float rx, float ry) {
    const int32_t column = int32_t(rx) / 8;
    const int32_t row = int32_t(ry) / 8;
    const uint32_t cell = column < 5 && row < 6 ? PictureCell(column, row) : 0;
    const uint32_t tile = cell & 0x7FFFF;
    if (tile == 0) return FromWord(0xFF000000 | kPictureRoomColour);
    // Where in the quad, 0..1 across and down; then where in the tile image.
    const float fx = (rx - float(column * 8)) / 8;
    const float fy = (ry - float(row * 8)) / 8;
    float u = fx, v = fy;
    if (cell & 0x40000000) {
        u = fy; // rotated: the left edge shows the image's top row turned
        v = 1 - fx;
    }
    if (cell & 0x10000000) u = 1 - u;
    if (cell & 0x20000000) v = 1 - v;
    const int32_t quadrant = (v < 0.5f ? 0 : 2) + (u < 0.5f ? 0 : 1);
    return FromWord(kPictureQuadrants[tile][quadrant]);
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
        Run_FreeLiveRooms();
        Room_FreeAll();
        Carried_FreeAll();
        Instance_FreeAll();
        ObjectLists_Free();
        CameraManager::Clear();
        GR_Surface_FreeAll();
        // Page images lie in the game image: the textures go while it is still loaded.
        GR_Texture_FreeAll();
        TestGame_Unload();
        Loader_ForgetImage();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        ApplicationSurface_Reset();
        GlDeviceTest::TearDown();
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
            // Port 0 shows room x 0..32, port 1 room x 16..48, one pixel per room unit.
            const float rx = x < 32 ? float(x) + 0.5f : float(x - 32 + 16) + 0.5f;
            const Pixel want = Expected(rx, float(y) + 0.5f);
            const Pixel got = screen[size_t(y * kWidth + x)];
            if (!Near(got, want, 2) && wrong++ < 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
