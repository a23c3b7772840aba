// The background, sprite, text and tile element built-ins through the built-in registry: results
// on fresh, changed, wrong-kind and removed elements, the raised texts and console lines.
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/sequence_track.h"
#include "tests/layer/element_builtins_game.h"
#include "tests/layer/layer_fixture.h"

namespace {

// Drives the background, sprite, text and tile built-ins by name on a small game and checks their
// results, their error texts and the elements they leave. SetUp loads the game and starts room 0;
// ElementOn then finds the ids of the loaded elements, and Get reads one value through a getter.
// Tables of failing calls go through CallN and Check. The steps of a test share their elements, so
// a later step sees what an earlier one changed or destroyed.
class ElementBuiltinsTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        Load(ElementGame_Build());
        ObjectLists_Build(0);
        Room_Start(0, false);
        // Takes away what loading and starting printed, so that a test which compares the console
        // finds its own line alone.
        TakeConsole();
    }
    void TearDown() override {
        LayerGameTest::TearDown();
        Font_Shutdown();
        Sprite_FreeAll();
    }

    // The id of the first element of the kind on the current room's layer of that id.
    static int32_t ElementOn(int32_t layerId, int32_t kind, int32_t skip = 0) {
        // A missing layer starts the walk at null and so gives -1, just as a layer without a match
        // does. The kind is tested before skip is counted down, so elements of other kinds do not
        // use it up: skip 1 with the tile kind gives the second tile, whatever stands between.
        CLayer* layer = Layer_Find(Run_CurrentRoom, layerId);
        for (CLayerElement* e = layer ? layer->elements.first : nullptr; e; e = e->next)
            if (e->kind == kind && skip-- == 0) return e->id;
        return -1;
    }

    // Calls with any number of arguments.
    std::string CallN(const char* name, const std::vector<TestValue>& args) {
        // The length of a braced argument list is fixed where it is written, so each count needs a
        // case of its own. The default reads up to args[7]: a row must have at most five arguments
        // or exactly eight.
        switch (args.size()) {
        case 0:
            return Call(name, {});
        case 1:
            return Call(name, {args[0]});
        case 2:
            return Call(name, {args[0], args[1]});
        case 3:
            return Call(name, {args[0], args[1], args[2]});
        case 4:
            return Call(name, {args[0], args[1], args[2], args[3]});
        case 5:
            return Call(name, {args[0], args[1], args[2], args[3], args[4]});
        default:
            return Call(name,
                        {args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]});
        }
    }

    // Uses EXPECT because an ASSERT may only stand in a function that returns void. After a failed
    // call the number is still returned, and the comparison at the caller is made as well.
    double Get(const char* name, double id) {
        EXPECT_EQ(Call(name, {Num(id)}), "") << name;
        return Number();
    }
};

// One call with the number it must leave as its result and the exact text it must raise. An empty
// text means that the call raises nothing, and the number is checked in both cases.
struct Row {
    const char* name;
    std::vector<TestValue> args;
    double number;
    const char* error;
};

void Check(const Row& row, const std::string& error, double number) {
    EXPECT_EQ(error, row.error) << row.name;
    EXPECT_EQ(number, row.number) << row.name;
}

TEST_F(ElementBuiltinsTest, BackgroundsMadeChangedAndReadBack) {
    const int32_t loaded = ElementOn(2, LAYER_ELEMENT_BACKGROUND);
    const int32_t sprite = ElementOn(3, LAYER_ELEMENT_SPRITE);
    // The layer is found by name without regard to case: "empty" finds the layer Empty, whose id
    // is 4. The sprite of -1 means none, and the getter below reads it back as -1.
    ASSERT_EQ(Call("layer_background_create", {Text("empty"), Num(-1)}), "");
    const double made = Number();
    EXPECT_GE(made, 0);

    // A loaded background is named after its layer; a created one has no name.
    ASSERT_EQ(Call("layer_background_get_id", {Text("BACK")}), "");
    EXPECT_EQ(Number(), loaded);
    // Layer 4 does hold the new background by now, but this search goes by name and so misses it.
    ASSERT_EQ(Call("layer_background_get_id", {Ref(REF_TYPE_LAYER, 4)}), "");
    EXPECT_EQ(Number(), -1);
    ASSERT_EQ(Call("layer_background_exists", {Num(4), Num(made)}), "");
    EXPECT_EQ(Number(), 1);
    // The element must be on the layer that is asked: the background made on layer 4 is not found
    // on layer 3.
    ASSERT_EQ(Call("layer_background_exists", {Num(3), Num(made)}), "");
    EXPECT_EQ(Number(), 0);

    // name, value on the created element, value on a sprite element (the initial result).
    const struct {
        const char* name;
        double fresh;
        double onSprite;
    } getters[] = {
        {"layer_background_get_visible", 1, 1},          {"layer_background_get_htiled", 0, 0},
        {"layer_background_get_vtiled", 0, 0},           {"layer_background_get_xscale", 1, 1},
        {"layer_background_get_yscale", 1, 1},           {"layer_background_get_stretch", 0, 0},
        {"layer_background_get_blend", 4294967295.0, 0}, {"layer_background_get_alpha", 1, 0},
        {"layer_background_get_index", 0, -1},           {"layer_background_get_speed", 1, 0},
        {"layer_background_get_sprite", -1, -1},
    };
    // Each getter starts from a result of its own and keeps it when the element is of another
    // kind, so the two columns can differ. The blend is read as an unsigned number: all 32 bits
    // set give 4294967295 on the background, while the sprite element gives the initial 0.
    for (const auto& g : getters) {
        EXPECT_EQ(Get(g.name, made), g.fresh) << g.name;
        EXPECT_EQ(Get(g.name, sprite), g.onSprite) << g.name;
    }

    // Setters on a sprite element change nothing and read no value.
    ASSERT_EQ(Call("layer_background_alpha", {Num(sprite), Undefined()}), "");
    EXPECT_EQ(Number(), -1);

    // The rows build on each other, so their order matters. Sprite 7 is set first because an index
    // cannot be wrapped without a frame count, and 9.5 stays 9.5. The change to sprite 0 then
    // brings four frames: 5 becomes 5 - 4 = 1, -1 becomes -1 + 4 = 3, and 2.5 is in range and
    // keeps its fraction.
    const struct {
        const char* setter;
        TestValue value;
        const char* getter;
        double expected;
    } changes[] = {
        {"layer_background_visible", Num(0), "layer_background_get_visible", 0},
        {"layer_background_htiled", Num(1), "layer_background_get_htiled", 1},
        {"layer_background_vtiled", Num(0.7), "layer_background_get_vtiled", 1},
        {"layer_background_xscale", Num(2.5), "layer_background_get_xscale", 2.5},
        {"layer_background_yscale", Num(-1), "layer_background_get_yscale", -1},
        {"layer_background_stretch", Num(1), "layer_background_get_stretch", 1},
        {"layer_background_blend", Num(-1), "layer_background_get_blend", 4294967295.0},
        {"layer_background_blend", Num(0x123456), "layer_background_get_blend", 0x123456},
        {"layer_background_alpha", Num(0.5), "layer_background_get_alpha", 0.5},
        {"layer_background_speed", Num(3), "layer_background_get_speed", 3},
        {"layer_background_sprite", Num(7), "layer_background_get_sprite", 7},
        // No sprite 7: the frame is stored unchanged.
        {"layer_background_index", Num(9.5), "layer_background_get_index", 9.5},
        {"layer_background_change", Num(0), "layer_background_get_sprite", 0},
        // spr_four has 4 frames.
        {"layer_background_index", Num(5), "layer_background_get_index", 1},
        {"layer_background_index", Num(-1), "layer_background_get_index", 3},
        {"layer_background_index", Num(2.5), "layer_background_get_index", 2.5},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(Call(c.setter, {Num(made), c.value}), "") << c.setter;
        EXPECT_EQ(Number(), -1) << c.setter;
        EXPECT_EQ(Get(c.getter, made), c.expected) << c.setter;
    }

    // Destroy takes an element of any kind.
    ASSERT_EQ(Call("layer_background_destroy", {Num(sprite)}), "");
    EXPECT_EQ(Layer_FindElement(Run_CurrentRoom, sprite), nullptr);
    ASSERT_EQ(Call("layer_background_destroy", {Num(made)}), "");
    // The id no longer leads to an element, so the getter gives its initial 0 and raises nothing.
    EXPECT_EQ(Get("layer_background_get_alpha", made), 0);
}

TEST_F(ElementBuiltinsTest, BackgroundFailuresRaiseOrStaySilent) {
    // A wrong number of arguments raises, and so does creating on an unknown layer. Asking about
    // an unknown layer or element does not: the exists call answers 0, the id search -1, and the
    // getters give their initial results, 1 for visible and 0 for blend.
    const Row rows[] = {
        {"layer_background_create",
         {Text("nowhere"), Num(0)},
         -1,
         "layer_background_create() - could not find specified layer in current room"},
        {"layer_background_create",
         {Num(2)},
         -1,
         "layer_background_create() - wrong number of arguments"},
        {"layer_background_get_alpha",
         {},
         -1,
         "layer_background_get_alpha() - wrong number of arguments"},
        {"layer_background_get_visible",
         {Num(1), Num(2)},
         -1,
         "layer_background_get_visible() - wrong number of arguments"},
        {"layer_background_exists", {Text("nowhere"), Num(0)}, 0, ""},
        {"layer_background_get_id", {Num(99)}, -1, ""},
        {"layer_background_get_visible", {Num(9999)}, 1, ""},
        {"layer_background_get_blend", {Num(9999)}, 0, ""},
    };
    for (const Row& row : rows) {
        // The error is kept first because Number reads what the call left. Written as two
        // arguments of Check, the call and the read could run in either order.
        const std::string error = CallN(row.name, row.args);
        Check(row, error, Number());
    }
}

TEST_F(ElementBuiltinsTest, SpriteElementsMadeChangedAndReadBack) {
    const int32_t loaded = ElementOn(3, LAYER_ELEMENT_SPRITE);
    const int32_t text = ElementOn(3, LAYER_ELEMENT_TEXT);
    // The first element named Tree is the sprite: the text search stops there.
    ASSERT_EQ(Call("layer_sprite_get_id", {Text("Assets"), Text("tree")}), "");
    EXPECT_EQ(Number(), loaded);
    ASSERT_EQ(Call("layer_text_get_id", {Text("Assets"), Text("tree")}), "");
    EXPECT_EQ(Number(), -1);
    // Room data keeps only the low 24 bits of the colour.
    EXPECT_EQ(Get("layer_sprite_get_blend", loaded), 0x123456);

    ASSERT_EQ(Call("layer_sprite_create", {Num(4), Num(10), Num(20), Num(0)}), "");
    const double made = Number();
    ASSERT_EQ(Call("layer_sprite_exists", {Text("Empty"), Num(made)}), "");
    EXPECT_EQ(Number(), 1);
    // The text item is on the layer Assets and is no sprite element, so the answer is 0 although
    // the id is in use.
    ASSERT_EQ(Call("layer_sprite_exists", {Text("Empty"), Num(text)}), "");
    EXPECT_EQ(Number(), 0);

    const struct {
        const char* name;
        double fresh;
        double onText;
    } getters[] = {
        {"layer_sprite_get_sprite", 0, -1},
        {"layer_sprite_get_index", 0, -1},
        {"layer_sprite_get_speed", 1, 0},
        {"layer_sprite_get_xscale", 1, 1},
        {"layer_sprite_get_yscale", 1, 1},
        {"layer_sprite_get_angle", 0, 0},
        {"layer_sprite_get_blend", 4294967295.0, 0},
        {"layer_sprite_get_alpha", 1, 0},
        {"layer_sprite_get_x", 10, 0},
        {"layer_sprite_get_y", 20, 0},
    };
    // On the text item the scales read 1 and the sprite and index -1, while the alpha reads 0. A
    // caller cannot tell from the number alone that the element was of the wrong kind.
    for (const auto& g : getters) {
        EXPECT_EQ(Get(g.name, made), g.fresh) << g.name;
        EXPECT_EQ(Get(g.name, text), g.onText) << g.name;
    }

    // The result column is there for the last row: setting the index leaves 0, the other setters
    // -1. The first row points the element at sprite 5, which this game does not have, and the
    // later rows run with that sprite, so none of these setters needs the sprite to exist.
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double result;
    } changes[] = {
        {"layer_sprite_change", 5, "layer_sprite_get_sprite", -1},
        {"layer_sprite_speed", 2, "layer_sprite_get_speed", -1},
        {"layer_sprite_xscale", 3, "layer_sprite_get_xscale", -1},
        {"layer_sprite_yscale", 4, "layer_sprite_get_yscale", -1},
        {"layer_sprite_angle", 90, "layer_sprite_get_angle", -1},
        {"layer_sprite_blend", 255, "layer_sprite_get_blend", -1},
        {"layer_sprite_alpha", 0.25, "layer_sprite_get_alpha", -1},
        {"layer_sprite_x", -3, "layer_sprite_get_x", -1},
        {"layer_sprite_y", 6, "layer_sprite_get_y", -1},
        // A sprite without its own sequence: the index is stored as given.
        {"layer_sprite_index", 7.5, "layer_sprite_get_index", 0},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(Call(c.setter, {Num(made), Num(c.value)}), "") << c.setter;
        EXPECT_EQ(Number(), c.result) << c.setter;
        EXPECT_EQ(Get(c.getter, made), c.value) << c.setter;
    }

    // Destroy removes an element of any kind; an unknown id does nothing.
    ASSERT_EQ(Call("layer_sprite_destroy", {Num(text)}), "");
    EXPECT_EQ(Layer_FindElement(Run_CurrentRoom, text), nullptr);
    // An id that no element has raises no error.
    ASSERT_EQ(Call("layer_sprite_destroy", {Num(99999)}), "");
    ASSERT_EQ(Call("layer_sprite_destroy", {Num(made)}), "");
    EXPECT_EQ(Get("layer_sprite_get_x", made), 0);
}

TEST_F(ElementBuiltinsTest, ASpritePlayedByItsFramesTrackMovesTheHeadToTheKeyframe) {
    // The loader keeps a sprite's sequence record unread; the sequence is given to it here.
    auto* sequence = new CSequence();
    auto* track = new CSequenceBaseTrack(SEQ_TRACK_SPRITE_FRAMES);
    // Four keyframes start at 0, 10, 20 and 30, each 2 long and showing the frame of its own
    // number. The gaps between them make a position on the track differ from a frame index, so a
    // head set to the plain index would be noticed.
    for (int32_t key = 0; key < 4; ++key) {
        auto* frame = new CTrackKey(SEQ_TRACK_SPRITE_FRAMES);
        frame->channel = 0;
        frame->index = key;
        track->keyframeStore->AddKeyframe(10.0f * float(key), 2.0f, false, false, {{0, frame}});
    }
    sequence->AddTrack(track);
    // The element draws sprite 0, so from here on its index is handled through this track.
    Sprite_Get(0)->sequence = sequence;
    const int32_t id = ElementOn(3, LAYER_ELEMENT_SPRITE);
    // The cast holds because ElementOn was asked for a sprite element. The head position is read
    // from the element itself, beside the index that the getter gives.
    auto* element = static_cast<CLayerSpriteElement*>(Layer_FindElement(Run_CurrentRoom, id));

    // With four keyframes 7.5 wraps to 7.5 - 4 = 3.5. Keyframe 3 starts at 30 and is 2 long, so
    // half way through it is 30 + 0.5 * 2 = 31. An index of 1 lands on the start of keyframe 1, at
    // 10. A negative index is not wrapped here: it is stored as given.
    const struct {
        double index;
        float stored;
        float head;
    } cases[] = {
        {7.5, 3.5f, 31.0f}, // the fourth keyframe, half way
        {1, 1, 10},
        // Below 0 the head stays on the first keyframe.
        {-1.5, -1.5f, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Call("layer_sprite_index", {Num(id), Num(c.index)}), "");
        EXPECT_EQ(Number(), 0);
        EXPECT_EQ(Get("layer_sprite_get_index", id), c.stored) << c.index;
        EXPECT_EQ(element->headPosition, c.head) << c.index;
    }
}

TEST_F(ElementBuiltinsTest, TextElementsMadeChangedAndReadBack) {
    const int32_t loaded = ElementOn(3, LAYER_ELEMENT_TEXT);
    ASSERT_EQ(Call("layer_text_get_text", {Num(loaded)}), "");
    // The kind is asserted before the text is read, so a result of another kind ends the test
    // here.
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_GetText(&result), "Hi");
    ASSERT_EQ(Call("layer_text_text", {Num(loaded), Text("Bye")}), "");
    // This setter leaves 0, while those in the table further down leave -1.
    EXPECT_EQ(Number(), 0);
    ASSERT_EQ(Call("layer_text_get_text", {Num(loaded)}), "");
    EXPECT_STREQ(RValue_GetText(&result), "Bye");

    ASSERT_EQ(Call("layer_text_create", {Num(4), Num(1), Num(2), Num(0), Text("Made")}), "");
    const double made = Number();
    ASSERT_EQ(Call("layer_text_exists", {Num(4), Num(made)}), "");
    EXPECT_EQ(Number(), 1);
    ASSERT_EQ(Call("layer_text_get_font", {Num(made)}), "");
    EXPECT_EQ(result.Kind(), VALUE_REF);
    // The font comes back as a reference and not as a plain number: the upper 32 bits say what it
    // refers to, the lower 32 hold the font's index, here 0.
    EXPECT_EQ(uint32_t(result.v64 >> 32), 0x01000006u);
    EXPECT_EQ(result.v32, 0);

    // Alignment: halign the low byte, valign the next one and nothing above.
    ASSERT_EQ(Call("layer_text_halign", {Num(made), Num(0x302)}), "");
    ASSERT_EQ(Call("layer_text_valign", {Num(made), Num(0x1FF)}), "");
    ASSERT_EQ(Call("layer_text_get_valign", {Num(made)}), "");
    EXPECT_EQ(result.Kind(), VALUE_INT32);
    EXPECT_EQ(result.v32, 255);
    ASSERT_EQ(Call("layer_text_get_halign", {Num(made)}), "");
    EXPECT_EQ(result.v32, 2);
    EXPECT_EQ(static_cast<CLayerTextElement*>(Layer_FindElement(Run_CurrentRoom, int32_t(made)))
                  ->alignment,
              0xFF02);

    // The text getters have other initial results than the sprite ones: for an unknown id the
    // blend is 16777215 and the alpha 1, just as on a new text item. A string result has no
    // number, which Number shows as -12345; the text itself is checked above.
    const struct {
        const char* name;
        double fresh;
        double missing;
    } getters[] = {
        {"layer_text_get_x", 1, 0},           {"layer_text_get_y", 2, 0},
        {"layer_text_get_xscale", 1, 1},      {"layer_text_get_yscale", 1, 1},
        {"layer_text_get_angle", 0, 0},       {"layer_text_get_blend", 16777215, 16777215},
        {"layer_text_get_alpha", 1, 1},       {"layer_text_get_xorigin", 0, 0},
        {"layer_text_get_yorigin", 0, 0},     {"layer_text_get_charspacing", 0, 0},
        {"layer_text_get_linespacing", 0, 0}, {"layer_text_get_framew", -1, -1},
        {"layer_text_get_frameh", -1, -1},    {"layer_text_get_wrap", 0, 0},
        {"layer_text_get_font", 0, 0},        {"layer_text_get_text", -12345, 0},
    };
    for (const auto& g : getters) {
        EXPECT_EQ(Get(g.name, made), g.fresh) << g.name;
        EXPECT_EQ(Get(g.name, 99999), g.missing) << g.name;
    }

    // Every value differs from the one the new element had, so a setter that did nothing would
    // fail its row.
    const struct {
        const char* setter;
        double value;
        const char* getter;
    } changes[] = {
        {"layer_text_x", 5, "layer_text_get_x"},
        {"layer_text_y", 6, "layer_text_get_y"},
        {"layer_text_angle", 45, "layer_text_get_angle"},
        {"layer_text_xscale", 2, "layer_text_get_xscale"},
        {"layer_text_yscale", 3, "layer_text_get_yscale"},
        {"layer_text_blend", 0xFF, "layer_text_get_blend"},
        {"layer_text_alpha", 0.5, "layer_text_get_alpha"},
        {"layer_text_xorigin", 7, "layer_text_get_xorigin"},
        {"layer_text_yorigin", 8, "layer_text_get_yorigin"},
        {"layer_text_charspacing", 1.5, "layer_text_get_charspacing"},
        {"layer_text_linespacing", 2.5, "layer_text_get_linespacing"},
        {"layer_text_framew", 100, "layer_text_get_framew"},
        {"layer_text_frameh", 50, "layer_text_get_frameh"},
        {"layer_text_wrap", 1, "layer_text_get_wrap"},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(Call(c.setter, {Num(made), Num(c.value)}), "") << c.setter;
        EXPECT_EQ(Number(), -1) << c.setter;
        EXPECT_EQ(Get(c.getter, made), c.value) << c.setter;
    }
    ASSERT_EQ(Call("layer_text_destroy", {Num(made)}), "");
    EXPECT_EQ(Layer_FindElement(Run_CurrentRoom, int32_t(made)), nullptr);
}

TEST_F(ElementBuiltinsTest, TextFailuresRaiseTheirOwnTexts) {
    const int32_t loaded = ElementOn(3, LAYER_ELEMENT_TEXT);
    // The texts are compared whole, so the name layer_textitem_create and the line ends of some
    // rows count. The game has one font: the "max is 1" is the number of fonts, and 0 is the only
    // valid index. With the unknown element 99999 the same bad font of -1 raises nothing, so a
    // missing element hides the bad argument.
    const Row rows[] = {
        {"layer_text_create", {Num(4)}, -1, "layer_textitem_create() - wrong number of arguments"},
        {"layer_text_create",
         {Text("nowhere"), Num(0), Num(0), Num(0), Text("x")},
         -1,
         "layer_textitem_create() - could not find specified layer in current room\n"},
        {"layer_text_create",
         {Num(4), Num(0), Num(0), Num(3), Text("x")},
         -1,
         "layer_text_create argument 4 invalid reference to (font) - requested 3 max is 1"},
        {"layer_text_font",
         {Num(loaded), Num(-1)},
         0,
         "layer_text_font argument 2 invalid reference to (font) - requested -1 max is 1"},
        {"layer_text_font", {Num(99999), Num(-1)}, 0, ""},
        {"layer_text_get_font", {}, 0, "layer_text_get_font() - wrong number of arguments"},
        {"layer_text_get_x", {}, -1, "layer_text_get_x() - wrong number of arguments"},
        {"layer_text_exists", {Num(3)}, 0, "layer_text_exists() - wrong number of arguments"},
        {"layer_sprite_index", {Num(1)}, 0, "layer_sprite_index() - wrong number of arguments"},
        {"layer_sprite_get_alpha", {}, -1, "layer_sprite_get_alpha() - wrong number of arguments"},
        {"layer_sprite_create",
         {Text("nowhere"), Num(0), Num(0), Num(0)},
         -1,
         "layer_sprite_create() - could not find specified layer in current room\n"},
    };
    for (const Row& row : rows) {
        const std::string error = CallN(row.name, row.args);
        Check(row, error, Number());
    }
    // A font error leaves no element behind.
    EXPECT_EQ(Layer_Find(Run_CurrentRoom, 4)->elements.count, 0);
}

TEST_F(ElementBuiltinsTest, TileElementsMadeChangedAndReadBack) {
    const int32_t sprite = ElementOn(3, LAYER_ELEMENT_SPRITE);
    // Skips one tile to reach the second, the one at x 40.
    const int32_t tile = ElementOn(3, LAYER_ELEMENT_TILE, 1);
    // With the id alone, the call answers 1 for an element of any kind. With a layer before it,
    // the element must be a tile: the same sprite element, which is on layer 3, then gives 0.
    ASSERT_EQ(Call("layer_tile_exists", {Num(sprite)}), "");
    EXPECT_EQ(Number(), 1);
    ASSERT_EQ(Call("layer_tile_exists", {Num(3), Num(sprite)}), "");
    EXPECT_EQ(Number(), 0);
    ASSERT_EQ(Call("layer_tile_exists", {Num(3), Num(tile)}), "");
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Get("layer_tile_get_x", tile), 40);

    // The arguments are the layer, x, y and the sprite, then the region's left, top, width and
    // height. All the region's numbers differ, so two that were swapped would show in the loop
    // below, which expects 3, 4, 5 and 6.
    ASSERT_EQ(
        Call("layer_tile_create", {Num(4), Num(1), Num(2), Num(0), Num(3), Num(4), Num(5), Num(6)}),
        "");
    const double made = Number();
    ASSERT_EQ(Call("layer_tile_get_region", {Num(made)}), "");
    // Kind and length are asserted before the items are read, as the array pointer means something
    // only in an array result.
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pRefArray->length, 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(result.pRefArray->items[i].val, 3 + i);

    // The region is an array on a tile, which Number shows as -12345, but the plain number -1 on
    // an element of another kind. Visible reads 0 there, unlike the background getter, which gives
    // 1.
    const struct {
        const char* name;
        double fresh;
        double onSprite;
    } getters[] = {
        {"layer_tile_get_sprite", 0, -1},
        {"layer_tile_get_xscale", 1, 1},
        {"layer_tile_get_yscale", 1, 1},
        {"layer_tile_get_blend", 4294967295.0, 0},
        {"layer_tile_get_alpha", 1, 0},
        {"layer_tile_get_x", 1, 0},
        {"layer_tile_get_y", 2, 0},
        {"layer_tile_get_visible", 1, 0},
        {"layer_tile_get_region", -12345, -1},
    };
    for (const auto& g : getters) {
        EXPECT_EQ(Get(g.name, made), g.fresh) << g.name;
        EXPECT_EQ(Get(g.name, sprite), g.onSprite) << g.name;
    }

    // Sprite 9 is not in the game and is stored all the same. The two rows for visible belong in
    // this order: after the 0, the 1 can only come from 0.5, so a half already counts as true
    // here.
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double expected;
    } changes[] = {
        {"layer_tile_change", 9, "layer_tile_get_sprite", 9},
        {"layer_tile_xscale", 2, "layer_tile_get_xscale", 2},
        {"layer_tile_yscale", 3, "layer_tile_get_yscale", 3},
        {"layer_tile_blend", -1, "layer_tile_get_blend", 4294967295.0},
        {"layer_tile_alpha", 0.5, "layer_tile_get_alpha", 0.5},
        {"layer_tile_x", 11, "layer_tile_get_x", 11},
        {"layer_tile_y", 12, "layer_tile_get_y", 12},
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", 0.5, "layer_tile_get_visible", 1},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(Call(c.setter, {Num(made), Num(c.value)}), "") << c.setter;
        EXPECT_EQ(Number(), -1) << c.setter;
        EXPECT_EQ(Get(c.getter, made), c.expected) << c.setter;
    }
    // The region is stored whatever the sprite's size.
    ASSERT_EQ(Call("layer_tile_region", {Num(made), Num(0), Num(0), Num(5000), Num(8)}), "");
    ASSERT_EQ(Call("layer_tile_get_region", {Num(made)}), "");
    EXPECT_EQ(result.pRefArray->items[2].val, 5000);

    ASSERT_EQ(Call("layer_tile_destroy", {Num(sprite)}), "");
    EXPECT_EQ(Layer_FindElement(Run_CurrentRoom, sprite), nullptr);
}

TEST_F(ElementBuiltinsTest, TileFailuresUseTheirOwnTexts) {
    // Two of the texts have the function's name in quotes and the others do not; the rows keep
    // them exactly as they are raised. One or two arguments are right for the exists call, so it
    // is tried with none and with three. An unknown tile raises nothing and gives the getter's
    // initial result.
    const Row rows[] = {
        {"layer_tile_exists", {}, 0, "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_exists",
         {Num(1), Num(2), Num(3)},
         0,
         "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_x", {Num(1)}, -1, "\"layer_tile_x\"() - wrong number of arguments"},
        {"layer_tile_get_alpha", {}, -1, "\"layer_tile_get_alpha\"() - wrong number of arguments"},
        {"layer_tile_region", {Num(1)}, -1, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_get_region", {}, -1, "layer_tile_get_region() - wrong number of arguments"},
        {"layer_tile_get_alpha", {Num(99999)}, 0, ""},
        {"layer_tile_get_xscale", {Num(99999)}, 1, ""},
    };
    for (const Row& row : rows) {
        const std::string error = CallN(row.name, row.args);
        Check(row, error, Number());
    }
    // A missing layer is a console line; the script goes on.
    ASSERT_EQ(Call("layer_tile_create",
                   {Text("nowhere"), Num(0), Num(0), Num(0), Num(0), Num(0), Num(8), Num(8)}),
              "");
    EXPECT_EQ(Number(), -1);
    // Here the text goes to the console and the call raises nothing, while the create calls of the
    // other three kinds raise theirs. The comparison is of all that was printed since SetUp, so
    // the table above must have printed nothing.
    EXPECT_EQ(TakeConsole(),
              "layer_tile_create() - could not find specified layer in current room\n");
}

TEST_F(ElementBuiltinsTest, ElementsMadeInAnotherRoomAreSetUpWhenItStarts) {
    // While the target is room 1, layer names are looked up there: "Other" is found although room
    // 0 is the one running.
    ASSERT_EQ(Call("layer_set_target_room", {Num(1)}), "");
    ASSERT_EQ(Call("layer_sprite_create", {Text("Other"), Num(3), Num(4), Num(0)}), "");
    const int32_t id = int32_t(Number());
    CLayerElement* waiting = Layer_FindElement(Room_Data(1), id);
    ASSERT_NE(waiting, nullptr);
    // The element is in the room's data but waits to be set up, because its room is not running
    // yet.
    EXPECT_FALSE(waiting->setUp);
    // The target is put back before the room starts, so that the last getter looks in the running
    // room.
    ASSERT_EQ(Call("layer_reset_target_room", {}), "");
    Room_Start(1, false);
    // The element is looked up again by its id, which stays the same when the room starts; the
    // earlier pointer is not used past that point.
    CLayerElement* live = Layer_FindElement(Run_CurrentRoom, id);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->setUp);
    EXPECT_EQ(Get("layer_sprite_get_x", id), 3);
}

} // namespace
