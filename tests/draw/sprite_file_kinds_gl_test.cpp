// Skeletons and vector shapes added at run time on real OpenGL: a skeleton's JSON, atlas and PNG
// page written into the save area and a ".vvs" file from the writer's vector encoder, loaded by
// sprite_add and sprite_add_ext in a writer-built game, with their Image Loaded events, sizes,
// boxes and drawn pixels; a vector file whose mask box is bogus, and tiles too small to count.
#include "runner/sequence/skeleton_sprite.h"
#include "tests/draw/sprite_async_fixture.h"
#include "tools/datafile/png_image.h"
#include "tools/datafile/vector_record.h"

#include <cstdlib>
#include <utility>

namespace {

// One bone and one slot showing the 24 x 8 region "red", placed so that it covers x 0..24 and,
// y growing downward, y -8..0 around the skeleton's position.
const char* const kJson = R"({
"skeleton": { "spine": "3.8.99" },
"bones": [ { "name": "root" } ],
"slots": [ { "name": "body", "bone": "root", "attachment": "red" } ],
"skins": [ { "name": "default", "attachments": {
  "body": { "red": { "x": 12, "y": 4, "width": 24, "height": 8 } } } } ],
"animations": { "still": { "bones": { "root": { "rotate": [ { "time": 0 }, { "time": 1 } ] } } } }
})";

std::string Atlas(const char* page) {
    return std::string("\n") + page +
           "\nsize: 64,32\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
           "red\n  rotate: false\n  xy: 0, 0\n  size: 24, 8\n  orig: 24, 8\n  offset: 0, 0\n"
           "  index: -1\n";
}

// A 64 x 32 page: the red region at the top left, blue elsewhere.
std::string PagePng() {
    datafile::RgbaImage image;
    image.width = 64;
    image.height = 32;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool red = x < 24 && y < 8;
            image.pixels.insert(image.pixels.end(),
                                {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
        }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(datafile::PngImage_Encode(image, bytes, error)) << error;
    return {bytes.begin(), bytes.end()};
}

// A red w x h rectangle at (x, y), in pixels; one frame with the bounds given in twips.
datafile::VectorShapesRecord Shapes(float x, float y, float w, float h) {
    datafile::VectorMeshRecord m;
    m.fillStyle = 0;
    m.fillPoints = {x * 20,       y * 20,       (x + w) * 20, y * 20,
                    (x + w) * 20, (y + h) * 20, x * 20,       (y + h) * 20};
    m.fillTriangles = {0, 1, 2, 0, 2, 3};
    datafile::VectorFillRecord red;
    red.colour = kRed;
    datafile::VectorItemRecord item;
    item.subshapes.push_back({{red}, {}, {m}});
    datafile::VectorShapesRecord s;
    s.items.push_back(item);
    s.frames.push_back({datafile::VectorObjectRecord{}});
    s.bounds = {x * 20, (x + w) * 20, y * 20, (y + h) * 20};
    return s;
}

std::string Encoded(const datafile::VectorShapesRecord& shapes) {
    const std::vector<uint8_t> bytes = datafile::Vector_Encode(shapes);
    return {bytes.begin(), bytes.end()};
}

struct Probe {
    int32_t x, y;
    uint32_t colour;
};

// An ASTC file of 4 x 4 blocks, each block a constant colour (a void-extent block: its marker
// and no extent in the low 64 bits, then red, green, blue and alpha as 16-bit fractions), the
// blocks in rows from the top left.
std::string Astc(int32_t width, int32_t height, const std::vector<uint16_t>& blockColours) {
    std::string b = {'\x13', '\xAB', '\xA1', '\x5C', 4, 4, 1};
    for (int32_t side : {width, height, 1})
        for (int32_t k = 0; k < 3; ++k)
            b += char(side >> (8 * k));
    for (size_t i = 0; i + 3 < blockColours.size(); i += 4) {
        b += std::string("\xFC\xFD\xFF\xFF\xFF\xFF\xFF\xFF", 8);
        for (size_t c = 0; c < 4; ++c) {
            b += char(blockColours[i + c] & 0xFF);
            b += char(blockColours[i + c] >> 8);
        }
    }
    return b;
}

// Vector fills scale colours by 255/256 and blend a little into the cleared surface.
bool NearVector(uint32_t a, uint32_t b) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > 6) return false;
    return true;
}

class SpriteFileKindsTest : public SpriteAsyncTest {
  protected:
    void SetUp() override {
        SpriteAsyncTest::SetUp();
        datafile::DataFileWriter game;
        LoadGame(game);
        WriteFiles();
    }

    static void Save(const std::string& name, const std::string& bytes) {
        FileAreas::WriteFile(FileAreas::SaveFolder() + name, bytes);
    }
    void WriteFiles() {
        Save("skel/hero.json", kJson);
        Save("skel/hero.atlas", Atlas("page.png"));
        Save("skel/page.png", PagePng());
        // Pageless: its page file is missing. Broken: its JSON is not JSON. Atlasless: no atlas.
        Save("skel/pageless.json", kJson);
        Save("skel/pageless.atlas", Atlas("absent.png"));
        Save("skel/broken.json", "{ \"bones\": [");
        Save("skel/broken.atlas", Atlas("page.png"));
        Save("skel/atlasless.json", kJson);
        Save("shape.vvs", Encoded(Shapes(2, 3, 10, 6)));
        // Masks over a box of about 50 million pixels a side.
        datafile::VectorShapesRecord bogus = Shapes(2, 3, 10, 6);
        bogus.bounds = {0, 1e9f, 0, 1e9f};
        bogus.masks = {{0x7F}};
        Save("bogus.vvs", Encoded(bogus));
        // Red over blue on the left, blue over red on the right.
        const std::vector<uint16_t> red = {0xFFFF, 0, 0, 0xFFFF}, blue = {0, 0, 0xFFFF, 0xFFFF};
        std::vector<uint16_t> blocks;
        for (const auto* colour : {&red, &blue, &blue, &red})
            blocks.insert(blocks.end(), colour->begin(), colour->end());
        Save("tiles.astc", Astc(8, 8, blocks));
        Save("short.astc", Astc(8, 8, red));
    }

    // The skeleton sprite's size, box and pixels: red over x 10..33, y 12..19 when drawn at
    // (10, 20), and its page texture's pixels nowhere else.
    void ExpectHero(RValue* sprite) {
        const std::pair<const char*, double> queries[] = {
            {"sprite_get_width", 24},      {"sprite_get_height", 8},
            {"sprite_get_bbox_left", 0},   {"sprite_get_bbox_top", -8},
            {"sprite_get_bbox_right", 24}, {"sprite_get_bbox_bottom", 0},
            {"sprite_get_bbox_mode", 1},
        };
        for (const auto& [query, value] : queries)
            EXPECT_EQ(Query(query, sprite), value) << query;
        DrawFrame(sprite, 0, 10, 20);
        const Probe probes[] = {{10, 12, kRed},  {33, 19, kRed},  {20, 15, kRed}, {9, 15, kNone},
                                {34, 15, kNone}, {20, 11, kNone}, {20, 20, kNone}};
        for (const Probe& p : probes)
            EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
};

TEST_F(SpriteFileKindsTest, SpriteAddReadsASkeletonsFilesAtOnce) {
    auto sprite = Add("skel/hero.json", 1);
    ASSERT_GE(sprite->v.v32, 0);
    EXPECT_EQ(Sprite_Get(sprite->v.v32)->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(Query("sprite_get_number", &sprite->v), 2147483647);
    EXPECT_NE(console.text.find("First region name: red, x: 0, y: 0\n"
                                "First page name: page.png, size: 64, 32\n"
                                "Default skin name: default\n"),
              std::string::npos)
        << console.text;
    ExpectHero(&sprite->v);

    // A skeleton that cannot be read is tried as an image, which the text is not.
    const int32_t count = Sprite_CountLive();
    EXPECT_EQ(Add("skel/broken.json", 1)->v.v32, -1);
    EXPECT_EQ(Add("skel/atlasless.json", 1)->v.v32, -1);
    EXPECT_EQ(Sprite_CountLive(), count);
    EXPECT_NE(console.text.find("Error: "), std::string::npos);
}

TEST_F(SpriteFileKindsTest, SpriteAddExtReadsASkeletonInTheBackground) {
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch);
        g_ImageEvents.clear();
        auto sprite = AddExt("skel/hero.json", 0, prefetch);
        ASSERT_GE(sprite->v.v32, 0);
        EXPECT_EQ(Query("sprite_get_number", &sprite->v), 0);
        Pump(1);
        EXPECT_EQ(TakeError(), "");
        ASSERT_EQ(g_ImageEvents.size(), 1u);
        EXPECT_EQ(g_ImageEvents[0]["filename"].text, "skel/hero.json");
        EXPECT_EQ(g_ImageEvents[0]["id"].real, sprite->v.v32);
        EXPECT_EQ(g_ImageEvents[0]["http_status"].real, 200);
        EXPECT_EQ(g_ImageEvents[0]["status"].real, 0);
        EXPECT_EQ(Sprite_Get(sprite->v.v32)->kind, SPRITE_KIND_SKELETON);
        ExpectHero(&sprite->v);
    }
}

TEST_F(SpriteFileKindsTest, SkeletonLoadsThatFailReportThroughTheirEvent) {
    // A missing page file leaves its page without texture: the skeleton loads and draws nothing.
    const std::pair<const char*, double> cases[] = {
        {"skel/pageless.json", 0},
        {"skel/broken.json", -4},
        {"skel/atlasless.json", -4},
    };
    for (const auto& [name, status] : cases) {
        SCOPED_TRACE(name);
        g_ImageEvents.clear();
        auto sprite = AddExt(name, 0);
        ASSERT_GE(sprite->v.v32, 0);
        Pump(1);
        ASSERT_EQ(g_ImageEvents.size(), 1u);
        EXPECT_EQ(g_ImageEvents[0]["id"].real, sprite->v.v32);
        EXPECT_EQ(g_ImageEvents[0]["status"].real, status);
        if (status == 0) {
            EXPECT_EQ(Query("sprite_get_width", &sprite->v), 24);
            DrawFrame(&sprite->v, 0, 10, 20);
            EXPECT_EQ(At(20, 15), kNone);
        } else {
            EXPECT_EQ(Query("sprite_get_number", &sprite->v), 0);
        }
    }

    // Deleted while its files are read: the request ends with the deletion reported.
    g_ImageEvents.clear();
    auto gone = AddExt("skel/hero.json", 0);
    Call("sprite_delete", {&gone->v});
    Pump(1);
    ASSERT_EQ(g_ImageEvents.size(), 1u);
    EXPECT_EQ(g_ImageEvents[0]["status"].real, -2);
    EXPECT_EQ(Query("sprite_exists", &gone->v), 0);
}

TEST_F(SpriteFileKindsTest, VectorShapeFilesLoadAtOnce) {
    auto added = Add("shape.vvs", 1, 0, 1, 1);
    auto ext = AddExt("shape.vvs", 0);
    for (auto* sprite : {&added, &ext}) {
        ASSERT_GE((*sprite)->v.v32, 0);
        EXPECT_EQ(Sprite_Get((*sprite)->v.v32)->kind, SPRITE_KIND_VECTOR);
        EXPECT_EQ(Query("sprite_get_number", &(*sprite)->v), 1);
        // Sized by the bounds' right and bottom, boxed by the bounds.
        EXPECT_EQ(Query("sprite_get_width", &(*sprite)->v), 12);
        EXPECT_EQ(Query("sprite_get_height", &(*sprite)->v), 9);
        EXPECT_EQ(Query("sprite_get_bbox_left", &(*sprite)->v), 2);
        EXPECT_EQ(Query("sprite_get_bbox_bottom", &(*sprite)->v), 9);
    }
    // The origin (1, 1) of sprite_add moves the rectangle up and left by a pixel.
    DrawFrame(&added->v, 0, 10, 10);
    const Probe drawn[] = {{11, 12, kRed},  {20, 17, kRed},  {10, 12, kNone},
                           {21, 17, kNone}, {15, 11, kNone}, {15, 18, kNone}};
    for (const Probe& p : drawn)
        EXPECT_TRUE(NearVector(At(p.x, p.y), p.colour)) << p.x << ", " << p.y;
    DrawFrame(&ext->v, 0, 10, 10);
    EXPECT_TRUE(NearVector(At(12, 13), kRed));
    EXPECT_EQ(At(11, 12), kNone);
    // Loaded without an event.
    Pump(0);
    EXPECT_TRUE(g_ImageEvents.empty());
}

TEST_F(SpriteFileKindsTest, VectorFilesWithAnUnboundedMaskBoxAreRefused) {
    const int32_t count = Sprite_CountLive();
    EXPECT_EQ(Add("bogus.vvs", 1)->v.v32, -1);
    EXPECT_EQ(AddExt("bogus.vvs", 0)->v.v32, -1);
    EXPECT_EQ(Sprite_CountLive(), count);
    Pump(1);
    ASSERT_EQ(g_ImageEvents.size(), 1u);
    EXPECT_EQ(g_ImageEvents[0]["filename"].text, "bogus.vvs");
    EXPECT_EQ(g_ImageEvents[0]["id"].real, -1);
    EXPECT_EQ(g_ImageEvents[0]["status"].real, -4);
}

TEST_F(SpriteFileKindsTest, VectorTilesTooSmallOrTooManyAreRefused) {
    auto sprite = Add("shape.vvs", 1);
    CSprite* s = Sprite_Get(sprite->v.v32);
    const auto tile = [&](float scale) {
        console.text.clear();
        TV black = Real(0), zero = Real(0);
        Call("surface_set_target", {&surface->v});
        Call("draw_clear_alpha", {&black, &zero});
        s->DrawTiled(0, 0, 0, scale, scale, true, true, 0, 0, 64, 48, 0xFFFFFF, 1);
        Call("surface_reset_target");
    };
    // Half-size tiles of 6 x 4.5 pixels: the rectangle (1..6, 1.5..4.5) repeats.
    tile(0.5f);
    EXPECT_EQ(console.text, "");
    const std::pair<int32_t, int32_t> tiles[] = {{2, 2}, {8, 2}, {2, 42}};
    for (const auto& [x, y] : tiles)
        EXPECT_TRUE(NearVector(At(x, y), kRed)) << x << ", " << y;
    for (float scale : {0.00005f, 0.002f}) {
        SCOPED_TRACE(scale);
        tile(scale);
        EXPECT_NE(console.text.find("Error attempting to draw sprite (16) "), std::string::npos)
            << console.text;
        EXPECT_EQ(At(2, 2), kNone);
    }
}

// An ASTC file added at run time: one frame of the header's size, drawn with the colours of its
// blocks; without a CPU copy of the frame its automatic box is empty.
TEST_F(SpriteFileKindsTest, AstcFilesDrawTheirBlocks) {
    auto sprite = Add("tiles.astc", 3, 1, 1, 1);
    ASSERT_GE(sprite->v.v32, 0);
    const std::pair<const char*, double> queries[] = {
        {"sprite_get_number", 1},     {"sprite_get_width", 8},       {"sprite_get_height", 8},
        {"sprite_get_xoffset", 1},    {"sprite_get_bbox_left", 0},   {"sprite_get_bbox_top", 0},
        {"sprite_get_bbox_right", 0}, {"sprite_get_bbox_bottom", 0},
    };
    for (const auto& [query, value] : queries)
        EXPECT_EQ(Query(query, &sprite->v), value) << query;
    DrawFrame(&sprite->v, 0, 11, 21);
    const Probe probes[] = {{10, 20, kRed},  {13, 23, kRed},  {14, 20, kBlue}, {17, 23, kBlue},
                            {10, 24, kBlue}, {13, 27, kBlue}, {14, 24, kRed},  {17, 27, kRed},
                            {9, 20, kNone},  {18, 27, kNone}, {10, 19, kNone}, {17, 28, kNone}};
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << ", " << p.y;

    // One block of the four its size needs: nothing is read past the file's end.
    auto shortFile = Add("short.astc", 1);
    ASSERT_GE(shortFile->v.v32, 0);
    DrawFrame(&shortFile->v, 0, 10, 20);
}

} // namespace
