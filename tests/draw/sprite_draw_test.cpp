// Sprite drawing on the recording device: which frame is drawn, where its corners land, what
// is culled, the console lines of frames that cannot be drawn and the built-ins' refusals.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "tests/draw/profile_calls.h"
#include "tests/draw/sprite_game.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

struct Corner {
    float x, y;
    uint32_t colour;
};

class SpriteDraw : public GfxTest {
  protected:
    datafile::DataFileWriter file;

    void SetUp() override {
        result.kind = VALUE_UNDEFINED;
        GfxTest::SetUp();
        Init();
        InitLFCFunctions();
        Error_ResetState();
    }
    void TearDown() override {
        RValue_Free(&result);
        Run_SetCurrentRoom(nullptr);
        Function_FreeAll();
        Error_ResetState();
        Sprite_FreeAll();
        TestGame_Unload();
        GfxTest::TearDown();
    }

    // A 4-frame 16 × 8 sprite with origin (4, 2) whose frame k sits at x offset k of its frame,
    // on the white texture; the frames of `missing` have no page entry.
    void AddSprite(const std::string& name, int missing = -1, bool nineSlice = false) {
        datafile::SpriteRecord s = SpriteGame_Bitmap(file, name, 16, 8);
        s.xOrigin = 4;
        s.yOrigin = 2;
        s.frames.clear();
        for (int k = 0; k < 4; ++k) {
            datafile::PageEntryRecord e;
            e.width = e.targetWidth = 12;
            e.height = e.targetHeight = 8;
            e.frameWidth = 16;
            e.frameHeight = 8;
            e.xOffset = int16_t(k);
            s.frames.push_back(k == missing ? -1 : int32_t(file.AddPageEntry(e)));
        }
        if (nineSlice) s.nineSlice = datafile::SpriteNineSlice{2, 2, 2, 2, true, {}};
        file.AddSprite(s);
    }

    void Load() { ASSERT_TRUE(SpriteGame_Load(file.Build())); }

    // Runs the built-in; the result stays in `result` until the next call.
    void Call(const char* name, std::vector<double> numbers, VVObjectBase* self = nullptr) {
        RValue_Free(&result);
        result = RValue{};
        result.kind = VALUE_UNDEFINED;
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue> values(numbers.size());
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < numbers.size(); ++i) {
            values[i].val = numbers[i];
            values[i].flags = 0;
            values[i].kind = VALUE_REAL;
            pointers.push_back(&values[i]);
        }
        Builtin_Call(self, self, &result, int32_t(numbers.size()), index, pointers.data());
    }
    RValue result{};

    // The corners of every quad drawn since the last call.
    std::vector<Corner> Drawn() {
        VertexBuilder_Flush();
        std::vector<Corner> out;
        for (const RecDraw& d : TakeDraws())
            for (uint32_t k = 0; k < d.count; ++k) {
                const uint8_t* p = d.vertices.data() + size_t(k) * d.stride;
                Corner c{};
                std::memcpy(&c.colour, p + 8, 4);
                std::memcpy(&c.x, p + 12, 4);
                std::memcpy(&c.y, p + 16, 4);
                out.push_back(c);
            }
        return out;
    }
    // The frame a single drawn quad shows: its left edge less the placement's left edge.
    int FrameOf(float left) {
        const std::vector<Corner> v = Drawn();
        if (v.size() != 6) return -100 - int(v.size());
        return int(std::lround(v[0].x - left));
    }
};

TEST_F(SpriteDraw, FramesFoldIntoTheFrameCount) {
    AddSprite("spr");
    Load();
    struct Case {
        double frame;
        int drawn;
    } cases[] = {{0, 0}, {5.7, 1}, {-0.5, 3}, {-1, 3}, {3.99, 3}, {-4, 0}, {1e12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // draw_sprite_ext at (100, 50): the frame's left edge is x - xOrigin + x offset.
        Call("draw_sprite_ext", {0, c.frame, 100, 50, 1, 1, 0, 0xFFFFFF, 1});
        EXPECT_EQ(FrameOf(96), c.drawn);
        // draw_sprite from no instance takes the frame as given, -1 being the last.
        Call("draw_sprite", {0, c.frame, 100, 50});
        EXPECT_EQ(FrameOf(96), c.drawn);
    }
}

// Transformed and simple draws of a profiled frame are reported under their own sections, a
// draw far outside the view included, and so are the built-ins that drew them and the flush of
// the batch they filled (a flush of an empty batch is none); draws outside a profiled frame are
// not.
TEST_F(SpriteDraw, ProfiledFramesReportTheDrawsBySection) {
    AddSprite("spr");
    Load();
    const std::string report = testing::TempDir() + "sprite_draw_profile.txt";
    std::remove(report.c_str());
    Profiler_StartDump(report.c_str(), 0);
    Call("draw_sprite", {0, 0, 10, 10});
    VertexBuilder_Flush();
    {
        const ProfilerFrame frame;
        Call("draw_sprite", {0, 0, 10, 10});
        Call("draw_sprite_ext", {0, 0, 10, 10, 2, 2, 30, 0xFFFFFF, 1});
        Call("draw_sprite_ext", {0, 0, -5000, -5000, 1, 1, 0, 0xFFFFFF, 1});
        VertexBuilder_Flush();
        VertexBuilder_Flush();
    }
    Profiler_Dump();
    Profiler_Shutdown();
    const std::pair<const char*, double> callsPerFrame[] = {{"[SpriteDraw]", 2.0},
                                                            {"[SpriteDrawSimple]", 1.0},
                                                            {"draw_sprite", 1.0},
                                                            {"draw_sprite_ext", 2.0},
                                                            {"[GraphicsFlush]", 1.0}};
    for (const auto& [name, calls] : callsPerFrame)
        EXPECT_EQ(ProfileReport_CallsPerFrame(report, name), calls) << name;
}

TEST_F(SpriteDraw, InstancesDrawTheirOwnFrame) {
    AddSprite("spr");
    Load();
    CInstance i(200, 100, 100001, -1, false);
    i.SetSpriteIndex(0);
    i.image_index = 2;
    // A negative subimg from an instance is the instance's frame.
    Call("draw_sprite", {0, -1, 100, 50}, &i);
    EXPECT_EQ(FrameOf(96), 2);
    // The whole frames the index wrapped by are taken up by the draw.
    i.pendingFrames = 4;
    Call("draw_self", {}, &i);
    EXPECT_EQ(FrameOf(196), 2);
    EXPECT_EQ(i.pendingFrames, 0.0f);
    // The simple instance drawer truncates, the others floor.
    i.image_index = -0.5f;
    Sprite_Get(0)->DrawInstanceSimple(&i);
    EXPECT_EQ(FrameOf(196), 0);
    Sprite_Get(0)->DrawInstance(&i);
    EXPECT_EQ(FrameOf(196), 3);
    // draw_self takes the instance's scale, angle, blend and alpha.
    i.image_index = 0;
    i.image_xscale = 2;
    i.image_blend = 0x0000FF;
    i.image_alpha = 0.5f;
    Call("draw_self", {}, &i);
    const std::vector<Corner> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 200 - 8);
    EXPECT_FLOAT_EQ(v[1].x, 200 - 8 + 24);
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
}

TEST_F(SpriteDraw, PlacementOfTheOtherDrawers) {
    AddSprite("spr");
    Load();
    // Stretched: the frame's top-left corner lands on (x, y), the origin not applied.
    Call("draw_sprite_stretched", {0, 0, 10, 20, 32, 16});
    std::vector<Corner> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 10 + 24);
    EXPECT_FLOAT_EQ(v[2].y, 20 + 16);
    Call("draw_sprite_stretched", {0, 0, 10, 20, 0, 16});
    Call("draw_sprite_stretched", {0, 0, 10, 20, 32, -1});
    EXPECT_TRUE(Drawn().empty());
    // Part: the part's top-left is at (x, y), whatever the origin.
    Call("draw_sprite_part", {0, 0, 0, 0, 4, 4, 30, 40});
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 30);
    EXPECT_FLOAT_EQ(v[0].y, 40);
    // General: a colour per corner.
    Call("draw_sprite_general", {0, 0, 0, 0, 16, 8, 0, 0, 1, 1, 0, 1, 2, 3, 4, 1});
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    const uint32_t corners[6] = {1, 2, 3, 3, 4, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(v[size_t(k)].colour, 0xFF000000u | corners[k]) << k;
    // Position: the four corners as given.
    Call("draw_sprite_pos", {0, 0, 1, 2, 30, 4, 28, 20, 3, 18, 1});
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[1].x, 30);
    EXPECT_FLOAT_EQ(v[2].y, 20);
}

TEST_F(SpriteDraw, CulledAndFailedDraws) {
    AddSprite("spr", 2);
    Load();
    // Wholly outside the view: nothing drawn, nothing said.
    Call("draw_sprite_ext", {0, 0, 5000, 50, 1, 1, 0, 0xFFFFFF, 1});
    Call("draw_sprite", {0, 0, -500, 50});
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(console.text, "");
    // Partly inside is drawn.
    Call("draw_sprite", {0, 0, -2, 50});
    EXPECT_EQ(Drawn().size(), 6u);
    // A part is culled by its own rectangle, not by the whole frame's.
    Call("draw_sprite_general",
         {0, 0, 0, 0, 2, 2, -12, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1});
    EXPECT_TRUE(Drawn().empty());
    Call("draw_sprite_general",
         {0, 0, 0, 0, 2, 2, -1, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1});
    EXPECT_EQ(Drawn().size(), 6u);
    // A frame without a page entry writes its line and drawing goes on.
    Call("draw_sprite_ext", {0, 2, 100, 50, 1, 1, 0, 0xFFFFFF, 1});
    Call("draw_sprite", {0, 2, 100, 50});
    // draw_self is the transformed drawer with the instance's placement.
    CInstance i(100, 50, 100001, -1, false);
    i.SetSpriteIndex(0);
    i.image_index = 2;
    Call("draw_self", {}, &i);
    EXPECT_EQ(console.text, "Error attempting to draw sprite spr\n"
                            "Error attempting to draw sprite (7) spr\n"
                            "Error attempting to draw sprite spr\n");
    console.text.clear();
    // Tiling needs a room; a zero scale fails in the page drawer.
    Call("draw_sprite_tiled_ext", {0, 0, 0, 0, 0, 1, 0xFFFFFF, 1});
    EXPECT_TRUE(Drawn().empty());
    CRoom room;
    Run_SetCurrentRoom(&room);
    Call("draw_sprite_tiled_ext", {0, 0, 0, 0, 0, 1, 0xFFFFFF, 1});
    EXPECT_EQ(console.text, "Error attempting to draw sprite (16) spr\n");
    Call("draw_sprite_tiled", {0, 0, 0, 0});
    EXPECT_GT(Drawn().size(), 6u);
}

// Vector sprites draw their shapes through every drawer: a square is two triangles of the
// untextured format. A skeleton that could not be read draws nothing, silently.
TEST_F(SpriteDraw, VectorSpritesDrawTheirShapesAndBrokenSkeletonsNothing) {
    datafile::SpriteRecord v = SpriteGame_Bitmap(file, "vec", 8, 8);
    v.kind = SPRITE_KIND_VECTOR;
    datafile::VectorShapesRecord shapes;
    datafile::VectorItemRecord square;
    datafile::VectorMeshRecord mesh;
    mesh.fillStyle = 0;
    mesh.fillPoints = {0, 0, 160, 0, 160, 160, 0, 160};
    mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
    square.subshapes.push_back({{datafile::VectorFillRecord{}}, {}, {mesh}});
    shapes.items = {square};
    shapes.bounds = {0, 160, 0, 160};
    shapes.frames = {{datafile::VectorObjectRecord{}}};
    v.vector = shapes;
    file.AddSprite(v);
    datafile::SpriteRecord k = SpriteGame_Bitmap(file, "skel", 8, 8);
    k.kind = SPRITE_KIND_SKELETON;
    k.skeleton = datafile::SpriteSkeleton{3, "{json}", "atlas", {{8, 8}}};
    file.AddSprite(k);
    Load();
    console.text.clear(); // the skeleton's load report
    for (const double sprite : {0, 1}) {
        Call("draw_sprite", {sprite, 0, 10, 10});
        Call("draw_sprite_ext", {sprite, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1});
        CInstance i(10, 10, 100001, -1, false);
        i.SetSpriteIndex(int32_t(sprite));
        Call("draw_self", {}, &i);
        if (sprite == 0) Call("draw_sprite_stretched", {sprite, 0, 10, 10, 16, 16});
        VertexBuilder_Flush();
        uint32_t vertices = 0;
        for (const RecDraw& d : TakeDraws()) {
            vertices += d.count;
            EXPECT_EQ(d.stride, 16u);
        }
        EXPECT_EQ(vertices, sprite == 0 ? 4 * 6u : 0u) << sprite; // stretched: sprite 0 only
    }
    EXPECT_EQ(console.text, "");
}

// Every drawing built-in takes its sprite as a handle checked against the sprite table; when
// that error is swallowed, the whole-frame drawers also write their console line.
TEST_F(SpriteDraw, SpriteArgumentsAreCheckedHandles) {
    AddSprite("spr");
    Load();
    struct Row {
        const char* name;
        size_t count;
        bool line;
    } rows[] = {
        {"draw_sprite", 4, true},
        {"draw_sprite_ext", 9, true},
        {"draw_sprite_general", 16, false},
        {"draw_sprite_part", 8, false},
        {"draw_sprite_part_ext", 12, false},
        {"draw_sprite_pos", 11, false},
        {"draw_sprite_stretched", 6, true},
        {"draw_sprite_stretched_ext", 8, true},
        {"draw_sprite_tiled", 4, true},
        {"draw_sprite_tiled_ext", 8, true},
    };
    CRoom room;
    Run_SetCurrentRoom(&room);
    for (const Row& r : rows) {
        for (int sprite : {7, -1}) {
            SCOPED_TRACE(testing::Message() << r.name << " " << sprite);
            std::vector<double> args(r.count, 1.0);
            args[0] = sprite;
            const std::string error = ScriptError_Of([&] { Call(r.name, args); });
            EXPECT_NE(error.find("invalid reference to (sprite)"), std::string::npos) << error;
            // With the error swallowed the handler goes on to its own report.
            console.text.clear();
            g_ErrorSwallow = true;
            Call(r.name, args);
            g_ErrorSwallow = false;
            const std::string line = "Unable to render sprite " + std::to_string(sprite) + "\n";
            EXPECT_EQ(console.text, r.line ? line : "");
        }
    }
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(SpriteDraw, NineSliceSpritesRefuseThePartDrawers) {
    AddSprite("nine", -1, true);
    Load();
    const std::string error = ScriptError_Of([&] {
        Call("draw_sprite_part", {0, 0, 0, 0, 4, 4, 30, 40});
    });
    EXPECT_NE(error.find("This function can't be used to draw sprites that have "
                         "nine-slice drawing enabled"),
              std::string::npos)
        << error;
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(SpriteDraw, TextureHandlesAndUVs) {
    AddSprite("spr");
    Load();
    // Frame -5 of four frames is frame 3; the handle is an issued one, not an address.
    Call("sprite_get_texture", {0, -5});
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(TextureHandle_Entry(result.v64), Sprite_Get(0)->GetFrameTPE(3));
    EXPECT_EQ(
        TextureHandle_Entry(int64_t(reinterpret_cast<intptr_t>(Sprite_Get(0)->GetFrameTPE(3)))),
        nullptr);
    // The same handle every time.
    const int64_t handle = result.v64;
    Call("sprite_get_texture", {0, 3});
    EXPECT_EQ(result.v64, handle);

    CInstance i(0, 0, 100001, -1, false);
    i.SetSpriteIndex(0);
    i.image_index = 2.7f;
    Call("sprite_get_uvs", {0, -1}, &i);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(result.pRefArray->Length(), 8);
    EXPECT_EQ(result.pRefArray->Item(4)->val, 2.0); // frame 2's x offset
    EXPECT_FLOAT_EQ(float(result.pRefArray->Item(6)->val), 12.0f / 16.0f);
    EXPECT_FLOAT_EQ(float(result.pRefArray->Item(7)->val), 1.0f);

    // An index without a sprite is an invalid reference.
    const std::string error = ScriptError_Of([&] { Call("sprite_get_texture", {7, 0}); });
    EXPECT_NE(error.find("invalid reference to (sprite)"), std::string::npos) << error;
}

} // namespace
