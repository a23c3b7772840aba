// The tilemap and tile-cell built-ins through the registry: cells by cell and by pixel, sizes,
// masks, the tile arithmetic, and their notices and raised texts.
#include <cstring>

#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

// Both helpers go through the registry and leave their answer in the shared `result`, so a test
// has to check the outcome of one call before it makes the next.
class TilemapBuiltinsTest : public LayerGameTest {
  protected:
    // A new tilemap of the tileset on layer "Back" at (0, 0); its id.
    int32_t Create(int32_t width, int32_t height, int32_t tileset = 0) {
        EXPECT_EQ(Call("layer_tilemap_create",
                       {Text("Back"), Num(0), Num(0), Num(tileset), Num(width), Num(height)}),
                  "");
        return int32_t(Number());
    }
    // The raised text is not checked here; tests that expect one use Call directly.
    double Get(int32_t map, int32_t column, int32_t row) {
        Call("tilemap_get", {Num(map), Num(column), Num(row)});
        return Number();
    }
};

TEST_F(TilemapBuiltinsTest, CellsAreReadAndStoredWithinTheGridAndTheTileset) {
    Enter(0);
    const int32_t map = Create(4, 2);
    // Columns run 0..3 and rows 0..1, so column 4 and row -1 are just outside and read as -1.
    EXPECT_EQ(Get(map, 4, 0), -1);
    EXPECT_EQ(Get(map, 0, -1), -1);
    // The value comes before the column and row. Index 9 is the last one this tileset accepts; the
    // 10 below is refused with false and a notice, not a raised text.
    Call("tilemap_set", {Num(map), Num(9), Num(1), Num(1)});
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Get(map, 1, 1), 9);
    Call("tilemap_set", {Num(map), Num(10), Num(1), Num(1)});
    EXPECT_EQ(Number(), 0);
    EXPECT_EQ(TakeConsole(), "tilemap_set() - tile index outside tile set size\n");
    // The masks decide the index tested; the whole value is stored.
    Call("tilemap_set_mask", {Num(map), Num(0xF)});
    // 0x10 & 0xF is 0, which passes the index test, yet the cell then holds the full 0x10.
    Call("tilemap_set", {Num(map), Num(0x10), Num(1), Num(1)});
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Get(map, 1, 1), 0x10);
    Call("tilemap_get_mask", {Num(map)});
    EXPECT_EQ(Number(), 15);
    // -2147483645 has the 32-bit pattern 0x80000003. Its masked index is 3, so it is stored, and
    // it reads back unsigned as 2147483651.
    Call("tilemap_set", {Num(map), Num(-2147483648.0 + 3), Num(0), Num(0)});
    EXPECT_EQ(Get(map, 0, 0), 2147483651.0);
    // Without a tileset any value goes in.
    const int32_t loose = Create(2, 2, 40);
    // Index 40 has no tileset, so there is no tile count to test 500 against.
    Call("tilemap_set", {Num(loose), Num(500), Num(0), Num(0)});
    EXPECT_EQ(Number(), 1);
    Call("tilemap_clear", {Num(loose), Num(7000)});
    EXPECT_EQ(Get(loose, 1, 1), 7000);
    EXPECT_EQ(Call("tilemap_get_tile_width", {Num(loose)}),
              "tilemap_get_tile_width() - could not find tileset for this map");
    Call("tilemap_get_tile_width", {Num(map)});
    EXPECT_EQ(Number(), 16);
    // Empties the console so that the next check sees only the notice for the unknown map.
    TakeConsole();
    Call("tilemap_get", {Num(123456), Num(0), Num(0)});
    EXPECT_EQ(TakeConsole(), "tilemap_get() - couldn't find specified tilemap\n");
}

TEST_F(TilemapBuiltinsTest, ResizingKeepsTheTopLeftCells) {
    Enter(0);
    const int32_t map = Create(4, 2);
    // Values 1..4 fill row 0 and 5..8 row 1, so each value tells which cell it came from.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 2; ++r)
            Call("tilemap_set", {Num(map), Num(1 + c + 4 * r), Num(c), Num(r)});
    // A width of 0 is raised to 1. Cell (0, 1) still holds 5, so cells are kept by column and row;
    // a flat copy would have put 2 there.
    Call("tilemap_set_width", {Num(map), Num(0)});
    Call("tilemap_get_width", {Num(map)});
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Get(map, 0, 0), 1);
    EXPECT_EQ(Get(map, 0, 1), 5);
    // Growing again does not bring back what was cut: (1, 1) held 6 and now reads 0, like the new
    // row.
    Call("tilemap_set_width", {Num(map), Num(2)});
    Call("tilemap_set_height", {Num(map), Num(3)});
    EXPECT_EQ(Get(map, 0, 1), 5);
    EXPECT_EQ(Get(map, 1, 1), 0);
    EXPECT_EQ(Get(map, 0, 2), 0);
    EXPECT_EQ(Call("tilemap_set_width", {Num(map)}),
              "tilemap_set_width() - wrong number of arguments");

    // No cells until the grid has sides.
    const int32_t empty = Create(0, 5);
    // On a grid without cells reading raises a text, while setting only prints a notice and
    // answers false.
    EXPECT_EQ(Call("tilemap_get", {Num(empty), Num(0), Num(0)}),
              "tilemap_get() - tilemap element corrupted");
    TakeConsole();
    Call("tilemap_set", {Num(empty), Num(1), Num(0), Num(0)});
    EXPECT_EQ(Number(), 0);
    EXPECT_EQ(TakeConsole(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    // The height of 5 was kept, so a width of 3 makes the grid real and (2, 4) is its last cell.
    Call("tilemap_set_width", {Num(empty), Num(3)});
    EXPECT_EQ(Get(empty, 2, 4), 0);
}

TEST_F(TilemapBuiltinsTest, PixelsMapToCellsThroughTheTileSize) {
    Enter(0);
    const int32_t map = Create(4, 2);
    struct Case {
        double x;
        double column;
    };
    // Tiles are 16 pixels wide and the map 64. The -0.1 must give -1, not round towards zero into
    // column 0, and 64 is the first pixel past the right edge.
    for (const Case& c : {Case{15.9, 0}, Case{16, 1}, Case{-0.1, -1}, Case{64, -1}}) {
        Call("tilemap_get_cell_x_at_pixel", {Num(map), Num(c.x), Num(5)});
        EXPECT_EQ(Number(), c.column) << c.x;
    }
    Call("layer_x", {Text("Back"), Num(100)});
    // Pixels are measured from the layer's position: 116 - 100 = 16, the first pixel of column 1.
    Call("tilemap_get_cell_x_at_pixel", {Num(map), Num(116), Num(5)});
    EXPECT_EQ(Number(), 1);
    // The last pixel of the map: 63.99 / 16 falls in column 3 and 31.99 / 16 in row 1.
    Call("tilemap_set_at_pixel", {Num(map), Num(3), Num(163.99), Num(31.99)});
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Get(map, 3, 1), 3);
    Call("tilemap_get_at_pixel", {Num(map), Num(163.99), Num(31.99)});
    EXPECT_EQ(Number(), 3);
    // This notice ends in "count" where the one of tilemap_set ends in "size"; the test holds each
    // to its own wording.
    Call("tilemap_set_at_pixel", {Num(map), Num(11), Num(100), Num(0)});
    EXPECT_EQ(TakeConsole(), "tilemap_set_at_pixel() - tile index outside tile set count\n");
}

TEST_F(TilemapBuiltinsTest, TileArithmetic) {
    Enter(0);
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // The index is the low 19 bits. Setting index 0x80000 is not cut to them, clearing them from
    // -1 leaves the signed -524288, and reading them from -1 gives 524287. A flag counts as true
    // above 0.5: 0.5 leaves the flip bit clear and 0.51 sets it. A cell with only the mirror bit
    // still counts as empty.
    const Case cases[] = {
        {"tile_set_index", {0, 0x80000}, 0x80000}, {"tile_set_empty", {-1}, -524288},
        {"tile_get_index", {-1}, 524287},          {"tile_set_flip", {0, 0.5}, 0},
        {"tile_set_flip", {0, 0.51}, 536870912},   {"tile_set_mirror", {0x10000000, 0}, 0},
        {"tile_set_rotate", {1, 1}, 0x40000001},   {"tile_get_empty", {0x10000000}, 1},
        {"tile_get_mirror", {0x10000000}, 1},      {"tile_get_rotate", {0x10000000}, 0},
    };
    for (const Case& c : cases) {
        if (c.args.size() == 1)
            Call(c.name, {Num(c.args[0])});
        else
            Call(c.name, {Num(c.args[0]), Num(c.args[1])});
        EXPECT_EQ(Number(), c.result) << c.name;
    }
    // The raised text names the function differently from the name it is called by.
    EXPECT_EQ(Call("tile_get_flip", {}), "tilemap_tile_get_flip() - wrong number of arguments");
    // The extra arguments are accepted without a raised text, and the answer is the default mask.
    EXPECT_EQ(Call("tilemap_get_global_mask", {Num(1), Num(2)}), "");
    EXPECT_EQ(Number(), double(0x7FFFFFFF));
}

TEST_F(TilemapBuiltinsTest, TilemapElementsOnLayersAndInTemplates) {
    Enter(0);
    const int32_t first = Create(1, 1);
    const int32_t second = Create(1, 1);
    Call("layer_tilemap_get_id", {Text("Back")});
    EXPECT_EQ(Number(), first); // nearer the end of the list
    Call("layer_tilemap_exists", {Text("Back"), Num(second)});
    EXPECT_EQ(Number(), 1);
    Call("layer_tilemap_destroy", {Num(second)});
    Call("layer_tilemap_exists", {Text("Back"), Num(second)});
    EXPECT_EQ(Number(), 0);
    // Any element goes, whatever its kind.
    CLayer* assets = Layer_Find(Run_CurrentRoom, 9);
    const int32_t count = assets->elements.count;
    Call("layer_tilemap_destroy", {Num(assets->elements.first->id)});
    EXPECT_EQ(assets->elements.count, count - 1);

    // A template's cells are decoded when first changed; the data file keeps its bytes.
    Call("layer_set_target_room", {Num(0)});
    // With the target room set, the layer is looked up in room 0's template, not in the running
    // room.
    Call("layer_tilemap_get_id", {Text("Tiles")});
    const int32_t map = int32_t(Number());
    auto* element = static_cast<CLayerTilemapElement*>(Layer_FindElement(Room_Data(0), map));
    ASSERT_TRUE(Wad_Contains(element->cells));
    // Setting a cell replaces element->cells, so the old pointer and a copy of its first 8 bytes
    // are kept to show that the file data was not written to.
    const uint32_t* encoded = element->cells;
    uint8_t before[8];
    std::memcpy(before, encoded, 8);
    Call("tilemap_set", {Num(map), Num(2), Num(0), Num(0)});
    EXPECT_EQ(Number(), 1);
    EXPECT_FALSE(Wad_Contains(element->cells));
    EXPECT_EQ(std::memcmp(before, encoded, 8), 0);
    EXPECT_EQ(Get(map, 1, 0), 2); // decoded: the second cell of the file
    // Ends the redirection so that layer calls work on the running room again.
    Call("layer_reset_target_room", {});
}

} // namespace
