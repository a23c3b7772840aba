// The texture and tileset built-ins on a page loaded from a data file, and the buffer
// built-ins that move bytes between buffers, surfaces and vertex buffers.
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/run/loader/loader_state.h"
#include "tests/gfx/gl_builtin_fixture.h"

#include <cstring>

namespace {

// Builds an uncompressed page image: a header of four 32-bit words, then the same colour for each
// pixel, low byte first throughout. A 256x128 image takes 16 + 32768 * 4 = 131088 bytes.
std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : {0x20574152u, width, height, 0u})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    for (uint32_t p = 0; p < width * height; ++p)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(rgba >> (8 * i)));
    return bytes;
}

class TextureBuiltinTest : public GlBuiltinTest {
  protected:
    // The manager has to exist before its async field can be cleared, and both must be done before
    // a test loads its data file.
    void SetUp() override {
        GlBuiltinTest::SetUp();
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
    }
    // The base fixture shuts down while the manager still exists. The global is then nulled so
    // that no later code finds the deleted object.
    void TearDown() override {
        GlBuiltinTest::TearDown();
        Loader_ForgetImage();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
    }
};

TEST_F(TextureBuiltinTest, PageEntriesGiveTheirUvsAndBadValuesTheDefaults) {
    datafile::DataFileWriter w;
    w.AddTexturePage({0, 0, 256, 128, 0, RawImage(256, 128, 0xFFFFFFFF)});
    // The entry sits at (64, 32) on the 256x128 page and is 16x8, so its corners are 64/256 =
    // 0.25, 32/128 = 0.25, 80/256 = 0.3125 and 40/128 = 0.3125.
    w.AddPageEntry({64, 32, 16, 8, 0, 0, 16, 8, 16, 8, 0});
    datafile::BackgroundRecord tiles;
    tiles.name = "tiles";
    // Ties the tileset to the page entry added above, so both UV queries below must agree.
    tiles.entry = 0;
    w.AddBackground(tiles);
    Load(w);
    TV zero = Real(0), five = Real(5);
    auto entry = Call("tileset_get_texture", {&zero});
    EXPECT_EQ(entry->v.Kind(), VALUE_PTR);
    EXPECT_EQ(Reals(Call("texture_get_uvs", {&entry->v})),
              (std::vector<double>{0.25, 0.25, 0.3125, 0.3125, 0, 0, 1, 1}));
    EXPECT_EQ(Reals(Call("tileset_get_uvs", {&zero})),
              (std::vector<double>{0.25, 0.25, 0.3125, 0.3125, 0, 0, 1, 1}));
    // A plain number is not a texture pointer, so the answer is the default that spans 0 to 1.
    EXPECT_EQ(Reals(Call("texture_get_uvs", {&zero})),
              (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    // Only tileset 0 was added, so index 5 is reported as missing.
    Call("tileset_get_texture", {&five});
    EXPECT_EQ(TakeError(), "Trying to get texture from non-existing tileset.");
    TV none = Real(-1);
    EXPECT_EQ(Number(Call("texture_get_width", {&none})), 1);
    EXPECT_EQ(Number(Call("texture_get_texel_width", {&none})), 1);
    // 3 is not a power of two, and 0 and -2 are not positive; each must be refused on its own.
    for (double bad : {3.0, 0.0, -2.0}) {
        TV scale = Real(bad);
        Call("texture_global_scale", {&scale});
        EXPECT_EQ(TakeError(), "texture global scale needs to be a positive power of 2 integer "
                               "(i.e. 1, 2, 4, 8....)");
    }
    // Both are valid powers of two, and ending on 1 undoes the scale of 4.
    TV four = Real(4), one = Real(1);
    Call("texture_global_scale", {&four});
    Call("texture_global_scale", {&one});
    EXPECT_EQ(TakeError(), "");
}

TEST_F(TextureBuiltinTest, BuffersCarrySurfacePixelsAndVertexBytes) {
    TV four = Real(4), two = Real(2);
    auto surface = Call("surface_create", {&four, &two});
    // 4 x 2 pixels of 4 bytes fill the 32 bytes exactly.
    TV size = Real(32), grow = Real(1), align = Real(1), zero = Real(0);
    auto buffer = Call("buffer_create", {&size, &grow, &align});
    TV u32 = Real(5);
    for (int i = 0; i < 8; ++i) {
        // Each pixel differs in its low byte, so a misplaced row or column shows up in the reads
        // below.
        TV pixel = Real(0xFF000000u | uint32_t(i * 0x10));
        Call("buffer_write", {&buffer->v, &u32, &pixel});
    }
    Call("buffer_set_surface", {&buffer->v, &surface->v, &zero});
    TV x = Real(3), y = Real(1);
    // Pixel (3, 1) is number 1 * 4 + 3 = 7, written with 7 * 0x10 = 0x70.
    EXPECT_EQ(Number(Call("surface_getpixel_ext", {&surface->v, &x, &y})), double(0xFF000070u));
    // A second buffer is used so that the bytes can only have come from the surface.
    auto copy = Call("buffer_create", {&size, &grow, &align});
    Call("buffer_get_surface", {&copy->v, &surface->v, &zero});
    // Reading a surface into a buffer also moves the buffer's position past the bytes written.
    EXPECT_EQ(Number(Call("buffer_tell", {&copy->v})), 32);
    EXPECT_EQ(TakeError(), "");
    // Pixel 7 starts at byte 7 * 4 = 28.
    TV at = Real(28);
    EXPECT_EQ(Number(Call("buffer_peek", {&copy->v, &at, &u32})), double(0xFF000070u));
    TV missing = Real(999);
    Call("buffer_get_surface", {&copy->v, &missing, &zero});
    EXPECT_EQ(TakeError(), "surface does not exist 999");

    // Position alone is two floats, 8 bytes a vertex, so the three vertices below make 24 bytes.
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    auto format = Call("vertex_format_end");
    auto vb = Call("vertex_create_buffer");
    Call("vertex_begin", {&vb->v, &format->v});
    for (int i = 0; i < 3; ++i) {
        TV px = Real(i), py = Real(-i);
        Call("vertex_position", {&vb->v, &px, &py});
    }
    Call("vertex_end", {&vb->v});
    auto bytes = Call("buffer_create_from_vertex_buffer", {&vb->v, &grow, &align});
    EXPECT_EQ(Number(Call("buffer_get_size", {&bytes->v})), 24);
    const IBuffer* made = Buffer_Get(bytes->v.v32);
    // Stops the test here on null, since the next line reads through the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::memcmp(made->data, VertexBuffer_Get(vb->v.v32)->data, 24), 0);
    // Five vertices are asked for from vertex 1, but only two remain, so the count is cut and the
    // buffer holds 2 * 8 = 16 bytes.
    TV first = Real(1), count = Real(5);
    auto part =
        Call("buffer_create_from_vertex_buffer_ext", {&vb->v, &grow, &align, &first, &count});
    EXPECT_EQ(Number(Call("buffer_get_size", {&part->v})), 16);
    // The vertices are numbered 0 to 2, so a start of 3 is refused outright instead of giving an
    // empty buffer.
    TV three = Real(3);
    Call("buffer_create_from_vertex_buffer_ext", {&vb->v, &grow, &align, &three, &count});
    EXPECT_EQ(TakeError(),
              "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.");
    // Freezing comes last because copying from the vertex buffer is refused from then on.
    Call("vertex_freeze", {&vb->v});
    Call("buffer_copy_from_vertex_buffer", {&vb->v, &zero, &count, &bytes->v, &zero});
    EXPECT_EQ(TakeError(), "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.");
}

} // namespace
