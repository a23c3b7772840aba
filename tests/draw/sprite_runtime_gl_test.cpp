// Run-time sprites from image files of the file areas on real OpenGL: strips cut into frames,
// background removal and origins, where files are looked for, refusals, replacing and deleting.
// The images are made by PIL; drawn frames are read back from a surface.
#include "tests/draw/sprite_runtime_fixture.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "tests/support/script_error.h"

namespace {

// Gives a header of four 32-bit words followed by one word for each pixel, all in the same colour.
// A 64 x 64 image takes 16 + 64 * 64 * 4 = 16400 bytes.
std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> bytes;
    // Words are split by shifts, low byte first, so the bytes come out the same whatever the byte
    // order of the machine.
    for (uint32_t word : {0x20574152u, width, height, 0u})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    // The low byte goes first here too, so a colour such as kRed (0xFF0000FF) is stored as FF 00
    // 00 FF: red, green, blue, alpha.
    for (uint32_t p = 0; p < width * height; ++p)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(rgba >> (8 * i)));
    return bytes;
}

// A pixel of the surface and the colour it must have after a draw, with alpha in the top byte and
// red in the lowest, as in the fixture's constants.
struct Probe {
    int32_t x, y;
    uint32_t colour;
};

// Each case loads its file into a new sprite, draws one frame on a cleared surface and checks
// pixels on both sides of the frame's edges. A wrong frame width shows up as a neighbour's colour
// at x = 33, or x = 20 for the gif.
TEST_F(SpriteRuntimeTest, StripsAreCutIntoFramesOfEqualWidth) {
    struct Case {
        const char* file;
        double frames;
        // May lie outside the frames and then wraps round: with three frames, 4 draws frame 1 and
        // -1 draws frame 2.
        double drawn; // frame passed to draw_sprite
        std::vector<Probe> probes;
    };
    // strip.png: 100 wide in three 33-wide frames (the last column dropped), each transparent
    // in its first 3 columns and 2 rows. strip.gif: 40 wide in two frames.
    const Case cases[] = {
        {"strip.png", 3, 0, {{2, 5, kNone}, {3, 1, kNone}, {3, 2, kRed}, {32, 9, kRed},
                             {33, 5, kNone}, {3, 10, kNone}}},
        {"strip.png", 3, 1, {{3, 2, kGreen}, {32, 9, kGreen}, {33, 5, kNone}}},
        {"strip.png", 3, 2, {{3, 2, kBlue}, {32, 9, kBlue}, {33, 5, kNone}}},
        {"strip.png", 3, 4, {{3, 2, kGreen}}},
        {"strip.png", 3, -1, {{3, 2, kBlue}}},
        {"strip.gif", 2, 0, {{0, 0, kYellow}, {19, 9, kYellow}, {20, 0, kNone}}},
        {"strip.gif", 2, 1, {{0, 0, kMagenta}, {19, 9, kMagenta}, {20, 0, kNone}}},
        // No frame count: one frame of the whole image, the white column included; drawn 40
        // to the left so that column 99 lands on 59.
        {"strip.png", 0, 0, {{59, 5, kWhite}, {20, 5, kGreen}, {26, 5, kNone}, {60, 5, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " frames " + std::to_string(c.frames) + " drawn " +
                     std::to_string(c.drawn));
        auto sprite = Add(c.file, c.frames);
        // These two checks stop the test, since drawing with a refused reference of -1 would only
        // add misleading failures.
        ASSERT_EQ(sprite->v.Kind(), VALUE_REF);
        ASSERT_GE(sprite->v.v32, 0);
        // The surface is 64 wide and the whole image 100, so at x = -40 columns 40 to 99 land on 0
        // to 59. The probe at 20 is then column 60, in the green part (33 to 65), and the one at
        // 26 is column 66, the first of the blue part's transparent columns.
        DrawFrame(&sprite->v, c.drawn, c.frames == 0 ? -40 : 0, 0);
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(TakeError(), "");
    }
}

// The same image is loaded twice, first kept whole and then with its background removed, and drawn
// at the same place, so the two sets of probes differ only by the removal.
TEST_F(SpriteRuntimeTest, BackgroundRemovalKeysTheBottomLeftColourAndOriginsShiftTheFrame) {
    // keyed.png: cyan with an orange square over (2, 2)-(5, 5); origin (2, 2) drawn at (10, 10).
    auto kept = Add("keyed.png", 1, 0, 2, 2);
    DrawFrame(&kept->v, 0, 10, 10);
    // The origin is subtracted from the draw position: image pixel (0, 0) lands on (10 - 2, 10 -
    // 2) = (8, 8), and the square covers (10, 10) to (13, 13).
    EXPECT_EQ(At(8, 8), kCyan);
    EXPECT_EQ(At(10, 10), kOrange);
    EXPECT_EQ(At(13, 13), kOrange);
    EXPECT_EQ(At(15, 15), kCyan);
    // This would be image pixel (8, 8), one past the last row and column of the 8 x 8 image.
    EXPECT_EQ(At(16, 16), kNone);

    auto keyed = Add("keyed.png", 1, 1, 2, 2);
    DrawFrame(&keyed->v, 0, 10, 10);
    // Pixels of the key colour turn fully transparent, while the orange ones keep their colour and
    // alpha.
    EXPECT_EQ(At(8, 8), kNone);
    EXPECT_EQ(At(10, 10), kOrange);
    EXPECT_EQ(At(13, 13), kOrange);
    // Image pixel (6, 6), the first cyan one beyond the square's corner, is cleared like the
    // border at the other side.
    EXPECT_EQ(At(14, 14), kNone);
}

TEST_F(SpriteRuntimeTest, FilesComeFromTheSaveAreaFirstThenTheBundle) {
    // A move and not a copy: the file is then absent from the save area, so a successful load
    // proves that the bundle is searched as well.
    std::filesystem::rename(FileAreas::SaveFolder() + "grey.jpg",
                            FileAreas::GameFolder() + "grey.jpg");
    // A bundle file of the same name as a save-area file is not read.
    std::filesystem::copy_file(FileAreas::SaveFolder() + "strip.gif",
                               FileAreas::GameFolder() + "keyed.png");
    auto grey = Add("grey.jpg", 1);
    ASSERT_GE(grey->v.v32, 0);
    DrawFrame(&grey->v, 0, 0, 0);
    // The probes are the first and last pixels of a 16 x 12 image; their colour field is not used.
    // JPEG is lossy, so each channel may be off by 3 from the grey of 128.
    for (Probe p : {Probe{0, 0, 0}, Probe{15, 11, 0}}) {
        const uint32_t c = At(p.x, p.y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((c >> shift) & 0xFF), 128, 3) << std::hex << c;
        // JPEG carries no alpha, so the loaded pixels must come out opaque.
        EXPECT_EQ(c >> 24, 0xFFu);
    }
    EXPECT_EQ(At(16, 0), kNone);
    EXPECT_EQ(At(0, 12), kNone);

    auto keyed = Add("keyed.png", 1);
    DrawFrame(&keyed->v, 0, 0, 0);
    // The bundle's keyed.png really holds strip.gif, whose first pixel is yellow, so cyan shows
    // that the save area's file was read.
    EXPECT_EQ(At(0, 0), kCyan);
}

// Loads one good sprite, then names that must be refused, then another good one. The index of the
// last shows whether a refusal used up a slot.
TEST_F(SpriteRuntimeTest, FilesThatCannotBeLoadedGiveMinusOneAndNoSlot) {
    auto first = Add("strip.gif", 2);
    ASSERT_GE(first->v.v32, 0);
    // A loadable image is written outside the two areas as the target of the climbing name below,
    // so that name does not stand for a missing image.
    FileAreas::WriteFile(FileAreas::Root() + "/outside/strip.png",
                         FileAreas::ReadFile(FileAreas::SaveFolder() + "strip.png"));
    for (const char* name : {"missing.png", "bad.png", "notes.txt", "../../outside/strip.png",
                             "/etc/passwd", "HTTP://127.0.0.1:9/strip.png", ""}) {
        auto refused = Add(name, 1);
        // A refusal still returns a sprite reference, with index -1, so scripts can test the
        // result without checking its type first.
        EXPECT_EQ(refused->v.Kind(), VALUE_REF) << name;
        EXPECT_EQ(refused->v.v32, -1) << name;
    }
    // The return value is the only sign of a refusal: no script error is raised for any of the
    // names.
    EXPECT_EQ(TakeError(), "");
    auto next = Add("strip.png", 3);
    // Seven names were refused in between, yet the index is the very next one and only two sprites
    // are live.
    EXPECT_EQ(next->v.v32, first->v.v32 + 1);
    EXPECT_EQ(Sprite_CountLive(), 2);
}

// Follows one slot through its life: loaded, replaced, replaced in vain, deleted. The steps depend
// on each other, since each checks what the one before left in the slot.
TEST_F(SpriteRuntimeTest, ReplacingKeepsIndexAndNameAndDeletingEmptiesTheSlot) {
    auto sprite = Add("strip.gif", 2);
    const int32_t index = sprite->v.v32;
    // Kept as a string of its own, because it is still needed for the look-up after the sprite is
    // deleted.
    const std::string name = Sprite_GetName(index);
    EXPECT_EQ(name, "__newsprite" + std::to_string(index));

    TV file = Str("strip.png"), three = Real(3), zero = Real(0);
    auto replaced = Call("sprite_replace", {&sprite->v, &file, &three, &zero, &zero, &zero, &zero});
    // The result is a success flag, not a sprite reference: 1 here, and 0 for the missing file
    // further down.
    EXPECT_EQ(replaced->v.v32, 1);
    EXPECT_EQ(Sprite_GetName(index), name);
    EXPECT_EQ(Sprite_Find(name.c_str()), index);
    // Frame 1 was magenta in strip.gif and is green in strip.png, so the old frames are really
    // gone.
    DrawFrame(&sprite->v, 1, 0, 0);
    EXPECT_EQ(At(3, 2), kGreen);
    // Replaced sprites are precise, but masks are made only for transparent ones.
    for (double removeBack : {0, 1}) {
        TV r = Real(removeBack);
        Call("sprite_replace", {&sprite->v, &file, &three, &r, &zero, &zero, &zero});
        auto info = Call("sprite_get_info", {&sprite->v});
        // Both passes report a precise sprite; only the mask count tells them apart, with one mask
        // for each of the three frames when the background is removed.
        EXPECT_EQ(Num(&info->v, "use_mask"), 1);
        EXPECT_EQ(Num(&info->v, "num_masks"), removeBack > 0 ? 3 : 0) << removeBack;
    }

    // A failed replacement keeps the frames.
    TV missing = Str("missing.png");
    auto failed = Call("sprite_replace", {&sprite->v, &missing, &three, &zero, &zero, &zero, &zero});
    EXPECT_EQ(failed->v.v32, 0);
    // Frame 2 exists only in strip.png, as the gif had two frames. Blue here means the last good
    // replacement is still in place.
    DrawFrame(&sprite->v, 2, 0, 0);
    EXPECT_EQ(At(3, 2), kBlue);

    EXPECT_EQ(Number(Call("sprite_delete", {&sprite->v})), 1);
    EXPECT_EQ(Sprite_Find(name.c_str()), -1);
    EXPECT_EQ(Sprite_CountLive(), 0);
    // A second deletion is not silently ignored like a refused file: the stale reference raises a
    // script error.
    Call("sprite_delete", {&sprite->v});
    EXPECT_NE(TakeError().find("invalid reference to (sprite)"), std::string::npos);
    // The slot is not reused.
    auto after = Add("strip.gif", 2);
    // Indices go on counting after a deletion, so an old reference to the deleted sprite does not
    // come to mean the new one.
    EXPECT_EQ(after->v.v32, index + 1);
}

// Checks every kind of value the info struct holds: numbers, the name, members left undefined and
// the frame array. It then looks at how the box follows the visible pixels of other images.
TEST_F(SpriteRuntimeTest, InfoDescribesARunTimeSpriteAndEachOfItsFrames) {
    auto sprite = Add("strip.png", 3, 0, 5, 4);
    auto info = Call("sprite_get_info", {&sprite->v});
    const RValue* s = &info->v;
    ASSERT_EQ(s->Kind(), VALUE_OBJECT);
    // The box edges are inclusive and follow the visible pixels: with 3 clear columns and 2 clear
    // rows in a 33 x 10 frame, it runs from (3, 2) to (32, 9). The width is 100 / 3 rounded down.
    const std::pair<const char*, double> numbers[] = {
        {"width", 33},         {"height", 10},         {"xoffset", 5},
        {"yoffset", 4},        {"transparent", 0},     {"smooth", 0},
        {"preload", 1},        {"type", 0},            {"bbox_left", 3},
        {"bbox_top", 2},       {"bbox_right", 32},     {"bbox_bottom", 9},
        {"num_subimages", 3},  {"frame_speed", 1},     {"frame_type", -1},
        {"use_mask", 0},       {"rotated_bounds", 0},  {"num_masks", 0},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(Num(s, name), value) << name;
    EXPECT_EQ(std::string(RValue_GetText(Member(s, "name"))),
              "__newsprite" + std::to_string(sprite->v.v32));
    for (const char* undefinedKey : {"frame_info", "messages", "nineslice"}) {
        const RValue* m = Member(s, undefinedKey);
        // The member must be present and hold undefined; a missing one would give null here, which
        // a script would see differently.
        ASSERT_NE(m, nullptr) << undefinedKey;
        EXPECT_EQ(m->Kind(), VALUE_UNDEFINED) << undefinedKey;
    }
    const RValue* frames = Member(s, "frames");
    ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
    ASSERT_EQ(frames->pRefArray->Length(), 3);
    std::vector<double> textures;
    for (int32_t i = 0; i < 3; ++i) {
        const RValue* f = frames->pRefArray->Item(i);
        // Frames cut at run time are not trimmed or packed: each entry starts at (0, 0) of its
        // texture and its crop equals the full frame.
        const std::pair<const char*, double> whole[] = {
            {"x", 0},           {"y", 0},              {"w", 33},
            {"h", 10},          {"x_offset", 0},       {"y_offset", 0},
            {"crop_width", 33}, {"crop_height", 10},   {"original_width", 33},
            {"original_height", 10},
        };
        for (const auto& [name, value] : whole)
            EXPECT_EQ(Num(f, name), value) << "frame " << i << " " << name;
        textures.push_back(Num(f, "texture"));
    }
    // Each frame has its own texture.
    EXPECT_NE(textures[0], textures[1]);
    EXPECT_NE(textures[1], textures[2]);

    // Background removal is the sprite's transparent flag; the box shrinks to the square.
    auto keyed = Add("keyed.png", 1, 1);
    auto keyedInfo = Call("sprite_get_info", {&keyed->v});
    // The strip loaded without removal reported 0 for this flag above.
    EXPECT_EQ(Num(&keyedInfo->v, "transparent"), 1);
    for (const char* edge : {"bbox_left", "bbox_top"})
        EXPECT_EQ(Num(&keyedInfo->v, edge), 2) << edge;
    for (const char* edge : {"bbox_right", "bbox_bottom"})
        EXPECT_EQ(Num(&keyedInfo->v, edge), 5) << edge;

    // Without a visible pixel the automatic box is left beyond right, top below bottom.
    auto clear = Add("clear.png", 1);
    auto clearInfo = Call("sprite_get_info", {&clear->v});
    // Taken as inclusive edges, this box has a width of 0 - 3 + 1 = -2 and a height of 0 - 2 + 1 =
    // -1, so code that derives a size from it must allow for values below zero.
    const std::pair<const char*, double> empty[] = {
        {"bbox_left", 3}, {"bbox_top", 2}, {"bbox_right", 0}, {"bbox_bottom", 0}};
    for (const auto& [edge, value] : empty)
        EXPECT_EQ(Num(&clearInfo->v, edge), value) << edge;

    Call("sprite_delete", {&sprite->v});
    Call("sprite_get_info", {&sprite->v});
    EXPECT_NE(TakeError().find("invalid reference to (sprite)"), std::string::npos);
}

// Uses plain Load and not LoadGame, as no image file is read after the game is loaded.
TEST_F(SpriteRuntimeTest, InfoOfADataFileSpriteGivesItsTrimmedFrames) {
    datafile::DataFileWriter w;
    w.AddTexturePage({0, 0, 64, 64, 0, RawImage(64, 64, 0xFFFFFFFF)});
    datafile::SpriteRecord s;
    s.name = "spr_trimmed";
    s.width = 16;
    s.height = 12;
    s.bboxLeft = 2;
    s.bboxTop = 1;
    s.bboxRight = 13;
    s.bboxBottom = 10;
    s.collisionKind = 0;
    // Both frames are 12 x 10 cuts of the same page, at x = 0 and x = 20. They sit at (2, 1) in a
    // 16 x 12 frame, which gives the inclusive box (2, 1) to (13, 10) set above.
    for (int16_t k = 0; k < 2; ++k) {
        datafile::PageEntryRecord e;
        e.x = int16_t(20 * k);
        e.y = 8;
        e.width = e.targetWidth = 12;
        e.height = e.targetHeight = 10;
        e.xOffset = 2;
        e.yOffset = 1;
        e.frameWidth = 16;
        e.frameHeight = 12;
        // The sprite refers to page entries by the index the writer returns, so the entries must
        // be added before the sprite record.
        s.frames.push_back(int32_t(w.AddPageEntry(e)));
    }
    w.AddSprite(s);
    Load(w);
    TV zero = Real(0), one = Real(1);
    auto info = Call("sprite_get_info", {&zero});
    EXPECT_EQ(std::string(RValue_GetText(Member(&info->v, "name"))), "spr_trimmed");
    EXPECT_EQ(Num(&info->v, "num_subimages"), 2);
    const RValue* frames = Member(&info->v, "frames");
    ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
    ASSERT_EQ(frames->pRefArray->Length(), 2);
    // The second frame is the telling one: its x of 20 could not come from the first entry or from
    // a default of 0.
    const RValue* second = frames->pRefArray->Item(1);
    const std::pair<const char*, double> trimmed[] = {
        {"x", 20},          {"y", 8},             {"w", 12},
        {"h", 10},          {"x_offset", 2},      {"y_offset", 1},
        {"crop_width", 12}, {"crop_height", 10},  {"original_width", 16},
        {"original_height", 12},
    };
    for (const auto& [name, value] : trimmed)
        EXPECT_EQ(Num(second, name), value) << name;
    // The trimmed frame covers part of its frame.
    const std::vector<double> uvs = Reals(Call("sprite_get_uvs", {&zero, &one}));
    // Stops the test before elements 4 and 6 are read from a shorter array.
    ASSERT_EQ(uvs.size(), 8u);
    // Element 4 is the count of pixels trimmed from the left, and element 6 the share of the
    // frame's width that is left: 12 / 16 = 0.75.
    EXPECT_EQ(uvs[4], 2);
    EXPECT_FLOAT_EQ(float(uvs[6]), 12.0f / 16.0f);
    EXPECT_EQ(TakeError(), "");
}

// A data file with one sprite "spr_page" of 16 x 12 whose only frame is a 12 x 10 white
// rectangle at (2, 1) of the frame.
void AddTrimmedSprite(datafile::DataFileWriter& w) {
    // The caller must still load the writer. As the only sprite in it, this one gets index 0,
    // which the tests below pass as `page`.
    w.AddTexturePage({0, 0, 64, 64, 0, RawImage(64, 64, 0xFFFFFFFF)});
    datafile::SpriteRecord s;
    s.name = "spr_page";
    s.width = 16;
    s.height = 12;
    s.collisionKind = 0;
    datafile::PageEntryRecord e;
    e.x = 20;
    e.y = 8;
    e.width = e.targetWidth = 12;
    e.height = e.targetHeight = 10;
    e.xOffset = 2;
    e.yOffset = 1;
    e.frameWidth = 16;
    e.frameHeight = 12;
    s.frames.push_back(int32_t(w.AddPageEntry(e)));
    w.AddSprite(s);
}

TEST_F(SpriteRuntimeTest, DuplicatesOfDataFileSpritesOwnTheirFramesAndTakeMergedFrames) {
    datafile::DataFileWriter w;
    AddTrimmedSprite(w);
    // LoadGame puts the made images back after the load; strip.gif could not be added below
    // without them.
    LoadGame(w);
    TV page = Real(0);
    auto copy = Call("sprite_duplicate", {&page});
    ASSERT_EQ(copy->v.Kind(), VALUE_REF);
    ASSERT_EQ(copy->v.v32, 1);
    DrawFrame(&copy->v, 0, 0, 0);
    // The rectangle covers x from 2 to 2 + 12 - 1 = 13 and y from 1 to 1 + 10 - 1 = 10. The probes
    // take two opposite corners and a pixel just outside them.
    EXPECT_EQ(At(1, 1), kNone);
    EXPECT_EQ(At(2, 1), kWhite);
    EXPECT_EQ(At(13, 10), kWhite);
    EXPECT_EQ(At(14, 10), kNone);
    EXPECT_EQ(At(13, 11), kNone);
    auto info = Call("sprite_get_info", {&copy->v});
    const RValue* frames = Member(&info->v, "frames");
    ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
    const RValue* own = frames->pRefArray->Item(0);
    // A whole-frame entry on a texture of its own.
    EXPECT_EQ(Num(own, "x_offset"), 0);
    // 16 and not 12: the copy holds the trimmed border as transparent pixels of its own.
    EXPECT_EQ(Num(own, "crop_width"), 16);
    EXPECT_NE(Num(own, "texture"), 0);
    // The record sets no box, yet the copy's matches the edges of the white rectangle.
    EXPECT_EQ(Num(&info->v, "bbox_left"), 2);
    EXPECT_EQ(Num(&info->v, "bbox_bottom"), 10);

    // strip.gif's two 20 x 10 frames are stretched to 16 x 12 and appended.
    auto gif = Add("strip.gif", 2);
    Call("sprite_merge", {&copy->v, &gif->v});
    EXPECT_EQ(TakeError(), "");
    auto merged = Call("sprite_get_info", {&copy->v});
    EXPECT_EQ(Num(&merged->v, "num_subimages"), 3);
    // The copy's own frame stays first, so frames 1 and 2 are those of the gif and the last is its
    // magenta one.
    DrawFrame(&copy->v, 2, 0, 0);
    EXPECT_EQ(At(0, 0), kMagenta);
    EXPECT_EQ(At(15, 11), kMagenta);
    EXPECT_EQ(At(16, 5), kNone);
    DrawFrame(&copy->v, 0, 0, 0);
    EXPECT_EQ(At(2, 1), kWhite);

    // The original still draws from its texture page, so it cannot take frames. The call raises an
    // error and leaves the frame count at 1.
    Call("sprite_merge", {&page, &gif->v});
    EXPECT_EQ(TakeError(), "sprite_merge() requires the destination sprite to have been either "
                           "duplicated or loaded dynamically");
    auto unchanged = Call("sprite_get_info", {&page});
    EXPECT_EQ(Num(&unchanged->v, "num_subimages"), 1);
}

TEST_F(SpriteRuntimeTest, AssignCopiesFramesAndAlphaComesFromTheSourceBrightness) {
    datafile::DataFileWriter w;
    AddTrimmedSprite(w);
    LoadGame(w);
    auto strip = Add("strip.png", 3);
    auto gif = Add("strip.gif", 2);
    // The destination comes first: the gif's sprite takes the strip's frames but keeps its slot
    // and its own name.
    Call("sprite_assign", {&gif->v, &strip->v});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Sprite_GetName(gif->v.v32), "__newsprite" + std::to_string(gif->v.v32));
    DrawFrame(&gif->v, 1, 0, 0);
    EXPECT_EQ(At(3, 2), kGreen);
    EXPECT_EQ(At(33, 2), kNone);

    // keyed.png: cyan (brightness 170) with an orange square (127) over (2, 2)-(5, 5); it covers
    // the first 8 x 8 pixels of each 33 x 10 frame, whose alpha it caps.
    auto keyed = Add("keyed.png", 1);
    // Brightness is the mean of the three channels: cyan gives (0 + 255 + 255) / 3 = 170 and
    // orange (255 + 128 + 0) / 3 = 127 rounded down. The single source frame is applied to each
    // frame of the strip.
    Call("sprite_set_alpha_from_sprite", {&strip->v, &keyed->v});
    EXPECT_EQ(TakeError(), "");
    for (double frame : {0.0, 2.0}) {
        DrawFrame(&strip->v, frame, 0, 0);
        const int shift = frame == 0 ? 0 : 16; // red or blue channel
        struct Expect {
            int32_t x, y, channel;
        };
        // Over transparent black the drawn channel shows the frame's alpha. (10, 5) lies beyond
        // the 8 x 8 source and stays at 255. (0, 0) was clear and stays 0 under cyan's 170, as
        // alpha is only ever lowered.
        for (Expect e : {Expect{3, 3, 127}, Expect{6, 3, 170}, Expect{3, 7, 170},
                         Expect{10, 5, 255}, Expect{0, 0, 0}}) {
            const uint32_t c = At(e.x, e.y);
            EXPECT_NEAR(int((c >> shift) & 0xFF), e.channel, 2) << e.x << "," << e.y;
        }
    }

    TV page = Real(0);
    Call("sprite_set_alpha_from_sprite", {&page, &keyed->v});
    EXPECT_EQ(TakeError(), "sprite_set_alpha_from_sprite() requires the destination sprite to "
                           "have been duplicated");
    // The source needs pixels of its own as well, so a data-file sprite is refused on either side,
    // each with its own message.
    Call("sprite_set_alpha_from_sprite", {&strip->v, &page});
    EXPECT_EQ(TakeError(), "sprite_set_alpha_from_sprite() requires the source sprite to have "
                           "been duplicated");
    // The data-file sprite shares its entries with an assigned copy.
    Call("sprite_assign", {&gif->v, &page});
    DrawFrame(&gif->v, 0, 0, 0);
    EXPECT_EQ(At(2, 1), kWhite);
    EXPECT_EQ(At(1, 1), kNone);
}

TEST_F(SpriteRuntimeTest, SurfaceRectanglesBecomeSpritesAndAppendedFrames) {
    // An 8 x 6 surface of opaque blue with a green pixel at (7, 5).
    TV w = Real(8), h = Real(6);
    auto source = Call("surface_create", {&w, &h});
    // Script colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue here.
    TV blue = Real(0xFF0000), one = Real(1), zero = Real(0);
    TV c7 = Real(7), c5 = Real(5), green = Real(0x00FF00);
    Call("surface_set_target", {&source->v});
    Call("draw_clear_alpha", {&blue, &one});
    Call("draw_point_colour", {&c7, &c5, &green});
    Call("surface_reset_target");

    // Every sprite made here has its origin at (1, 2), so a draw at (1, 2) puts frame pixel (0, 0)
    // on surface pixel (0, 0).
    auto sprite = [&](double x, double y, double sw, double sh) {
        TV px = Real(x), py = Real(y), pw = Real(sw), ph = Real(sh), xo = Real(1), yo = Real(2);
        return Call("sprite_create_from_surface",
                    {&source->v, &px, &py, &pw, &ph, &zero, &zero, &xo, &yo});
    };
    auto whole = sprite(0, 0, 8, 6);
    ASSERT_GE(whole->v.v32, 0);
    auto info = Call("sprite_get_info", {&whole->v});
    EXPECT_EQ(Num(&info->v, "width"), 8);
    EXPECT_EQ(Num(&info->v, "height"), 6);
    EXPECT_EQ(Num(&info->v, "xoffset"), 1);
    EXPECT_EQ(Num(&info->v, "use_mask"), 1);
    DrawFrame(&whole->v, 0, 11, 12);
    EXPECT_EQ(At(10, 10), kBlue);
    // The green pixel (7, 5) moves by (11 - 1, 12 - 2) to (17, 15), which shows that the rows are
    // not flipped.
    EXPECT_EQ(At(17, 15), kGreen);
    EXPECT_EQ(At(18, 15), kNone);

    // Reaching outside: the part beyond the surface is transparent.
    auto corner = sprite(-2, -2, 4, 4);
    DrawFrame(&corner->v, 0, 1, 2);
    // The rectangle starts at -2, so frame columns and rows 0 and 1 lie off the surface, and frame
    // pixel (2, 2) is the surface's (0, 0).
    EXPECT_EQ(At(1, 1), kNone);
    EXPECT_EQ(At(2, 2), kBlue);
    EXPECT_EQ(At(3, 3), kBlue);

    // An empty rectangle appends no sprite.
    auto empty = sprite(0, 0, 0, 6);
    EXPECT_EQ(empty->v.v32, -1);
    auto next = Add("strip.gif", 2);
    // The index follows that of `corner` directly, so the empty rectangle took no slot.
    EXPECT_EQ(next->v.v32, corner->v.v32 + 1);

    // A frame taken from the 2 x 1 rectangle at (6, 5) is stretched over the 8 x 6 frame.
    TV x6 = Real(6), y5 = Real(5), two = Real(2);
    Call("sprite_add_from_surface", {&whole->v, &source->v, &x6, &y5, &two, &one, &zero, &zero});
    EXPECT_EQ(TakeError(), "");
    auto grown = Call("sprite_get_info", {&whole->v});
    EXPECT_EQ(Num(&grown->v, "num_subimages"), 2);
    DrawFrame(&whole->v, 1, 1, 2);
    // The two source pixels, blue and green, each fill 8 / 2 = 4 columns and all 6 rows. The
    // colours meet sharply between columns 3 and 4, as smoothing is off.
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(3, 5), kBlue);
    EXPECT_EQ(At(4, 0), kGreen);
    EXPECT_EQ(At(7, 5), kGreen);
}

TEST_F(SpriteRuntimeTest, FramesFromSurfacesNeedCpuFramesAndRgbaSurfaces) {
    datafile::DataFileWriter w;
    AddTrimmedSprite(w);
    LoadGame(w);
    TV size = Real(4), zero = Real(0);
    // Hides the fixture's member of the same name; DrawFrame and At would still use the member,
    // but neither is called in this test.
    auto surface = Call("surface_create", {&size, &size});
    TV page = Real(0);
    Call("sprite_add_from_surface", {&page, &surface->v, &zero, &zero, &size, &size, &zero, &zero});
    EXPECT_EQ(TakeError(), "sprite_add_from_surface() requires the destination sprite to have "
                           "been duplicated");
    auto copy = Call("sprite_duplicate", {&page});
    Call("sprite_add_from_surface", {&copy->v, &surface->v, &zero, &zero, &size, &size, &zero, &zero});
    EXPECT_EQ(TakeError(), "");
    // The struct is a temporary that lives to the end of the statement, which is long enough
    // because Num returns a plain number.
    EXPECT_EQ(Num(&Call("sprite_get_info", {&copy->v})->v, "num_subimages"), 2);

    // A float surface gives no bitmap: the new sprite stays empty.
    TV r32 = Real(10);
    auto floats = Call("surface_create", {&size, &size, &r32});
    auto made = Call("sprite_create_from_surface",
                     {&floats->v, &zero, &zero, &size, &size, &zero, &zero, &zero, &zero});
    // Unlike an empty rectangle, this call does take a slot and returns a valid index, with no
    // frames in it.
    ASSERT_GE(made->v.v32, 0);
    EXPECT_EQ(Num(&Call("sprite_get_info", {&made->v})->v, "num_subimages"), 0);

    // A frame held by the float surface's texture cannot be read back for an automatic box.
    const int32_t onFloats = Sprite_CreateNew();
    CSprite* s = Sprite_Get(onFloats);
    // The sprite is put together by hand to get a frame that lies on a float texture. The entry
    // goes into ownedTPEs and frameTPEs alike: the first list, with ownsTPEs set, records
    // ownership, and the second is what frame 0 refers to.
    auto* entry = new TPE{0, 0, 4, 4, 0, 0, 4, 4, 4, 4,
                          int16_t(GR_Surface_GetTexture(int32_t(floats->v.v32)))};
    s->ownedTPEs.push_back(entry);
    s->frameTPEs.push_back(entry);
    s->ownsTPEs = true;
    s->frameCount = 1;
    s->width = s->height = 4;
    // Starts in another mode than the automatic one, 0, so that the call below is a real change
    // and has to look at the frame's pixels.
    s->bboxMode = 1;
    TV held = Real(onFloats);
    Call("sprite_set_bbox_mode", {&held, &zero});
    EXPECT_EQ(TakeError(), "GenerateBitmapDataForFrame() - can't use texture with format "
                           "surface_r32float, must be surface_rgba8unorm");
}

} // namespace
