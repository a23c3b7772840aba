// The debugger's records and queues in process: value records, container pages and stores, the
// message queue and the collected output.
#include "runner/data/ds/ds_functions.h"
#include "runner/debug/debug_output.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_records.h"
#include "runner/debug/link/debug_wire.h"
#include "tests/data/builtin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Lays the words out in the machine's own byte order, four bytes each, so Bytes({1, 7}) gives
// eight bytes to compare with what the writer put out.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words) {
        std::memcpy(out.data() + at, &w, 4);
        at += 4;
    }
    return out;
}

// Each call uses a fresh writer, so the result holds exactly one record.
std::vector<uint8_t> ValueBytes(const RValue* value) {
    CDebugWriter out;
    Debug_WriteValue(out, value);
    return out.Bytes();
}

// A record opens with a four-byte kind word and adds only what that kind needs: undefined is the
// kind word alone, an int32 adds one word, and a null string is written as the text <null>.
TEST(DebugRecords, ValueRecordsCarryTheKindWordAndTheirPayloadOnly) {
    TV null = NullString();
    // The length word counts the terminator: six characters of <null> and the zero byte make 7.
    std::vector<uint8_t> want = Bytes({1, 7});
    want.insert(want.end(), {'<', 'n', 'u', 'l', 'l', '>', 0});
    EXPECT_EQ(ValueBytes(&null.v), want);
    TV undefined = Undefined();
    EXPECT_EQ(ValueBytes(&undefined.v), Bytes({5}));
    TV i32 = I32(-3);
    EXPECT_EQ(ValueBytes(&i32.v), Bytes({7, uint32_t(-3)}));
    TV real = Real(0.5);
    // Four bytes of kind word and eight of the double make 12.
    EXPECT_EQ(ValueBytes(&real.v).size(), 12u);
}

class DebugContainers : public BuiltinTest {
  protected:
    void TearDown() override {
        // The tests never destroy the containers they create, so they are freed here and do not
        // reach the next test.
        DS_FreeAll();
        BuiltinTest::TearDown();
    }

    // Creates a list through the built-ins, fills it with the given number of ones and returns its
    // index.
    int32_t List(int32_t items) {
        const int32_t list = int32_t(Number(Call("ds_list_create", {})));
        TV index = Real(list), item = Real(1);
        for (int32_t i = 0; i < items; ++i)
            Call("ds_list_add", {&index.v, &item.v});
        return list;
    }

    // The size and item count of a page.
    static std::pair<uint32_t, uint32_t> Page(uint32_t kind, int32_t index, int32_t start) {
        // Only the first two words of the page are read. When nothing was written, as for an
        // unknown kind, the reads run past the end and give 0.
        CDebugWriter out;
        Debug_WriteContainer(out, kind, index, start);
        CDebugReader in(out.Bytes().data(), out.Size());
        const uint32_t size = in.U32();
        return {size, in.U32()};
    }
};

// A start of -1 asks for the overview: 30 items fit the limit of 50 and are sent, while 60 items
// give the size with a count of 0. From position 50 of 60, the remaining 10 are sent.
TEST_F(DebugContainers, PagesHoldFiftyItemsAndTheOverviewOnlySmallContainers) {
    const int32_t small = List(30), large = List(60);
    EXPECT_EQ(Page(0, small, -1), std::make_pair(30u, 30u));
    EXPECT_EQ(Page(0, large, -1), std::make_pair(60u, 0u));
    EXPECT_EQ(Page(0, large, 50), std::make_pair(60u, 10u));
    // A start past the end answers a negative count and no items.
    EXPECT_EQ(Page(0, large, 70), std::make_pair(60u, uint32_t(-10)));
    // An index with no container behind it answers a size word with all bits set, which tells it
    // from an empty container's 0.
    EXPECT_EQ(Page(0, 9999, 0).first, 0xFFFFFFFFu);
    EXPECT_EQ(Page(7, small, 0).first, 0u) << "an unknown kind writes nothing";

    TV w20 = Real(20), w21 = Real(21), h = Real(20);
    const int32_t square = int32_t(Number(Call("ds_grid_create", {&w20.v, &h.v})));
    const int32_t wide = int32_t(Number(Call("ds_grid_create", {&w21.v, &h.v})));
    // Kind 5 is a grid. The third word of its page is the number of columns sent, so the first two
    // are read and dropped.
    auto columns = [](int32_t grid, int32_t start) {
        CDebugWriter out;
        Debug_WriteContainer(out, 5, grid, start);
        CDebugReader in(out.Bytes().data(), out.Size());
        in.U32();
        in.U32();
        return in.U32();
    };
    EXPECT_EQ(columns(square, -1), 20u);
    // One column more than the 20 of the square grid is enough for the overview to leave the cells
    // out.
    EXPECT_EQ(columns(wide, -1), 0u);
    EXPECT_EQ(columns(wide, 3), 1u);
    // The columns of the wide grid run from 0 to 20, so a start of 21 is already past the end.
    EXPECT_EQ(columns(wide, 21), 0u);
}

// A store answers false for a bad position, a missing container or a kind it does not take. Two
// items allow positions 0 and 1 only.
TEST_F(DebugContainers, StoresStayInsideTheContainer) {
    const int32_t list = List(2);
    TV value("text");
    EXPECT_TRUE(Debug_StoreContainerValue(0, list, 1, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(0, list, 2, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(0, list, -1, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(0, 9999, 0, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(6, list, 0, 0, &value.v));
    const int32_t queue = int32_t(Number(Call("ds_queue_create", {})));
    TV q = Real(queue), item = Real(4);
    Call("ds_queue_enqueue", {&q.v, &item.v});
    EXPECT_TRUE(Debug_StoreContainerValue(3, queue, 0, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(3, queue, 1, 0, &value.v))
        << "a position equal to the item count is outside the queue";
    TV w = Real(2), h = Real(3);
    const int32_t grid = int32_t(Number(Call("ds_grid_create", {&w.v, &h.v})));
    // In a grid 2 wide and 3 high the last cell is (1, 2); x = 2 and y = 3 each fall just outside.
    EXPECT_TRUE(Debug_StoreContainerValue(5, grid, 1, 2, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(5, grid, 2, 0, &value.v));
    EXPECT_FALSE(Debug_StoreContainerValue(5, grid, 0, 3, &value.v));
}

TEST(DebugQueues, MessagesAndOutputAreDroppedWholeWhenFull) {
    // The queue and its overflow flag are shared by the whole process, so both are reset before
    // and after use.
    std::vector<DebugMessage>& queue = Debug_QueuedMessages();
    queue.clear();
    Debug_MessagesOverflowed() = false;
    const std::string longText(600, 'x');
    Debug_QueueMessage(1, "%s", longText.c_str());
    // The 600 characters are cut to 511, unlike a message that finds the queue full, which is
    // dropped.
    EXPECT_EQ(queue[0].text.size(), 511u);
    // The long message and these 4095 fill the queue to exactly 4096 without setting the flag; the
    // next one sets it.
    for (int32_t i = 1; i < 4096; ++i)
        Debug_QueueMessage(2, "m%d", i);
    EXPECT_FALSE(Debug_MessagesOverflowed());
    Debug_QueueMessage(2, "dropped");
    EXPECT_EQ(queue.size(), 4096u);
    EXPECT_TRUE(Debug_MessagesOverflowed());
    queue.clear();
    Debug_MessagesOverflowed() = false;

    Debug_SetConnected(true);
    // Takes out whatever was collected earlier, so the sizes below count only this test's text.
    Debug_TakeOutput();
    const std::string block(32767, 'a');
    Debug_AppendOutput(block.c_str());
    EXPECT_EQ(Debug_TakeOutput().size(), 0u) << "32767 characters do not fit";
    // 32766 characters are the longest text that fits, so even the single "b" after it finds no
    // room.
    Debug_AppendOutput(block.substr(1).c_str());
    Debug_AppendOutput("b");
    EXPECT_EQ(Debug_TakeOutput().size(), 32766u) << "the second text is dropped, not cut";
    Debug_SetConnected(false);
}

TEST(DebugWire, ReadsPastTheFrameFailAndGiveZero) {
    const std::vector<uint8_t> frame = Bytes({5, 100});
    CDebugReader in(frame.data(), frame.size());
    EXPECT_EQ(in.U32(), 5u);
    // After the first word four bytes are left: room for one item of four bytes, not for two.
    EXPECT_TRUE(in.Fits(1, 4));
    EXPECT_FALSE(in.Fits(2, 4));
    EXPECT_EQ(in.Text(), "") << "a text of 100 bytes runs past the frame";
    EXPECT_FALSE(in.Ok());
    // The failure lasts: after one bad read the later ones give 0 and nothing counts as left.
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.Left(), 0u);
}

} // namespace
