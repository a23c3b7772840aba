// The blocks of a saved game that other modules own: a layer's record with the element groups
// a layer may carry, and the virtual-key block.
#include <gtest/gtest.h>

#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/layers/layer.h"

namespace {

void WriteInts(BufferRecordWriter& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        out.S32(v);
}

// A layer record with one element of each saved group, the tilemap holding 2 x 3 cells.
void WriteFullLayer(IBuffer* buffer) {
    // The loader reads by position, so a value left out or added here shifts all that follow. Read
    // back, 5 becomes the id, 100 the depth, 1.5 the x and -0.5 the vspeed.
    BufferRecordWriter out(buffer);
    out.S32(5);
    out.String("Tiles");
    out.S32(100);
    for (float f : {1.5f, 2.5f, 0.5f, -0.5f})
        out.F32(f);
    // The last four values stand where CLayer::WriteState puts its four -1s, so with 12 and 3 the
    // loader also meets values there that are not -1.
    WriteInts(out, {1, 0, 12, -1, -1, 3});
    out.S32(1); // backgrounds
    WriteInts(out, {1, 0, 4, 1, 1});
    for (float f : {1.0f, 1.0f})
        out.F32(f);
    WriteInts(out, {0, 0xFFFFFF});
    for (float f : {1.0f, 0.0f, 1.0f})
        out.F32(f);
    out.S32(0);
    out.S32(1); // tilemaps
    out.S32(3);
    out.String("map");
    out.F32(8);
    out.F32(16);
    // A map of 2 x 3 needs exactly the six cells written below. With another number of cells the
    // loader would take later fields for cells, or cells for later fields.
    WriteInts(out, {2, 3});
    out.F32(0.25f);
    for (uint32_t cell = 1; cell <= 6; ++cell)
        out.U32(cell);
    out.U32(0x7FFFF);
    out.S32(1); // sprites
    out.S32(2);
    out.F32(1);
    out.S32(0);
    for (float f : {1.0f, 1.0f, 45.0f})
        out.F32(f);
    out.U32(0xFFFFFFFF);
    for (float f : {1.0f, 10.0f, 20.0f})
        out.F32(f);
    out.S32(1); // tiles
    WriteInts(out, {1, 7});
    out.F32(0);
    out.F32(0);
    WriteInts(out, {0, 0});
    for (float f : {1.0f, 1.0f, 0.0f})
        out.F32(f);
    out.U32(0xFFFFFFFF);
    out.F32(1);
    WriteInts(out, {16, 16});
}

std::vector<uint8_t> Used(const IBuffer& buffer) {
    // Copies the bytes written, not the space allocated, which may be larger in a buffer that
    // grows.
    return {buffer.data, buffer.data + buffer.usedSize};
}

// A fixed buffer over the first bytes.
std::unique_ptr<Buffer_Standard> Prefix(const std::vector<uint8_t>& bytes, size_t length) {
    // The size is the length of the cut and the buffer cannot grow, so a read past the cut has
    // nothing to take. The seek undoes the move made by writing.
    auto buffer = std::make_unique<Buffer_Standard>(static_cast<int32_t>(length), BUFFER_FIXED, 1);
    buffer->WriteBytes(bytes.data(), 1, static_cast<int32_t>(length));
    buffer->Seek(0, 0);
    return buffer;
}

TEST(LayerRecord, ElementGroupsAreReadPastAndTheNextRecordFollows) {
    Buffer_Standard written;
    WriteFullLayer(&written);
    const size_t firstLength = static_cast<size_t>(written.usedSize);
    CLayer dynamic;
    dynamic.id = 6;
    dynamic.depth = -5;
    dynamic.dynamic = true;
    dynamic.visible = false;
    dynamic.WriteState(&written);
    const std::vector<uint8_t> bytes = Used(written);

    auto buffer = Prefix(bytes, bytes.size());
    CRoomLayers layers;
    ASSERT_TRUE(Layer_LoadSaved(&layers, buffer.get()));
    ASSERT_TRUE(Layer_LoadSaved(&layers, buffer.get()));
    // Ending exactly at the size shows that both records were consumed to the last byte, with no
    // group skipped short or read too far.
    EXPECT_EQ(buffer->position, buffer->size);
    ASSERT_EQ(layers.list.count, 2);
    const CLayer* first = layers.list.first;
    const CLayer* second = first->next;
    // Id 6 was read second and yet heads the list; its depth is -5, against 100 for the layer read
    // first.
    EXPECT_EQ(first->id, 6);
    EXPECT_TRUE(first->dynamic);
    EXPECT_FALSE(first->visible);
    EXPECT_STREQ(first->name, "");
    EXPECT_EQ(second->id, 5);
    EXPECT_STREQ(second->name, "Tiles");
    EXPECT_EQ(second->depth, 100);
    EXPECT_EQ(second->x, 1.5f);
    EXPECT_EQ(second->vspeed, -0.5f);
    EXPECT_TRUE(second->visible);
    EXPECT_EQ(*layers.layerMap.FindInt(5), second);

    // Each cut stops inside the first record, from no bytes at all to one byte short. The empty
    // list afterwards shows that a layer is not entered before its whole record has been read.
    for (size_t cut = 0; cut < firstLength; ++cut) {
        auto shortBuffer = Prefix(bytes, cut);
        CRoomLayers none;
        EXPECT_FALSE(Layer_LoadSaved(&none, shortBuffer.get())) << cut;
        EXPECT_EQ(none.list.count, 0) << cut;
    }
}

TEST(LayerRecord, ALayerWritesItsOwnFieldsAndEmptyGroups) {
    CLayer layer;
    layer.id = 9;
    layer.name = "Keepers";
    layer.depth = 3;
    layer.hspeed = 2;
    Buffer_Standard written;
    layer.WriteState(&written);
    // Nine fields, the name's eight bytes, four -1s and four empty groups.
    EXPECT_EQ(written.usedSize, 8 * 4 + 8 + 4 * 4 + 4 * 4);
    written.Seek(0, 0);
    CRoomLayers layers;
    ASSERT_TRUE(Layer_LoadSaved(&layers, &written));
    // Writing the loaded layer again and comparing bytes covers each saved field at once,
    // including those without an expectation of their own.
    Buffer_Standard again;
    layers.list.first->WriteState(&again);
    EXPECT_EQ(Used(again), Used(written));
}

class VirtualKeyBlockTest : public testing::Test {
  protected:
    // The key table is global, so a block loaded by one test would otherwise be seen by the next.
    void TearDown() override { g_VirtualKeys = VirtualKeyTable(); }

    // Builds a block by hand: a header of 8 bytes, then 44 for each key, made of two 16-bit values
    // and ten 32-bit ones. A negative count writes the header alone, since the loop does not run.
    static std::vector<uint8_t> Block(int32_t version, int32_t count) {
        Buffer_Standard buffer;
        BufferRecordWriter out(&buffer);
        out.S32(version);
        out.S32(count);
        for (int32_t i = 0; i < count; ++i) {
            RValue v{};
            v.kind = VALUE_REAL;
            v.val = 1;
            buffer.Write(BUFFER_S16, &v);
            v.val = i;
            buffer.Write(BUFFER_S16, &v);
            WriteInts(out, {1, 2, 3, 4, 5, 6, 0, 0, 40 + i, 0});
        }
        return Used(buffer);
    }
};

TEST_F(VirtualKeyBlockTest, BlocksAreTakenOrRefusedWhole) {
    struct Case {
        int32_t version;
        int32_t count;
        bool taken;
        int32_t countAfter;
    };
    // A refused block must leave the fresh table alone, whose count is VIRTUAL_KEY_SLOTS. A
    // negative count is taken as an empty block and gives 0.
    const Case cases[] = {
        {852, 3, true, 3},
        {852, 0, true, 0},
        {852, -2, true, 0},
        {851, 3, false, VIRTUAL_KEY_SLOTS},
        {852, VIRTUAL_KEY_SLOTS + 1, false, VIRTUAL_KEY_SLOTS},
    };
    for (const Case& c : cases) {
        g_VirtualKeys = VirtualKeyTable();
        const std::vector<uint8_t> bytes = Block(c.version, c.count);
        auto buffer = Prefix(bytes, bytes.size());
        EXPECT_EQ(IO_LoadVirtualKeys(buffer.get()), c.taken) << c.version << " " << c.count;
        EXPECT_EQ(g_VirtualKeys.count, c.countAfter) << c.count;
        // The third key was written with i = 2, so its key value is 40 + 2 = 42.
        if (c.countAfter == 3) {
            EXPECT_EQ(g_VirtualKeys.slots[2].key, 42);
        }
    }

    // Four keys make 8 + 4 * 44 = 184 bytes, and cuts of 0 to 183 are tried. A load that took the
    // complete keys before the cut would show in the count.
    const std::vector<uint8_t> whole = Block(852, 4);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        g_VirtualKeys = VirtualKeyTable();
        auto buffer = Prefix(whole, cut);
        EXPECT_FALSE(IO_LoadVirtualKeys(buffer.get())) << cut;
        EXPECT_EQ(g_VirtualKeys.count, VIRTUAL_KEY_SLOTS) << cut;
    }
}

TEST_F(VirtualKeyBlockTest, TheTableSavesItsSlotsInOrder) {
    g_VirtualKeys.slots[1].key = 77;
    Buffer_Standard buffer;
    IO_SaveVirtualKeys(&buffer);
    EXPECT_EQ(buffer.usedSize, 8 + VIRTUAL_KEY_SLOTS * 44);
    // The reset makes sure that 77 can only come from the saved bytes.
    g_VirtualKeys = VirtualKeyTable();
    buffer.Seek(0, 0);
    ASSERT_TRUE(IO_LoadVirtualKeys(&buffer));
    EXPECT_EQ(g_VirtualKeys.slots[1].key, 77);
    EXPECT_EQ(g_VirtualKeys.slots[5].index, 5);
}

} // namespace
