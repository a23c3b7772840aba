// IBuffer: typed values, alignment, the end rules of each buffer type, seek, peek and poke,
// fill, copies, resizing, binary16, and random operations that must stay inside the data.
#include "runner/core/memory/memory_manager.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/half_float.h"
#include "tests/core/value_test_util.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using BufferTest = ValueTest;

// Copies the bytes from from up to, but not including, to. A negative to means the whole size and
// not the used size, so bytes that an operation should have left alone are compared too.
Bytes Contents(const IBuffer& b, int32_t from = 0, int32_t to = -1) {
    if (to < 0) to = b.size;
    return Bytes(b.data + from, b.data + to);
}

// Writes straight into the data, so position and used size don't change. Bytes that still hold the
// preset value afterwards show what an operation didn't touch.
void Preset(IBuffer* b, uint8_t byte) {
    std::memset(b->data, byte, static_cast<size_t>(b->size));
}

TEST_F(BufferTest, TypedValuesAreLittleEndianAndReadBackByTheTable) {
    // Integers keep only their low bytes: 300 is 0x12C and leaves 0x2C, or 44, and 65537 leaves 1.
    // The kind read back can differ from the kind written: a U32 comes back as a 64-bit integer
    // because 4294967295 doesn't fit in 32 signed bits, and a bool comes back as the integer 1.
    const struct {
        int32_t type;
        TV value;
        Bytes bytes;
        uint32_t readKind;
        double read;
    } cases[] = {
        {BUFFER_U8, Real(300), {0x2C}, VALUE_INT32, 44},
        {BUFFER_S8, Real(-1), {0xFF}, VALUE_INT32, -1},
        {BUFFER_U16, Real(65537), {0x01, 0x00}, VALUE_INT32, 1},
        {BUFFER_S16, Real(-2), {0xFE, 0xFF}, VALUE_INT32, -2},
        {BUFFER_U32, Real(-1), {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
        {BUFFER_S32, I32(-5), {0xFB, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -5},
        {BUFFER_F16, Real(1.0), {0x00, 0x3C}, VALUE_REAL, 1.0},
        {BUFFER_F32, Real(1.5), {0x00, 0x00, 0xC0, 0x3F}, VALUE_REAL, 1.5},
        {BUFFER_F64, Real(-2), {0, 0, 0, 0, 0, 0, 0, 0xC0}, VALUE_REAL, -2},
        {BUFFER_BOOL, Bool(true), {0x01}, VALUE_INT32, 1},
        {BUFFER_U64,
         I64(0x0102030405060708),
         {8, 7, 6, 5, 4, 3, 2, 1},
         VALUE_INT64,
         static_cast<double>(0x0102030405060708)},
    };
    for (const auto& c : cases) {
        // A new buffer for each row, so the position after the write is also the number of bytes
        // written.
        Buffer_Standard b(16, BUFFER_FIXED, 1);
        ASSERT_EQ(b.Write(c.type, &c.value), BUFFER_OK) << c.type;
        EXPECT_EQ(Contents(b, 0, b.position), c.bytes) << c.type;
        EXPECT_EQ(b.usedSize, static_cast<int32_t>(c.bytes.size()));
        b.Seek(0, 0);
        TV out;
        ASSERT_EQ(b.Read(c.type, &out.v), BUFFER_OK) << c.type;
        EXPECT_EQ(out.v.Kind(), c.readKind) << c.type;
        // The kind decides which field holds the number. As a double the U64 row is rounded on
        // both sides, being above 2^53; its exact bytes are covered by the comparison after the
        // write.
        double got = out.v.Kind() == VALUE_REAL    ? out.v.val
                     : out.v.Kind() == VALUE_INT64 ? static_cast<double>(out.v.v64)
                                                   : out.v.v32;
        EXPECT_EQ(got, c.read) << c.type;
        EXPECT_EQ(b.position, static_cast<int32_t>(c.bytes.size()));
    }
    // Values out of range, such as 300 for a U8, are cut without raising an error.
    EXPECT_EQ(TakeError(), "");
}

TEST_F(BufferTest, StringsWithAndWithoutTerminator) {
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    TV ab = Str("ab");
    // BUFFER_STRING adds a zero byte, so "ab" takes three bytes; BUFFER_TEXT below takes two.
    b.Write(BUFFER_STRING, &ab.v);
    EXPECT_EQ(Contents(b, 0, 3), (Bytes{'a', 'b', 0}));
    b.Write(BUFFER_TEXT, &ab.v);
    EXPECT_EQ(Contents(b, 3, 5), (Bytes{'a', 'b'}));
    EXPECT_EQ(b.position, 5);
    // Both string types read to the first zero, or to the end of the buffer.
    b.Seek(0, 0);
    TV out;
    b.Read(BUFFER_TEXT, &out.v);
    EXPECT_EQ(TextOf(&out.v), "ab");
    EXPECT_EQ(b.position, 3);
    TV c = Real('c');
    b.Poke(5, BUFFER_TEXT, &ab.v);
    // Only one byte is left at 7 for a text of two. The next poke sets that byte, so bytes 3 to 7
    // hold "ababc" with no zero before the end of the buffer.
    b.Poke(7, BUFFER_TEXT, &ab.v);
    b.Poke(7, BUFFER_U8, &c.v);
    b.Read(BUFFER_STRING, &out.v);
    EXPECT_EQ(TextOf(&out.v), "ababc");
    // The step over the terminator is taken even when the text stopped at the end of the buffer: 3
    // + 5 + 1 gives 9, one past the size of 8.
    EXPECT_EQ(b.position, 9);
    // The serialiser's helpers; a missing text is written as the character 4.
    Buffer_Standard grow;
    grow.WriteString("x");
    grow.WriteString(nullptr);
    EXPECT_EQ(Contents(grow, 0, grow.usedSize), (Bytes{'x', 0, 4, 0}));
    grow.Seek(0, 0);
    char* text = grow.ReadString();
    EXPECT_STREQ(text, "x");
    // The text belongs to the caller, who must release it with MM_FREE.
    MM_FREE(text);
    // Offset 2 is the character 4 that stood for the missing text; it must read back as null and
    // not as a string of one character.
    grow.Seek(2, 0);
    EXPECT_EQ(grow.ReadString(), nullptr);
    EXPECT_EQ(grow.scratch.Kind(), VALUE_UNDEFINED);
}

TEST_F(BufferTest, EndOfFixedBuffers) {
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    b.Seek(0, 8);
    TV v = Real(1);
    // Four bytes at 8 would end at 12 in a buffer of 10. A typed write is all or nothing, so
    // neither position nor used size moves.
    EXPECT_EQ(b.Write(BUFFER_U32, &v.v), BUFFER_NO_ROOM);
    EXPECT_EQ(b.position, 8);
    // Seeking alone doesn't raise the used size, even though the position is 8.
    EXPECT_EQ(b.usedSize, 0);
    b.Seek(0, 10);
    TV out = Real(5);
    // A read that runs off the end replaces the old value with the real number -3, which is why
    // out starts as 5.
    EXPECT_EQ(b.Read(BUFFER_U8, &out.v), BUFFER_FAILED);
    EXPECT_EQ(out.v.Kind(), VALUE_REAL);
    EXPECT_EQ(out.v.val, -3.0);
    b.Seek(0, 9);
    // One byte is left, but a U16 needs two.
    EXPECT_EQ(b.Read(BUFFER_U16, &out.v), BUFFER_FAILED);
    EXPECT_EQ(out.v.val, -3.0);
    b.Seek(0, 0);
    // An unknown type also fails, but stores 0 where running out of data stores -3.
    EXPECT_EQ(b.Read(99, &out.v), BUFFER_FAILED);
    EXPECT_EQ(out.v.val, 0);
    EXPECT_EQ(b.Write(99, &v.v), BUFFER_FAILED);
    EXPECT_EQ(b.Write(0, &v.v), BUFFER_FAILED);
}

TEST_F(BufferTest, AlignmentMovesThePositionOfTypedValues) {
    Buffer_Standard b(8, BUFFER_FIXED, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 4, 0u);
    TV five = Real(5), seven = Real(7);
    b.Write(BUFFER_U8, &five.v);
    b.Write(BUFFER_U16, &seven.v);
    // The U8 leaves the position at 1, and the U16 first moves it up to 4, the next multiple of
    // the alignment. The skipped bytes 1 to 3 keep their zeros.
    EXPECT_EQ(Contents(b, 0, 6), (Bytes{5, 0, 0, 0, 7, 0}));
    EXPECT_EQ(b.position, 6);
    // The aligned position stays when the write then fails.
    EXPECT_EQ(b.Write(BUFFER_U32, &five.v), BUFFER_NO_ROOM);
    EXPECT_EQ(b.position, 8);
    // Requested alignments become powers of two from 1 to 1024.
    for (auto [requested, expected] :
         {std::pair{0, 1}, {1, 1}, {3, 4}, {5, 8}, {1000, 1024}, {5000, 1024}, {-7, 1}}) {
        // Values between powers go up, so 3 gives 4 and 1000 gives 1024. 5000 is cut to the
        // maximum, while zero and negative requests give 1.
        Buffer_Standard a(4, BUFFER_FIXED, requested);
        EXPECT_EQ(a.alignment, expected) << requested;
    }
}

TEST_F(BufferTest, GrowBuffersDoubleAndKeepTheirBytes) {
    TV one = Real(1);
    Buffer_Standard empty(0, BUFFER_GROW, 1);
    empty.Write(BUFFER_U8, &one.v);
    // Doubling 0 would stay at 0, so an empty buffer has to start from a minimum of 4.
    EXPECT_EQ(empty.size, 4);
    Buffer_Standard three(3, BUFFER_GROW, 1);
    three.Seek(0, 3);
    three.Write(BUFFER_U8, &one.v);
    // One byte past 3 needs a size of 4; doubling gives 6.
    EXPECT_EQ(three.size, 6);

    Buffer_Standard far(4, BUFFER_GROW, 1);
    TV word = Real(0x04030201);
    far.Write(BUFFER_U32, &word.v);
    // A grow buffer accepts a position far past its end, and only the write makes room. One
    // doubling from 4 wouldn't reach the 101 bytes needed.
    far.Seek(0, 100);
    far.Write(BUFFER_U8, &one.v);
    EXPECT_GE(far.size, 101);
    EXPECT_EQ(Contents(far, 0, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(far.data[100], 1);
    // The used size runs to the end of the last write, so the unwritten gap from 4 to 99 is
    // counted.
    EXPECT_EQ(far.usedSize, 101);
    EXPECT_EQ(far.position, 101);
}

TEST_F(BufferTest, WrapBuffersContinueAtTheStart) {
    Buffer_Standard b(4, BUFFER_WRAP, 1);
    b.Seek(0, 3);
    TV word = Real(0x04030201);
    ASSERT_EQ(b.Write(BUFFER_U32, &word.v), BUFFER_OK);
    // The bytes 1, 2, 3, 4 start at index 3 and go on at 0, 1 and 2. The position ends at (3 + 4)
    // mod 4, which is 3 again.
    EXPECT_EQ(Contents(b), (Bytes{2, 3, 4, 1}));
    EXPECT_EQ(b.position, 3);
    b.Seek(0, 3);
    TV out;
    ASSERT_EQ(b.Read(BUFFER_U32, &out.v), BUFFER_OK);
    EXPECT_EQ(out.v.v64, 0x04030201);
    // Positions past the end come round before the write.
    b.Seek(0, 9);
    TV nine = Real(9);
    b.Write(BUFFER_U8, &nine.v);
    EXPECT_EQ(b.data[1], 9);
    EXPECT_EQ(b.position, 2);
    // A wrap buffer of size 0 refuses everything without looping.
    Buffer_Standard zero(0, BUFFER_WRAP, 4);
    EXPECT_EQ(zero.Write(BUFFER_U8, &nine.v), BUFFER_NO_ROOM);
    EXPECT_EQ(zero.Read(BUFFER_U8, &out.v), BUFFER_FAILED);
    EXPECT_EQ(zero.Seek(1, -5), 0);
    // These two calls have no result to compare; the test is that they return, although there is
    // no size to wrap by.
    zero.Fill(0, 10, BUFFER_U8, &nine.v, -1, true);
    zero.Poke(3, BUFFER_U8, &nine.v);
}

TEST_F(BufferTest, SeekFromEachBase) {
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    // Base 0 counts from the start, 1 from the current position and 2 back from the end, so {2, 3}
    // gives 10 - 3 = 7. From the end the result is held between 0 and the size, so an offset of -5
    // gives 10 and not 15. From the start a position past the end is kept, as 50 shows, but a
    // negative one becomes 0.
    const struct {
        int32_t base, offset, expected;
    } cases[] = {{2, 3, 7}, {2, 20, 0}, {2, -5, 10}, {0, -4, 0}, {0, 50, 50}, {1, -100, 0}};
    for (const auto& c : cases) {
        b.Seek(0, 5);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.base << " " << c.offset;
    }
    b.Seek(0, 5);
    // An unknown base leaves the position alone and returns it.
    EXPECT_EQ(b.Seek(7, 1), 5);
    Buffer_Standard wrap(10, BUFFER_WRAP, 1);
    wrap.Seek(0, 2);
    // 2 - 5 is -3, which comes round to 7. From there 7 + 25 is 32, which comes round to 2.
    EXPECT_EQ(wrap.Seek(1, -5), 7);
    EXPECT_EQ(wrap.Seek(1, 25), 2);
}

TEST_F(BufferTest, PeekAndPokeLeaveThePosition) {
    Buffer_Standard b(6, BUFFER_FIXED, 4);
    TV value = Real(0x0201);
    // Poke writes at the exact offset, ignoring the alignment of 4 that Write would apply.
    b.Poke(1, BUFFER_U16, &value.v);
    EXPECT_EQ(Contents(b), (Bytes{0, 1, 2, 0, 0, 0}));
    EXPECT_EQ(b.usedSize, 3);
    EXPECT_EQ(b.position, 0);
    // Byte 5 exists but byte 6 doesn't, so the whole U16 is refused and byte 5 stays 0.
    b.Poke(5, BUFFER_U16, &value.v);
    b.Poke(-1, BUFFER_U8, &value.v);
    EXPECT_EQ(Contents(b), (Bytes{0, 1, 2, 0, 0, 0}));
    TV out = Str("untouched");
    // A Peek outside the buffer leaves the result as it was, unlike a failed Read, which stores
    // -3.
    b.Peek(5, BUFFER_U16, &out.v);
    b.Peek(-1, BUFFER_U8, &out.v);
    EXPECT_EQ(TextOf(&out.v), "untouched");
    b.Peek(1, BUFFER_U16, &out.v);
    EXPECT_EQ(out.v.v32, 0x0201);
    // The last element that fits is read.
    TV last = Real(0x0605);
    // 4 + 2 is exactly the size of 6, the boundary that must still be accepted.
    b.Poke(4, BUFFER_U16, &last.v);
    b.Peek(4, BUFFER_U16, &out.v);
    EXPECT_EQ(out.v.v32, 0x0605);
    EXPECT_EQ(b.usedSize, 6);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    // 7 mod 4 is 3, so the low byte lands at index 3 and the high byte at 0. The peek at 11 starts
    // from the same index.
    wrap.Poke(7, BUFFER_U16, &value.v);
    EXPECT_EQ(Contents(wrap), (Bytes{2, 0, 0, 1}));
    wrap.Peek(11, BUFFER_U16, &out.v);
    EXPECT_EQ(out.v.v32, 0x0201);
}

TEST_F(BufferTest, FastBuffersTakeOnlyBytes) {
    Buffer_Fast b(2);
    TV seven = Real(7);
    // Other types are refused before anything is stored, so both bytes are still free for the next
    // two writes.
    EXPECT_EQ(b.Write(BUFFER_U16, &seven.v), BUFFER_BAD_TYPE);
    EXPECT_EQ(b.Write(BUFFER_U8, &seven.v), BUFFER_OK);
    EXPECT_EQ(b.Write(BUFFER_U8, &seven.v), BUFFER_OK);
    EXPECT_EQ(b.Write(BUFFER_U8, &seven.v), BUFFER_NO_ROOM);
    EXPECT_EQ(b.usedSize, 2);
    b.Seek(0, 0);
    TV out;
    EXPECT_EQ(b.Read(BUFFER_U8, &out.v), BUFFER_OK);
    // A fast buffer returns its byte as a real, where the standard buffer gives a 32-bit integer.
    EXPECT_EQ(out.v.Kind(), VALUE_REAL);
    EXPECT_EQ(out.v.val, 7);
    b.Seek(0, 2);
    // At the end a fast buffer answers BUFFER_NO_ROOM and stores 0; the standard buffer answers
    // BUFFER_FAILED and stores -3.
    EXPECT_EQ(b.Read(BUFFER_U8, &out.v), BUFFER_NO_ROOM);
    EXPECT_EQ(out.v.val, 0);
    b.Peek(9, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.val, 0);
    b.Poke(1, BUFFER_U8, &out.v);
    b.Peek(1, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.val, 0);
}

TEST_F(BufferTest, FillWritesCopiesAndGaps) {
    TV byte = Real(7), pair = Real(0x0102), nine = Real(9), empty = Str("");
    // One call of Fill on a preset buffer. A count of -1 runs to the end of the buffer, and a
    // stride of -1 leaves the spacing to the alignment. value points at the locals above, so they
    // must outlive the table.
    struct Case {
        int32_t size, type, alignment, offset, count, dataType;
        const RValue* value;
        int32_t stride;
        bool zeroGaps;
        Bytes expected;
    };
    // 0xAA marks a byte that Fill didn't write. With stride 3 the U16 copies go to 0, 3 and 6; a
    // fourth at 9 would need byte 10, so it is dropped. In the wrap rows offset 6 is index 2, so a
    // count of 3 writes 2, 3 and 0 and leaves index 1 alone.
    const Case cases[] = {
        // Copies at multiples of the alignment, zeroed gaps, the last gap to the end.
        {10, BUFFER_FIXED, 4, 0, -1, BUFFER_U8, &byte, -1, true, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0}},
        // An unaligned offset starts with a gap.
        {8, BUFFER_FIXED, 2, 1, -1, BUFFER_U16, &pair, -1, true, {0xAA, 0, 2, 1, 2, 1, 2, 1}},
        // A stride places each copy; gaps stay; fewer bytes than a copy are left.
        {10,
         BUFFER_FIXED,
         1,
         0,
         -1,
         BUFFER_U16,
         &pair,
         3,
         false,
         {2, 1, 0xAA, 2, 1, 0xAA, 2, 1, 0xAA, 0xAA}},
        {5, BUFFER_FIXED, 1, 0, -1, BUFFER_U32, &nine, -1, true, {9, 0, 0, 0, 0xAA}},
        // A signed byte is one byte too.
        {4, BUFFER_FIXED, 1, 0, -1, BUFFER_S8, &byte, -1, true, {7, 7, 7, 7}},
        // A wrap buffer continues at the start.
        {4, BUFFER_WRAP, 1, 6, 4, BUFFER_U8, &nine, -1, true, {9, 9, 9, 9}},
        {4, BUFFER_WRAP, 1, 6, 3, BUFFER_U8, &nine, -1, true, {9, 0xAA, 9, 9}},
        // Offsets outside a fixed buffer, unknown types and empty texts write nothing.
        {4, BUFFER_FIXED, 1, 4, -1, BUFFER_U8, &nine, -1, true, {0xAA, 0xAA, 0xAA, 0xAA}},
        {4, BUFFER_FIXED, 1, -1, -1, BUFFER_U8, &nine, -1, true, {0xAA, 0xAA, 0xAA, 0xAA}},
        {4, BUFFER_FIXED, 1, 0, -1, 14, &nine, -1, true, {0xAA, 0xAA, 0xAA, 0xAA}},
        {4, BUFFER_FIXED, 1, 0, -1, BUFFER_TEXT, &empty, -1, true, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.type, c.alignment);
        Preset(&b, 0xAA);
        b.Fill(c.offset, c.count, c.dataType, c.value, c.stride, c.zeroGaps);
        EXPECT_EQ(Contents(b), c.expected) << c.size << "/" << c.offset << "/" << c.dataType;
        // Fill works from its own offset and must not move the position.
        EXPECT_EQ(b.position, 0);
    }
}

TEST_F(BufferTest, CopyMemoryRules) {
    const Bytes source = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct Case {
        int32_t type, size, sourceLength, sourceOffset, count, destinationOffset;
        bool grow, wrapDestination, wrapSource;
        // The destination index just after the last byte copied, brought round for a wrapping
        // destination, or -1 when nothing could be copied.
        int32_t result;
        std::string expected;
    };
    // Without wrapping, negative offsets become 0 and a source offset past the end takes the last
    // byte, "f". The first row asks for five bytes but only two fit. With a wrapping source,
    // offset 6 of 4 bytes starts at "c". The wrapping destination gets "a" at 3, then "b" and "c"
    // at 0 and 1, so the result is 2. The growing row zeroes the gap between the old end at 2 and
    // the offset 5.
    const Case cases[] = {
        {BUFFER_FIXED, 4, 6, 1, -1, 2, false, false, false, 4, "..bc"},
        {BUFFER_FIXED, 4, 6, -3, 2, -2, false, false, false, 2, "ab.."},
        {BUFFER_FIXED, 4, 6, 9, -1, 0, false, false, false, 1, "f..."},
        {BUFFER_WRAP, 4, 3, 0, 3, 3, false, true, false, 2, "bc.a"},
        {BUFFER_FIXED, 8, 4, 6, 4, 0, false, false, true, 4, "cdab...."},
        {BUFFER_FIXED, 8, 2, 1, 5, 0, false, false, true, 5, "babab..."},
        {BUFFER_GROW, 2, 3, 0, 3, 5, true, false, false, 8, std::string("..\0\0\0abc", 8)},
        {BUFFER_FIXED, 4, 6, 0, -1, 4, false, false, false, -1, "...."},
        {BUFFER_FIXED, 0, 6, 0, -1, 0, false, false, false, -1, ""},
        {BUFFER_FIXED, 4, 0, 0, -1, 0, false, false, false, -1, "...."},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.type, 1);
        Preset(&b, '.');
        int32_t result =
            Buffer_CopyMemory(&b, source.data(), c.sourceLength, c.sourceOffset, c.count,
                              c.destinationOffset, c.grow, c.wrapDestination, c.wrapSource);
        // Built from a pointer range, because the growing row contains zero bytes that would end a
        // C string.
        std::string got(b.data, b.data + b.size);
        EXPECT_EQ(result, c.result) << c.expected;
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(Buffer_CopyMemory(nullptr, source.data(), 6, 0, -1, 0, false, false, false), -1);
    char plain[4] = {'.', '.', '.', '.'};
    // Both sides wrap: "e" goes to index 3, then "f", "a" and "b" to 0, 1 and 2. The result is (3
    // + 4) mod 4.
    EXPECT_EQ(Buffer_CopyWrapped(plain, 4, source.data(), 6, 4, 4, 3, true, true), 3);
    EXPECT_EQ(std::string(plain, 4), "fab"
                                     "e");
    EXPECT_EQ(Buffer_CopyWrapped(plain, 4, nullptr, 6, 0, 1, 0, false, false), -1);
    // Without wrapping, a destination offset equal to the size is already outside.
    EXPECT_EQ(Buffer_CopyWrapped(plain, 4, source.data(), 6, 0, 1, 4, false, false), -1);
}

TEST_F(BufferTest, CopyBetweenBuffersAndUsedSizes) {
    Buffer_Standard from(6, BUFFER_FIXED, 1), to(6, BUFFER_GROW, 1);
    TV text = Str("hello");
    from.Write(BUFFER_STRING, &text.v);
    // An offset at the end of the source copies nothing here, whereas Buffer_CopyMemory would take
    // the last byte.
    from.Copy(6, 0, &to, 0);
    from.Copy(6, 3, &to, 0);
    EXPECT_EQ(to.usedSize, 0);
    from.Copy(1, 3, &to, 4);
    EXPECT_EQ(std::string(to.data + 4, to.data + 7), "ell");
    EXPECT_EQ(to.usedSize, 7);
    // Copying grows the destination to exactly the size needed, 4 + 3, and doesn't double it as a
    // typed write does.
    EXPECT_EQ(to.size, 7);
    // A grow buffer copied into itself keeps a readable source while it grows.
    to.Copy(4, 3, &to, 7);
    EXPECT_EQ(std::string(to.data + 4, to.data + 10), "ellell");
}

TEST_F(BufferTest, ResizeKeepsBytesAndMovesAPositionOutside) {
    Buffer_Standard b(10, BUFFER_FIXED, 8);
    TV word = Real(0x04030201);
    b.Write(BUFFER_U32, &word.v);
    b.Seek(0, 9);
    // Set by hand above the new size, so that the resize has to cut it.
    b.usedSize = 8;
    // The result is the used size after the resize: 8 is cut to 5, and growing to 12 later leaves
    // it at 5.
    EXPECT_EQ(b.Resize(5), 5);
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(Contents(b), (Bytes{1, 2, 3, 4, 0}));
    // The data may have moved, and the new block must keep the alignment of 8.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 8, 0u);
    EXPECT_EQ(b.Resize(12), 5);
    EXPECT_EQ(b.size, 12);
    // Bytes added by growing are zero.
    EXPECT_EQ(Contents(b, 4), Bytes(8, 0));
    // A negative size is taken as 0.
    EXPECT_EQ(b.Resize(-3), 0);
    EXPECT_EQ(b.size, 0);
    // A position exactly at the new size is outside it too.
    Buffer_Standard at(8, BUFFER_FIXED, 1);
    at.Seek(0, 6);
    EXPECT_EQ(at.Resize(6), 0);
    EXPECT_EQ(at.position, 0);
}

TEST_F(BufferTest, ByteHelpers) {
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    fixed.Seek(0, 2);
    // WriteBytes takes an element size and a count and returns the bytes stored. It writes what
    // fits, 2 of 6, where a typed write would refuse the whole value.
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 6), 2);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 6), 0);
    EXPECT_EQ(fixed.usedSize, 4);
    fixed.Seek(0, 1);
    uint8_t out[8] = {};
    // Asks for 2 x 4 bytes, but only the three from index 1 to the end are there. The first is the
    // 0 that was never written.
    EXPECT_EQ(fixed.ReadBytes(out, 2, 4), 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0, 1, 2}));

    Buffer_Standard grow(0, BUFFER_GROW, 1);
    grow.Seek(0, 2);
    EXPECT_EQ(grow.WriteBytes(bytes, 2, 3), 6);
    EXPECT_EQ(grow.size, 8);
    Buffer_Standard none(0, BUFFER_GROW, 1);
    none.Seek(0, 3);
    // Writing no bytes must not grow the buffer or raise the used size, even with the position
    // past the end.
    EXPECT_EQ(none.WriteBytes(bytes, 1, 0), 0);
    EXPECT_EQ(none.usedSize, 0);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.WriteBytes(bytes, 1, 6), 6);
    // Six bytes from index 3 pass the start and overwrite the first two: 5 replaces 1 at index 3,
    // and 6 replaces 2 at index 0.
    EXPECT_EQ(Contents(wrap), (Bytes{6, 3, 4, 5}));
    EXPECT_EQ(wrap.position, 1);
    EXPECT_EQ(wrap.ReadBytes(out, 1, 5), 5);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{3, 4, 5, 6, 3}));
}

TEST_F(BufferTest, WriteArrayTakesOnlyBytes) {
    const uint8_t bytes[] = {1, 2, 3};
    Buffer_Standard grow(2, BUFFER_GROW, 4);
    grow.Seek(0, 1);
    EXPECT_EQ(grow.WriteArray(BUFFER_U16, bytes, 3), BUFFER_BAD_TYPE);
    // The bytes go to 1, 2 and 3 without being moved up to the alignment of 4, which makes the
    // size exactly 4. The refused U16 call before it must not have moved the position.
    EXPECT_EQ(grow.WriteArray(BUFFER_U8, bytes, 3), BUFFER_OK);
    EXPECT_EQ(grow.size, 4);
    EXPECT_EQ(grow.position, 4);
    Buffer_Standard wrap(2, BUFFER_WRAP, 1);
    // An array longer than the wrap buffer is refused as a whole, while WriteBytes would go round.
    EXPECT_EQ(wrap.WriteArray(BUFFER_U8, bytes, 3), BUFFER_NO_ROOM);
}

TEST_F(BufferTest, HalfPrecision) {
    // 65504 is the largest finite half, and 65520, halfway to the next step, becomes infinity.
    // Ties go up and not to even: 2049 lies between 2048 (0x6800) and 2050 (0x6801) and gives
    // 0x6801. Below the normal range the fraction is dropped: 6.0e-5 is about 1006.6 steps of
    // 2^-24 and gives 1006, or 0x03EE.
    const struct {
        double value;
        uint16_t half;
    } cases[] = {
        {1.0, 0x3C00},
        {65504, 0x7BFF},
        {65520, 0x7C00},
        {70000, 0x7C00},
        {1 + std::ldexp(1, -11), 0x3C01},
        {2049, 0x6801},
        {6.0e-5, 0x03EE},
        {1e-10, 0},
        {-0.0, 0x8000},
        {-2.0, 0xC000},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {NAN, 0x7E00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Half_FromReal(c.value), c.half) << c.value;
    // Every binary16 value converts exactly and back.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        float f = Half_ToFloat(static_cast<uint16_t>(h));
        if (std::isnan(f)) {
            // A NaN has all exponent bits set and a mantissa other than zero. Many patterns are
            // NaN but Half_FromReal gives 0x7E00 for one, so they can't be compared after a round
            // trip.
            EXPECT_TRUE((h & 0x7C00) == 0x7C00 && (h & 0x3FF)) << h;
            continue;
        }
        ASSERT_EQ(Half_FromReal(f), h) << h;
    }
    // The smallest value above zero, a single step below the normal range.
    EXPECT_EQ(Half_ToFloat(0x0001), std::ldexp(1.0f, -24));
}

TEST_F(BufferTest, DecompressOfNothingGivesNothing) {
    // Eight bytes exist but none was written, so the used size of 0 makes both calls return null.
    // Unlike a broken stream, this prints nothing.
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    int32_t length = 7;
    EXPECT_EQ(b.Decompress(&length), nullptr);
    EXPECT_EQ(b.Compress(0, -1, &length), nullptr);
    EXPECT_EQ(console.text, "");
}

TEST_F(BufferTest, BrokenStreamsAreReportedOnTheConsole) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    // Stored as 4, 3, 2, 1. The low four bits of a zlib stream's first byte must be 8 for deflate,
    // so inflating fails at the header.
    TV word = Real(0x01020304);
    b.Write(BUFFER_U32, &word.v);
    int32_t length = 0;
    EXPECT_EQ(b.Decompress(&length), nullptr);
    // -3 is zlib's Z_DATA_ERROR. The search from position 0 checks only how the message begins,
    // leaving its remaining text open.
    EXPECT_EQ(console.text.rfind("inflate failed with error:-3 ", 0), 0u) << console.text;
}

// Random operations on buffers of every type: nothing may touch memory outside the data
// (run under the sanitizers) and the fields stay consistent.
TEST_F(BufferTest, RandomOperationsStayInsideTheData) {
    // The fixed seed repeats the same operations on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    g_ErrorSwallow = true;
    for (int round = 0; round < 100; ++round) {
        int32_t type = pick(0, 4);
        int32_t size = pick(0, 40);
        // The cast gives both branches of the conditional the common type IBuffer*.
        std::unique_ptr<IBuffer> b(type == BUFFER_FAST
                                       ? static_cast<IBuffer*>(new Buffer_Fast(size))
                                       : new Buffer_Standard(size, type, pick(0, 20)));
        Buffer_Standard other(pick(0, 20), pick(0, 2), pick(1, 8));
        for (int step = 0; step < 200; ++step) {
            // Goes beyond the valid types on purpose: -1 and 0 lie below them, and 14 is unknown
            // to Fill.
            int32_t dataType = pick(-1, 14);
            TV value = pick(0, 3) ? Real(pick(-300, 300) * 1.25) : Str("text");
            TV out;
            // Offsets and counts reach past both ends, as the first size is at most 40.
            int32_t a = pick(-60, 60), c = pick(-60, 60);
            switch (pick(0, 15)) {
            case 0:
                b->Write(dataType, &value.v);
                break;
            case 1:
                b->Read(dataType, &out.v);
                break;
            case 2:
                b->Seek(pick(-1, 3), a);
                break;
            case 3:
                b->Peek(a, dataType, &out.v);
                break;
            case 4:
                b->Poke(a, dataType, &value.v);
                break;
            case 5:
                b->Fill(a, c, dataType, &value.v, pick(-2, 5), pick(0, 1));
                break;
            case 6:
                b->Resize(pick(0, 50));
                break;
            case 7:
                b->Copy(a, c, &other, pick(-10, 30));
                break;
            case 8:
                other.Copy(a, c, b.get(), pick(-10, 30));
                break;
            case 9: {
                // 64 bytes cover the largest request below, 4 x 16 or an array of 64, so the
                // test's own array is never overrun.
                uint8_t bytes[64] = {};
                b->WriteBytes(bytes, pick(0, 4), pick(0, 16));
                b->ReadBytes(bytes, pick(0, 4), pick(0, 16));
                b->WriteArray(pick(0, 2), bytes, pick(-4, 64));
                break;
            }
            case 10:
                b->MD5(&out.v, a, c);
                break;
            case 11:
                b->SHA1(&out.v, a, c);
                break;
            case 12:
                b->CRC32(&out.v, a, c);
                break;
            case 13: {
                b->Base64Encode(&out.v, a, c);
                b->Base64Decode("QUJDREVGRw==", pick(-5, 50), c);
                break;
            }
            case 14: {
                int32_t length = 0;
                // Compress and Decompress return null when they have nothing to give, and that
                // result goes straight to MM_FREE.
                MM_FREE(b->Compress(a, c, &length));
                MM_FREE(b->Decompress(&length));
                break;
            }
            default: {
                char* text = b->ReadString();
                MM_FREE(text);
                b->WriteString("abc");
                break;
            }
            }
            // Only the lower bound holds for the position, since a seek may leave it past the end.
            // The used size, in contrast, must stay within the size after every step.
            ASSERT_GE(b->position, 0);
            ASSERT_GE(b->usedSize, 0);
            ASSERT_LE(b->usedSize, b->size);
            ASSERT_GE(b->alignmentPhase, 0);
            ASSERT_LT(b->alignmentPhase, b->alignment);
            // The second buffer is checked too, because case 8 reads from it and case 7 writes
            // into it.
            ASSERT_LE(other.usedSize, other.size);
        }
    }
}

} // namespace
