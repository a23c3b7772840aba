// "GC Thread" and its hand-off: batches released off the main thread, strings and arrays left
// to the main thread, and a busy thread holding an incremental step at its wait point.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gc_test_world.h"
#include "manual_clock.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"

namespace {

using namespace gc_test;

// A gate the thread waits at while it releases a BlockingObject.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool reached = false;
    void Open() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
    bool WaitReached() {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return reached; });
    }
    void Pass() {
        std::unique_lock<std::mutex> guard(lock);
        reached = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return open; });
    }
};

// A collected object whose release on the thread waits at the gate.
class BlockingObject : public VVObjectBase {
  public:
    explicit BlockingObject(Gate* gate) : VVObjectBase(0, VALUE_UNSET), m_gate(gate) {
        RegisterWithCollector();
        kind = OBJECT_KIND_NINESLICE;
    }
    void Free(bool compact) override {
        PreFree();
        FreeVariables(compact, nullptr);
        delete this;
    }
    void ThreadFree(bool compact, GCDecrementList* list) override {
        m_gate->Pass();
        FreeVariables(compact, list);
        delete this;
    }

  private:
    Gate* m_gate;
};

struct GCThreadTest : ::testing::Test {
    // Frozen: the thread wakes for its batches, not for time. The clock outlives the thread,
    // which TearDown stops.
    ManualClock clock{0, 0};
    ScopedClock scoped{&clock};

    void SetUp() override {
        World();
        GC_SetVerifyMode(GC_VERIFY_REPORT);
        GC_SetMultithreaded(true);
        GC_StartThread();
        CollectEverything();
    }
    void TearDown() override {
        CollectEverything();
        GC_StopThread();
    }
};

TEST_F(GCThreadTest, TheThreadReleasesABatchAndLeavesStringsToTheMainThread) {
    RValue text{};
    RValue_InitString(&text, "shared");
    VVObjectBase* dead = NewStruct();
    GC_StoreMember(dead, Slot("text"), &text);
    RValueArray* array = Array_Create();
    Array_SetLength(array, 1);
    GC_StoreValue(array->owner, array->Item(0), &text);
    RValue arrayValue{};
    arrayValue.pRefArray = array;
    arrayValue.kind = VALUE_ARRAY;
    GC_StoreMember(dead, Slot("list"), &arrayValue);
    RValue_Free(&arrayValue);
    ASSERT_EQ(text.pRefString->count, 3);

    int32_t handed = g_GCHandOff.batchesHanded.load();
    GC_Update(0);
    EXPECT_EQ(g_GCHandOff.batchesHanded.load(), handed + 1);
    ASSERT_TRUE(ThreadCaughtUp());
    // Counts belong to the main thread: the thread only queued the two references.
    EXPECT_EQ(text.pRefString->count, 3);
    EXPECT_EQ(g_GCHandOff.decrementList.valueCount, 3); // the string twice, the array once
    EXPECT_EQ(g_GCHandOff.decrementList.arrayCount, 1);
    EXPECT_EQ(g_GCHandOff.sideHead[OBJECT_KIND_STRUCT], dead); // not yet on the reuse list
    GC_ProcessDecrementList();
    EXPECT_EQ(text.pRefString->count, 1);
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_STRUCT), dead); // joined to the reuse list
    // The holder goes with the next batch, after its elements were released.
    EXPECT_EQ(g_GCHandOff.decrementList.arrayCount, 1);
    NewStruct(); // garbage for one more batch
    GC_Update(0);
    ASSERT_TRUE(ThreadCaughtUp());
    EXPECT_EQ(g_GCHandOff.decrementList.arrayCount, 0);
    RValue_Free(&text);
}

TEST_F(GCThreadTest, ABusyThreadHoldsTheIncrementalStepAtItsWaitPoint) {
    Gate gate;
    new BlockingObject(&gate);
    GC_Update(0); // hands the object to the thread, which waits at the gate
    ASSERT_TRUE(gate.WaitReached());

    VVObjectBase* loose = NewStruct();
    g_GC.nextGeneration = 0;
    int32_t frame = g_GC.gcFrame;
    GC_Update(-1);
    EXPECT_EQ(g_GC.gcState, 1); // marked, but the sweep waits for the thread
    EXPECT_EQ(g_GC.markCount, 0);
    EXPECT_EQ(g_GC.gcFrame, frame);
    GC_Update(-1);
    EXPECT_EQ(g_GC.gcState, 1);
    EXPECT_TRUE(TableHolds(loose));

    gate.Open();
    ASSERT_TRUE(ThreadCaughtUp());
    GC_Update(-1);
    EXPECT_EQ(g_GC.gcState, 0);
    EXPECT_EQ(g_GC.gcFrame, frame + 1);
    EXPECT_FALSE(TableHolds(loose));
}

TEST_F(GCThreadTest, SwitchingMultithreadedFreeingOffReleasesOnTheMainThread) {
    GC_SetMultithreaded(false);
    int32_t handed = g_GCHandOff.batchesHanded.load();
    VVObjectBase* dead = NewStruct();
    GC_Update(0);
    EXPECT_EQ(g_GCHandOff.batchesHanded.load(), handed);
    EXPECT_FALSE(g_GCHandOff.threadedSweep);
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_STRUCT), dead);
    GC_SetMultithreaded(true);
    NewStruct();
    GC_Update(0);
    EXPECT_EQ(g_GCHandOff.batchesHanded.load(), handed + 1);
    EXPECT_TRUE(g_GCHandOff.threadedSweep);
}

TEST_F(GCThreadTest, ABatchLeftByAStoppedThreadIsReleasedOnTheMainThread) {
    RValue text{};
    RValue_InitString(&text, "left");
    GC_StoreMember(NewStruct(), Slot("text"), &text);
    GC_Update(0);
    GC_StopThread();  // may stop before or after the batch
    GCHandOff_Wait(); // what waits for the thread releases what is left
    EXPECT_TRUE(GCHandOff_BatchFinished());
    EXPECT_EQ(text.pRefString->count, 1);
    RValue_Free(&text);
    EXPECT_EQ(g_GCHandOff.count, 0);
}

} // namespace
