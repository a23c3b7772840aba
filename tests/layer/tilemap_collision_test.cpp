// Tilemap collisions through the collision built-ins on the collision game loaded by the
// runner's loader, against a brute-force oracle that walks every pixel of every cell: points,
// rectangles, ellipses, lines and placed instances, precise and by boxes, with mirrored, flipped
// and turned cells, animation frames, the global mask and move_and_collide.
#include <cmath>
#include <cstring>
#include <functional>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/lib/game/motion_builtins.h"
#include "runner/run/collision/collision_builtins.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/saves/saved_game.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

constexpr uint32_t kTilemapTag = 0x0100000C;
constexpr int32_t kTile = 4;

// Which pixels a shape covers.
using Covers = std::function<bool(int32_t px, int32_t py)>;

class TilemapCollisionTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        CollisionBuiltins_AddRows();
        MotionBuiltins_AddRows();
        Load(LayerGame_BuildCollision());
        ObjectLists_Build(0);
        Room_Start(0, false);
        console.text.clear();
        precise = Element("Precise");
        boxes = Element("Boxes");
        probe = Instance_FindById(100001);
        block = Instance_FindById(100002);
        rate = g_FrameClock.GetRate();
    }
    void TearDown() override {
        g_FrameClock.SetFPS(rate);
        Game_ApplyQueuedLoad();
        Buffer_FreeAll();
        g_TileGlobalMask = TILEMAP_MASK_DEFAULT;
        LayerGameTest::TearDown();
        Sprite_FreeAll();
    }

    static CLayerTilemapElement* Element(const char* layer) {
        CLayer* l = Layer_FindByName(Run_CurrentRoom, layer);
        return l ? static_cast<CLayerTilemapElement*>(l->elements.first) : nullptr;
    }
    static TestValue MapRef(const CLayerTilemapElement* map) { return Ref(kTilemapTag, map->id); }

    // The tile position the cell shows in the frame, 0 for none.
    static uint32_t Shown(uint32_t cell, int32_t frame) {
        const uint32_t tile = cell & g_TileGlobalMask & TILE_INDEX_MASK;
        if (frame == 1 && tile == 3) return 0;
        if (frame == 1 && tile == 5) return 6;
        return tile;
    }

    // The tileset pixel under the centre of pixel (i, j) of a cell: turned, flipped, mirrored.
    static bool Bit(uint32_t cell, uint32_t shown, int32_t i, int32_t j) {
        const float fx = (i + 0.5f) / kTile, fy = (j + 0.5f) / kTile;
        float a = fx, b = fy;
        switch (cell >> 30) {
        case 1:
            a = fy, b = 1 - fx;
            break;
        case 2:
            a = 1 - fx, b = 1 - fy;
            break;
        case 3:
            a = 1 - fy, b = fx;
            break;
        default:
            break;
        }
        if (cell & TILE_FLIP) b = 1 - b;
        if (cell & TILE_MIRROR) a = 1 - a;
        const int32_t u = int32_t(shown % 4) * kTile + int32_t(std::floor(a * (kTile - 1)));
        const int32_t v = int32_t(shown / 4) * kTile + int32_t(std::floor(b * (kTile - 1)));
        return LayerGame_CollisionPixel(u, v);
    }

    // Any covered pixel of a counting cell, and with exact its tile bit set.
    static bool Oracle(const Covers& covers, bool exact, int32_t frame = 0) {
        for (int32_t c = 0; c < kCollisionColumns; ++c)
            for (int32_t r = 0; r < kCollisionRows; ++r) {
                const uint32_t cell = LayerGame_CollisionCell(c, r);
                const uint32_t shown = Shown(cell, frame);
                if (shown == 0) continue;
                for (int32_t i = 0; i < kTile; ++i)
                    for (int32_t j = 0; j < kTile; ++j) {
                        const int32_t px = kCollisionOrigin[0] + c * kTile + i;
                        const int32_t py = kCollisionOrigin[1] + r * kTile + j;
                        if (covers(px, py) && (!exact || Bit(cell, shown, i, j))) return true;
                    }
            }
        return false;
    }

    // Calls name(x, y, map) with self as the calling instance; the result stays in `result`.
    void CallAs(CInstance* self, const char* name, double x, double y,
                const CLayerTilemapElement* map) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        RValue args[3] = {};
        args[0].val = x;
        args[0].kind = VALUE_REAL;
        args[1].val = y;
        args[1].kind = VALUE_REAL;
        args[2].v64 = int64_t((uint64_t{kTilemapTag} << 32) | uint32_t(map->id));
        args[2].kind = VALUE_REF;
        RValue* pointers[3] = {&args[0], &args[1], &args[2]};
        RValue_Free(&result);
        RValue_InitUnset(&result);
        Builtin_Call(self, self, &result, 3, index, pointers);
    }

    // Small rectangles precisely against the precise tilemap agree with the oracle of a frame.
    void SmallRectanglesAgree(int32_t count, int32_t frame);

    // Whether the built-in answered the tilemap.
    bool Met(const CLayerTilemapElement* map) const {
        return result.Kind() == VALUE_REF && int32_t(result.v64) == map->id;
    }

    CLayerTilemapElement* precise = nullptr;
    CLayerTilemapElement* boxes = nullptr;
    CInstance* probe = nullptr;
    CInstance* block = nullptr;
    double rate = 0;
};

// A small deterministic sequence for the shapes.
struct Lcg {
    uint32_t state = 12345;
    int32_t Next(int32_t lo, int32_t hi) {
        state = state * 1664525u + 1013904223u;
        return lo + int32_t((state >> 8) % uint32_t(hi - lo + 1));
    }
};

void TilemapCollisionTest::SmallRectanglesAgree(int32_t count, int32_t frame) {
    Lcg lcg;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t x1 = lcg.Next(0, 28), y1 = lcg.Next(0, 22);
        const int32_t x2 = x1 + lcg.Next(0, 3), y2 = y1 + lcg.Next(0, 3);
        ASSERT_EQ(Call("collision_rectangle",
                       {Num(x1), Num(y1), Num(x2), Num(y2), MapRef(precise), Num(1), Num(0)}),
                  "");
        EXPECT_EQ(Met(precise),
                  Oracle([&](int32_t px,
                             int32_t py) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; },
                         true, frame))
            << x1 << "," << y1;
    }
}

TEST_F(TilemapCollisionTest, PointsMeetTheTileUnderThem) {
    ASSERT_NE(precise, nullptr);
    for (const CLayerTilemapElement* map : {precise, boxes})
        for (int32_t x = kCollisionOrigin[0]; x < kCollisionOrigin[0] + 24; ++x)
            for (int32_t y = kCollisionOrigin[1]; y < kCollisionOrigin[1] + 20; ++y) {
                ASSERT_EQ(Call("position_meeting", {Num(x), Num(y), MapRef(map)}), "");
                const bool want = Oracle([&](int32_t px, int32_t py) { return px == x && py == y; },
                                         map == precise);
                ASSERT_EQ(Number() != 0, want)
                    << x << "," << y << (map == precise ? " precise" : "");
            }
}

TEST_F(TilemapCollisionTest, RectanglesAndEllipsesAgreeWithTheOracle) {
    Lcg lcg;
    for (int32_t n = 0; n < 400; ++n) {
        const int32_t x1 = lcg.Next(-2, 30), y1 = lcg.Next(-2, 25);
        const int32_t x2 = x1 + lcg.Next(2, 7), y2 = y1 + lcg.Next(2, 7);
        const bool exact = n % 2 == 0;
        const CLayerTilemapElement* map = n % 4 < 2 ? precise : boxes;
        const bool bits = exact && map == precise;
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " " << x2 << "," << y2 << " exact "
                                        << exact << (map == precise ? " precise" : " boxes"));
        ASSERT_EQ(Call("collision_rectangle",
                       {Num(x1), Num(y1), Num(x2), Num(y2), MapRef(map), Num(exact), Num(0)}),
                  "");
        EXPECT_EQ(Met(map),
                  Oracle([&](int32_t px,
                             int32_t py) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; },
                         bits));
        ASSERT_EQ(Call("collision_ellipse",
                       {Num(x1), Num(y1), Num(x2), Num(y2), MapRef(map), Num(exact), Num(0)}),
                  "");
        const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
        const float rx = (x2 - x1) / 2.0f, ry = (y2 - y1) / 2.0f;
        EXPECT_EQ(Met(map), Oracle(
                                [&](int32_t px, int32_t py) {
                                    const float ex = (px - cx) / rx, ey = (py - cy) / ry;
                                    return ex * ex + ey * ey <= 1.0f;
                                },
                                bits));
    }
}

TEST_F(TilemapCollisionTest, StraightLinesAgreeWithTheOracle) {
    for (const CLayerTilemapElement* map : {precise, boxes})
        for (int32_t at = 0; at < 26; ++at)
            for (int32_t from = 0; from < 24; from += 5) {
                const int32_t to = from + 6;
                SCOPED_TRACE(testing::Message()
                             << at << " " << from << (map == precise ? " p" : ""));
                ASSERT_EQ(Call("collision_line",
                               {Num(to), Num(at), Num(from), Num(at), MapRef(map), Num(1), Num(0)}),
                          "");
                EXPECT_EQ(Met(map),
                          Oracle([&](int32_t px,
                                     int32_t py) { return py == at && px >= from && px <= to; },
                                 map == precise));
                ASSERT_EQ(Call("collision_line",
                               {Num(at), Num(from), Num(at), Num(to), MapRef(map), Num(1), Num(0)}),
                          "");
                EXPECT_EQ(Met(map),
                          Oracle([&](int32_t px,
                                     int32_t py) { return px == at && py >= from && py <= to; },
                                 map == precise));
            }
}

TEST_F(TilemapCollisionTest, PlacedInstancesMeetByMaskOrByBoxAndStayWhereTheyWere) {
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(block, nullptr);
    for (int32_t x = 0; x < 32; ++x)
        for (int32_t y = 0; y < 26; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const float boxBefore[4] = {probe->bbox_left, probe->bbox_top, probe->bbox_right,
                                        probe->bbox_bottom};
            CallAs(probe, "instance_place", x, y, precise);
            // The probe's own mask placed with its origin (2, 1) at (x, y).
            EXPECT_EQ(Met(precise), Oracle(
                                        [&](int32_t px, int32_t py) {
                                            const int32_t u = px - x + 2, v = py - y + 1;
                                            return u >= 0 && u < 5 && v >= 0 && v < 3 &&
                                                   kCollisionProbe[v][u] == '#';
                                        },
                                        true));
            EXPECT_EQ(probe->x, 0);
            EXPECT_EQ(probe->y, 0);
            EXPECT_EQ(probe->bbox_left, boxBefore[0]);
            EXPECT_EQ(probe->bbox_right, boxBefore[2]);
            EXPECT_EQ(probe->bbox_bottom, boxBefore[3]);
        }
    // The block's box against whole cells.
    for (int32_t x = 0; x < 32; ++x)
        for (int32_t y = 0; y < 26; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            CallAs(block, "place_meeting", x, y, boxes);
            EXPECT_EQ(result.val != 0, Oracle(
                                           [&](int32_t qx, int32_t qy) {
                                               return qx >= x - 2 && qx < x + 3 && qy >= y - 1 &&
                                                      qy < y + 2;
                                           },
                                           false));
        }
}

TEST_F(TilemapCollisionTest, FramesMasksMissingTilesetsAndMoveAndCollide) {
    // The tilesets show 10 frames a second: at 4 steps a second each room step advances the
    // animation by 2.5 frames, wrapped into the tileset's two frames.
    g_FrameClock.SetFPS(4);
    Run_Update();
    EXPECT_EQ(precise->frame, 0.5f);
    Run_Update();
    ASSERT_EQ(precise->frame, 1.0f);
    // Frame 1: tile 3 shows nothing and tile 5 shows tile 6.
    SmallRectanglesAgree(200, 1);
    // One frame a step brings both tilemaps back to frame 0.
    g_FrameClock.SetFPS(10);
    Run_Update();
    ASSERT_EQ(precise->frame, 0.0f);
    ASSERT_EQ(boxes->frame, 0.0f);

    // A global mask of 0 empties every tilemap.
    ASSERT_EQ(Call("tilemap_set_global_mask", {Num(0)}), "");
    ASSERT_EQ(Call("collision_rectangle",
                   {Num(0), Num(0), Num(60), Num(60), MapRef(boxes), Num(0), Num(0)}),
              "");
    EXPECT_EQ(Number(), -4);
    ASSERT_EQ(Call("tilemap_set_global_mask", {Num(0x7FFFFFFF)}), "");

    // A tilemap without a tileset raises the test's text.
    ASSERT_EQ(
        Call("layer_tilemap_create", {Text("Things"), Num(0), Num(0), Num(40), Num(2), Num(2)}),
        "");
    const int32_t loose = int32_t(Number());
    EXPECT_EQ(Call("collision_point", {Num(1), Num(1), Ref(kTilemapTag, loose), Num(1), Num(0)}),
              "Tilemap_PointPlace() - could not find tileset for this map");
    EXPECT_EQ(Call("collision_line",
                   {Num(0), Num(0), Num(3), Num(3), Ref(kTilemapTag, loose), Num(1), Num(0)}),
              "Tilemap_CollisionLine() - could not find tileset for this map");

    // move_and_collide towards the boxes stops short of them and lists the tilemap once.
    probe->SetPosition(-10, 12);
    CallAs(probe, "move_and_collide", 40, 0, boxes);
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pRefArray->length, 1);
    EXPECT_EQ(result.pRefArray->Item(0)->v64,
              int64_t((uint64_t{kTilemapTag} << 32) | uint32_t(boxes->id)));
    EXPECT_LT(probe->x, 30);
    CallAs(probe, "place_meeting", probe->x, probe->y, boxes);
    EXPECT_EQ(result.val, 0);
}

// A saved game may hold any animation time: a restored tilemap shows the frame the whole part
// of its time wraps to, and a time that is no number shows frame 0.
TEST_F(TilemapCollisionTest, ARestoredTimeFarOutsideShowsTheFrameItWrapsTo) {
    SavedGame_AddRows();
    constexpr uint32_t kBufferTag = 0x08000001;
    const int32_t out = Buffer_Create(1, BUFFER_GROW, 1);
    ASSERT_EQ(Call("game_save_buffer", {Ref(kBufferTag, out)}), "");
    const IBuffer* buffer = Buffer_Get(out);
    const std::vector<uint8_t> saved(buffer->data, buffer->data + buffer->usedSize);
    // Each tilemap record: width, height, the time, then the cells.
    const uint32_t record[2] = {kCollisionColumns, kCollisionRows};
    const uint32_t firstCell = LayerGame_CollisionCell(0, 0);
    std::vector<size_t> times;
    for (size_t at = 0; at + 16 <= saved.size(); ++at)
        if (std::memcmp(&saved[at], record, 8) == 0 &&
            std::memcmp(&saved[at + 12], &firstCell, 4) == 0)
            times.push_back(at + 8);
    ASSERT_EQ(times.size(), 2u);
    const struct {
        float time;
        int32_t frame;
    } cases[] = {{NAN, 0}, {-3.0f, 1}, {5.5f, 1}, {1e20f, 1}, {-1e20f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        std::vector<uint8_t> bytes = saved;
        for (size_t at : times)
            std::memcpy(&bytes[at], &c.time, 4);
        const int32_t in = Buffer_Create(int32_t(bytes.size()), BUFFER_FIXED, 1);
        Buffer_Get(in)->WriteBytes(bytes.data(), 1, int32_t(bytes.size()));
        ASSERT_EQ(Call("game_load_buffer", {Ref(kBufferTag, in)}), "");
        ASSERT_TRUE(Game_ApplyQueuedLoad());
        Buffer_Delete(in);
        precise = Element("Precise");
        ASSERT_NE(precise, nullptr);
        SmallRectanglesAgree(60, c.frame);
    }
}

// An argument of the array tests: a number, or a tilemap's reference when map is set.
struct Part {
    double number;
    const CLayerTilemapElement* map;
};
Part N(double number) {
    return {number, nullptr};
}
Part T(const CLayerTilemapElement* map) {
    return {0, map};
}
void SetPart(RValue* v, const Part& part) {
    RValue_InitUnset(v);
    if (part.map) {
        v->v64 = int64_t((uint64_t{kTilemapTag} << 32) | uint32_t(part.map->id));
        v->kind = VALUE_REF;
    } else {
        v->val = part.number;
        v->kind = VALUE_REAL;
    }
}

class TilemapTargetArrayTest : public TilemapCollisionTest {
  protected:
    // Calls name(before..., [targets...], after...) with self as the calling instance.
    void CallWith(CInstance* self, const char* name, std::vector<Part> before,
                  std::vector<Part> targets, std::vector<Part> after = {}) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        RValue args[10] = {};
        const size_t count = before.size() + 1 + after.size();
        ASSERT_LE(count, std::size(args));
        RValue* pointers[10] = {};
        for (size_t i = 0; i < before.size(); ++i)
            SetPart(&args[i], before[i]);
        RValue& array = args[before.size()];
        RValue_InitUnset(&array);
        Array_MakeNew(&array);
        for (size_t i = 0; i < targets.size(); ++i)
            SetPart(Array_GetWritableElement(&array, int32_t(i)), targets[i]);
        for (size_t i = 0; i < after.size(); ++i)
            SetPart(&args[before.size() + 1 + i], after[i]);
        for (size_t i = 0; i < count; ++i)
            pointers[i] = &args[i];
        RValue_Free(&result);
        RValue_InitUnset(&result);
        Builtin_Call(self, self, &result, int32_t(count), index, pointers);
        RValue_Free(&array);
    }
    bool MetBlock() const { return result.Kind() == VALUE_REF && int32_t(result.v64) == block->id; }
    static int64_t BoxesRef(const CLayerTilemapElement* map) {
        return int64_t((uint64_t{kTilemapTag} << 32) | uint32_t(map->id));
    }
    // A point where the boxes tilemap has a tile (onTile) or none, away from (awayX, awayY).
    void FindPoint(bool onTile, float* x, float* y, float awayX = -100, float awayY = -100) {
        for (int32_t py = 3; py < 22; ++py)
            for (int32_t px = 4; px < 27; ++px) {
                if (std::fabs(px - awayX) < 5 && std::fabs(py - awayY) < 5) continue;
                CallWith(nullptr, "collision_point", {N(px), N(py)}, {T(boxes)}, {N(0), N(0)});
                if (Met(boxes) == onTile) {
                    *x = float(px);
                    *y = float(py);
                    return;
                }
            }
        FAIL() << "no such point";
    }
};

TEST_F(TilemapTargetArrayTest, ArraysMixTilemapsAndInstancesInTheirOrder) {
    float x = 0, y = 0, missX = 0, missY = 0;
    FindPoint(true, &x, &y);
    FindPoint(false, &missX, &missY, x, y);
    block->SetPosition(x, y);
    const Part blockObject = N(4);

    // The single forms answer the first part that meets.
    CallWith(nullptr, "collision_point", {N(x), N(y)}, {T(boxes), blockObject}, {N(0), N(0)});
    EXPECT_TRUE(Met(boxes));
    CallWith(nullptr, "collision_point", {N(x), N(y)}, {blockObject, T(boxes)}, {N(0), N(0)});
    EXPECT_TRUE(MetBlock());
    CallWith(nullptr, "collision_rectangle", {N(x), N(y), N(x), N(y)}, {N(99), T(boxes)},
             {N(0), N(0)});
    EXPECT_TRUE(Met(boxes));
    CallWith(nullptr, "instance_position", {N(missX), N(missY)}, {T(boxes), blockObject});
    EXPECT_EQ(result.val, -4);

    // The list forms gather every hit; ordered, the block (at the point) comes before the
    // tilemap (measured from its element's position).
    const int32_t index = ListNew();
    CallWith(nullptr, "collision_point_list", {N(x), N(y)}, {T(boxes), blockObject},
             {N(0), N(0), N(index), N(1)});
    EXPECT_EQ(result.val, 2);
    CDS_List* list = DsList_GetChecked(index);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(int32_t(list->Get(0)->v64), block->id);
    EXPECT_EQ(list->Get(1)->v64, BoxesRef(boxes));
    // Unordered, in the array's order; a tilemap that meets nothing adds nothing.
    CallWith(nullptr, "collision_circle_list", {N(x), N(y), N(1)}, {T(boxes), blockObject},
             {N(0), N(0), N(index), N(0)});
    EXPECT_EQ(result.val, 2);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Get(2)->v64, BoxesRef(boxes));
    EXPECT_EQ(int32_t(list->Get(3)->v64), block->id);
    CallWith(nullptr, "instance_position_list", {N(missX), N(missY)}, {T(boxes)}, {N(index), N(0)});
    EXPECT_EQ(result.val, 0);

    // Placement: the probe put over the block meets the block through the array, and the
    // tilemap alone through a one-part array; the probe stays where it was.
    CallWith(probe, "instance_place", {N(x), N(y)}, {blockObject, T(boxes)});
    EXPECT_TRUE(MetBlock());
    CallWith(probe, "place_meeting", {N(x), N(y)}, {T(boxes)});
    EXPECT_EQ(result.val, 1);
    CallWith(probe, "place_empty", {N(x), N(y)}, {T(boxes)});
    EXPECT_EQ(result.val, 0);
    // Placed masks are cut to the map's extent: beyond it no cell is tested.
    CallWith(probe, "place_empty", {N(100), N(80)}, {T(boxes), blockObject});
    EXPECT_EQ(result.val, 1);
    EXPECT_EQ(probe->x, 0);
    EXPECT_EQ(probe->y, 0);
    // position_meeting turns -1 in an array into self: the block under the point meets.
    CallWith(block, "position_meeting", {N(x), N(y)}, {N(-1)});
    EXPECT_EQ(result.val, 1);
    CallWith(block, "position_meeting", {N(missX), N(missY)}, {N(-1), T(boxes)});
    EXPECT_EQ(result.val, 0);
}

} // namespace
