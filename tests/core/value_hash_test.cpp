// The value hash and the RefType table.
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue_hash.h"
#include "value_test_util.h"

namespace {

using HashTest = NamelessValueTest;

TEST_F(HashTest, ValueHash) {
    // The int64_t cast keeps the expected hash positive: 0xCADBBE3D is above INT32_MAX, so a hash
    // sign-extended from 32 bits would not match.
    EXPECT_EQ(RValue_Hash(&Str("abc")), int64_t{0xCADBBE3D});
    EXPECT_EQ(RValue_Hash(&NullString()), 0);
    EXPECT_EQ(RValue_Hash(&Undefined()), 1);
    EXPECT_EQ(RValue_Hash(&I32(-5)), -5);
    EXPECT_EQ(RValue_Hash(&I64(1LL << 40)), 1LL << 40);
    EXPECT_EQ(TakeError(), "");
    RValue_Hash(&Unset());
    EXPECT_EQ(TakeError(), "HASH argument is unset");
}

TEST_F(HashTest, RefTypeTableNamesEachTagOnce) {
    EXPECT_EQ(RefTypeCount, 31);
    for (int32_t i = 0; i < RefTypeCount; ++i) {
        // Looking up both ways catches duplicates: if two rows shared a name or a tag, one of them
        // would get the other's answer.
        EXPECT_EQ(RefType_FromName(RefTypeTable[i].name), RefTypeTable[i].tag);
        EXPECT_STREQ(RefType_Name(RefTypeTable[i].tag), RefTypeTable[i].name);
    }
    EXPECT_STREQ(RefType_Name(0x04000001), "instance");
    EXPECT_STREQ(RefType_Name(0x0100000D), "tileset");
    EXPECT_STREQ(RefType_Name(0x12345678), "unknown");
    // Lookup is case-sensitive, and 0xFFFFFFFF stands for no match, a null name included.
    EXPECT_EQ(RefType_FromName("Sprite"), 0xFFFFFFFFu);
    EXPECT_EQ(RefType_FromName(nullptr), 0xFFFFFFFFu);
}

} // namespace
