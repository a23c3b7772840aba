// Surfaces through their built-ins on real OpenGL: ids that are never reused, the target
// stack's depth and messages, refusals while in use, resizing, read-back of drawn pixels,
// copies, drawing a surface, and PNG files that PIL reads.
#include "runner/debug/debugger_link.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/loader/game_header.h"
#include "tests/data/file_area_fixture.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"
#include "tests/support/python_run.h"

#include <sstream>

namespace {

// The file areas of the file tests, set up around one test.
struct FileAreas : FileAreaTest {
    // Up and Down open the fixture's protected set-up and tear-down to a plain object, so a test
    // built on another fixture can switch the file areas on and off itself.
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    // The test framework's base class leaves this pure virtual; the empty body is what lets the
    // struct be created as a local variable.
    void TestBody() override {}
    using FileAreaTest::Exists;
    using FileAreaTest::Outside;
    using FileAreaTest::SaveFolder;
};

class SurfaceTest : public GlBuiltinTest {
  protected:
    // Goes through the built-in, so the result is the script value: the id in its low 32 bits, a
    // type tag above. A refused size leaves its message for TakeError.
    std::unique_ptr<TV> Create(int32_t width, int32_t height) {
        TV w = Real(width), h = Real(height);
        return Call("surface_create", {&w, &h});
    }

    // Fills the bound target: clear to the colour word.
    static void Fill(uint32_t colour) { GR_D3D_Clear(colour, 1.0f, 0, 7); }

    // The default name reads the full colour word with alpha; pass "surface_getpixel" to get the
    // colour without it. The method hides the global type of the same name, which is why tests
    // write ::Pixel.
    double Pixel(RValue* surface, int32_t x, int32_t y, const char* name = "surface_getpixel_ext") {
        TV px = Real(x), py = Real(y);
        return Number(Call(name, {surface, &px, &py}));
    }
};

TEST_F(SurfaceTest, IdsAreNeverReusedAndBadRequestsAreRefused) {
    auto a = Create(8, 8);
    auto b = Create(8, 8);
    EXPECT_EQ(b->v.v32, a->v.v32 + 1);
    // The reference carries its kind in the upper 32 bits, so comparing v32 alone looks only at
    // the id.
    EXPECT_EQ(uint32_t(uint64_t(a->v.v64) >> 32), REF_TAG_SURFACE);
    Call("surface_free", {&a->v});
    EXPECT_EQ(Number(Call("surface_exists", {&a->v})), 0);
    // Freeing a must not give its id back: if a is n and b is n + 1, c has to be n + 2.
    auto c = Create(8, 8);
    EXPECT_EQ(c->v.v32, b->v.v32 + 1);
    // Freeing the whole table does not restart the count either, so d becomes n + 3.
    GR_Surface_FreeAll();
    EXPECT_EQ(Number(Call("surface_exists", {&c->v})), 0);
    auto d = Create(4, 4);
    EXPECT_EQ(d->v.v32, c->v.v32 + 1);

    // TakeError clears the message it returns, so each refusal is collected straight after its
    // call and the last check in this test can demand an empty one.
    Create(0, 10);
    EXPECT_EQ(TakeError(), "Can't create a surface with either a width or height with a value "
                           "less than or equal to zero");
    TV ten = Real(10), seven = Real(7);
    Call("surface_create", {&ten, &ten, &seven});
    EXPECT_EQ(TakeError(), "Surface can't be created with format 7\n");
    // The height of 10 is acceptable, so the width alone causes this refusal; d survives it and is
    // used again below.
    TV big = Real(8193);
    Call("surface_resize", {&d->v, &big, &ten});
    EXPECT_EQ(TakeError(), "Invalid surface dimensions");

    TV on = Real(1), off = Real(0);
    // The switch affects surfaces made while it is on: flat gets no depth, while d, made earlier,
    // keeps its own. It is switched back before the next surface is made.
    Call("surface_depth_disable", {&on});
    auto flat = Create(4, 4);
    EXPECT_EQ(Number(Call("surface_has_depth", {&flat->v})), 0);
    EXPECT_EQ(Number(Call("surface_get_texture_depth", {&flat->v})), -1);
    EXPECT_EQ(Number(Call("surface_has_depth", {&d->v})), 1);
    Call("surface_depth_disable", {&off});

    TV r32 = Real(10);
    auto single = Call("surface_create", {&ten, &ten, &r32});
    EXPECT_EQ(Number(Call("surface_get_format", {&single->v})), 10);
    TV w = Real(20), h = Real(12);
    EXPECT_EQ(Number(Call("surface_resize", {&single->v, &w, &h})), 1);
    // Resizing does not carry the format over: a surface made as 10 reports 6 afterwards.
    EXPECT_EQ(Number(Call("surface_get_format", {&single->v})), 6);
    EXPECT_EQ(Number(Call("surface_get_width", {&single->v})), 20);
    EXPECT_EQ(Number(Call("surface_get_height", {&single->v})), 12);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SurfaceTest, MakingResizingAndFreeingASurfaceIsToldToTheDebuggerAsGraphics) {
    // A game whose header switches the debugger off tells it nothing.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "debugger off" : "debugger on");
        // True in this header field means the debugger is switched off, so the first pass expects
        // three messages and the second expects none.
        g_GameHeader.debug = off;
        // Messages queued by earlier work would otherwise be counted in this pass.
        Debug_QueuedMessages().clear();
        auto s = Create(8, 4);
        // Ids keep rising between passes, so the expected texts are built from the id actually
        // given.
        const std::string id = std::to_string(s->v.v32);
        TV w = Real(16), h = Real(2);
        Call("surface_resize", {&s->v, &w, &h});
        Call("surface_free", {&s->v});
        std::vector<std::string> told;
        for (const DebugMessage& m : Debug_QueuedMessages()) {
            EXPECT_EQ(m.kind, 4) << m.text;
            told.push_back(m.text);
        }
        // Order matters here, and the resize message carries the new size, not the old 8x4.
        const std::vector<std::string> expected = {"Create 8x4 surface (id " + id + ")",
                                                   "Resize surface to 16x2 (id " + id + ")",
                                                   "Free surface (id " + id + ")"};
        EXPECT_EQ(told, off ? std::vector<std::string>{} : expected);
    }
    // The header and the queue are global, so both are put back for the tests that follow.
    g_GameHeader.debug = false;
    Debug_QueuedMessages().clear();
}

TEST_F(SurfaceTest, TheTargetStackBalancesAndKnowsItsLimits) {
    auto s = Create(16, 16);
    auto t = Create(16, 16);
    GR_D3D_BeginFrame();
    EXPECT_EQ(Number(Call("surface_set_target", {&s->v})), 1);
    // Setting the same surface twice makes two entries, which is why two resets are needed below.
    EXPECT_EQ(Number(Call("surface_set_target", {&s->v})), 1);
    EXPECT_EQ(Number(Call("surface_get_target")), s->v.v32);
    // A surface on the stack can be neither freed nor resized. Both refusals leave the stack as it
    // was, so the two resets that follow still succeed.
    Call("surface_free", {&s->v});
    EXPECT_EQ(TakeError(), "Surface in use via surface_set_target(). It can not be freed until "
                           "it has been removed from the surface stack.");
    TV size = Real(32);
    Call("surface_resize", {&s->v, &size, &size});
    EXPECT_EQ(TakeError(), "Surface in use via surface_set_target(). It can not be resized until "
                           "it has been removed from the surface stack.");
    EXPECT_EQ(Number(Call("surface_reset_target")), 1);
    EXPECT_EQ(Number(Call("surface_reset_target")), 1);
    EXPECT_EQ(Number(Call("surface_get_target")), -1);
    // One reset too many returns 0 and reports it instead of going below empty.
    EXPECT_EQ(Number(Call("surface_reset_target")), 0);
    EXPECT_EQ(TakeError(),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    // Eight device levels: the ninth changing bind is refused, yet every call still balances.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Number(Call("surface_set_target", {i % 2 ? &t->v : &s->v})), 1) << i;
    // The loop ended on t, so s would be a real change of target. The call returns 0 but still
    // adds an entry, so that the script's matching reset has something to remove.
    EXPECT_EQ(Number(Call("surface_set_target", {&s->v})), 0);
    EXPECT_EQ(TakeError(), "surface stack is full - ensure surface_reset_target() is called for "
                           "each surface_set_target().");
    // Binding the bound surface again costs a stack entry only.
    for (int i = 0; i < 8; ++i)
        Call("surface_set_target", {&t->v});
    EXPECT_EQ(TakeError(), "");
    // 8 accepted binds, 1 refused by the device and 8 repeats of t make 17 entries.
    EXPECT_EQ(GR_Surface_StackDepth(), 17);
    // This message starts with a capital, unlike the device's: here the entry stack itself is
    // full. Nothing is added, so 17 resets, not 18, empty it.
    EXPECT_EQ(Number(Call("surface_set_target", {&s->v})), 0);
    EXPECT_EQ(TakeError(), "Surface stack is full - ensure surface_reset_target() is called for "
                           "each surface_set_target().");
    for (int i = 0; i < 17; ++i)
        Call("surface_reset_target");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(Number(Call("surface_get_target")), -1);

    TV one = Real(1), four = Real(4), seven = Real(7);
    EXPECT_EQ(Number(Call("surface_set_target_ext", {&one, &t->v})), 1);
    EXPECT_EQ(Number(Call("surface_get_target_ext", {&one})), t->v.v32);
    // Target index 4 is refused and index 7 reads as -1, both without a message, as the last check
    // confirms.
    EXPECT_EQ(Number(Call("surface_set_target_ext", {&four, &t->v})), 0);
    EXPECT_EQ(Number(Call("surface_get_target_ext", {&seven})), -1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SurfaceTest, DrawnPixelsAreReadBackCopiedAndDrawn) {
    auto s = Create(16, 8);
    auto copy = Create(16, 8);
    GR_D3D_BeginFrame();
    Call("surface_set_target", {&s->v});
    Fill(0x80FF0000); // blue at alpha 128
    // Covers the left half only, so x = 2 reads green and x = 12 still reads the clear colour.
    DrawColourRectangle(0, 0, 8, 8, 0xFF00FF00);
    Call("surface_reset_target");
    EXPECT_EQ(Pixel(&s->v, 2, 2), double(0xFF00FF00u));
    EXPECT_EQ(Pixel(&s->v, 12, 2), double(0x80FF0000u));
    // The plain read drops the alpha byte: 0x80FF0000 comes back as 0xFF0000.
    EXPECT_EQ(Pixel(&s->v, 12, 2, "surface_getpixel"), double(0xFF0000));

    TV zero = Real(0), four = Real(4), eight = Real(8);
    Call("surface_copy", {&copy->v, &zero, &zero, &s->v});
    EXPECT_EQ(Pixel(&copy->v, 12, 2), double(0x80FF0000u)); // alpha replaced too
    // Takes the 4x4 block at (8, 0), which is blue, to the copy's corner. Pixel (2, 2) turns blue,
    // while (6, 2) lies outside the block and stays green.
    Call("surface_copy_part", {&copy->v, &zero, &zero, &s->v, &eight, &zero, &four, &four});
    EXPECT_EQ(Pixel(&copy->v, 2, 2), double(0x80FF0000u));
    EXPECT_EQ(Pixel(&copy->v, 6, 2), double(0xFF00FF00u));

    // No surface is bound any more, so this clears the screen to opaque black.
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    TV x = Real(20), y = Real(10);
    Call("draw_surface", {&s->v, &x, &y});
    // Draws are batched; without the flush the read-back could miss the surface.
    VertexBuilder_Flush();
    const std::vector<::Pixel> screen = ReadScreen();
    // Drawn at (20, 10), the surface's green pixel (2, 2) lands on screen at (22, 12). Column 10
    // is left of the surface and must stay black.
    EXPECT_TRUE(Near(screen[size_t(12 * kWidth + 22)], ::Pixel{0, 255, 0, 255}, 1))
        << screen[size_t(12 * kWidth + 22)];
    EXPECT_EQ(screen[size_t(12 * kWidth + 10)], (::Pixel{0, 0, 0, 255}));

    TV r8 = Real(12), rg8 = Real(13), sixteen = Real(16), eightRows = Real(8);
    auto red = Call("surface_create", {&sixteen, &eightRows, &r8});
    auto redGreen = Call("surface_create", {&sixteen, &eightRows, &rg8});
    for (RValue* single : {&red->v, &redGreen->v}) {
        Call("surface_set_target", {single});
        // Red is 0xAB and green 0x34. The one-channel surface reads back 0xAB and the two-channel
        // one 0x34AB, with no alpha bits added.
        Fill(0xFF0034AB);
        Call("surface_reset_target");
    }
    EXPECT_EQ(Pixel(&red->v, 1, 1), 0xAB);
    EXPECT_EQ(Pixel(&redGreen->v, 1, 1), 0x34AB);

    TV missing = Real(9999);
    Call("draw_surface", {&missing, &x, &y});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
}

// One texel to one pixel at a whole-pixel offset: a filtered draw reads each texel alone, so a
// checker of single pixels comes out the same filtered or not (a half-pixel shift anywhere in the
// drawing would blur it).
TEST_F(SurfaceTest, ASurfaceDrawnPixelForPixelIsTheSameFilteredOrNot) {
    auto s = Create(16, 8);
    GR_D3D_BeginFrame();
    Call("surface_set_target", {&s->v});
    Fill(0xFF000000);
    // Each row starts at y & 1, which makes the checker. Green is x * 16 + 15 and red y * 32 + 31,
    // at most 255 each, so every painted pixel has its own colour and a shifted one shows.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = y & 1; x < 16; x += 2)
            DrawColourRectangle(float(x), float(y), float(x + 1), float(y + 1),
                                0xFF000000u | (x * 16 + 15) << 8 | (y * 32 + 31));
    Call("surface_reset_target");
    std::vector<::Pixel> screens[2];
    for (const double filter : {0.0, 1.0}) {
        TV on = Real(filter), x = Real(20), y = Real(10);
        Call("gpu_set_texfilter", {&on});
        GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
        Call("draw_surface", {&s->v, &x, &y});
        VertexBuilder_Flush();
        // Index 0 holds the unfiltered screen and index 1 the filtered one.
        screens[filter > 0] = ReadScreen();
    }
    // The filter setting outlives the draw, so it is switched off again.
    TV off = Real(0);
    Call("gpu_set_texfilter", {&off});
    EXPECT_TRUE(screens[0] == screens[1]);
    // Equal screens could both be wrong, so three pixels are pinned: surface (0, 0) gives red 31,
    // green 15; (1, 0) is an unpainted gap; (1, 1) gives red 63, green 31.
    EXPECT_EQ(screens[0][size_t(10 * kWidth + 20)], (::Pixel{31, 15, 0, 255}));
    EXPECT_EQ(screens[0][size_t(10 * kWidth + 21)], (::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(screens[0][size_t(11 * kWidth + 21)], (::Pixel{63, 31, 0, 255}));
}

TEST_F(SurfaceTest, SavedPngsStayInTheSaveAreaAndKeepTheirPixels) {
    FileAreas areas;
    areas.Up();
    auto s = Create(6, 4);
    GR_D3D_BeginFrame();
    Call("surface_set_target", {&s->v});
    // Bytes run alpha, blue, green, red from the top, so this reads as 128 64 32 128 in RGBA
    // order.
    Fill(0x80204080);
    DrawColourRectangle(0, 0, 3, 4, 0xFF0000FF);
    Call("surface_reset_target");
    TV name = Str("shots/one.png");
    Call("surface_save", {&s->v, &name});
    // The path climbs out of the save folder; the check below makes sure no file appears in the
    // outside area.
    TV escaping = Str("../../outside/escape.png");
    Call("surface_save", {&s->v, &escaping});
    // The part starts at column 2, row 1. Its (0, 0) is surface (2, 1), the last red column, and
    // its (1, 1) is surface (3, 2), already the clear colour.
    TV part = Str("part.png"), x = Real(2), y = Real(1), w = Real(3), h = Real(2);
    Call("surface_save_part", {&s->v, &part, &x, &y, &w, &h});
    EXPECT_FALSE(FileAreas::Exists(FileAreas::Outside() + "escape.png"));

    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/surface_reference.py",
                           {FileAreas::SaveFolder() + "shots/one.png", "0,0", "5,3"}, &output,
                           &error))
        << error;
    // The script prints the size and mode, then one line for each point asked for.
    EXPECT_EQ(output, "6 4 RGBA\n255 0 0 255\n128 64 32 128\n");
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/surface_reference.py",
                           {FileAreas::SaveFolder() + "part.png", "0,0", "1,1"}, &output, &error))
        << error;
    EXPECT_EQ(output, "3 2 RGBA\n255 0 0 255\n128 64 32 128\n");

    // Format 14 is the 16-bit float one named in the message; saving accepts 8-bit RGBA only.
    TV r16 = Real(14), four = Real(4);
    auto wide = Call("surface_create", {&four, &four, &r16});
    Call("surface_save", {&wide->v, &name});
    EXPECT_EQ(
        TakeError(),
        "F_SurfaceSave: surface format is surface_rgba16float but must be surface_rgba8unorm");
    areas.Down();
}

} // namespace
