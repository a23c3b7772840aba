// The collector interface: owner stack, object table slots and the write barrier.
#include <gtest/gtest.h>

#include <vector>

#include "object_test_util.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"

namespace {

// These tests call the collector's entry points directly and work on shared global state: the
// owner stack, g_GCObjectTable and g_GC. The table tests allocate real objects and check which
// slot each one gets, measured against the capacity and live count found at the start. The barrier
// tests run on a fixture that sets generations, phase, range and epoch by hand instead of running
// a collection. They judge a store or copy by the traces it leaves: flags, remembered sets and the
// mark list. The fixture then puts the global state back for the next test.
TEST(GCOwnerStack, PushPopTop) {
    VVObjectBase a(0, VALUE_UNSET);
    VVObjectBase b(0, VALUE_UNSET);
    EXPECT_EQ(GCOwner_Top(), nullptr);
    GCOwner_Push(&a);
    GCOwner_Push(nullptr);
    GCOwner_Push(&b);
    EXPECT_EQ(GCOwner_Top(), &b);
    // Pop returns how many entries remain: three were pushed, so 2 are left. The new top is the
    // pushed null, so a null top does not by itself mean an empty stack.
    EXPECT_EQ(GCOwner_Pop(1), 2);
    EXPECT_EQ(GCOwner_Top(), nullptr);
    GCOwner_PopOne();
    EXPECT_EQ(GCOwner_Top(), &a);
    // One entry is left, so asking for three stops at 0 instead of going to -2.
    EXPECT_EQ(GCOwner_Pop(3), 0);  // never below empty
    EXPECT_EQ(GCOwner_Count(), 0);
    EXPECT_EQ(GCOwner_Top(), nullptr);
}

TEST(GCObjectTable, HandsOutVacatedSlotsFirstAndGrowsByHalf) {
    std::vector<VVObjectBase*> objects;
    auto add = [&] {
        objects.push_back(VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false));
        return objects.back();
    };
    VVObjectBase* first = add();
    VVObjectBase* second = add();
    EXPECT_EQ(g_GCObjectTable.slots[first->gcSlot], first);
    int32_t freed = first->gcSlot;
    int32_t live = g_GCObjectTable.liveCount;
    // Vacating frees only the slot. The object still exists, so it is deleted directly below and
    // taken out of the vector first, or the closing loop would destroy it again.
    g_GCObjectTable.Vacate(freed);
    EXPECT_EQ(g_GCObjectTable.liveCount, live - 1);
    objects.erase(objects.begin());
    delete first;
    EXPECT_EQ(add()->gcSlot, freed);
    EXPECT_NE(second->gcSlot, freed);

    // The capacity is read before filling, because the table must stay this size until the last
    // slot is taken and grow only for the allocation after that.
    int32_t capacity = g_GCObjectTable.capacity;
    while (g_GCObjectTable.liveCount < capacity) add();
    EXPECT_EQ(g_GCObjectTable.capacity, capacity);
    VVObjectBase* beyond = add();
    // Growth is by half: a capacity of 100 would become 150. Every old slot is occupied at this
    // point, so the new object has to land in the added part.
    EXPECT_EQ(g_GCObjectTable.capacity, capacity * 3 / 2);
    EXPECT_GE(beyond->gcSlot, capacity);
    for (VVObjectBase* o : objects) DestroyObject(o);
}

TEST(GCObjectTable, NewObjectsAvoidTheRangeUnderCollection) {
    std::vector<VVObjectBase*> objects;
    for (int i = 0; i < 8; ++i) objects.push_back(VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false));
    int32_t low = objects[2]->gcSlot;
    int32_t high = objects[5]->gcSlot;
    // Four slots become free inside the range and exactly four objects are made below. Reusing
    // vacated slots first would pick these unless the allocator also respects the range.
    for (int i = 2; i <= 5; ++i) g_GCObjectTable.Vacate(objects[static_cast<size_t>(i)]->gcSlot);
    g_GC.collectRangeStart = low;
    // The end is exclusive, so the slot of objects[5] needs high + 1 to be covered.
    g_GC.collectRangeEnd = high + 1;
    for (int i = 0; i < 4; ++i) {
        VVObjectBase* made = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        EXPECT_TRUE(made->gcSlot < low || made->gcSlot > high) << made->gcSlot;
        objects.push_back(made);
    }
    // Equal ends make the range empty again, so later allocations are not steered by it.
    g_GC.collectRangeStart = 0;
    g_GC.collectRangeEnd = 0;
    for (int i = 2; i <= 5; ++i) {
        // These objects have already lost their slots, so they are deleted directly. The new ones
        // were appended, so indexes 2 to 5 still name the old ones, and the nulls make the last
        // loop skip them.
        delete objects[static_cast<size_t>(i)];
        objects[static_cast<size_t>(i)] = nullptr;
    }
    for (VVObjectBase* o : objects)
        if (o) DestroyObject(o);
}

struct BarrierTest : ::testing::Test {
    // An empty collector: a world an earlier test left goes as at shut-down, and the mark list
    // is empty.
    void SetUp() override {
        GC_Shutdown();
        GC_CollectAll();
        g_GC.markCount = 0;
    }
    // TearDown runs before the fixture's destructor, so the objects are still alive while they are
    // taken out of the sets and their flags are cleared.
    void TearDown() override {
        // Only this test's objects leave the sets: what earlier tests remembered stays.
        for (VVObjectBase* o : objects) GC_RemoveFromRememberedSets(o);
        g_GC.gcState = 0;
        g_GC.collectRangeStart = g_GC.collectRangeEnd = 0;
        // The release above leaves empty entries in the mark list.
        for (int32_t i = 0; i < g_GC.markCount; ++i)
            if (VVObjectBase* o = g_GC.markList[i].object) o->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
        // The count drops only after the loop has used it to clear the flags. An object keeping
        // its flag would look queued although the list is empty.
        g_GC.markCount = 0;
        g_GC.markedGeneration = 5;
    }
    // The generation is overwritten after allocation, so a test can have an old object without
    // running collections. The fixture owns the result and destroys it in its destructor.
    VVObjectBase* Make(int32_t generation) {
        VVObjectBase* o = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        o->generation = generation;
        objects.push_back(o);
        return o;
    }
    ~BarrierTest() override {
        for (VVObjectBase* o : objects) DestroyObject(o);
    }
    std::vector<VVObjectBase*> objects;
};

TEST_F(BarrierTest, OldToYoungStoresAreRemembered) {
    // Earlier tests may have left entries in this set, so the test compares with a starting count
    // rather than with zero.
    const int32_t oldestRemembered = g_GCGenerations[4].rememberedSet.count;
    VVObjectBase* old = Make(4);
    VVObjectBase* young = Make(0);
    GC_WriteBarrier(old, young);
    EXPECT_TRUE(young->flags & OBJECT_FLAG_REMEMBERED);
    ASSERT_NE(g_GCGenerations[0].rememberedSet.FindPtr(young), nullptr);
    // The stored object goes into the set of its own generation, 0. The container goes into the
    // sets of the generations between, 1 to 3, but not into its own, 4.
    for (int g = 1; g <= 3; ++g) EXPECT_NE(g_GCGenerations[g].rememberedSet.FindPtr(old), nullptr) << g;
    EXPECT_EQ(g_GCGenerations[4].rememberedSet.count, oldestRemembered);

    VVObjectBase* other = Make(1);
    GC_WriteBarrier(young, other);  // young to old: nothing
    GC_WriteBarrier(nullptr, other);
    GC_WriteBarrier(other, nullptr);
    EXPECT_FALSE(other->flags & OBJECT_FLAG_REMEMBERED);
    GC_RemoveFromRememberedSets(young);
    EXPECT_EQ(g_GCGenerations[0].rememberedSet.FindPtr(young), nullptr);
}

TEST_F(BarrierTest, WhileMarkingAStoreIntoAMarkedContainerQueuesTheObject) {
    VVObjectBase* container = Make(0);
    VVObjectBase* stored = Make(0);
    g_GC.gcState = 1;
    g_GC.collectedGenerationOfRun = 0;
    g_GC.markedGeneration = 0;
    g_GC.collectRangeStart = std::min(container->gcSlot, stored->gcSlot);
    g_GC.collectRangeEnd = std::max(container->gcSlot, stored->gcSlot) + 1;
    GC_WriteBarrier(container, stored);  // container neither marked nor outside the range
    EXPECT_EQ(g_GC.markCount, 0);
    // Stamping the current epoch is what marks the container. It may not be scanned again in this
    // collection, so the barrier has to queue the stored object itself.
    container->markEpoch = g_GC.currentEpoch;
    GC_WriteBarrier(container, stored);
    ASSERT_EQ(g_GC.markCount, 1);
    EXPECT_EQ(g_GC.markList[0].object, stored);
    EXPECT_TRUE(stored->flags & OBJECT_FLAG_ON_MARK_LIST);
}

TEST_F(BarrierTest, WhileMarkingAStoreIntoAContainerOutsideTheRangeQueuesTheObject) {
    VVObjectBase* outside = Make(0);
    VVObjectBase* stored = Make(0);
    g_GC.gcState = 1;
    g_GC.collectedGenerationOfRun = 0;
    g_GC.markedGeneration = 0;
    // The range covers one slot, that of the stored object, which leaves the container outside
    // whichever slot it received.
    g_GC.collectRangeStart = stored->gcSlot;
    g_GC.collectRangeEnd = stored->gcSlot + 1;
    ASSERT_NE(outside->gcSlot, stored->gcSlot);
    GC_WriteBarrier(outside, stored);  // unmarked, but this collection never reaches it
    ASSERT_EQ(g_GC.markCount, 1);
    EXPECT_EQ(g_GC.markList[0].object, stored);
}

TEST_F(BarrierTest, CopyingAnArrayOrObjectIntoAnOldOwnerRemembersWhatItHolds) {
    VVObjectBase* old = Make(4);
    RValue array{};
    array.pRefArray = Array_Create();
    array.kind = VALUE_ARRAY;
    RValue object{};
    object.pObj = Make(0);
    object.kind = VALUE_OBJECT;
    for (const RValue* source : {&array, &object}) {
        // An array is tracked through its owner object, so that is what must be remembered, not
        // the array itself.
        VVObjectBase* held = source->Kind() == VALUE_ARRAY ? source->pRefArray->owner : source->pObj;
        SCOPED_TRACE(source->Kind());
        ASSERT_EQ(held->generation, 0);
        RValue copy{};
        // RValue_Copy takes no container argument. The owner on top of the stack tells it which
        // object receives the copy.
        GCOwner_Push(old);
        RValue_Copy(&copy, source);
        GCOwner_Pop(1);
        EXPECT_TRUE(held->flags & OBJECT_FLAG_REMEMBERED);
        EXPECT_NE(g_GCGenerations[0].rememberedSet.FindPtr(held), nullptr);
        // The array's owner is not in the fixture's object list, so TearDown would not take it out
        // of the sets.
        GC_RemoveFromRememberedSets(held);
        RValue_Free(&copy);
    }
    RValue_Free(&array);
}

TEST_F(BarrierTest, MarkRValueQueuesArrayHoldersAndObjects) {
    // A new epoch makes objects stamped with the previous one count as unmarked.
    ++g_GC.currentEpoch;
    g_GC.markedGeneration = 0;
    auto* holder = new GCArrayThing();
    objects.push_back(holder);
    VVObjectBase* object = Make(0);
    RValue array{};
    array.pRefArray = holder->array;
    array.kind = VALUE_ARRAY;
    RValue value{};
    value.pObj = object;
    // An accessor value carries its object in pObj and must be queued just like a plain object
    // value.
    value.kind = VALUE_ACCESSOR;
    RValue number{};
    RValue nullObject{};
    nullObject.kind = VALUE_OBJECT;
    // Four values give two entries: the number and the null object add nothing, and the array
    // queues its holder.
    for (const RValue* v : {&array, &value, &number, &nullObject}) GC_MarkRValue(v);
    ASSERT_EQ(g_GC.markCount, 2);
    EXPECT_EQ(g_GC.markList[0].object, holder);
    EXPECT_EQ(g_GC.markList[1].object, object);
    GC_MarkRValue(&value);  // already queued
    EXPECT_EQ(g_GC.markCount, 2);
}

}  // namespace
