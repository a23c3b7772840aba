// Serialising values to bytes and reading them back.
#include "object_test_util.h"
#include "runner/core/values/array_index.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/rvalue_serialise.h"
#include "value_test_util.h"

#include <cstring>
#include <vector>

namespace {

using SerialiseTest = ValueTest;

std::vector<uint8_t> Bytes(const IBuffer& b) {
    // Only the used bytes are taken, since the buffer's storage may be larger than what was
    // written.
    return {b.data, b.data + b.usedSize};
}

void PutInt(IBuffer* buffer, int32_t n) {
    RValue word{};
    // Write takes its number from a value, so the int travels as a real. A double holds every
    // int32 exactly, so nothing is lost on the way.
    word.val = n;
    word.kind = VALUE_REAL;
    buffer->Write(BUFFER_S32, &word);
}

std::vector<uint8_t> Serialised(const RValue* v) {
    Buffer_Standard buffer;
    RValue_Serialise(v, &buffer);
    return Bytes(buffer);
}

TEST_F(SerialiseTest, BytesByKind) {
    using B = std::vector<uint8_t>;
    // Each value starts with its kind as a 4-byte little-endian word, here 7 for int32, followed
    // by a payload whose size depends on the kind.
    EXPECT_EQ(Serialised(&I32(-1)), (B{7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Serialised(&Real(1.0)), (B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // A bool is stored as a full 8-byte double, so it differs from the real 1.0 above only in its
    // kind word.
    EXPECT_EQ(Serialised(&Bool(true)), (B{13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Serialised(&Str("hi")), (B{1, 0, 0, 0, 'h', 'i', 0}));
    // A string without a record is written like empty text: the kind word and a terminating zero.
    EXPECT_EQ(Serialised(&NullString()), (B{1, 0, 0, 0, 0}));
    EXPECT_EQ(Serialised(&I64(0x0102030405060708LL)), (B{10, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The reference is one 64-bit word with the index in its low half, so little-endian order puts
    // index 2 before tag 0x01000001.
    EXPECT_EQ(Serialised(&Ref(0x01000001, 2)), (B{15, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(Serialised(&Undefined()), (B{5, 0, 0, 0}));
    // An array value without an array is written with length 0, so the reader still finds the
    // count it expects.
    EXPECT_EQ(Serialised(&TV(VALUE_ARRAY, 0)), (B{2, 0, 0, 0, 0, 0, 0, 0}));
    TV a{1};
    Array_SetElement(&a, &Str("x"), nullptr, 1);
    // After the kind and the count of 2, each item follows in the same form as a value on its own,
    // starting with its kind word.
    EXPECT_EQ(Serialised(&a), (B{2, 0, 0, 0, 2, 0,    0,    0, 0, 0, 0, 0,   0,
                                 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0, 0, 0, 'x', 0}));
}

TEST_F(SerialiseTest, RoundTrip) {
    TV inner{2.5};
    TV a{1};
    Array_SetElement(&a, &Str("text"), nullptr, 1);
    Array_SetElement(&a, &inner, nullptr, 2);
    Array_SetElement(&a, &I64(-5), nullptr, 3);
    Array_SetElement(&a, &I32(70000), nullptr, 4);
    Array_SetElement(&a, &Ref(0x08000001, 9), nullptr, 5);
    Array_SetElement(&a, &Undefined(), nullptr, 6);
    Buffer_Standard buffer;
    RValue_Serialise(&a, &buffer);
    // Writing leaves the position at the end, so it has to go back to the start before reading.
    buffer.Seek(0, 0);
    TV back;
    ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
    ASSERT_EQ(back.v.Kind(), VALUE_ARRAY);
    RValueArray* r = back.v.pRefArray;
    ASSERT_EQ(r->length, 7);
    EXPECT_EQ(r->Item(0)->val, 1.0);
    EXPECT_EQ(TextOf(r->Item(1)), "text");
    ASSERT_EQ(r->Item(2)->Kind(), VALUE_ARRAY);
    EXPECT_EQ(r->Item(2)->pRefArray->Item(0)->val, 2.5);
    EXPECT_EQ(r->Item(3)->v64, -5);
    EXPECT_EQ(r->Item(3)->Kind(), VALUE_INT64);
    EXPECT_EQ(r->Item(4)->v32, 70000);
    // Comparing all 64 bits checks the tag and the index of the reference together.
    EXPECT_EQ(r->Item(5)->v64, a.v.pRefArray->Item(5)->v64);
    EXPECT_EQ(r->Item(6)->Kind(), VALUE_UNDEFINED);
    // The reader must consume exactly what was written. Bytes left over would mean that the two
    // sides disagree on the size of some payload.
    EXPECT_EQ(buffer.position, buffer.usedSize);
}

TEST_F(SerialiseTest, TruncatedOrLyingBytesReadSafely) {
    Buffer_Standard buffer;
    RValue word{};
    word.val = 2;
    word.kind = VALUE_REAL;
    buffer.Write(BUFFER_U32, &word);
    // The bytes claim an array of a billion items but hold only one kind word, for a real, without
    // its eight bytes of payload.
    word.val = 1000000000;
    buffer.Write(BUFFER_S32, &word);
    word.val = 0;
    buffer.Write(BUFFER_U32, &word);
    buffer.Seek(0, 0);
    TV back;
    EXPECT_FALSE(RValue_Deserialise(&back, &buffer));
    ASSERT_EQ(back.v.Kind(), VALUE_ARRAY);
    // At most the one item that was begun may exist, so the array must not be sized from the
    // claimed count before its items are read.
    EXPECT_LE(back.v.pRefArray->length, 1);

    Buffer_Standard cut;
    word.val = 0;
    // A kind word for a real with nothing after it must fail rather than yield a number.
    cut.Write(BUFFER_U32, &word);
    cut.Seek(0, 0);
    TV number;
    EXPECT_FALSE(RValue_Deserialise(&number, &cut));

    // A text whose terminating zero is missing ends early too.
    std::vector<uint8_t> text = Serialised(&Str("abc"));
    // "abc" takes 4 + 3 + 1 = 8 bytes, so a buffer of 7 holds everything but the terminating zero.
    Buffer_Standard unterminated(static_cast<int32_t>(text.size()) - 1, BUFFER_FIXED, 1);
    unterminated.WriteBytes(text.data(), 1, unterminated.size);
    unterminated.Seek(0, 0);
    TV partial;
    EXPECT_FALSE(RValue_Deserialise(&partial, &unterminated));
}

// The form has no references: an array inside itself is written empty wherever it recurs,
// while an array met twice side by side is written twice.
TEST_F(SerialiseTest, AnArrayInsideItselfIsWrittenEmptyWhereItRecurs) {
    using B = std::vector<uint8_t>;
    TV a{1};
    // The array becomes its own second and third item, so a writer that simply followed items
    // would never finish.
    Array_SetElement(&a, &a, nullptr, 1);
    Array_SetElement(&a, &a, nullptr, 2);
    TV b{2};
    Array_SetElement(&a, &b, nullptr, 3);
    Array_SetElement(&a, &b, nullptr, 4);
    const B one = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    // A recurring array is reduced to its kind word and a count of 0.
    const B cut = {2, 0, 0, 0, 0, 0, 0, 0};
    const B two = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
    // The outer count stays 5, because items that are cut still take their places.
    B expected = {2, 0, 0, 0, 5, 0, 0, 0};
    for (const B* part : {&one, &cut, &cut, &two, &two})
        expected.insert(expected.end(), part->begin(), part->end());
    Buffer_Standard buffer;
    RValue_Serialise(&a, &buffer);
    EXPECT_EQ(Bytes(buffer), expected);

    buffer.Seek(0, 0);
    TV back;
    ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
    RValueArray* r = back.v.pRefArray;
    ASSERT_EQ(r->length, 5);
    for (int32_t i : {1, 2}) {
        ASSERT_EQ(r->Item(i)->Kind(), VALUE_ARRAY);
        // The link back to the outer array is not restored: each recurrence comes back as an array
        // with no items.
        EXPECT_EQ(r->Item(i)->pRefArray->length, 0);
    }
    // The second use of b is complete, so an array counts as recurring only while it is still
    // being written, not once it has been finished.
    EXPECT_EQ(r->Item(4)->pRefArray->Item(0)->val, 2.0);
}

// Arrays nested past the limit: the writer cuts the innermost short so that the reader, which
// refuses anything deeper, takes its output back.
TEST_F(SerialiseTest, NestingPastTheLimitIsCutWhenWrittenAndRefusedWhenRead) {
    RValue value{};
    value.val = 7;
    value.kind = VALUE_REAL;
    // The loop wraps from the inside out and runs once more than the limit, leaving the number 7
    // inside RVALUE_SERIALISE_MAX_DEPTH + 1 arrays.
    for (int32_t i = 0; i <= RVALUE_SERIALISE_MAX_DEPTH; ++i) {
        RValueArray* array = Array_Create();
        Array_SetLength(array, 1);
        // The raw copy moves the value into the new array without changing any reference count.
        // Each array thus owns the one inside it, and freeing the outermost releases the whole
        // chain.
        std::memcpy(static_cast<void*>(array->Item(0)), &value, sizeof value);
        value.pRefArray = array;
        value.kind = VALUE_ARRAY;
    }
    Buffer_Standard written;
    RValue_Serialise(&value, &written);
    RValue_Free(&value);
    // Each level takes 8 bytes, a kind word and a count. The 7 would have added 12 more, so this
    // total also shows that it was left out.
    EXPECT_EQ(written.usedSize, 8 * (RVALUE_SERIALISE_MAX_DEPTH + 1));
    written.Seek(0, 0);
    TV back;
    ASSERT_TRUE(RValue_Deserialise(&back, &written));
    const RValue* inner = &back.v;
    // Stepping in as many times as the limit reaches the last array, the one that was written with
    // no items.
    for (int32_t i = 0; i < RVALUE_SERIALISE_MAX_DEPTH; ++i)
        inner = inner->pRefArray->Item(0);
    ASSERT_EQ(inner->Kind(), VALUE_ARRAY);
    EXPECT_EQ(inner->pRefArray->length, 0);

    // Bytes of arrays nested n deep around a number.
    struct Case {
        int32_t levels;
        bool read;
    };
    // The output above has one array more than the limit and is accepted because its innermost is
    // empty. Here a number sits inside the extra level, and that is refused. The 200000 case shows
    // that refusal does not depend on how far the bytes go past the limit.
    for (Case c : {Case{RVALUE_SERIALISE_MAX_DEPTH, true},
                   Case{RVALUE_SERIALISE_MAX_DEPTH + 1, false}, Case{200000, false}}) {
        Buffer_Standard nested;
        for (int32_t i = 0; i < c.levels; ++i) {
            PutInt(&nested, VALUE_ARRAY);
            PutInt(&nested, 1);
        }
        PutInt(&nested, VALUE_INT32);
        PutInt(&nested, 7);
        nested.Seek(0, 0);
        TV read;
        EXPECT_EQ(RValue_Deserialise(&read, &nested), c.read) << c.levels;
    }
}

// Only the kind word of a struct, method or accessor is written: read back, it is undefined,
// never an object value without its object.
TEST_F(SerialiseTest, AStructOrMethodReadsBackUndefined) {
    // One object serves both kinds, so it is destroyed only after the loop, when no value points
    // to it any more.
    VVObjectBase* s = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (uint32_t kind : {uint32_t{VALUE_OBJECT}, uint32_t{VALUE_ACCESSOR}}) {
        TV value(kind, reinterpret_cast<uint64_t>(s));
        Buffer_Standard buffer;
        RValue_Serialise(&value, &buffer);
        EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{static_cast<uint8_t>(kind), 0, 0, 0}));
        buffer.Seek(0, 0);
        TV back;
        ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
        EXPECT_EQ(back.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << kind;
        // The payload must be cleared along with the kind, or the undefined value would still
        // carry stray pointer bits.
        EXPECT_EQ(back.v.ptr, nullptr);
    }
    DestroyObject(s);
}

} // namespace
