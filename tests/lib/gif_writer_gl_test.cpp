// The animated GIF writer on real OpenGL: surfaces drawn, recorded as frames with the fixed or
// the learned palette, saved to the save area or a buffer, and read back by PIL (frames, delays,
// looping and control blocks, local colour tables, pixels).
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/lib/system/gif_builtins.h"
#include "tests/data/file_area_fixture.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/support/python_run.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Draws surfaces on the device, records them through the GIF built-ins and has a separate decoder
// read the file, so a mistake in the writer cannot hide behind a matching one in the reader.
// GifWriterTest needs two fixtures: it derives from the OpenGL one and holds a FileAreas, whose Up
// and Down expose the protected setup and teardown and whose empty TestBody lets it be created as
// a plain member. Surface makes the input, SurfacePixels reads it back as the reference, and Read
// turns the decoder's output into GifFacts for comparison.
struct FileAreas : FileAreaTest {
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
    using FileAreaTest::SaveFolder;
};

struct Rgb {
    int r, g, b;
};

// What the reader printed: its lines keyed by their first words.
struct GifFacts {
    std::map<std::string, std::string> lines;

    // A missing key gives a visible marker instead of failing, which lets a test assert that a
    // frame does not exist.
    std::string Get(const std::string& key) const {
        auto at = lines.find(key);
        return at == lines.end() ? "<none>" : at->second;
    }
    // Six hex digits make one pixel, in row order, and an incomplete tail is dropped. Callers must
    // check the size before indexing: the marker for a missing line is itself six characters long
    // and yields one pixel.
    std::vector<Rgb> Pixels(int frame) const {
        const std::string hex = Get("pixels " + std::to_string(frame));
        std::vector<Rgb> out;
        for (size_t i = 0; i + 6 <= hex.size(); i += 6)
            out.push_back({int(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)),
                           int(std::strtol(hex.substr(i + 2, 2).c_str(), nullptr, 16)),
                           int(std::strtol(hex.substr(i + 4, 2).c_str(), nullptr, 16))});
        return out;
    }
};

// The fixed palette's colour for a pixel: 3 bits of red and green, 2 of blue, cell centres.
Rgb FixedColour(Rgb c) {
    // For (200, 100, 30) the cells are 6, 3 and 0, whose centres give (207, 111, 31). Pure red
    // becomes (239, 15, 31), so even full and zero channels move to the middle of their cell.
    return {int(std::floor(((c.r >> 5) + 0.5) * 255 / 8)),
            int(std::floor(((c.g >> 5) + 0.5) * 255 / 8)),
            int(std::floor(((c.b >> 6) + 0.5) * 255 / 4))};
}

class GifWriterTest : public GlBuiltinTest {
  protected:
    FileAreas areas;
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;

    void SetUp() override {
        GlBuiltinTest::SetUp();
        areas.Up();
        std::filesystem::create_directories(FileAreas::SaveFolder());
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
    }
    void TearDown() override {
        // Restored first, because the capturing console is a member and disappears with the test.
        RunnerConsole = savedConsole;
        // Tests expect their first gif_open to answer 0, so GIFs that are still open are dropped
        // here.
        Gif_FreeAll();
        areas.Down();
        GlBuiltinTest::TearDown();
    }

    // A surface of the size and format with a background and a rectangle of another colour.
    std::unique_ptr<TV> Surface(int w, int h, uint32_t back, uint32_t front, int l, int t, int r,
                                int b, double format = 6) {
        TV tw = Real(w), th = Real(h), tf = Real(format);
        auto surface = Call("surface_create", {&tw, &th, &tf});
        // Drawing reaches the surface only while it is the target. The target is reset before
        // returning, so the surface is complete when it is read or recorded.
        Call("surface_set_target", {&surface->v});
        TV colour = Real(back), alpha = Real(1);
        Call("draw_clear_alpha", {&colour, &alpha});
        TV c = Real(front);
        Call("draw_set_colour", {&c});
        TV x1 = Real(l), y1 = Real(t), x2 = Real(r), y2 = Real(b), outline = Real(0);
        Call("draw_rectangle", {&x1, &y1, &x2, &y2, &outline});
        Call("surface_reset_target");
        return surface;
    }

    // The surface's pixels as the device holds them.
    static std::vector<Rgb> SurfacePixels(const std::unique_ptr<TV>& surface, int w, int h) {
        const int32_t id = int32_t(Number(surface));
        // The readback has four bytes per pixel, and the alpha byte is skipped below. The caller
        // owns the block and must free it through MemoryManager. If the readback gives null, the
        // returned list is empty.
        uint8_t* bytes =
            GR_Texture_ReadPixelsEx(GR_Texture_GetGPU(GR_Surface_GetTexture(id)), 0, 0, w, h);
        std::vector<Rgb> out;
        for (int i = 0; bytes && i < w * h; ++i)
            out.push_back({bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2]});
        MemoryManager::Free(bytes);
        return out;
    }

    static double Open(double w, double h) {
        TV tw = Real(w), th = Real(h);
        return Number(Call("gif_open", {&tw, &th}));
    }
    // The third argument is the background colour, which fills the parts of a frame that lie
    // outside the surface.
    static double Open(double w, double h, double colour) {
        TV tw = Real(w), th = Real(h), tc = Real(colour);
        return Number(Call("gif_open", {&tw, &th, &tc}));
    }

    static GifFacts Read(const std::string& file) {
        std::string output, error;
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. After a failure the tests go on to find missing keys.
        EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/gif_reader.py", {FileAreas::SaveFolder() + file},
                               &output, &error))
            << error;
        GifFacts facts;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            // Keys are the first word, or the first two for per-frame lines.
            std::istringstream words(line);
            std::string first, second;
            words >> first;
            std::string key = first;
            if (first == "frame" || first == "pixels" || first == "blocks") {
                words >> second;
                key += " " + second;
            }
            std::string rest;
            std::getline(words, rest);
            // Drops the space left after the key: "frame 0 12x6 duration 70" is stored under
            // "frame 0" as "12x6 duration 70".
            facts.lines[key] = rest.empty() ? rest : rest.substr(1);
        }
        return facts;
    }
};

TEST_F(GifWriterTest, IdsAreReusedAndBadIdsAnswerMinusOne) {
    TV one = Real(16);
    // One dimension is not enough. The failed call takes no id, as the next open still answers 0.
    Call("gif_open", {&one});
    EXPECT_EQ(TakeError(), "gif_open: must specify dimensions for gif");

    EXPECT_EQ(Open(16, 8), 0);
    EXPECT_EQ(Open(16, 8), 1);
    TV first = Real(0), name = Str("a.gif");
    EXPECT_EQ(Number(Call("gif_save", {&first, &name})), 0);
    // Saving closed GIF 0 while 1 stayed open, and the new GIF takes the freed id instead of 2.
    EXPECT_EQ(Open(16, 8), 0);

    auto surface = Surface(16, 8, 0, 0, 0, 0, 0, 0);
    TV stray = Real(7), delay = Real(5);
    EXPECT_EQ(Number(Call("gif_add_surface", {&stray, &surface->v, &delay})), -1);
    EXPECT_EQ(Number(Call("gif_save", {&stray, &name})), -1);
    EXPECT_EQ(Number(Call("gif_save_buffer", {&stray})), -1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(GifWriterTest, FixedPaletteFramesLoopWithTheirDelaysAndShowTheSurfaceRegion) {
    // Colours are packed with red in the lowest byte, so the background is red 200, green 100,
    // blue 30.
    const uint32_t back = 0x1E64C8, front = 0xFFFFFF;
    auto surface = Surface(16, 8, back, front, 8, 0, 16, 8);
    const std::vector<Rgb> source = SurfacePixels(surface, 16, 8);
    ASSERT_EQ(source.size(), 128u);

    // Red background: the cell of (255, 0, 0).
    EXPECT_EQ(Open(12, 6, 0x0000FF), 0);
    // A quality of 0 selects the fixed palette; leaving the argument out, as the next test does,
    // selects the learned one.
    TV id = Real(0), zero = Real(0), quality = Real(0);
    // The 12 by 6 frame starting at (2, 1) ends at column 14 and row 7, wholly inside the 16 by 8
    // surface.
    TV delay1 = Real(7), x = Real(2), y = Real(1);
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &surface->v, &delay1, &x, &y, &quality})), 0);
    // A region past the surface: every pixel is the background.
    TV delay2 = Real(25), far = Real(100);
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &surface->v, &delay2, &far, &far, &quality})),
              0);
    // The region starts at (8, 4): its right part lies outside the surface.
    TV delay3 = Real(3), x3 = Real(8), y3 = Real(4);
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &surface->v, &delay3, &x3, &y3, &quality})), 0);
    TV name = Str("fixed.gif");
    EXPECT_EQ(Number(Call("gif_save", {&id, &name})), 0);
    EXPECT_EQ(TakeError(), "");

    const GifFacts gif = Read("fixed.gif");
    EXPECT_EQ(gif.Get("signature"), "GIF8");
    EXPECT_EQ(gif.Get("trailer"), "1");
    EXPECT_EQ(gif.Get("loop"), "0");
    // Delays are given in hundredths of a second and the decoder reports milliseconds, so 7
    // becomes 70.
    EXPECT_EQ(gif.Get("frame 0"), "12x6 duration 70");
    EXPECT_EQ(gif.Get("frame 1"), "12x6 duration 250");
    EXPECT_EQ(gif.Get("frame 2"), "12x6 duration 30");
    EXPECT_EQ(gif.Get("frame 3"), "<none>");
    // No local table; the looping block with its continuation; no transparent colour.
    EXPECT_EQ(gif.Get("blocks 0"), "local 0 ff:4e45545343415045322e30.010000 f9:000700ff");
    // The control block stores the delay low byte first: 25 is 0x19, written as 1900 after the
    // flags byte.
    EXPECT_EQ(gif.Get("blocks 1"), "local 0 ff:4e45545343415045322e30.010000 f9:001900ff");

    const Rgb red = FixedColour({255, 0, 0});
    const int offsets[3][2] = {{2, 1}, {100, 100}, {8, 4}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const std::vector<Rgb> pixels = gif.Pixels(f);
        ASSERT_EQ(pixels.size(), 72u);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 12; ++j) {
                // Maps a frame pixel back to the surface. In the last frame, column 7 of row 3 is
                // surface pixel (15, 7), the last one inside; column 8 would be 16 and must show
                // the background.
                const int sx = offsets[f][0] + j, sy = offsets[f][1] + i;
                const bool inside = sx < 16 && sy < 8;
                const Rgb want = inside ? FixedColour(source[size_t(sy * 16 + sx)]) : red;
                const Rgb got = pixels[size_t(i * 12 + j)];
                EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                    << j << "," << i << ": " << got.r << " " << got.g << " " << got.b;
            }
    }
}

TEST_F(GifWriterTest, LearnedPaletteFramesCarryALocalTableCloseToTheSurface) {
    // Four colours: a dark blue ground, a green block, and the black and white it keeps exactly.
    auto surface = Surface(36, 26, 0x802010, 0x20C040, 4, 4, 20, 14);
    TV colour = Real(0xFFFFFF);
    Call("surface_set_target", {&surface->v});
    Call("draw_set_colour", {&colour});
    TV x1 = Real(24), y1 = Real(16), x2 = Real(36), y2 = Real(26), outline = Real(0);
    Call("draw_rectangle", {&x1, &y1, &x2, &y2, &outline});
    TV black = Real(0);
    Call("draw_set_colour", {&black});
    TV bx1 = Real(0), by1 = Real(20), bx2 = Real(8), by2 = Real(26);
    Call("draw_rectangle", {&bx1, &by1, &bx2, &by2, &outline});
    Call("surface_reset_target");
    const std::vector<Rgb> source = SurfacePixels(surface, 36, 26);

    EXPECT_EQ(Open(32, 24), 0);
    // A 32 by 24 frame starting at (4, 2) ends exactly at the surface's right and bottom edges, so
    // no background pixel enters the comparison.
    TV id = Real(0), delay = Real(4), x = Real(4), y = Real(2);
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &surface->v, &delay, &x, &y})), 0);
    // Returns the id of a buffer holding the finished file. The test writes it to disk for the
    // decoder and has to delete the buffer itself.
    const double buffer = Number(Call("gif_save_buffer", {&id}));
    EXPECT_GE(buffer, 0);
    TV b = Real(buffer), name = Str("learned.gif");
    Call("buffer_save", {&b, &name});
    Call("buffer_delete", {&b});
    EXPECT_EQ(TakeError(), "");

    const GifFacts gif = Read("learned.gif");
    EXPECT_EQ(gif.Get("signature"), "GIF8");
    EXPECT_EQ(gif.Get("trailer"), "1");
    EXPECT_EQ(gif.Get("frame 0"), "32x24 duration 40");
    // The frame brings its own table of 256 colours, where fixed-palette frames have none and rely
    // on the global one.
    EXPECT_EQ(gif.Get("blocks 0"), "local 256 ff:4e45545343415045322e30.010000 f9:000400ff");
    const std::vector<Rgb> pixels = gif.Pixels(0);
    ASSERT_EQ(pixels.size(), 768u);
    int worst = 0;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 32; ++j) {
            const Rgb want = source[size_t((i + 2) * 36 + j + 4)];
            const Rgb got = pixels[size_t(i * 32 + j)];
            // The error of a pixel is the sum of its three channel differences, and the worst
            // pixel counts. Being off by 4 in each channel gives 12, which just passes.
            worst = std::max(worst, std::abs(got.r - want.r) + std::abs(got.g - want.g) +
                                        std::abs(got.b - want.b));
        }
    EXPECT_LE(worst, 12);
}

TEST_F(GifWriterTest, SmallLearnedFramesAndOtherFormatsAddNothing) {
    auto small = Surface(10, 10, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Open(10, 10), 0);
    TV id = Real(0), delay = Real(1);
    // The learned palette refuses a frame of 100 pixels. The frame below has the same size but
    // uses the fixed palette, so there it is the surface format that causes the refusal.
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &small->v, &delay})), -1);
    EXPECT_EQ(TakeError(), "Gif too small");

    auto wide = Surface(10, 10, 0, 0, 0, 0, 0, 0, 10);
    TV zero = Real(0), quality = Real(0);
    EXPECT_EQ(Number(Call("gif_add_surface", {&id, &wide->v, &delay, &zero, &zero, &quality})), -1);
    // A wrong format is reported on the console and by the -1, not as an error, whereas the size
    // refusal above raises one.
    EXPECT_NE(console.text.find("gif_add_surface - can't add surface with format "
                                "surface_r32float, must be surface_rgba8unorm\n"),
              std::string::npos);
    EXPECT_EQ(TakeError(), "");
    const double buffer = Number(Call("gif_save_buffer", {&id}));
    TV b = Real(buffer), name = Str("empty.gif");
    Call("buffer_save", {&b, &name});
    Call("buffer_delete", {&b});
    // A GIF without frames: the header, screen and global table, then the trailer.
    std::ifstream file(FileAreas::SaveFolder() + "empty.gif", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
    // The 13 bytes are the 6-byte signature and the 7-byte screen descriptor, 768 is 256 colours
    // of three bytes, and the last byte is the trailer. A leftover from either refused frame would
    // make the file longer.
    EXPECT_EQ(bytes.size(), 13u + 768u + 1u);
    EXPECT_EQ(bytes.back(), ';');
}

} // namespace
