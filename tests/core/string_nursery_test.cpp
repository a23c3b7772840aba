// The string nursery: bump allocation, release of the last block, overflow and frame reset.
#include "runner/core/memory/string_nursery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

char* Alloc(int32_t n) {
    return static_cast<char*>(Nursery_Alloc(n));
}

TEST(StringNursery, ReleasingOnlyTheLastBlockGivesItsBytesBack) {
    Nursery_FrameRelease();
    char* a = Alloc(16);
    char* b = Alloc(16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Block a is no longer the last one, so its bytes stay taken and c has to land past b.
    Nursery_Release(a);
    char* c = Alloc(16);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    Nursery_Release(c);
    EXPECT_EQ(Alloc(16), c);
    // A second release of the same block gives nothing more back.
    Nursery_Release(c);
    // If this call moved the position back again, d would start before c instead of exactly on it.
    Nursery_Release(c);
    char* d = Alloc(16);
    char* e = Alloc(16);
    EXPECT_EQ(d, c);
    EXPECT_NE(e, d);
}

TEST(StringNursery, BlocksStayUsableAndAlignedAcrossOverflow) {
    Nursery_FrameRelease();
    char* blocks[64];
    for (int i = 0; i < 64; ++i) {
        // Sizes run from 5 to 446 bytes, 14432 in all, and most are not multiples of 8, so the
        // alignment must come from the allocator.
        blocks[i] = Alloc(5 + i * 7);
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 8, 0u);
        std::memset(blocks[i], i, static_cast<size_t>(5 + i * 7));
    }
    // Checked only after the last block is filled: an overlap would show up as the fill byte of
    // another block.
    for (int i = 0; i < 64; ++i)
        for (int k = 0; k < 5 + i * 7; ++k)
            ASSERT_EQ(blocks[i][k], static_cast<char>(i)) << i;
}

TEST(StringNursery, FrameReleaseReusesOneMainBlockSizedForTheLastFrame) {
    Nursery_FrameRelease();
    for (int i = 0; i < 10; ++i)
        Alloc(1000);
    Nursery_FrameRelease();
    char* first = Alloc(1000);
    for (int i = 0; i < 4; ++i)
        Alloc(1000);
    Nursery_FrameRelease();
    // The previous frame used half as much as the ten-block one, and its main block is still kept:
    // the first allocation has the same address.
    EXPECT_EQ(Alloc(1000), first);
    EXPECT_EQ(Nursery_Alloc(-1), nullptr);
}

} // namespace
