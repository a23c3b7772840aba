// The room chunk through the loader: writer-built rooms read field by field, the room table's
// look-ups and additions, and malformed chunks refused with a load error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/run/loader/loader_test_util.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

using Bytes = std::vector<uint8_t>;

// Rooms are freed before the loader state is reset, and the reset also runs before each test, so a
// test does not depend on what an earlier one loaded.
class RoomLoad : public ::testing::Test {
  protected:
    void SetUp() override { TestLoader_Reset(); }
    void TearDown() override {
        Room_FreeAll();
        TestLoader_Reset();
    }
};

// The room that the field test reads back. Most values differ from one another, so a field read
// from a neighbour's place shows up as a wrong number. Tests that change this record must also
// update the expectations in ARoomEntryIsReadFieldByField.
RoomRecord Detailed() {
    RoomRecord r;
    r.name = "rm_a";
    r.caption = "Caption A";
    r.width = 1024;
    r.height = 768;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x123456;
    r.drawBackgroundColour = false;
    // With these flags the field test expects viewsEnabled to be true, and clearWindowBeforeViews
    // and clearDisplayBuffer to be false.
    r.flags = 0x1 | 0x4;
    RoomView v;
    v.visible = true;
    v.viewX = 8;
    v.viewWidth = 320;
    v.portHeight = 240;
    v.hBorder = 5;
    v.object = 2;
    r.views = {v, RoomView{}};
    RoomInstance i;
    i.x = 12;
    i.y = -3;
    i.object = 0;
    i.id = 100007;
    // Names row 0 of the code chunk, the single row that GameWith adds. The pre-create code is
    // left at its default, yet the loaded record gets the code unit just after this one's.
    i.creationCode = 0;
    r.instances = {i};
    RoomLayer layer;
    layer.name = "Instances";
    layer.id = 3;
    layer.depth = 100;
    // The id must equal the placed instance's id above, since the layer look-up by instance id is
    // expected to answer 3 for it.
    layer.instances = {100007};
    RoomLayer other;
    other.name = "Back";
    other.id = 4;
    other.kind = 1;
    other.depth = 200;
    r.layers = {layer, other};
    return r;
}

// The room order is fixed at {2, 0, 1} however many rooms are given, so the look-up test needs
// three rooms for the order to match the table. The empty slot, when asked for, takes the last
// index.
Bytes GameWith(const std::vector<RoomRecord>& rooms, bool emptySlot = false) {
    DataFileWriter w;
    w.Header().roomOrder = {2, 0, 1};
    w.AddCode({"lfc_Room_code", {}, 0, 0});
    for (const RoomRecord& r : rooms)
        w.AddRoom(r);
    if (emptySlot) w.AddEmptyRoom();
    return w.Build();
}

TEST_F(RoomLoad, ARoomEntryIsReadFieldByField) {
    RoomRecord bare;
    bare.name = "rm_b";
    bare.format = 1;
    // Gives index 0 to rm_a, 1 to rm_b in format 1, and 2 to the empty slot. That slot counts in
    // Room_Number although Room_Exists denies it.
    ASSERT_TRUE(TestLoad(GameWith({Detailed(), bare}, true)));
    ASSERT_EQ(Room_Number(), 3);
    CRoom* a = Room_Data(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "rm_a");
    EXPECT_STREQ(a->caption, "Caption A");
    EXPECT_EQ(a->width, 1024);
    EXPECT_EQ(a->height, 768);
    EXPECT_EQ(a->speed, 60);
    EXPECT_TRUE(a->persistent);
    EXPECT_EQ(a->colour, 0x123456u);
    EXPECT_FALSE(a->drawBackgroundColour);
    EXPECT_TRUE(a->viewsEnabled);
    EXPECT_FALSE(a->clearWindowBeforeViews);
    EXPECT_FALSE(a->clearDisplayBuffer);
    EXPECT_TRUE(a->views[0].visible);
    EXPECT_EQ(a->views[0].viewX, 8.0f);
    EXPECT_EQ(a->views[0].viewWidth, 320.0f);
    EXPECT_EQ(a->views[0].portHeight, 240);
    EXPECT_EQ(a->views[0].hBorder, 5);
    EXPECT_EQ(a->views[0].object, 2);
    EXPECT_FALSE(a->views[1].visible);
    EXPECT_EQ(a->views[2].viewWidth, 640.0f); // beyond the list: defaults
    ASSERT_EQ(a->records.size(), 1u);
    EXPECT_EQ(a->records[0]->x, 12);
    EXPECT_EQ(a->records[0]->y, -3);
    EXPECT_EQ(a->records[0]->id, 100007);
    // Both code fields now name consecutive rows of the table of code units.
    EXPECT_EQ(a->records[0]->preCreateCode, a->records[0]->creationCode + 1);
    ASSERT_EQ(a->layers->list.count, 2);
    EXPECT_STREQ(a->layers->list.first->name, "Instances");
    // The "Back" layer lists no instances; its kind of 1 is what gives it one background element.
    ASSERT_EQ(a->layers->list.last->elements.count, 1);
    EXPECT_EQ(a->layers->list.last->elements.first->kind, LAYER_ELEMENT_BACKGROUND);
    EXPECT_EQ(Layer_GetInstanceLayerId(a, 100007), 3);

    CRoom* b = Room_Data(1);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->records.empty());
    EXPECT_EQ(std::memcmp(b->entry + 48, "\0\0\0\0", 4), 0); // the empty list's offset reads 0
    EXPECT_TRUE(b->clearDisplayBuffer);
    // A format 1 room still has a layers object, but its list is empty.
    EXPECT_EQ(b->layers->list.first, nullptr);
    EXPECT_FALSE(Room_Exists(2));
    EXPECT_STREQ(Room_GetName(2), "<undefined>");
    EXPECT_STREQ(Room_GetName(-1), "<undefined>");
}

// Gravity is truncated to integers as the processor does it: a value outside the integers, or
// NaN, gives the smallest integer.
TEST_F(RoomLoad, TheRoomTableAndOrderLookUps) {
    RoomRecord b;
    b.name = "rm_b";
    // The record b is added twice, so indices 1 and 2 share a name and Room_Find must answer with
    // the lower one.
    ASSERT_TRUE(TestLoad(GameWith({Detailed(), b, b})));
    EXPECT_EQ(Room_Find("rm_b"), 1);
    EXPECT_EQ(Room_Find("RM_B"), -1);
    // With the order {2, 0, 1}, first and last are taken from the order and not from the indices:
    // room 2 starts, room 0 follows it and room 1 ends.
    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_Last(), 1);
    EXPECT_EQ(Room_Next(2), 0);
    EXPECT_EQ(Room_Next(1), 0); // the last room: no match, the second entry
    EXPECT_EQ(Room_Previous(0), 2);
    EXPECT_EQ(Room_Previous(1), 0);
    // The ids come in table order, not in the room order.
    EXPECT_EQ(Room_GetAllIds(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(RoomLoad, TheRoomOrderIsFoundWhereTheBytecodeVersionPutsIt) {
    for (uint8_t version : {7, 8, 9, 10, 11, 12, 13, 14, 17}) {
        SCOPED_TRACE(int(version));
        // Every pass loads another file into the same global tables, so the previous one has to be
        // cleared first.
        TestLoader_Reset();
        DataFileWriter w;
        w.Header().bytecodeVersion = version;
        // The file holds no rooms at all, so this also shows that the order is kept as written
        // without being matched against the room table.
        w.Header().roomOrder = {4, 1, 3, 2, 0};
        ASSERT_TRUE(TestLoad(w.Build()));
        EXPECT_EQ(Room_Order(), (std::vector<int32_t>{4, 1, 3, 2, 0}));
    }
}

TEST_F(RoomLoad, AddedAndDuplicatedRoomsTakeTheNextIndices) {
    // Ten rooms fill indices 0 to 9, which makes 10 the next free index and puts it in the
    // generated name "__newroom10".
    std::vector<RoomRecord> rooms(10, Detailed());
    ASSERT_TRUE(TestLoad(GameWith(rooms)));
    EXPECT_EQ(Room_Add(), 10);
    EXPECT_STREQ(Room_GetName(10), "__newroom10");
    EXPECT_EQ(Room_Data(10)->speed, 30);
    EXPECT_EQ(Room_Duplicate(0), 11);
    EXPECT_STREQ(Room_GetName(11), "__newroom11");
    CRoom* copy = Room_Data(11);
    EXPECT_TRUE(copy->ownsRecords);
    ASSERT_EQ(copy->records.size(), 1u);
    // The duplicate has a record of its own with the same instance id, so changing one room's
    // record leaves the other's alone.
    EXPECT_NE(copy->records[0], Room_Data(0)->records[0]);
    EXPECT_EQ(copy->records[0]->id, 100007);
    EXPECT_EQ(copy->width, 1024);
    EXPECT_EQ(Room_Duplicate(99), -1);
    // Positions lose their fraction, so 3.9 is stored as 3, and the returned id is the one the new
    // record carries.
    const int32_t id = copy->AddInstanceRecord(3.9f, 4.2f, 1);
    ASSERT_EQ(copy->records.size(), 2u);
    EXPECT_EQ(copy->records[1]->id, id);
    EXPECT_EQ(copy->records[1]->x, 3);
    EXPECT_EQ(copy->records[1]->colour, 0xFFFFFFFFu);
    // Positions beyond the integers are held at their ends.
    copy->AddInstanceRecord(3e9f, -3e9f, 1);
    EXPECT_EQ(copy->records[2]->x, INT32_MAX);
    EXPECT_EQ(copy->records[2]->y, INT32_MIN);
}

TEST_F(RoomLoad, GravityBeyondTheIntegersIsHeldAtTheirEnds) {
    RoomRecord far;
    far.name = "rm_far";
    far.gravityX = 3e9f;
    far.gravityY = -1e30f;
    RoomRecord none;
    none.name = "rm_none";
    none.gravityX = std::nanf("");
    none.gravityY = -2.75f;
    // The floats become integers on loading: 3e9 exceeds 2147483647 and is held there, -1e30 is
    // held at the smallest integer, NaN becomes 0, and -2.75 is cut towards zero to give -2, not
    // -3.
    ASSERT_TRUE(TestLoad(GameWith({far, none})));
    EXPECT_EQ(Room_Data(0)->gravityX, INT32_MAX);
    EXPECT_EQ(Room_Data(0)->gravityY, INT32_MIN);
    EXPECT_EQ(Room_Data(1)->gravityX, 0);
    EXPECT_EQ(Room_Data(1)->gravityY, -2);
}

// Takes the file by value, so every row patches its own copy and the good file stays intact.
Bytes Patched(Bytes file, uint32_t at, uint32_t value) {
    TestFile_PutU32(file, at, value);
    return file;
}

TEST_F(RoomLoad, MalformedRoomChunksAreRefused) {
    RoomRecord coded = Detailed();
    // Gives the room a creation code as well, so that a code unit can already exist when a later
    // part of the entry is refused.
    coded.creationCode = 0;
    const Bytes good = GameWith({coded});
    const uint32_t data = TestFile_ChunkData(good, "ROOM");
    // The chunk starts with the room count, followed by the file offsets of the entries, so the
    // first offset is 4 bytes in. The view, instance and layer lists have the same shape.
    const uint32_t entry = TestFile_U32(good, data + 4);
    const uint32_t end = uint32_t(good.size());
    const uint32_t views = TestFile_U32(good, entry + 44);
    const uint32_t instances = TestFile_U32(good, entry + 48);
    const uint32_t layers = TestFile_U32(good, entry + 88);
    const uint32_t layer = TestFile_U32(good, layers + 4);
    struct Row {
        const char* what;
        Bytes file;
        const char* error;
    };
    // The large counts also test the size arithmetic: 0x40000000 offsets of 4 bytes take 2^32
    // bytes, which is 0 in 32 bits and would pass a wrapped check. Rows such as end - 8 start
    // inside the file but leave too few bytes for the entry.
    const Row rows[] = {
        {"room count", Patched(good, data, 0x40000000), "Chunk ROOM: the room list"},
        {"entry outside", Patched(good, data + 4, end - 8), "Chunk ROOM: a room entry"},
        {"name outside", Patched(good, entry, end + 4), "a room name at"},
        {"view count", Patched(good, views, 0x3FFFFFFF), "the view list"},
        {"view outside", Patched(good, views + 4, end - 4), "a view record"},
        {"instance count", Patched(good, instances, 0xFFFFFFFF), "the instance list"},
        {"record outside", Patched(good, instances + 4, end - 20), "an instance record"},
        {"record unaligned", Patched(good, instances + 4, TestFile_U32(good, instances + 4) + 2),
         "is not aligned"},
        {"layer count", Patched(good, layers, 0x40000000), "the layer list"},
        {"layer outside", Patched(good, layers + 4, end), "a layer entry"},
        {"layer instances", Patched(good, layer + 48, 0x7FFFFFF0), "a layer's instance list"},
        {"effect properties", Patched(good, layer + 44, 0x40000000), "effect properties"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestLoader_Reset();
        // Counted after the reset, so it is the number of units with no game loaded.
        const int32_t units = g_CodeUnitCount;
        // Stays in place when nothing is thrown, so a file wrongly accepted fails the checks below
        // and prints "<loaded>".
        std::string error = "<loaded>";
        try {
            TestLoad(row.file);
        } catch (const CLoadError& e) {
            error = e.what();
        }
        // A search limited to position 0 makes this a test of the prefix.
        EXPECT_EQ(error.rfind("Error on load\n", 0), 0u) << error;
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        // The room's creation code made before the fault is not left behind.
        TestLoader_Reset();
        EXPECT_EQ(g_CodeUnitCount, units);
    }
}

} // namespace
