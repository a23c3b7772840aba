// IBuffer: typed little-endian writes and reads, strings, growth and reads past the end.
#include "runner/core/memory_manager.h"
#include "runner/core/rvalue.h"
#include "runner/data/buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void SetNumber(RValue* v, double d) {
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

TEST(Buffer, TypedWritesAreLittleEndian) {
    IBuffer b(2);
    RValue v{};
    SetNumber(&v, 0x01020304);
    ASSERT_TRUE(b.Write(BUFFER_U32, &v));
    SetNumber(&v, -2);
    b.Write(BUFFER_S32, &v);
    SetNumber(&v, 1.5);
    b.Write(BUFFER_F32, &v);
    b.Write(BUFFER_F64, &v);
    RValue big{};
    big.v64 = -1;
    big.kind = VALUE_INT64;
    b.Write(BUFFER_U64, &big);
    EXPECT_FALSE(b.Write(7, &v));
    std::vector<uint8_t> bytes(b.data, b.data + b.usedSize);
    std::vector<uint8_t> expected = {4,    3,    2,    1,    0xFE, 0xFF, 0xFF, 0xFF, 0,    0,
                                     0xC0, 0x3F, 0,    0,    0,    0,    0,    0,    0xF8, 0x3F,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    EXPECT_GE(b.size, b.usedSize);

    b.SeekStart();
    RValue out{};
    ASSERT_TRUE(b.Read(BUFFER_U32, &out));
    EXPECT_EQ(out.val, 0x01020304);
    b.Read(BUFFER_S32, &out);
    EXPECT_EQ(out.val, -2);
    b.Read(BUFFER_F32, &out);
    EXPECT_EQ(out.val, 1.5);
    b.Read(BUFFER_F64, &out);
    EXPECT_EQ(out.val, 1.5);
    b.Read(BUFFER_U64, &out);
    EXPECT_EQ(out.Kind(), VALUE_INT64);
    EXPECT_EQ(out.v64, -1);
    EXPECT_FALSE(b.Read(BUFFER_U32, &out));
    EXPECT_EQ(out.val, 0);
    EXPECT_EQ(b.position, b.usedSize);
}

TEST(Buffer, StringsEndAtTheirZeroOrTheData) {
    IBuffer b;
    b.WriteString("abc");
    b.WriteString(nullptr);
    RValue v{};
    SetNumber(&v, 0x64636261);
    b.Write(BUFFER_U32, &v);
    b.SeekStart();
    char* s = b.ReadString();
    EXPECT_STREQ(s, "abc");
    MM_FREE(s);
    s = b.ReadString();
    EXPECT_STREQ(s, "");
    MM_FREE(s);
    s = b.ReadString();
    EXPECT_STREQ(s, "abcd");
    MM_FREE(s);
    EXPECT_EQ(b.position, b.usedSize);
    s = b.ReadString();
    EXPECT_STREQ(s, "");
    MM_FREE(s);
}

} // namespace
