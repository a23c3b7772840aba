// room_get_info and the tileset queries through the registry on the layer game loaded by the
// runner's loader: the room definition's settings, views, layers, elements, tile cells and
// instance records, the flags that leave parts out, and a tileset's description.
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/lib/game/room_info_builtins.h"
#include "runner/lib/variables/variable_target.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

#include <string>

namespace {

// The tag fills the high 32 bits and the index the low 32. The index is unsigned so that
// 0xFFFFFFFF, the pattern of -1, does not spread its sign into the tag: Tagged(0x01000000,
// 0xFFFFFFFF) is 0x01000000FFFFFFFF.
int64_t Tagged(uint32_t tag, uint32_t index) {
    return int64_t((uint64_t{tag} << 32) | index);
}

// The helpers walk the nested structs and arrays in `result`. Member and Item take null and answer
// null, so a chain of lookups with a missing link ends in null and the checks can compare against
// that.
class RoomInfoTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        RoomInfo_AddRows();
    }

    static const RValue* Member(const RValue* value, const char* name) {
        if (!value || value->Kind() != VALUE_OBJECT || !value->pObj) return nullptr;
        // Looked up as `variable_struct_get` does; a name the struct never received reads as
        // unset.
        const int32_t id = VariableName_Find(name);
        const RValue* member = id < 0 ? nullptr : value->pObj->FindOwnVar(id);
        return member && member->Kind() != VALUE_UNSET ? member : nullptr;
    }
    // Only the upper bound is tested, so i must be 0 or more.
    static const RValue* Item(const RValue* array, int32_t i) {
        return array && array->Kind() == VALUE_ARRAY && i < array->pRefArray->length
                   ? array->pRefArray->Item(i)
                   : nullptr;
    }
    // The -1 tells a missing array from an empty one, and a loop up to it simply runs no times.
    static int32_t Length(const RValue* array) {
        return array && array->Kind() == VALUE_ARRAY ? array->pRefArray->length : -1;
    }
    // The layer struct of that name in the result's "layers".
    const RValue* LayerNamed(const char* name) const {
        // Searches the result of the latest call, so room_get_info has to run first; when the
        // layers were left out, the answer is null.
        const RValue* layers = Member(&result, "layers");
        for (int32_t i = 0; i < Length(layers); ++i) {
            const RValue* n = Member(Item(layers, i), "name");
            if (n && n->Kind() == VALUE_STRING && std::string(n->pRefString->text) == name)
                return Item(layers, i);
        }
        return nullptr;
    }
};

TEST_F(RoomInfoTest, TheWholeDefinitionWithOnlyTheRoomArgument) {
    Load(LayerGame_Build());
    ASSERT_EQ(Call("room_get_info", {Num(0)}), "");
    EXPECT_EQ(Member(&result, "width")->val, 640);
    EXPECT_EQ(Member(&result, "persistent")->Kind(), VALUE_BOOL);
    EXPECT_EQ(Member(&result, "creationCode")->val, -1);
    EXPECT_EQ(Member(&result, "physicsPixToMeters")->Kind(), VALUE_REAL);

    const RValue* views = Member(&result, "views");
    ASSERT_EQ(Length(views), 8);
    // This view follows no object. The reference still keeps its tag, with -1 in the low half, so
    // the whole value is not a plain -1.
    const RValue* object = Member(Item(views, 0), "object");
    EXPECT_EQ(object->Kind(), VALUE_INT64);
    EXPECT_EQ(object->v64, Tagged(0x01000000, 0xFFFFFFFF));

    ASSERT_EQ(Length(Member(&result, "layers")), 6);
    const RValue* tiles = LayerNamed("Tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(Member(tiles, "depth")->val, 50);
    EXPECT_EQ(Member(tiles, "beginScript")->val, -1);
    EXPECT_EQ(Member(tiles, "shaderID")->v64, Tagged(0x01000008, 0xFFFFFFFF));
    // Null means the layer has no effect set; the "Glow" layer below is the one that carries an
    // effectInfo.
    EXPECT_EQ(Member(tiles, "effectInfo"), nullptr);
    const RValue* map = Item(Member(tiles, "elements"), 0);
    EXPECT_EQ(Member(map, "type")->val, 5);
    EXPECT_EQ(Member(map, "width")->val, 4);
    EXPECT_EQ(Member(map, "tileset_index")->v64, Tagged(0x0100000D, 0));
    const RValue* cells = Member(map, "tiles");
    // Twelve cells at width 4 make three rows, stored row after row in one flat array.
    ASSERT_EQ(Length(cells), 12);
    for (int32_t c = 1; c <= 12; ++c) {
        // Each cell holds its position counted from 1. Cell 5 also has the mirror bit (0x10000005)
        // and cell 6 the flip bit (0x20000006), which proves that whole words come back and not
        // just tile indices.
        const uint32_t want = c == 5 ? (c | 0x10000000) : c == 6 ? (c | 0x20000000) : c;
        EXPECT_EQ(Item(cells, c - 1)->Kind(), VALUE_INT64);
        EXPECT_EQ(Item(cells, c - 1)->v64, want) << c;
    }

    // The text element is found by its type, 9, so the test does not depend on where it stands
    // among the layer's other elements.
    const RValue* text = nullptr;
    const RValue* assets = Member(LayerNamed("Assets"), "elements");
    for (int32_t i = 0; i < Length(assets); ++i)
        if (Member(Item(assets, i), "type")->val == 9) text = Item(assets, i);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(Member(text, "name")->pRefString->text), "txt_a");
    EXPECT_EQ(Member(text, "h_align")->val, 2);
    EXPECT_EQ(Member(text, "v_align")->val, 1);
    EXPECT_EQ(Member(text, "font_index")->v64, Tagged(0x01000006, 1));
    EXPECT_EQ(Member(text, "wrap")->Kind(), VALUE_BOOL);

    const RValue* effect = Member(LayerNamed("Glow"), "effectInfo");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(std::string(Member(effect, "name")->pRefString->text), "fx_glow");
    // Effect parameters are structs with a name and an array of values, so even a short parameter
    // is read through "values".
    const RValue* strength = Item(Member(effect, "effectParams"), 0);
    EXPECT_EQ(std::string(Member(strength, "name")->pRefString->text), "g_Strength");
    ASSERT_EQ(Length(Member(strength, "values")), 2);
    EXPECT_EQ(Item(Member(strength, "values"), 1)->val, 2.5);

    const RValue* instances = Member(&result, "instances");
    ASSERT_EQ(Length(instances), 3);
    // Despite its name, object_index holds the object's name as a string, while the id below is a
    // tagged reference.
    EXPECT_EQ(std::string(Member(Item(instances, 0), "object_index")->pRefString->text),
              "obj_drawer");
    EXPECT_EQ(Member(Item(instances, 1), "id")->v64, Tagged(0x04000001, 100002));
    EXPECT_EQ(Member(Item(instances, 2), "x")->val, 30);
    EXPECT_EQ(Member(Item(instances, 2), "creation_code")->val, -1);
}

TEST_F(RoomInfoTest, FlagsLeaveTheirPartsOut) {
    Load(LayerGame_Build());
    // Flags follow the room argument in the order views, instances, layers, elements, tiles. The
    // last three nest: without layers there are no elements, and without elements no tiles, so row
    // 3 expects all three to be gone.
    struct Case {
        int32_t flagsGiven;
        bool views, instances, layers, elements, tiles;
    };
    // The flags given are true up to the last one, which is false.
    const Case cases[] = {
        {1, false, true, true, true, true},   {2, true, false, true, true, true},
        {3, true, true, false, false, false}, {4, true, true, true, false, false},
        {5, true, true, true, true, false},
    };
    // The arguments are written out for each count because a braced list has a fixed length. For 3
    // the call gets room 0, on, on, off; the flags after the last one given are left to their
    // defaults, which row 1 shows to be true.
    auto info = [this](int32_t given) {
        const TestValue on = Num(1), off = Num(0);
        switch (given) {
        case 1:
            return Call("room_get_info", {Num(0), off});
        case 2:
            return Call("room_get_info", {Num(0), on, off});
        case 3:
            return Call("room_get_info", {Num(0), on, on, off});
        case 4:
            return Call("room_get_info", {Num(0), on, on, on, off});
        default:
            return Call("room_get_info", {Num(0), on, on, on, on, off});
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flagsGiven);
        ASSERT_EQ(info(c.flagsGiven), "");
        EXPECT_EQ(Member(&result, "views") != nullptr, c.views);
        EXPECT_EQ(Member(&result, "instances") != nullptr, c.instances);
        EXPECT_EQ(Member(&result, "layers") != nullptr, c.layers);
        // With the layers gone there is no "Tiles" layer to look into, so the element and tile
        // columns of that row are not compared.
        if (!c.layers) continue;
        const RValue* elements = Member(LayerNamed("Tiles"), "elements");
        EXPECT_EQ(elements != nullptr, c.elements);
        if (c.elements) {
            // The element itself stays when tiles is false; only its cell array is left out.
            EXPECT_EQ(Member(Item(elements, 0), "tiles") != nullptr, c.tiles);
        }
    }
    // An index without a room has to raise a text; its wording is left open here.
    EXPECT_NE(Call("room_get_info", {Num(40)}), "");
}

TEST_F(RoomInfoTest, ARepeatRunFillsTheTileCells) {
    // 0x87: the next word repeated 8 times.
    Load(LayerGame_BuildTilemap(4, 2, {0x87, 0x03, 0x00, 0x00, 0x10}));
    // The word's bytes are lowest first: 03 00 00 10 is 0x10000003, tile 3 with the mirror bit.
    // The single run covers all 4 x 2 = 8 cells.
    ASSERT_EQ(Call("room_get_info", {Num(0)}), "");
    const RValue* map = Item(Member(Item(Member(&result, "layers"), 0), "elements"), 0);
    const RValue* cells = Member(map, "tiles");
    ASSERT_EQ(Length(cells), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Item(cells, i)->v64, 0x10000003) << i;
}

TEST_F(RoomInfoTest, TilesetsDescribeThemselves) {
    Load(LayerGame_Build());
    ASSERT_EQ(Call("tileset_get_info", {Num(0)}), "");
    EXPECT_EQ(Member(&result, "tile_width")->val, 16);
    // Ten tiles in four columns: the count need not fill the last row.
    EXPECT_EQ(Member(&result, "tile_count")->val, 10);
    EXPECT_EQ(Member(&result, "tile_columns")->val, 4);
    EXPECT_EQ(Member(&result, "frame_count")->val, 1);
    const RValue* frames = Member(&result, "frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->Kind(), VALUE_OBJECT);
    // The frames struct exists even for a tileset with one frame, but a tile that does not animate
    // has no entry in it.
    EXPECT_EQ(Member(frames, "1"), nullptr);
    // An unknown tileset raises nothing: the info is undefined, while the name below is the
    // literal string "<undefined>".
    ASSERT_EQ(Call("tileset_get_info", {Num(5)}), "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    ASSERT_EQ(Call("tileset_get_name", {Num(0)}), "");
    EXPECT_EQ(std::string(result.pRefString->text), "ts_tiles");
    ASSERT_EQ(Call("tileset_get_name", {Num(5)}), "");
    EXPECT_EQ(std::string(result.pRefString->text), "<undefined>");
}

TEST_F(RoomInfoTest, AnimatedTilesListTheirFrames) {
    // ts_precise: tile 3 shows nothing in frame 1, tile 5 shows tile 6; 100000 us a frame.
    Load(LayerGame_BuildCollision());
    ASSERT_EQ(Call("tileset_get_info", {Num(1)}), "");
    // The stored 100000 microseconds are reported as 100000 / 1000 = 100 milliseconds.
    EXPECT_EQ(Member(&result, "frame_length_ms")->val, 100);
    EXPECT_EQ(Member(&result, "frame_count")->val, 2);
    EXPECT_EQ(Member(&result, "width")->val, 0) << "no page entry, no bitmap";
    const RValue* frames = Member(&result, "frames");
    const RValue* five = Member(frames, "5");
    // An entry is keyed by the tile's number as text and lists the tile shown in each frame: 5 in
    // frame 0, then 6 in frame 1.
    ASSERT_EQ(Length(five), 2);
    EXPECT_EQ(Item(five, 0)->val, 5);
    EXPECT_EQ(Item(five, 1)->val, 6);
    // Tile 3 is in this list although it goes blank in frame 1: showing nothing does not earn it
    // an entry.
    for (const char* still : {"0", "1", "3", "4", "6", "7"})
        EXPECT_EQ(Member(frames, still), nullptr) << still;
    // The collision game brings sprites with it, which are released here at the end of the test.
    Sprite_FreeAll();
}

} // namespace
