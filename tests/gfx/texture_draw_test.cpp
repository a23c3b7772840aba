// Drawing textures and page entries: the vertices each drawer writes, read back from the
// recording device, with pages loaded from writer-built data files.
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/loader/loader_state.h"
#include "tests/gfx/texture_game.h"
#include "tests/support/game_load.h"

#include <cstring>

namespace {

using datafile::TexturePageRecord;

struct V {
    float u, v;
    uint32_t colour;
    float x, y;
};

class TextureDrawTest : public TextureGameTest {
  protected:
    // Page 0: 16 x 8 pixels in the file; page 1: a group page that is not loaded. Entries:
    // "trim" takes (4, 2, 6, 4) of page 0 for a 10 x 10 frame with offsets (2, 3); "flat" has
    // target sizes 0; "away" lies on page 1; "__fallbacktexture" is all of page 0.
    void SetUp() override {
        TextureGameTest::SetUp();
        writer.AddTexturePage({0, 0, 16, 8, 0, RawImage(16, 8, std::vector<uint32_t>(128, ~0u))});
        writer.AddTexturePage({0, 0, 32, 32, 0, {}});
        writer.AddPageEntry({4, 2, 6, 4, 2, 3, 6, 4, 10, 10, 0});
        writer.AddPageEntry({0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0});
        writer.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 1});
        writer.AddPageEntry({0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0});
        writer.AddEmbeddedImage({"trim", 0});
        writer.AddEmbeddedImage({"flat", 1});
        writer.AddEmbeddedImage({"away", 2});
        Load(writer);
        Draw_SetDepth(0);
        g_ShaderCornerIds = false;
    }
    void TearDown() override {
        g_ShaderCornerIds = false;
        CameraManager::SetActive(-1);
        TextureGameTest::TearDown();
    }
    TPE* Entry(const char* name) { return EmbeddedImages_Find(name, false)->entry; }
    // Loads another game in place of the fixture's.
    template <typename Build> void Reload(Build build) {
        TestGame_Unload();
        Loader_ForgetImage();
        datafile::DataFileWriter file;
        build(file);
        Load(file);
    }
    // The vertices drawn since the last call.
    std::vector<V> Drawn() {
        VertexBuilder_Flush();
        std::vector<V> vertices;
        for (const RecDraw& draw : TakeDraws()) {
            for (uint32_t i = 0; i < draw.count; ++i) {
                TexturedVertex t;
                std::memcpy(&t, draw.vertices.data() + i * draw.stride, sizeof t);
                vertices.push_back({t.u, t.v, t.colour, t.x, t.y});
            }
        }
        return vertices;
    }
};

TEST_F(TextureDrawTest, AnEntryIsPlacedByItsOffsetsAndOrigin) {
    ASSERT_TRUE(GR_TPE_Draw(Entry("trim"), 5, 5, 100, 50, 2, 2, 0, 0x0000FF, 0.5f));
    const std::vector<V> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // left = (2 - 5) x 2, top = (3 - 5) x 2, then 6 x 4 target pixels at scale 2.
    const float xs[6] = {94, 106, 106, 106, 94, 94};
    const float ys[6] = {46, 46, 54, 54, 54, 46};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_EQ(v[i].colour, 0x7F0000FFu) << i;
    }
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 16);
    EXPECT_FLOAT_EQ(v[0].v, 2.0f / 8);
    EXPECT_FLOAT_EQ(v[2].u, 10.0f / 16);
    EXPECT_FLOAT_EQ(v[2].v, 6.0f / 8);

    TPE* flat = Entry("flat");
    ASSERT_TRUE(GR_TPE_Draw(flat, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(flat->targetWidth, 1) << "a zero target size is drawn as 1 and kept";
    EXPECT_EQ(flat->targetHeight, 1);
    const std::vector<V> one = Drawn();
    EXPECT_FLOAT_EQ(one[2].x - one[0].x, 1);
}

TEST_F(TextureDrawTest, RotationTurnsCornersAboutTheAnchor) {
    const float quarter = 3.14159265f / 2;
    ASSERT_TRUE(GR_Texture_DrawPart(TexturePages_TextureId(0), 0, 0, 4, 2, 10, 10, 1, 1, quarter,
                                    0xFFFFFF, 1));
    const std::vector<V> v = Drawn();
    // (4, 0) turns to (0, -4) on screen (y down): x + c·px + s·py, y − s·px + c·py.
    EXPECT_NEAR(v[1].x, 10, 1e-4);
    EXPECT_NEAR(v[1].y, 6, 1e-4);
    EXPECT_NEAR(v[4].x, 12, 1e-4);
    EXPECT_NEAR(v[4].y, 10, 1e-4);
}

TEST_F(TextureDrawTest, PartsAreClippedToTheTrimmedRectangle) {
    TPE* trim = Entry("trim");
    // Within the left and top margins only: nothing is drawn, and that is no failure.
    EXPECT_TRUE(GR_TPE_DrawPart(trim, 0, 0, 2, 3, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
    // (1, 1, 4, 4) of the frame: the margins cut 1 and 2 pixels, moving the anchor by them.
    ASSERT_TRUE(GR_TPE_DrawPart(trim, 1, 1, 4, 4, 50, 60, 2, 3, 0, 0xFFFFFF, 1));
    const std::vector<V> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 52);
    EXPECT_FLOAT_EQ(v[0].y, 66);
    EXPECT_FLOAT_EQ(v[2].x, 52 + 3 * 2);
    EXPECT_FLOAT_EQ(v[2].y, 66 + 2 * 3);
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 16);
    EXPECT_FLOAT_EQ(v[2].u, 7.0f / 16);
    EXPECT_FLOAT_EQ(v[2].v, 4.0f / 8);
}

TEST_F(TextureDrawTest, AnUnloadedPageDrawsTheFallbackOrNothing) {
    const int32_t away = Entry("away")->texture;
    // No page file and no fallback: the whole texture draws nothing and says so.
    EXPECT_FALSE(GR_Texture_Draw(away, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_TPE_Draw(Entry("away"), 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(GR_Texture_GetEntry(away)->failed, -1);
}

TEST_F(TextureDrawTest, AnUnloadedPageBorrowsTheFallback) {
    Reload([](datafile::DataFileWriter& file) {
        file.AddTexturePage({0, 0, 4, 4, 0, RawImage(4, 4, std::vector<uint32_t>(16, ~0u))});
        file.AddTexturePage({0, 0, 32, 32, 0, {}});
        file.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
        file.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 1});
        file.AddEmbeddedImage({"__fallbacktexture", 0});
        file.AddEmbeddedImage({"away", 1});
    });
    TPE* away = Entry("away");
    const TextureRecord* row = GR_Texture_GetEntry(away->texture);
    // The whole texture still draws nothing; the entry draws over the fallback's texture with
    // its own page's coordinates.
    EXPECT_FALSE(GR_Texture_Draw(away->texture, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_TPE_Draw(away, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(row->borrowed);
    EXPECT_EQ(row->gpu, GR_Texture_GetEntry(Entry("__fallbacktexture")->texture)->gpu);
    const std::vector<V> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].x, 32);
}

TEST_F(TextureDrawTest, CornerIdsMarkTheFourCorners) {
    g_ShaderCornerIds = true;
    ASSERT_TRUE(GR_Texture_DrawGeneral(TexturePages_TextureId(0), 0, 0, 4, 4, 0, 0, 1, 1, 0,
                                       0x000010, 0x000020, 0x000030, 0x000040, 0.5f));
    const std::vector<V> v = Drawn();
    // Alpha 127.5 rounds to the even 128; corners 0 to 3 in bits 0 and 16.
    const uint32_t expected[6] = {0x80000010, 0x80000021, 0x80010030,
                                  0x80010030, 0x80010041, 0x80000010};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i].colour, expected[i]) << i;
}

TEST_F(TextureDrawTest, TiledTexturesStartBeforeTheRegion) {
    // 16 x 8 at scale 2: tiles of 32 x 16; x = 70 starts at 6 - 32 = -26.
    ASSERT_TRUE(GR_Texture_DrawTiled(TexturePages_TextureId(0), 0, 0, 70, 5, 2, 2, true, false, 0,
                                     0, 64, 100, 0xFFFFFF, 1));
    // Each four-vertex fan reaches the device as two triangles.
    const std::vector<V> v = Drawn();
    ASSERT_EQ(v.size() % 6, 0u);
    std::vector<float> columns;
    for (size_t i = 0; i < v.size(); i += 6)
        columns.push_back(v[i].x);
    EXPECT_EQ(columns, (std::vector<float>{-26, 6, 38}));
    EXPECT_FLOAT_EQ(v[0].y, 5);
    EXPECT_FLOAT_EQ(v[2].x, -26 + 32);
}

TEST_F(TextureDrawTest, TiledEntriesCoverTheViewUnlessA3DCameraIsActive) {
    g_ViewBounds = {0, 0, 40, 20};
    ASSERT_TRUE(
        GR_TPE_DrawTiled(Entry("trim"), 0, 0, 3, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    const size_t tiled = Drawn().size() / 6;
    // Tiles of 10 x 10 over 40 x 20: (40 + 9) / 10 + 2 columns and (20 + 9) / 10 + 2 rows.
    EXPECT_EQ(tiled, 6u * 4u);

    auto* camera = new CCamera();
    camera->is2D = false;
    CameraManager::InsertAt(camera, -1);
    CameraManager::SetActive(camera->GetId());
    ASSERT_TRUE(
        GR_TPE_DrawTiled(Entry("trim"), 0, 0, 3, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 6u);
    CameraManager::Clear();
}

} // namespace
