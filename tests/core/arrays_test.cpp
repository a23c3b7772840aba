// PointerList::AddOnce and cArray with its owning variants.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/c_array.h"
#include "runner/core/util/pointer_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how the pointer list and the array grow, reuse and release their contents. The list tests
// use only addresses, so the uninitialised ints and the char table serve as distinct pointers. The
// owning tests rely on a destructor that raises a static counter, which both tests that read it
// reset to 0 before they allocate.
TEST(PointerList, AddOnceGivesTheExistingIndex) {
    int a, b, c;
    PointerList list;
    EXPECT_EQ(list.capacity, 32);
    EXPECT_EQ(list.AddOnce(&a), 0);
    EXPECT_EQ(list.AddOnce(&b), 1);
    EXPECT_EQ(list.AddOnce(&a), 0);
    EXPECT_EQ(list.AddOnce(&c), 2);
    EXPECT_EQ(list.AddOnce(&b), 1);
    EXPECT_EQ(list.count, 3);
}

TEST(PointerList, AFullListDoublesBeforeSearching) {
    static char slots[100];
    PointerList list;
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(list.AddOnce(&slots[i]), i);
    EXPECT_EQ(list.capacity, 32);
    // The list holds 32 of 32, so this call doubles the storage although slots[7] is already
    // present and nothing is appended.
    EXPECT_EQ(list.AddOnce(&slots[7]), 7);
    EXPECT_EQ(list.capacity, 64);
    EXPECT_EQ(list.count, 32);
    for (int i = 32; i < 100; ++i)
        ASSERT_EQ(list.AddOnce(&slots[i]), i);
    // Filling 64 forces a second doubling, so 100 entries end in a capacity of 128.
    EXPECT_EQ(list.capacity, 128);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.items[i], &slots[i]);
}

struct Counted {
    static int destroyed;
    ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

TEST(CArray, SetLengthFillsWithNullAndZeroFreesTheStorage) {
    int x;
    cArray<int*> array;
    array.SetLength(3);
    ASSERT_NE(array.items, nullptr);
    array[1] = &x;
    array.SetLength(6);
    EXPECT_EQ(array.length, 6);
    EXPECT_EQ(array[1], &x);
    // Index 1 is left out because it holds &x. Indices 0 and 2 were filled by the first SetLength,
    // 3 to 5 by the growth to 6.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_EQ(array[i], nullptr);
    array.SetLength(2);
    EXPECT_EQ(array.length, 2);
    EXPECT_EQ(array[1], &x);
    array.SetLength(0);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.length, 0);
}

TEST(CArray, ReleaseElementOnlyInsideTheArray) {
    int x;
    cArray<int*> array;
    EXPECT_FALSE(array.ReleaseElement(0));
    array.SetLength(2);
    array[0] = &x;
    EXPECT_TRUE(array.ReleaseElement(0));
    EXPECT_EQ(array[0], nullptr);
    EXPECT_FALSE(array.ReleaseElement(2));
    EXPECT_FALSE(array.ReleaseElement(-1));
}

TEST(CArray, OwningDeleteDisposesOfElementsWhenShrunkClearedAndDestroyed) {
    Counted::destroyed = 0;
    {
        cOwningArrayDelete<Counted*> array;
        array.SetLength(5);
        for (int i = 0; i < 5; ++i)
            array[i] = new Counted;
        // Shrinking from 5 to 3 deletes elements 3 and 4. ReleaseElement(0) then makes it 3
        // destroyed, and Clear adds only 2 because element 0 is already null.
        array.SetLength(3);
        EXPECT_EQ(Counted::destroyed, 2);
        EXPECT_TRUE(array.ReleaseElement(0));
        EXPECT_EQ(Counted::destroyed, 3);
        EXPECT_EQ(array[0], nullptr);
        array.Clear();
        EXPECT_EQ(Counted::destroyed, 5);
        EXPECT_EQ(array.length, 0);
        array.SetLength(2);
        // Element 1 stays null, so leaving the scope deletes one object and the count goes from 5
        // to 6.
        array[0] = new Counted;
    }
    EXPECT_EQ(Counted::destroyed, 6);
}

TEST(CArray, DeletingThroughTheBaseUsesTheOwningRelease) {
    Counted::destroyed = 0;
    // A virtual call made from the base destructor would reach the base version, so the owning
    // release has to run while the derived part still exists.
    cArray<Counted*>* array = new cOwningArrayDelete<Counted*>;
    array->SetLength(2);
    (*array)[0] = new Counted;
    (*array)[1] = new Counted;
    delete array;
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST(CArray, OwningFreeGivesTextsBackToTheMemoryManager) {
    cOwningArrayFree<char*> array;
    array.SetLength(3);
    array[0] = MemoryManager::StrDup("first");
    array[2] = MemoryManager::StrDup("third");
    EXPECT_STREQ(array[2], "third");
    EXPECT_TRUE(array.ReleaseElement(0));
    EXPECT_EQ(array[0], nullptr);
    array.SetLength(1);
    EXPECT_EQ(array.length, 1);
}

} // namespace
