// Backgrounds and tilesets read from writer-built "BGND" chunks through the loader.
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/loader/load_error.h"
#include "tests/gfx/texture_game.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using datafile::BackgroundRecord;

// SetUp only fills the inherited writer; nothing is loaded until a test calls Load, so a test can
// also load a file of its own instead.
class BackgroundTest : public TextureGameTest {
  protected:
    // Index 0: a tileset of 3 tiles x 2 frames on a 16 x 8 page; index 1 empty; index 2 an old
    // entry (tileset version 1) without a page entry.
    void SetUp() override {
        TextureGameTest::SetUp();
        // The pixel vector holds one value per pixel: 16 x 8 = 128, all opaque white.
        writer.AddTexturePage({0, 0, 16, 8, 0, RawImage(16, 8, std::vector<uint32_t>(128, ~0u))});
        // The frame size of 20 x 10 differs from the 16 x 8 page area on purpose, so a background
        // that took its size from the wrong pair would show.
        writer.AddPageEntry({0, 0, 16, 8, 0, 0, 16, 8, 20, 10, 0});
        BackgroundRecord tiles;
        tiles.name = "tiles";
        tiles.smooth = true;
        tiles.entry = 0;
        tiles.tileWidth = 4;
        tiles.tileHeight = 8;
        tiles.hSeparator = 1;
        tiles.tileColumns = 3;
        tiles.framesPerTile = 2;
        tiles.tileCount = 3;
        tiles.maskSprite = 7;
        tiles.frameTime = 100000;
        // The table holds one entry per tile and frame: 3 tiles x 2 frames = 6, which must agree
        // with tileCount and framesPerTile above.
        tiles.tiles = {0, 0, 1, 2, 2, 1};
        writer.AddBackground(tiles);
        // The empty slot still takes index 1, which puts the next background at 2.
        writer.AddEmptyBackground();
        BackgroundRecord old;
        old.name = "old";
        old.tilesetVersion = 1;
        // A width other than 0 shows that the loader skips the tileset values of this version: the
        // test expects 0 back, while preload, which is no tileset value, must survive.
        old.tileWidth = 9;
        old.preload = true;
        writer.AddBackground(old);
    }
};

TEST_F(BackgroundTest, EntriesBecomeBackgroundsByIndex) {
    Load(writer);
    // The empty slot counts too, though Background_GetIds leaves it out.
    ASSERT_EQ(Background_Count(), 3);
    const CBackground* tiles = Background_Get(0);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(Background_GetWidth(tiles), 20) << "the frame size of its page entry";
    EXPECT_EQ(Background_GetHeight(tiles), 10);
    EXPECT_TRUE(tiles->smooth);
    EXPECT_FALSE(tiles->transparent);
    EXPECT_EQ(tiles->tileWidth, 4);
    EXPECT_EQ(tiles->tileHSeparator, 1);
    EXPECT_EQ(tiles->maskSprite, 7);
    EXPECT_EQ(tiles->frameTime, 100000);
    ASSERT_NE(tiles->tiles, nullptr);
    // The table is a bare pointer without a length, so the 6 comes from the record in SetUp, and
    // the null check has to stand before this read.
    EXPECT_EQ(std::vector<uint32_t>(tiles->tiles, tiles->tiles + 6),
              (std::vector<uint32_t>{0, 0, 1, 2, 2, 1}));
    int32_t id = -1;
    ASSERT_TRUE(GR_Texture_ResolveHandle(Background_GetTPE(tiles), &id));
    EXPECT_EQ(id, TexturePages_TextureId(0));

    EXPECT_EQ(Background_Get(1), nullptr);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(2), "old");
    EXPECT_EQ(Background_Find("tiles"), 0);
    // Names are matched with their case.
    EXPECT_EQ(Background_Find("Tiles"), -1);
    std::vector<int32_t> ids;
    Background_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));

    const CBackground* old = Background_Get(2);
    EXPECT_EQ(old->tileWidth, 0) << "tileset values are read from version 2";
    EXPECT_EQ(old->maskSprite, -1);
    // Without a page entry there is no frame size to take, so the width stays 0.
    EXPECT_EQ(old->width, 0);
    EXPECT_TRUE(old->preload);
}

TEST_F(BackgroundTest, DrawingAPartTurnsDegrees) {
    Load(writer);
    ASSERT_TRUE(Background_DrawGeneral(Background_Get(0), 0, 0, 4, 2, 10, 10, 1, 1, 90, ~0u, ~0u,
                                       ~0u, ~0u, 1));
    // The quad waits in the vertex batch until it is flushed; without this the recorded draws
    // would lack it.
    VertexBuilder_Flush();
    const std::vector<RecDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    float corner[2];
    // Skips one whole vertex and reads x and y from 12 bytes into the second, the part's (4, 0)
    // corner; a change of the vertex layout must change this offset.
    std::memcpy(corner, draws[0].vertices.data() + 1 * draws[0].stride + 12, sizeof corner);
    EXPECT_NEAR(corner[0], 10, 1e-4); // (4, 0) turned by 90 degrees
    // With y growing downward, a counter-clockwise quarter turn takes the offset (4, 0) to (0,
    // -4), so the corner lands at y = 10 - 4 = 6.
    EXPECT_NEAR(corner[1], 6, 1e-4);
    // Without an entry or texture nothing is drawn.
    EXPECT_FALSE(Background_DrawGeneral(Background_Get(2), 0, 0, 1, 1, 0, 0, 1, 1, 0, ~0u, ~0u, ~0u,
                                        ~0u, 1));
}

TEST_F(BackgroundTest, ABitmapGetsATextureAndAnEntryOfItsOwn) {
    Load(writer);
    CBackground own;
    own.bitmap = new CBitmap32();
    own.bitmap->InitEmpty(6, 3, 0xFF0000);
    // The texture comes first because the entry made next carries its id.
    own.CreateTexture();
    own.CreateOwnTPE();
    ASSERT_GE(own.textureId, 0);
    ASSERT_TRUE(own.ownEntry);
    EXPECT_EQ(own.entry->width, 6);
    EXPECT_EQ(own.entry->frameHeight, 3);
    EXPECT_EQ(own.entry->texture, own.textureId);
    // Taken before Clear, since the entry it stands for is gone afterwards.
    const int64_t handle = Background_GetTPE(&own);
    int32_t id = -1;
    ASSERT_TRUE(GR_Texture_ResolveHandle(handle, &id));
    EXPECT_EQ(id, own.textureId);
    own.Clear();
    EXPECT_FALSE(GR_Texture_ResolveHandle(handle, &id)) << "a freed entry's handle is withdrawn";
    EXPECT_EQ(own.textureId, -1);
    // A background of the data file keeps its entry.
    Tileset_InitTextures();
    // This background draws from its texture page through the file's entry, so the call above
    // gives it neither an entry nor a texture.
    EXPECT_FALSE(Background_Get(0)->ownEntry);
    EXPECT_EQ(Background_Get(0)->textureId, -1);
}

TEST_F(BackgroundTest, ATileTablePastTheFileEndsTheLoad) {
    datafile::DataFileWriter file;
    BackgroundRecord wide;
    wide.name = "wide";
    wide.framesPerTile = 1;
    // The record claims 1000000 x 1 table entries but supplies none, so the table would run past
    // the end of the file; the load must throw instead of reading on.
    wide.tileCount = 1000000;
    file.AddBackground(wide);
    EXPECT_THROW(Load(file), CLoadError);
}

} // namespace
