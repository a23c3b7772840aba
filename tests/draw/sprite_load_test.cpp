// The SPRT chunk through the loader: every header layout, the bitmap, vector and skeleton bodies,
// masks, names and frame entries, and the entries refused for not fitting their data.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_text.h"
#include "tests/core/capture_console.h"
#include "tests/draw/sprite_game.h"

using datafile::SpriteLayout;
using datafile::SpriteRecord;

namespace {

// The width on the page of a frame's entry.
int16_t TpeWidth(const TPE* tpe) {
    return tpe->width;
}

// Replaces the frames of its copy of the record with n entries whose widths run 10, 11, 12 and so
// on, so that a test can tell from an entry's width which frame it was given. The sprite's own
// size and box stay as they were.
SpriteRecord Frames(datafile::DataFileWriter& file, SpriteRecord s, int n) {
    s.frames.clear();
    for (int k = 0; k < n; ++k)
        s.frames.push_back(SpriteGame_Frame(file, int16_t(10 + k), 4));
    return s;
}

class SpriteLoad : public SpriteGameTest {};

// Writes one sprite for each layout into a single file, all with the same values, so that slot i
// holds case i and slots 0 and 1 are the legacy ones.
TEST_F(SpriteLoad, EveryHeaderLayoutReadsItsFrames) {
    struct Case {
        SpriteLayout layout;
        int32_t version;
    } cases[] = {{SpriteLayout::Legacy, 0},
                 {SpriteLayout::LegacyCountAfter, 0},
                 {SpriteLayout::Extended, 1},
                 {SpriteLayout::Extended, 2},
                 {SpriteLayout::Extended, 3}};
    for (const Case& c : cases) {
        SpriteRecord s = Frames(file, SpriteGame_Bitmap(file, "spr", 16, 8), 5);
        s.layout = c.layout;
        s.version = c.version;
        s.xOrigin = 3;
        s.yOrigin = 2;
        // Differs from the 30 a legacy sprite ends up with, so the check below can tell a speed
        // read from the file from one left at its default.
        s.playbackSpeed = 12.5f;
        s.playbackSpeedType = 1;
        file.AddSprite(s);
    }
    ASSERT_TRUE(Load());
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CSprite* s = Sprite_Get(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frameCount, 5);
        EXPECT_EQ(s->kind, SPRITE_KIND_BITMAP);
        EXPECT_TRUE(s->fromDataFile);
        EXPECT_EQ(s->width, 16);
        EXPECT_EQ(s->xOrigin, 3);
        EXPECT_EQ(s->bboxRight, 15.0f);
        EXPECT_EQ(s->bboxBottom, 7.0f);
        // Widths 10 to 14 in order show that the frame list was found at the right place for the
        // layout and read in sequence.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(TpeWidth(s->GetFrameTPE(k)), 10 + k);
        // Legacy entries keep the constructor's speed.
        EXPECT_EQ(s->playbackSpeed, i < 2 ? 30.0f : 12.5f);
        EXPECT_EQ(s->playbackSpeedType, i < 2 ? 0 : 1);
    }
}

TEST_F(SpriteLoad, NamesSlotsAndFrameFolding) {
    file.AddSprite(Frames(file, SpriteGame_Bitmap(file, "spr_a", 10, 10), 4));
    // Takes up slot 1 without a sprite: later sprites keep their file index, while the live count,
    // the index list and lookups pass over it.
    file.AddEmptySprite();
    file.AddSprite(SpriteGame_Bitmap(file, "spr_c", 20, 6));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Sprite_CountLive(), 2);
    EXPECT_STREQ(Sprite_GetName(0), "spr_a");
    // An empty slot and an index past the end, 3 here, give the same placeholder name.
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_EQ(Sprite_Find("spr_c"), 2);
    EXPECT_EQ(Sprite_Find("spr_b"), -1);
    EXPECT_EQ(Sprite_Get(1), nullptr);
    std::vector<int32_t> indices;
    Sprite_ListIndices(indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2}));

    const CSprite* a = Sprite_Get(0);
    // Frame numbers wrap around the 4 frames in both directions: -1 is the last frame, 3, and 9 is
    // 9 - 2 * 4 = 1.
    EXPECT_EQ(a->GetFrameTPE(-1), a->GetFrameTPE(3));
    EXPECT_EQ(a->GetFrameTPE(9), a->GetFrameTPE(1));
    // The corner farthest from the origin: ceil(sqrt(200)).
    EXPECT_EQ(a->cullRadius, 15);

    // A new sprite goes after the last slot and does not fill the empty slot 1; its generated name
    // carries its index.
    EXPECT_EQ(Sprite_CreateNew(), 3);
    EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");
    EXPECT_EQ(Sprite_Find("__newsprite3"), 3);
}

TEST_F(SpriteLoad, AnOriginFarOutsideTheImageHoldsTheCullRadiusAtItsEnd) {
    // Both distances are beyond an int32_t. From x = INT32_MAX the farthest corner is also 8
    // pixels away in y, which rounds up past the maximum; from INT32_MIN on both axes it is about
    // 3.04 billion pixels away.
    const std::pair<int32_t, int32_t> origins[] = {{INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
    for (const auto& [x, y] : origins) {
        SpriteRecord s = SpriteGame_Bitmap(file, "far", 8, 8);
        s.xOrigin = x;
        s.yOrigin = y;
        file.AddSprite(s);
    }
    ASSERT_TRUE(Load());
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Sprite_Get(i)->cullRadius, INT32_MAX) << i;
}

// The number of masks decides how they are used: one mask for 4 frames is shared by them all, four
// masks give each frame its own.
TEST_F(SpriteLoad, SharedOrPerFrameMasks) {
    SpriteRecord shared = Frames(file, SpriteGame_Bitmap(file, "shared", 10, 5), 4);
    shared.masks = {datafile::Sprite_PackMask({"#........."}, 0, 0, 9, 4)};
    file.AddSprite(shared);
    SpriteRecord per = Frames(file, SpriteGame_Bitmap(file, "per", 10, 5), 4);
    for (int m = 0; m < 4; ++m) {
        std::string row(10, '.');
        // Mask m has just the pixel (m, 1) set, so a single point test tells which mask a frame
        // was given.
        row[size_t(m)] = '#';
        per.masks.push_back(datafile::Sprite_PackMask({"..........", row}, 0, 0, 9, 4));
    }
    file.AddSprite(per);
    ASSERT_TRUE(Load());

    const CSprite* s = Sprite_Get(0);
    EXPECT_FALSE(s->perFrameMasks);
    for (int f = 0; f < 4; ++f) {
        const SpriteMask m = s->GetFrameMask(f);
        // The mask covers the whole box, 5 rows, although only one row was drawn. Ten pixels at
        // one bit each take 2 bytes a row.
        EXPECT_EQ(m.rows, 5);
        EXPECT_EQ(m.stride, 2);
        EXPECT_TRUE(s->TestMaskPoint(0, 0, m));
        EXPECT_FALSE(s->TestMaskPoint(1, 0, m));
    }
    const CSprite* p = Sprite_Get(1);
    EXPECT_TRUE(p->perFrameMasks);
    // Frame 6 uses mask 2.
    const SpriteMask m6 = p->GetFrameMask(6);
    // 6 wraps to 2 among 4 masks. Pixel (1, 1) is set only in mask 1, so finding it clear rules
    // out that neighbour.
    EXPECT_TRUE(p->TestMaskPoint(2, 1, m6));
    EXPECT_FALSE(p->TestMaskPoint(1, 1, m6));
}

TEST_F(SpriteLoad, VectorSkeletonSequenceAndNineSliceBodiesAreKept) {
    SpriteRecord v = SpriteGame_Bitmap(file, "vec", 8, 8);
    v.kind = SPRITE_KIND_VECTOR;
    datafile::VectorShapesRecord shapes;
    shapes.items.resize(2);
    shapes.frames.resize(3);
    // Left, right, top and bottom in twips, 20 to a pixel: 100 x 60 makes the loaded sprite 5 x 3
    // in place of the 8 x 8 of its header.
    shapes.bounds = {0, 100, 0, 60};
    v.vector = shapes;
    file.AddSprite(v);
    SpriteRecord k = SpriteGame_Bitmap(file, "skel", 8, 8);
    k.kind = SPRITE_KIND_SKELETON;
    // One entry for each atlas page, with the same sizes as the pages listed in the skeleton body,
    // so that page 1 can be recognised by its width of 32.
    k.frames = {SpriteGame_Frame(file, 64, 64), SpriteGame_Frame(file, 32, 32)};
    k.skeleton = datafile::SpriteSkeleton{3, "{json}", "atlas", {{64, 64}, {32, 32}}};
    file.AddSprite(k);
    SpriteRecord n = SpriteGame_Bitmap(file, "nine", 8, 8);
    auto frames = std::make_shared<datafile::SequenceRecord>();
    frames->name = "frames";
    // Set apart from the record's own origin, to show which of the two the loaded sprite takes.
    frames->xorigin = 3;
    frames->yorigin = 9;
    datafile::SequenceTrackRecord track;
    track.type = "SpriteFramesTrack";
    track.keys.resize(2);
    track.keys[1].frame = 1;
    frames->tracks = {track};
    n.sequence = frames;
    n.nineSlice = datafile::SpriteNineSlice{1, 2, 3, 4, true, {0, 1, 2, 3, 4}};
    file.AddSprite(n);
    ASSERT_TRUE(Load());

    const CSprite* vs = Sprite_Get(0);
    EXPECT_EQ(vs->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(vs->vectorBody.version, 8);
    ASSERT_TRUE(vs->vectorShapes);
    EXPECT_EQ(vs->vectorShapes->items.size(), 2u);
    // The count comes from the three shape frames, not from the record's single page entry. That
    // entry is still read, but a vector sprite doesn't hand it out as a frame.
    EXPECT_EQ(vs->frameCount, 3);
    EXPECT_EQ(vs->width, 5);
    EXPECT_EQ(vs->height, 3);
    EXPECT_EQ(vs->frameTPEs.size(), 1u);
    EXPECT_EQ(vs->GetFrameTPE(0), nullptr);

    const CSprite* ks = Sprite_Get(1);
    EXPECT_EQ(ks->frameCount, 2147483647);
    // The texts are kept as stored, scrambled.
    std::string json(ks->skeletonBody.json, ks->skeletonBody.jsonLength);
    std::string atlas(ks->skeletonBody.atlas, ks->skeletonBody.atlasLength);
    EXPECT_NE(json, "{json}");
    // Unscrambling works in place, so it is done on the string copies and the sprite's stored text
    // stays as it was loaded.
    SkeletonText_Unscramble(json.data(), json.size());
    SkeletonText_Unscramble(atlas.data(), atlas.size());
    EXPECT_EQ(json, "{json}");
    EXPECT_EQ(atlas, "atlas");
    ASSERT_EQ(ks->skeletonBody.pages.size(), 2u);
    EXPECT_EQ(ks->skeletonBody.pages[1].width, 32);
    EXPECT_EQ(TpeWidth(ks->GetFrameTPE(1)), 32);
    // Past the atlas pages there is no entry, whatever the frame count says.
    EXPECT_EQ(ks->GetFrameTPE(2), nullptr);

    const CSprite* ns = Sprite_Get(2);
    ASSERT_NE(ns->nineSlice, nullptr);
    EXPECT_TRUE(ns->HasNineSlice());
    EXPECT_EQ(ns->nineSlice->right, 3);
    EXPECT_EQ(ns->nineSlice->tileMode[4], 4);
    ASSERT_NE(ns->sequence, nullptr) << "the sequence that plays its frames";
    EXPECT_EQ(ns->xOrigin, 3) << "the origin is the sequence's";
    EXPECT_EQ(ns->yOrigin, 9);
    // Both keys, at frames 0 and 1, must survive the load.
    EXPECT_EQ(SequenceTrack_GetKeyCount(ns->sequence->tracks.at(0)), 2);
}

// The texts "j" and "a" are neither JSON nor an atlas. The load must still succeed, with the error
// printed to the console under the sprite's name.
TEST_F(SpriteLoad, AnInvalidSkeletonIsReportedAndKept) {
    SpriteRecord k = SpriteGame_Bitmap(file, "skel", 8, 8);
    k.kind = SPRITE_KIND_SKELETON;
    k.skeleton = datafile::SpriteSkeleton{1, "j", "a", {{16, 16}}};
    file.AddSprite(k);
    CaptureConsole capture;
    tagIConsole* saved = RunnerConsole;
    RunnerConsole = &capture;
    const bool loaded = Load();
    // Put back before the first assertion: a failed ASSERT returns at once and would leave the
    // global pointing at the local capture.
    RunnerConsole = saved;
    const std::string& out = capture.text;
    ASSERT_TRUE(loaded);
    EXPECT_NE(out.find(std::string(77, '!') + "\n" + std::string(77, '!') +
                       "\nSpine Error Detected: skel - "),
              std::string::npos)
        << out;
    ASSERT_NE(Sprite_Get(0), nullptr);
    // The page sizes are kept even though the skeleton's texts could not be used.
    EXPECT_EQ(Sprite_Get(0)->skeletonBody.pages[0].height, 16);
}

// Entries whose counts, masks or offsets do not fit their data are refused.
TEST_F(SpriteLoad, EntriesThatDoNotFitAreRefused) {
    SpriteRecord s = Frames(file, SpriteGame_Bitmap(file, "spr", 16, 4), 2);
    // A 16 x 4 box needs 2 bytes a row for 4 rows, so 8 bytes a mask.
    s.masks = {std::vector<uint8_t>(8, 0xFF), std::vector<uint8_t>(8, 0xFF)};
    file.AddSprite(s);
    const std::vector<uint8_t> good = Bytes();
    const uint32_t chunk = SpriteGame_ChunkData(good, "SPRT");
    ASSERT_NE(chunk, 0u);
    // The chunk starts with the sprite count, followed by the entry offsets, which count from the
    // start of the file.
    const uint32_t entry = SpriteGame_U32(good, chunk + 4);
    const uint32_t body = entry + 0x54; // version 3: frame count, frames, mask count
    // Each case overwrites one 32-bit field. The mask count is at body + 12, after the frame count
    // and two frame offsets. A box bottom of 4000 asks for 4001 rows of 2 bytes, the 8002 in the
    // message, and a box right of -5 lies left of the box's left edge, 0.
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
        const char* text;
    } cases[] = {
        {"slot count", chunk, 1000000, "the sprite table"},
        {"entry offset", chunk + 4, 0xFFFFFF00u, "a sprite entry"},
        {"frame count", body, 100000, "frame list"},
        {"negative frames", body, uint32_t(-3), "sprite spr has -3 frames"},
        {"frame entry", body + 4, 0xFFFFFFF0u, "a texture-page entry"},
        {"mask count", body + 12, 50, "a sprite's masks"},
        {"mask box", entry + 0x14, 4000, "a mask of sprite spr (8002 bytes)"},
        {"empty box", entry + 0x10, uint32_t(-5), "has masks but an empty bounding box"},
        {"negative size", entry + 0x04, uint32_t(-16), "sprite spr has the size -16 x 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes again, so that only the field named by the case is wrong.
        std::vector<uint8_t> bad = good;
        SpriteGame_PutU32(bad, c.at, c.value);
        const std::string error = LoadBytes(bad);
        EXPECT_NE(error.find("Chunk SPRT: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        // Drops what the refused load may have left in the sprite table before the next case
        // loads.
        Sprite_FreeAll();
    }
    // The unchanged bytes load, so the refusals above come from the changed fields, and a refused
    // file doesn't stop a later load.
    EXPECT_EQ(LoadBytes(good), "(loaded)");
}

} // namespace
