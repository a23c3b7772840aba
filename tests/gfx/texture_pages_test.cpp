// Texture pages, page entries, embedded images and texture handles, read from writer-built
// data files through the loader.
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "tests/gfx/texture_game.h"
#include "tests/support/game_load.h"

#include <gmock/gmock.h>

namespace {

using datafile::EmbeddedImageRecord;
using datafile::PageEntryRecord;
using datafile::TexturePageRecord;
using testing::HasSubstr;

class TexturePagesTest : public TextureGameTest {
  protected:
    // Page 0 is a 4 x 2 raw image in the file, page 1 a 64 x 32 page of a group file; entry 0
    // lies on page 0, entry 1 on page 1, entry 2 names a page that does not exist.
    void BuildPages() {
        TexturePageRecord inFile;
        inFile.flags = 1;
        inFile.mipLevels = 3;
        inFile.width = 4;
        inFile.height = 2;
        inFile.image = RawImage(4, 2, std::vector<uint32_t>(8, 0xFF0000FF));
        writer.AddTexturePage(inFile);
        TexturePageRecord external;
        external.width = 64;
        external.height = 32;
        external.groupFileNumber = 3;
        writer.AddTexturePage(external);
        writer.AddPageEntry({1, 0, 2, 2, 3, 4, 2, 2, 8, 8, 0});
        writer.AddPageEntry({0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 1});
        writer.AddPageEntry({0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 5});
        writer.AddEmbeddedImage({"first", 0});
        writer.AddEmbeddedImage({"second", 1});
        writer.AddEmbeddedImage({"stray", 2});
    }
    TPE* Entry(const char* name) { return EmbeddedImages_Find(name, false)->entry; }
};

TEST_F(TexturePagesTest, PagesBecomeRowsAndEntriesNameTheirRows) {
    BuildPages();
    Load(writer);
    // The white texture made at graphics initialisation holds id 0: pages follow it.
    ASSERT_EQ(TexturePages_Count(), 2);
    const int32_t first = TexturePages_TextureId(0);
    const int32_t second = TexturePages_TextureId(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Entry("first")->texture, first);
    EXPECT_EQ(Entry("second")->texture, second);
    EXPECT_EQ(Entry("stray")->texture, 5) << "an entry naming no page keeps its value";
    EXPECT_THAT(console.text, HasSubstr("what!!!!\n"));

    const TextureRecord* inFile = GR_Texture_GetEntry(first);
    ASSERT_NE(inFile->gpu, nullptr);
    EXPECT_EQ(inFile->pageIndex, 0);
    EXPECT_EQ(inFile->width, 4);
    EXPECT_EQ(inFile->imageHeight, 2);
    EXPECT_FLOAT_EQ(inFile->invWidth, 0.25f);
    EXPECT_EQ(inFile->mipLevels, 3u);
    EXPECT_EQ(inFile->gpu->maxMipLevel, 3);
    EXPECT_TRUE(inFile->gpu->flags & GPU_TEXTURE_MIPMAPPED);
    EXPECT_FALSE(inFile->gpu->flags & GPU_TEXTURE_NOT_SCALABLE);
    EXPECT_EQ(inFile->gpu->textureId, first);

    const TextureRecord* external = GR_Texture_GetEntry(second);
    EXPECT_EQ(external->gpu, nullptr);
    EXPECT_EQ(external->width, 64);
    EXPECT_EQ(external->imageHeight, 32);
    EXPECT_FLOAT_EQ(external->invHeight, 1.0f / 32);
    EXPECT_EQ(external->groupFileNumber, 3u);
    EXPECT_FLOAT_EQ(GR_Texture_GetUVWidth(second), 1.0f);
}

TEST_F(TexturePagesTest, HandlesAreIssuedNumbersNeverAddresses) {
    BuildPages();
    Load(writer);
    TPE* entry = Entry("second");
    const int64_t handle = TextureHandle_ForEntry(entry);
    EXPECT_GE(handle, TEXTURE_HANDLE_ENTRY_BASE);
    EXPECT_EQ(TextureHandle_ForEntry(entry), handle) << "one handle per entry";
    int32_t id = 0;
    ASSERT_TRUE(GR_Texture_ResolveHandle(handle, &id));
    EXPECT_EQ(id, TexturePages_TextureId(1));
    ASSERT_TRUE(GR_Texture_ResolveHandle(-1, &id));
    EXPECT_EQ(id, -1);
    ASSERT_TRUE(GR_Texture_ResolveHandle(1, &id));
    EXPECT_EQ(id, 1);
    // The entry's own address, or any other number that was not issued, is refused.
    for (int64_t stray :
         {int64_t(reinterpret_cast<intptr_t>(entry)), handle + 1, int64_t(3), int64_t(-2)})
        EXPECT_FALSE(GR_Texture_ResolveHandle(stray, &id)) << stray;
    TextureHandle_Revoke(entry);
    EXPECT_FALSE(GR_Texture_ResolveHandle(handle, &id));
}

TEST_F(TexturePagesTest, EmbeddedImagesAndTheFallback) {
    writer.AddTexturePage({0, 0, 8, 8, 0, {}});
    writer.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    writer.AddEmbeddedImage({"shape_disk", -1});
    writer.AddEmbeddedImage({"__fallbacktexture_1", 0});
    Load(writer);
    ASSERT_NE(EmbeddedImages_Fallback(), nullptr);
    EXPECT_STREQ(EmbeddedImages_Fallback()->name, "__fallbacktexture_1");
    EXPECT_EQ(EmbeddedImages_Find("shape", false), nullptr);
    EXPECT_STREQ(EmbeddedImages_Find("shape", true)->name, "shape_disk");
    EXPECT_EQ(EmbeddedImages_Find("shape_disk", false)->entry, nullptr);
    EXPECT_EQ(EmbeddedImages_Find(nullptr, true), nullptr);
}

TEST_F(TexturePagesTest, EmbeddedImagesOfAnotherVersionAreIgnored) {
    writer.AddRawChunk("EMBI", {2, 0, 0, 0, 0, 0, 0, 0});
    Load(writer);
    EXPECT_EQ(EmbeddedImages_Find("", true), nullptr);
}

// Entries outside the file or off their 2-byte boundary end the load with a message.
TEST_F(TexturePagesTest, EntriesOutsideTheFileEndTheLoad) {
    for (uint32_t offset : {0xFFFFFF00u, 0x11u}) {
        datafile::DataFileWriter file;
        file.AddTexturePage({0, 0, 8, 8, 0, {}});
        std::vector<uint8_t> list = {1, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            list.push_back(uint8_t(offset >> (8 * i)));
        file.AddRawChunk("TPAG", list);
        try {
            Load(file);
            ADD_FAILURE() << "the load went on";
        } catch (const CLoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Chunk TPAG: ")) << offset;
        }
    }
}

// A second game read in the same process starts from none of the first one's pages, whose
// images lay in the first game's image.
TEST_F(TexturePagesTest, AnotherGameFreesThePagesOfTheFirst) {
    BuildPages();
    Load(writer);
    TestGame_Unload();
    Loader_ForgetImage();
    datafile::DataFileWriter second;
    second.AddTexturePage({0, 0, 2, 2, 0, RawImage(2, 2, {1, 2, 3, 4})});
    Load(second);
    EXPECT_EQ(TexturePages_Count(), 1);
    EXPECT_EQ(TexturePages_TextureId(0), 1) << "the first page row is free again";
    EXPECT_EQ(GR_Texture_GetEntry(2), nullptr);
    EXPECT_EQ(GR_Texture_GetEntry(1)->width, 2);
    EXPECT_EQ(EmbeddedImages_Find("first", false), nullptr);
}

TEST_F(TexturePagesTest, RunTimeRowsReuseTheLowestFreedId) {
    const uint32_t pixels[16] = {};
    const int32_t a = GR_Texture_CreateFromData(4, 4, pixels, 64, SURFACE_FORMAT_RGBA8UNORM);
    const int32_t b = GR_Texture_CreateFromData(4, 4, pixels, 64, SURFACE_FORMAT_RGBA8UNORM);
    ASSERT_LT(a, b);
    GR_Texture_Free(b);
    GR_Texture_Free(a);
    EXPECT_EQ(GR_Texture_CreateFromData(4, 4, pixels, 64, SURFACE_FORMAT_RGBA8UNORM), a);
    // 100 bytes are not 4 x 4 pixels: they are taken as an image file, which this is not.
    EXPECT_EQ(GR_Texture_CreateFromData(4, 4, pixels, 60, SURFACE_FORMAT_RGBA8UNORM), -1);
}

// Raw blocks whose pixels run past their data, or whose size passes the largest texture,
// make no texture; the page keeps its size from the page record.
TEST_F(TexturePagesTest, HostileRawPagesAreRefused) {
    std::vector<uint8_t> truncated = RawImage(4, 4, std::vector<uint32_t>(16, 0));
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> huge = RawImage(1, 1, {0});
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;
    writer.AddTexturePage({0, 0, 4, 4, 0, truncated});
    writer.AddTexturePage({0, 0, 16, 16, 0, huge});
    Load(writer);
    for (int32_t page = 0; page < 2; ++page) {
        const TextureRecord* row = GR_Texture_GetEntry(TexturePages_TextureId(page));
        EXPECT_EQ(row->gpu, nullptr) << page;
    }
    EXPECT_EQ(GR_Texture_GetEntry(TexturePages_TextureId(1))->width, 16);
    EXPECT_THAT(console.text, HasSubstr("an error occured"));
    EXPECT_THAT(console.text, HasSubstr("Attempting to create a texture of size 2147483647 x 1"));
}

} // namespace
