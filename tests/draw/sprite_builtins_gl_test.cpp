// The sprite built-ins of the resource group on real OpenGL: the nine-slice struct and its
// properties, queries and setters, masks after box changes, saving frames as PNG (read back by
// PIL), sprite_add_ext through the job manager, and sprites from addresses on a loopback server.
#include "runner/code/extensions/extension_interface.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite_add_url.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/extensions/runner_interface.h"
#include "tests/draw/sprite_async_fixture.h"
#include "tests/support/python_peer.h"
#include "tests/support/script_error.h"

#include <algorithm>
#include <functional>

namespace {

using SpriteBuiltinsTest = SpriteAsyncTest;

// A property of a struct read or written as a script does.
std::unique_ptr<TV> PropRead(VVObjectBase* o, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    // The result is owned by the caller, so it can be handed straight to Number or Reals. With the
    // default index the whole property is read. A given index, even -1, goes to the element check,
    // as the error table of the property test relies on.
    auto out = std::make_unique<TV>();
    Variable_GetFromObject(o, Variable_GetIdOrAdd(name), index, &out->v, false, false);
    return out;
}

// The value is taken by copy, so a temporary such as Real(3) or an array literal stays alive while
// the setter works on the pointer to it.
void PropWrite(VVObjectBase* o, const char* name, TV value, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetOnObject(o, Variable_GetIdOrAdd(name), index, &value.v);
}

// The test checks identity by comparing object pointers and sharing by writing through the script
// property and reading the C++ field, so a struct rebuilt on each query would fail here.
TEST_F(SpriteBuiltinsTest, NineSliceStructsAttachToSpritesAndStayAliveWhileAttached) {
    // A game, so that the collector has its global object and container.
    datafile::DataFileWriter game;
    LoadGame(game);
    auto sprite = Add("keyed.png", 1, 1);
    CSprite* s = Sprite_Get(sprite->v.v32);
    auto first = Call("sprite_get_nineslice", {&sprite->v});
    ASSERT_EQ(first->v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(first->v.pObj->kind, OBJECT_KIND_NINESLICE);
    EXPECT_EQ(std::string(first->v.pObj->className), "NineSlice");
    // A second query has to return the same object. With a fresh struct per call, what a script
    // writes into one would not reach the sprite.
    EXPECT_EQ(Call("sprite_get_nineslice", {&sprite->v})->v.pObj, first->v.pObj);
    EXPECT_EQ(Member(&Call("sprite_get_info", {&sprite->v})->v, "nineslice")->pObj, first->v.pObj);
    PropWrite(first->v.pObj, "left", Real(3));
    EXPECT_EQ(s->nineSlice->left, 3);

    // Only the sprite holds the struct now; a collection keeps it.
    first.reset();
    GC_CollectAll();
    // An ASSERT, because the next line goes through the pointer.
    ASSERT_NE(s->nineSlice, nullptr);
    EXPECT_EQ(s->nineSlice->left, 3);

    // -1 removes it; a plain struct is refused and changes nothing; a new one is attached.
    TV none = Real(-1);
    EXPECT_EQ(Number(Call("sprite_set_nineslice", {&sprite->v, &none})), -1);
    EXPECT_EQ(s->nineSlice, nullptr);
    // The info struct serves as an object of the wrong kind. The sprite's struct was removed just
    // before, so a null pointer afterwards shows that nothing was attached.
    auto plain = Call("sprite_get_info", {&sprite->v});
    Call("sprite_set_nineslice", {&sprite->v, &plain->v});
    EXPECT_EQ(s->nineSlice, nullptr);
    EXPECT_NE(console.text.find("Invalid second argument passed to sprite_set_nineslice() - "
                                "should be a nineslice object\n"),
              std::string::npos);
    auto made = Call("sprite_nineslice_create");
    auto* data = static_cast<CNineSliceData*>(made->v.pObj);
    EXPECT_FALSE(data->enabled);
    EXPECT_EQ(data->right, 0);
    Call("sprite_set_nineslice", {&sprite->v, &made->v});
    // The struct is attached by pointer and not copied, so later writes through the script's own
    // reference reach the sprite as well.
    EXPECT_EQ(s->nineSlice, data);
    // The struct follows a sprite that is copied.
    auto copy = Call("sprite_duplicate", {&sprite->v});
    EXPECT_NE(Sprite_Get(copy->v.v32)->nineSlice, nullptr);
    // The duplicate must have a struct of its own. If both sprites shared one, changing a border
    // of the copy would change the source.
    EXPECT_NE(Sprite_Get(copy->v.v32)->nineSlice, data);
    // The refusal of the plain struct went to the console only; it must not have raised a script
    // error too.
    EXPECT_EQ(TakeError(), "");
}

// A data-file sprite's sequence gives sprite_get_info its frame timing, its messages in key and
// message order and its frames track; without messages the list is 0, without a sequence
// everything is undefined.
TEST_F(SpriteBuiltinsTest, SpriteInfoTakesTheTimingMessagesAndFramesOfTheSpritesSequence) {
    // Builds a keyframe with a single channel. Message keys and image keys have the same shape and
    // differ in what the channel carries: a list of messages or an image index.
    const auto key = [](float frame, float length, datafile::SequenceChannelRecord channel) {
        datafile::SequenceKeyframeRecord k;
        k.frame = frame;
        k.length = length;
        k.channels = {std::move(channel)};
        return k;
    };
    datafile::SequenceChannelRecord first, second, image0, image1;
    first.messages = {"a", "b"};
    second.messages = {"c"};
    image0.index = 0;
    image1.index = 1;
    auto timed = std::make_shared<datafile::SequenceRecord>();
    timed->playbackSpeed = 12;
    timed->playbackSpeedType = 1;
    timed->length = 6;
    datafile::SequenceTrackRecord frames;
    frames.type = "SpriteFramesTrack";
    // Two keys of length 3, at 0 and at 3, fill the sequence's length of 6 and show image 0 and
    // then image 1.
    frames.keys = {key(0, 3, image0), key(3, 3, image1)};
    timed->tracks = {frames};
    // The first key carries two messages and the second one, so the flat list that sprite_get_info
    // returns must have three entries, two of them at frame 2.
    timed->messages = {key(2, 0, first), key(5, 0, second)};
    auto quiet = std::make_shared<datafile::SequenceRecord>();
    // This sequence has a speed but neither messages nor tracks, which separates an empty sequence
    // from an absent one.
    quiet->playbackSpeed = 3;
    datafile::DataFileWriter game;
    // The order fixes the sprite indices used below: 0 has the full sequence, 1 the bare one, and
    // 2 a null pointer, so no sequence.
    for (const auto& sequence : {timed, quiet, std::shared_ptr<datafile::SequenceRecord>()}) {
        datafile::SpriteRecord sprite;
        sprite.name = "spr_" + std::to_string(game.Sprites().size());
        sprite.width = sprite.height = 8;
        // The sprite's own speed and type differ from what any of the three queries expects, so a
        // value taken from the sprite record instead of the sequence would show up.
        sprite.playbackSpeed = 99;
        sprite.playbackSpeedType = 0;
        sprite.sequence = sequence;
        game.AddSprite(sprite);
    }
    LoadGame(game);
    const auto info = [&](double index) {
        TV sprite = Real(index);
        return Call("sprite_get_info", {&sprite});
    };
    // The result has to stay in a named variable, since t and the array pointers taken from it
    // below point into it.
    const auto timedInfo = info(0);
    const RValue* t = &timedInfo->v;
    EXPECT_EQ(Num(t, "frame_speed"), 12);
    EXPECT_EQ(Num(t, "frame_type"), 1);
    const RValue* messages = Member(t, "messages");
    ASSERT_TRUE(messages && messages->Kind() == VALUE_ARRAY);
    // Expected entries in key order, and within a key in message order: key 2 holds a and b, key 5
    // holds c.
    const std::pair<double, const char*> said[] = {{2, "a"}, {2, "b"}, {5, "c"}};
    ASSERT_EQ(messages->pRefArray->Length(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const RValue* m = messages->pRefArray->Item(i);
        EXPECT_EQ(Num(m, "frame"), said[i].first) << i;
        EXPECT_EQ(TextOf(Member(m, "message")), said[i].second) << i;
    }
    const RValue* timing = Member(t, "frame_info");
    ASSERT_TRUE(timing && timing->Kind() == VALUE_ARRAY);
    ASSERT_EQ(timing->pRefArray->Length(), 2);
    // The second key starts at frame 3, lasts 3 and shows image 1.
    EXPECT_EQ(Num(timing->pRefArray->Item(1), "frame"), 3);
    EXPECT_EQ(Num(timing->pRefArray->Item(1), "duration"), 3);
    EXPECT_EQ(Num(timing->pRefArray->Item(1), "image_index"), 1);

    const auto quietInfo = info(1);
    EXPECT_EQ(Num(&quietInfo->v, "frame_speed"), 3);
    EXPECT_EQ(Num(&quietInfo->v, "messages"), 0) << "no messages: the number 0";
    EXPECT_EQ(Member(&quietInfo->v, "frame_info")->Kind(), VALUE_UNDEFINED) << "no frames track";

    const auto plainInfo = info(2);
    // Without a sequence the answers are 1 and -1; the 99 and 0 of the sprite record are not used
    // as a fallback.
    EXPECT_EQ(Num(&plainInfo->v, "frame_speed"), 1);
    EXPECT_EQ(Num(&plainInfo->v, "frame_type"), -1);
    EXPECT_EQ(Member(&plainInfo->v, "messages")->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Member(&plainInfo->v, "frame_info")->Kind(), VALUE_UNDEFINED);
}

TEST_F(SpriteBuiltinsTest, NineSlicePropertiesConvertCheckAndReport) {
    // The data file's nine-slice settings read through the same properties.
    datafile::DataFileWriter game;
    datafile::SpriteRecord panel;
    panel.name = "spr_panel";
    panel.width = panel.height = 8;
    // The four borders all differ, so reading 4 for the bottom one shows that it was not mixed up
    // with another border.
    panel.nineSlice = datafile::SpriteNineSlice{1, 2, 3, 4, true, {0, 1, 2, 3, 4}};
    game.AddSprite(panel);
    LoadGame(game);
    // The panel is the only sprite in the game's data, so its index is 0.
    TV zero = Real(0);
    auto stored = Call("sprite_get_nineslice", {&zero});
    ASSERT_EQ(stored->v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Number(PropRead(stored->v.pObj, "bottom")), 4);
    EXPECT_EQ(Number(PropRead(stored->v.pObj, "enabled")), 1);
    EXPECT_EQ(Reals(PropRead(stored->v.pObj, "tilemode")), (std::vector<double>{0, 1, 2, 3, 4}));

    auto made = Call("sprite_nineslice_create");
    VVObjectBase* n = made->v.pObj;
    // A second view of the same object: the script properties go through n, the stored fields are
    // read through data, and so a conversion can be checked from both sides.
    auto* data = static_cast<CNineSliceData*>(n);
    for (const char* border : {"left", "top", "right", "bottom"}) {
        PropWrite(n, border, Real(4));
        EXPECT_EQ(Number(PropRead(n, border)), 4) << border;
    }
    PropWrite(n, "enabled", Real(1));
    EXPECT_TRUE(data->enabled);
    EXPECT_EQ(Number(PropRead(n, "enabled")), 1);
    EXPECT_EQ(Reals(PropRead(n, "tilemode")), (std::vector<double>{0, 0, 0, 0, 0}));

    // An array stores its first five entries; a mode outside 0..4 becomes stretch, reported.
    PropWrite(n, "tilemode", TV{1, 2, 9, 3, 4, 7});
    // Traced by position: 1 and 2 are kept, 9 is out of range and becomes 0, 3 and 4 are kept, and
    // the sixth entry, 7, is dropped.
    EXPECT_EQ(Reals(PropRead(n, "tilemode")), (std::vector<double>{1, 2, 0, 3, 4}));
    EXPECT_NE(console.text.find("Invalid mode (9) passed to tilemode property in nineslice, "
                                "defaulting to stretch mode\n"),
              std::string::npos);
    // One entry is stored unchecked.
    PropWrite(n, "tilemode", Real(9), 2);
    EXPECT_EQ(data->tileMode[2], 9);
    EXPECT_EQ(Number(PropRead(n, "tilemode", 2)), 9);
    PropWrite(n, "tilemode", Real(1));
    EXPECT_EQ(data->tileMode[0], 1);

    // Each row pairs an access that must raise a script error with its exact text. The calls run
    // only in the loop below, and they capture n by reference, so the struct has to live until
    // then.
    const struct {
        std::function<void()> call;
        const char* message;
    } errors[] = {
        {[&] { PropRead(n, "left", 1); }, "trying to index a property which is not an array"},
        {[&] { PropWrite(n, "enabled", Real(0), 0); },
         "trying to index a property which is not an array"},
        {[&] { PropRead(n, "tilemode", 5); },
         "trying to access index 5 from an array with 5 elements"},
        {[&] { PropWrite(n, "tilemode", Real(0), -1); },
         "trying to access index -1 from an array with 5 elements"},
        {[&] {
             PropWrite(n, "tilemode", TV{1, 1});
         },
         "Array passed to tilemode property is too small - should have 5 elements"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ScriptError_Of(e.call), e.message);
    // The refused write above passed 0 with an index to a property that is no array; the flag must
    // still be set.
    EXPECT_TRUE(data->enabled);
    // The refused two-entry array held 1 at this position. Finding the earlier 2 shows that the
    // length is checked before any entry is stored.
    EXPECT_EQ(data->tileMode[1], 2);
}

TEST_F(SpriteBuiltinsTest, QueriesReadTheSpriteAndUnboundedOnesAnswerMinusOne) {
    // Three frames with the origin at (5, 4). The box expected below is the opaque part with both
    // edges included: columns 3 to 32 are 30 pixels and rows 2 to 9 are 8.
    auto sprite = Add("strip.png", 3, 0, 5, 4);
    const std::pair<const char*, double> queries[] = {
        {"sprite_exists", 1},          {"sprite_get_number", 3},      {"sprite_get_width", 33},
        {"sprite_get_height", 10},     {"sprite_get_xoffset", 5},     {"sprite_get_yoffset", 4},
        {"sprite_get_bbox_mode", 0},   {"sprite_get_bbox_left", 3},   {"sprite_get_bbox_top", 2},
        {"sprite_get_bbox_right", 32}, {"sprite_get_bbox_bottom", 9}, {"sprite_get_speed", 30},
        {"sprite_get_speed_type", 0},
    };
    for (const auto& [name, value] : queries)
        EXPECT_EQ(Query(name, &sprite->v), value) << name;
    // The text is copied into a std::string within the same expression, while the temporary result
    // that holds it still exists.
    EXPECT_EQ(std::string(RValue_GetText(&Call("sprite_get_name", {&sprite->v})->v)),
              "__newsprite" + std::to_string(sprite->v.v32));

    // Index 50 names no sprite. Width and number answer -1, exists answers 0 and the name is a
    // placeholder, all without a script error, whereas the height query further down raises one.
    TV past = Real(50);
    EXPECT_EQ(Query("sprite_get_width", &past), -1);
    EXPECT_EQ(Query("sprite_get_number", &past), -1);
    EXPECT_EQ(Query("sprite_exists", &past), 0);
    EXPECT_EQ(std::string(RValue_GetText(&Call("sprite_get_name", {&past})->v)), "<undefined>");
    // Checked before the height query, so that the error expected from that one cannot be mistaken
    // for an error of the four queries above.
    EXPECT_EQ(TakeError(), "");
    Call("sprite_get_height", {&past});
    EXPECT_NE(TakeError().find("invalid reference to (sprite)"), std::string::npos);

    TV speed = Real(12.5), type = Real(1);
    Call("sprite_set_speed", {&sprite->v, &speed, &type});
    EXPECT_EQ(Query("sprite_get_speed", &sprite->v), 12.5);
    EXPECT_EQ(Query("sprite_get_speed_type", &sprite->v), 1);
    // The origin moves to the far corner of the 33 x 10 image, so the radius has to be measured
    // anew: 33² + 10² is 1189, whose root is about 34.5, rounded up to 35.
    TV ox = Real(33), oy = Real(10);
    Call("sprite_set_offset", {&sprite->v, &ox, &oy});
    EXPECT_EQ(Query("sprite_get_xoffset", &sprite->v), 33);
    // The farthest corner is now the top-left one: ceil(sqrt(33² + 10²)).
    EXPECT_EQ(Sprite_Get(sprite->v.v32)->cullRadius, 35);

    // The page-entry row wants its frame as a real; the cache rows do nothing.
    TV frame = Real(0), frame32 = I32(0), max = Real(4);
    // The same number is passed twice, first as a real and then as a 32-bit integer. Only the
    // second raises an error, so the check goes by the type and not by the value.
    EXPECT_EQ(Number(Call("sprite_get_tpe", {&sprite->v, &frame})), 0);
    EXPECT_EQ(TakeError(), "");
    Call("sprite_get_tpe", {&sprite->v, &frame32});
    EXPECT_EQ(TakeError(), "sprite_get_tpe argument 2 should be a Real!");
    EXPECT_EQ(Number(Call("sprite_set_cache_size", {&sprite->v, &max})), 0);
    EXPECT_EQ(Number(Call("sprite_set_cache_size_ext", {&sprite->v, &frame, &max})), 0);
}

TEST_F(SpriteBuiltinsTest, PrefetchMakesFrameTexturesResidentAndFlushReleasesThem) {
    auto sprite = Add("strip.png", 3);
    const CSprite* s = Sprite_Get(sprite->v.v32);
    // Counts the sprite's textures whose GPU object carries the resident flag. A texture without a
    // table row or without a GPU object counts as not resident, so the lambda can be called after
    // a flush.
    auto resident = [&] {
        int32_t n = 0;
        for (int32_t id : s->textureIds) {
            const TextureRecord* row = GR_Texture_GetEntry(id);
            n += row && row->gpu && (row->gpu->flags & GPU_TEXTURE_RESIDENT) != 0;
        }
        return n;
    };
    // Flushing first gives a known start of zero, so the three resident textures found afterwards
    // are the work of the prefetch.
    EXPECT_EQ(Number(Call("sprite_flush", {&sprite->v})), 0);
    EXPECT_EQ(resident(), 0);
    EXPECT_EQ(Number(Call("sprite_prefetch", {&sprite->v})), 0);
    // One texture per frame, so all three frames must be resident.
    EXPECT_EQ(resident(), 3);
    // The array names the same sprite twice. Flushing or prefetching it a second time must change
    // nothing: the counts are again 0 and 3.
    TV both{double(sprite->v.v32), double(sprite->v.v32)};
    EXPECT_EQ(Number(Call("sprite_flush_multi", {&both})), 0);
    EXPECT_EQ(resident(), 0);
    EXPECT_EQ(Number(Call("sprite_prefetch_multi", {&both})), 0);
    EXPECT_EQ(resident(), 3);
    TV notArray = Real(0);
    // An argument that is no array gives -1 and a console message, not a script error, which the
    // last check of the test confirms.
    EXPECT_EQ(Number(Call("sprite_prefetch_multi", {&notArray})), -1);
    EXPECT_NE(console.text.find("sprite_prefetch_multi: parameter should be array of sprite "
                                "indices\n"),
              std::string::npos);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteBuiltinsTest, BoxesChangeInTheirModesAndMasksFollowTheBox) {
    // keyed.png with its background removed: an opaque 4 x 4 square at (2, 2) of 8 x 8.
    auto sprite = Add("keyed.png", 1, 1);
    CSprite* s = Sprite_Get(sprite->v.v32);
    auto box = [&](double l, double t, double r, double b) {
        TV L = Real(l), T = Real(t), R = Real(r), B = Real(b);
        Call("sprite_set_bbox", {&sprite->v, &L, &T, &R, &B});
    };
    // Reads the box back through the script queries in the order left, top, right, bottom, the
    // same order in which box takes its arguments.
    auto edges = [&] {
        return std::vector<double>{Query("sprite_get_bbox_left", &sprite->v),
                                   Query("sprite_get_bbox_top", &sprite->v),
                                   Query("sprite_get_bbox_right", &sprite->v),
                                   Query("sprite_get_bbox_bottom", &sprite->v)};
    };
    auto mode = [&](double m) {
        TV M = Real(m);
        Call("sprite_set_bbox_mode", {&sprite->v, &M});
    };
    // Outside manual mode the box stays; mode 3 changes nothing.
    box(0, 0, 7, 7);
    // Both edges are inclusive: a square 4 pixels wide that starts at 2 ends at 5.
    EXPECT_EQ(edges(), (std::vector<double>{2, 2, 5, 5}));
    mode(3);
    EXPECT_EQ(Query("sprite_get_bbox_mode", &sprite->v), 0);
    mode(1);
    // In mode 1 the box covers the whole 8 x 8 image, 0 to 7 on both axes.
    EXPECT_EQ(edges(), (std::vector<double>{0, 0, 7, 7}));
    mode(2);
    // Manual values are stored as given: fractions stay, the right edge may lie beyond the 8-pixel
    // image, and the bottom may be above the top.
    box(1, 1.5, 10.5, 0);
    EXPECT_EQ(edges(), (std::vector<double>{1, 1.5, 10.5, 0}));
    // Back in mode 0 the box is worked out from the pixels again, so nothing of the manual values
    // is left.
    mode(0);
    EXPECT_EQ(edges(), (std::vector<double>{2, 2, 5, 5}));

    // A precise mask over the square, then over the whole image: every pixel agrees with the
    // image, none is read outside the mask's bytes.
    TV sep = Real(1), manual = Real(2), precise = Real(0), tolerance = Real(0);
    // The edges are passed the wrong way round, left 5 and right 2. sprite_collision_mask puts
    // them in order, which gives 2 to 5, whereas sprite_set_bbox above kept its values as they
    // came.
    TV l = Real(5), t = Real(5), r = Real(2), b = Real(2);
    Call("sprite_collision_mask",
         {&sprite->v, &sep, &manual, &l, &t, &r, &b, &precise, &tolerance});
    EXPECT_EQ(edges(), (std::vector<double>{2, 2, 5, 5}));
    // The mask call has left the sprite in manual mode, so this box takes effect and the mask must
    // now cover all 8 rows.
    box(0, 0, 7, 7);
    // Fetched after the box change, since the mask's layout follows the box; a mask taken earlier
    // would describe the smaller square.
    const SpriteMask mask = s->GetFrameMask(0);
    ASSERT_NE(mask.bits, nullptr);
    EXPECT_EQ(mask.rows, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(s->TestMaskPoint(x, y, mask), x >= 2 && x <= 5 && y >= 2 && y <= 5)
                << x << "," << y;

    // An automatic box from the mask build trims the frame's entry to its visible pixels, the
    // same however often it is built; the frame draws where it did.
    TV automatic = Real(0);
    // The second round starts from an entry that is already trimmed. Taking that 4 x 4 entry for
    // the whole image would lose the offset of 2 and the original size of 8.
    for (int k = 0; k < 2; ++k)
        Call("sprite_collision_mask",
             {&sprite->v, &sep, &automatic, &l, &t, &r, &b, &precise, &tolerance});
    EXPECT_EQ(edges(), (std::vector<double>{2, 2, 5, 5}));
    auto info = Call("sprite_get_info", {&sprite->v});
    const RValue* frames = Member(&info->v, "frames");
    ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
    const std::pair<const char*, double> trimmed[] = {{"x", 2},
                                                      {"y", 2},
                                                      {"w", 4},
                                                      {"h", 4},
                                                      {"x_offset", 2},
                                                      {"y_offset", 2},
                                                      {"crop_width", 4},
                                                      {"crop_height", 4},
                                                      {"original_width", 8},
                                                      {"original_height", 8}};
    for (const auto& [name, value] : trimmed)
        EXPECT_EQ(Num(frames->pRefArray->Item(0), name), value) << name;
    // The probes sit on both sides of the square's edges: 2 and 5 are its first and last pixels, 1
    // and 6 lie just outside. A lost or doubled trim offset would move the square off them.
    DrawFrame(&sprite->v, 0, 0, 0);
    EXPECT_EQ(At(2, 2), kOrange);
    EXPECT_EQ(At(5, 5), kOrange);
    EXPECT_EQ(At(1, 1), kNone);
    EXPECT_EQ(At(6, 6), kNone);

    // Rectangle kind: no masks; the spine kind is refused for bitmaps.
    TV rectangle = Real(1), spine = Real(4);
    Call("sprite_collision_mask",
         {&sprite->v, &sep, &manual, &l, &t, &r, &b, &rectangle, &tolerance});
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_RECTANGLE);
    EXPECT_TRUE(s->ownedMasks.empty());
    Call("sprite_collision_mask", {&sprite->v, &sep, &manual, &l, &t, &r, &b, &spine, &tolerance});
    EXPECT_EQ(TakeError(),
              "sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
}

TEST_F(SpriteBuiltinsTest, FramesAreSavedAsPngFilesInTheSaveArea) {
    auto sprite = Add("strip.png", 3);
    TV one = Real(1), name = Str("frame.png"), strip = Str("strip_out.png");
    Call("sprite_save", {&sprite->v, &one, &name});
    Call("sprite_save_strip", {&sprite->v, &strip});
    // The name climbs two folders up from the save folder, to the place where the check below
    // looks for the file. Frame 3 is one past the last, since the frames are 0 to 2.
    TV outside = Str("../../escaped.png"), three = Real(3);
    Call("sprite_save", {&sprite->v, &one, &outside});
    EXPECT_FALSE(std::filesystem::exists(FileAreas::Root() + "/escaped.png"));
    // This uses the name of the file saved above. The failed save must leave that file alone,
    // because the script below still expects frame 1 in it.
    Call("sprite_save", {&sprite->v, &three, &name});
    EXPECT_NE(console.text.find("sprite_save() failed - no bitmap data available\n"),
              std::string::npos);
    // The script prints size, mode and probed pixels, so one text comparison covers both files. In
    // the strip, frame n starts at column 33n: 36 is column 3 of frame 1, 69 is column 3 of frame
    // 2, and 98 is the strip's last column.
    const std::string script = R"(
import sys
from PIL import Image
for name, probes in (("frame.png", [(2, 2), (3, 2), (32, 9)]),
                     ("strip_out.png", [(3, 2), (36, 2), (69, 9), (98, 9), (0, 0)])):
    image = Image.open(sys.argv[1] + name)
    print(image.size, image.mode, [image.getpixel(p) for p in probes])
)";
    const std::string path = FileAreas::SaveFolder() + "probe.py";
    FileAreas::WriteFile(path, script);
    std::string output, error;
    ASSERT_TRUE(Python_Run(path, {FileAreas::SaveFolder()}, &output, &error)) << error;
    EXPECT_EQ(output, "(33, 10) RGBA [(0, 0, 0, 0), (0, 255, 0, 255), (0, 255, 0, 255)]\n"
                      "(99, 10) RGBA [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), "
                      "(0, 0, 255, 255), (0, 0, 0, 0)]\n");
}

TEST_F(SpriteBuiltinsTest, AddExtDecodesOnWorkersAndPostsItsEvent) {
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch);
        // Pump compares its argument with the total number of events kept, so the list has to be
        // emptied before each new count.
        g_ImageEvents.clear();
        auto sprite = AddExt("strip.png", 3, prefetch);
        ASSERT_GE(sprite->v.v32, 0);
        // The index is valid at once, but the sprite has no frames until the image has been
        // decoded and delivered by Pump.
        EXPECT_EQ(Query("sprite_get_number", &sprite->v), 0);
        // Pump runs a few rounds beyond the first event, so a second event for the same load would
        // break the count checked below.
        Pump(1);
        EXPECT_EQ(TakeError(), "");
        ASSERT_EQ(g_ImageEvents.size(), 1u);
        EXPECT_EQ(g_ImageEvents[0]["filename"].text, "strip.png");
        EXPECT_EQ(g_ImageEvents[0]["id"].real, sprite->v.v32);
        EXPECT_EQ(g_ImageEvents[0]["http_status"].real, 200);
        EXPECT_EQ(g_ImageEvents[0]["status"].real, 0);
        // Three 33-wide frames, the last column left out, each trimmed to its opaque part.
        EXPECT_EQ(Query("sprite_get_number", &sprite->v), 3);
        EXPECT_EQ(Query("sprite_get_width", &sprite->v), 33);
        auto info = Call("sprite_get_info", {&sprite->v});
        const RValue* frames = Member(&info->v, "frames");
        ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
        // Frame 1 starts at column 33 of the image and its opaque part 3 columns further in, hence
        // x 36 with an x_offset of 3. From there 30 columns reach the frame's last one, 32.
        const RValue* f = frames->pRefArray->Item(1);
        const std::pair<const char*, double> trimmed[] = {
            {"x", 36},          {"y", 2},           {"x_offset", 3},        {"y_offset", 2},
            {"crop_width", 30}, {"crop_height", 8}, {"original_width", 33}, {"original_height", 10},
        };
        for (const auto& [name, value] : trimmed)
            EXPECT_EQ(Num(f, name), value) << name;
        EXPECT_EQ(Query("sprite_get_bbox_right", &sprite->v), 32);
        DrawFrame(&sprite->v, 1, 0, 0);
        EXPECT_EQ(At(3, 2), kGreen);
        EXPECT_EQ(At(32, 9), kGreen);
        EXPECT_EQ(At(2, 2), kNone);
        EXPECT_EQ(At(33, 5), kNone);
    }

    // Files found nowhere or without a loader: -1 at once, the slot given back, the event
    // posted with id -1.
    // Names outside the file areas are not found, whatever lies there.
    const int32_t count = Sprite_CountLive();
    g_ImageEvents.clear();
    // This file exists but has an extension without a loader, which sets -4 apart from the -3 of
    // names that are not found.
    FileAreas::WriteFile(FileAreas::SaveFolder() + "shape.vvs", "vvs");
    // A readable image is put where the climbing name leads, so that the -3 comes from the name
    // being refused and not from a file that is absent.
    FileAreas::WriteFile(FileAreas::Root() + "/outside/strip.png",
                         FileAreas::ReadFile(FileAreas::SaveFolder() + "strip.png"));
    const std::pair<const char*, double> refused[] = {
        {"missing.png", -3}, {"../../outside/strip.png", -3},
        {"/etc/passwd", -3}, {"HTTP://127.0.0.1:9/strip.png", -3},
        {"shape.vvs", -4},
    };
    for (const auto& [name, status] : refused)
        EXPECT_EQ(AddExt(name, 1)->v.v32, -1) << name;
    EXPECT_EQ(Sprite_CountLive(), count);
    Pump(std::size(refused));
    ASSERT_EQ(g_ImageEvents.size(), std::size(refused));
    // The events are compared by position, so they must also arrive in the order of the calls.
    for (size_t k = 0; k < std::size(refused); ++k) {
        MapSnapshot& e = g_ImageEvents[k];
        EXPECT_EQ(e["filename"].text, refused[k].first);
        EXPECT_EQ(e["status"].real, refused[k].second) << refused[k].first;
        EXPECT_EQ(e["id"].real, -1);
        EXPECT_EQ(e["http_status"].real, 0);
    }

    // Bytes no decoder takes.
    g_ImageEvents.clear();
    // The file is found, so an index is returned here, unlike for the refused names. The failure
    // appears only during decoding, as status -5, and the sprite stays without frames.
    auto bad = AddExt("bad.png", 1);
    ASSERT_GE(bad->v.v32, 0);
    Pump(1);
    ASSERT_EQ(g_ImageEvents.size(), 1u);
    EXPECT_EQ(g_ImageEvents[0]["status"].real, -5);
    EXPECT_EQ(Query("sprite_get_number", &bad->v), 0);

    // Deleted while its image is read or decoded: the request is cancelled with the sprite, and
    // however far the decode got, the event reports the deletion and the slot stays empty.
    g_ImageEvents.clear();
    auto gone = AddExt("strip.png", 3);
    ASSERT_GE(gone->v.v32, 0);
    // Deleted before any pump has run, so the event cannot have been delivered yet. It still
    // carries the old index, although that slot is empty by then.
    Call("sprite_delete", {&gone->v});
    Pump(1);
    ASSERT_EQ(g_ImageEvents.size(), 1u);
    EXPECT_EQ(g_ImageEvents[0]["filename"].text, "strip.png");
    EXPECT_EQ(g_ImageEvents[0]["id"].real, gone->v.v32);
    EXPECT_EQ(g_ImageEvents[0]["http_status"].real, 200);
    EXPECT_EQ(g_ImageEvents[0]["status"].real, -2);
    EXPECT_EQ(Query("sprite_exists", &gone->v), 0);
}

// A sprite of sprite_add_ext keeps its frames only in its texture: copies made by sprite_assign
// and sprite_duplicate get textures of their own and still draw once the source is deleted.
TEST_F(SpriteBuiltinsTest, CopiesOfAsyncSpritesOutliveTheirSource) {
    auto ext = AddExt("strip.png", 3);
    Pump(1);
    ASSERT_EQ(Query("sprite_get_number", &ext->v), 3);
    // The target starts as a different one-frame sprite, so three green-checked frames afterwards
    // can only have come from the assignment.
    auto assigned = Add("keyed.png", 1);
    Call("sprite_assign", {&assigned->v, &ext->v});
    auto duplicate = Call("sprite_duplicate", {&ext->v});
    // The source goes before either copy is drawn; a copy that merely referred to the source's
    // texture would have nothing left to draw.
    Call("sprite_delete", {&ext->v});
    EXPECT_EQ(TakeError(), "");
    // The assigned copy keeps the trimmed page entries of the source.
    auto info = Call("sprite_get_info", {&assigned->v});
    const RValue* frames = Member(&info->v, "frames");
    ASSERT_TRUE(frames && frames->Kind() == VALUE_ARRAY);
    EXPECT_EQ(Num(frames->pRefArray->Item(1), "x_offset"), 3);
    EXPECT_EQ(Num(frames->pRefArray->Item(1), "crop_width"), 30);
    for (auto* copy : {&assigned, &duplicate}) {
        EXPECT_EQ(Query("sprite_get_number", &(*copy)->v), 3);
        DrawFrame(&(*copy)->v, 1, 0, 0);
        EXPECT_EQ(At(3, 2), kGreen);
        EXPECT_EQ(At(32, 9), kGreen);
        // The pixel just before the opaque part has to stay empty, so each copy also keeps the
        // offset of its trimmed frame.
        EXPECT_EQ(At(2, 2), kNone);
    }
}

// python3's http.server on loopback over the save folder, stopped by its pid.
class FolderServer {
  public:
    // Port 0 lets the system choose a free port, which the server then prints on its first line.
    // The -u switch turns off Python's output buffering; without it that line could stay in the
    // buffer while ReadLine waits for it.
    bool Start(const std::string& folder, std::string* error) {
        if (!m_peer.Start(
                {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder},
                error))
            return false;
        const std::string line = m_peer.ReadLine();
        const size_t at = line.find(" port ");
        // The searched text is 6 characters long, so the number starts 6 further on, and atoi
        // stops at the first character that is no digit. A line without a port gives 0, and Start
        // fails with that line in the error.
        m_port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
        if (m_port <= 0) *error = "the server printed no port: " + line;
        return m_port > 0;
    }
    // Usable only after Start has succeeded, since the port is 0 before. The path is given without
    // a leading slash.
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

  private:
    CPythonPeer m_peer;
    int32_t m_port = 0;
};

TEST_F(SpriteBuiltinsTest, SpritesFromAddressesArriveWithTheirEvent) {
    FolderServer server;
    std::string error;
    ASSERT_TRUE(server.Start(FileAreas::SaveFolder(), &error)) << error;
    const std::string good = server.Url("strip.png"), missing = server.Url("nothing.png");
    auto added = Add(good.c_str(), 3);
    auto lost = Add(missing.c_str(), 3);
    auto ext = AddExt(good.c_str(), 3);
    auto extLost = AddExt(missing.c_str(), 3);
    auto extGone = AddExt(good.c_str(), 3);
    // Every address, the missing one included, gets an index at once; success or failure is known
    // only when the event arrives.
    for (auto* s : {&added, &lost, &ext, &extLost, &extGone}) {
        ASSERT_GE((*s)->v.v32, 0);
        EXPECT_EQ(Query("sprite_get_number", &(*s)->v), 0);
    }
    // Deleted while downloading: the answer finds the slot empty.
    Call("sprite_delete", {&extGone->v});
    // The deleted sprite counts too: its download still ends in an event, so five are expected for
    // four remaining sprites.
    Pump(5);
    ASSERT_EQ(g_ImageEvents.size(), 5u);
    // The downloads run side by side and may finish in any order, so events are looked up by
    // sprite index and not by position.
    const auto gone = std::find_if(g_ImageEvents.begin(), g_ImageEvents.end(),
                                   [&](MapSnapshot& m) { return m["id"].real == extGone->v.v32; });
    ASSERT_NE(gone, g_ImageEvents.end());
    EXPECT_EQ(gone->at("http_status").real, 200);
    // A sprite deleted during a download reports -4, while one deleted during a load from a file
    // reports -2 in the test above.
    EXPECT_EQ(gone->at("status").real, -4);
    EXPECT_EQ(Query("sprite_exists", &extGone->v), 0);
    // The rows only point at the sprites and addresses above, which keep their owners and have to
    // outlive the table.
    struct Expected {
        const std::unique_ptr<TV>* sprite;
        const std::string* url;
        double httpStatus, status, frames;
    };
    // A 404 with a body still reports status 0 for sprite_add; sprite_add_ext reports -4.
    const Expected expected[] = {{&added, &good, 200, 0, 3},
                                 {&lost, &missing, 404, 0, 0},
                                 {&ext, &good, 200, 0, 3},
                                 {&extLost, &missing, 404, -4, 0}};
    for (const Expected& e : expected) {
        const MapSnapshot* event = nullptr;
        // Several sprites share an address, so the index is what tells their events apart. The
        // pointer stays valid because nothing is added to the list after Pump.
        for (MapSnapshot& m : g_ImageEvents)
            if (m["id"].real == (*e.sprite)->v.v32) event = &m;
        ASSERT_NE(event, nullptr) << *e.url;
        EXPECT_EQ(event->at("filename").text, *e.url);
        EXPECT_EQ(event->at("http_status").real, e.httpStatus) << *e.url;
        EXPECT_EQ(event->at("status").real, e.status) << *e.url;
        EXPECT_EQ(Query("sprite_get_number", &(*e.sprite)->v), e.frames) << *e.url;
    }
    // Frame 2 is the blue one. Both ways of loading must place it at the same spot, although they
    // prepare their frames differently.
    DrawFrame(&added->v, 2, 0, 0);
    EXPECT_EQ(At(3, 2), kBlue);
    DrawFrame(&ext->v, 2, 0, 0);
    EXPECT_EQ(At(3, 2), kBlue);
}

// A native extension loads a sprite from an address with the interface's HTTP GET, its new sprite
// and its completion and cleanup callbacks.
TEST_F(SpriteBuiltinsTest, ExtensionsLoadSpritesFromAddressesThroughTheirInterface) {
    FolderServer server;
    std::string error;
    ASSERT_TRUE(server.Start(FileAreas::SaveFolder(), &error)) << error;
    // Zeroed first, so an entry that the fill leaves out is null and the checks below can notice
    // it.
    VVRunnerInterface t{};
    RunnerInterface_Fill(&t);
    ASSERT_NE(t.SpriteLoadedCallback, nullptr);
    ASSERT_NE(t.SpriteLoadCleanup, nullptr);
    int32_t index = -1;
    // The index comes back through the first argument. The numbers are the origin (1, 2) and the
    // frame count 3, as the queries at the end of the test confirm.
    SpriteAddRequest* request = t.SpriteNew(&index, 1, 2, 3, SPRITE_LOAD_TRANSPARENT);
    ASSERT_GE(index, 0);
    EXPECT_EQ(request->spriteIndex, index);
    TV sprite = Real(index);
    EXPECT_EQ(Query("sprite_get_number", &sprite.v), 0);
    const std::string good = server.Url("strip.png");
    // The request travels as the callbacks' user data, which ties the download to the reserved
    // sprite. It is not used after this call, since the cleanup callback receives it once the
    // download is over.
    t.WebGet(good.c_str(), t.SpriteLoadedCallback, t.SpriteLoadCleanup, request);
    Pump(1);
    ASSERT_EQ(g_ImageEvents.size(), 1u);
    EXPECT_EQ(g_ImageEvents[0]["id"].real, index);
    EXPECT_EQ(g_ImageEvents[0]["filename"].text, good);
    EXPECT_EQ(g_ImageEvents[0]["http_status"].real, 200);
    EXPECT_EQ(g_ImageEvents[0]["status"].real, 0);
    EXPECT_EQ(Query("sprite_get_number", &sprite.v), 3);
    EXPECT_EQ(Query("sprite_get_xoffset", &sprite.v), 1);
    EXPECT_EQ(Query("sprite_get_yoffset", &sprite.v), 2);
}

} // namespace
