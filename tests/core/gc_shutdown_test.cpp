// The end of a game: GC_Shutdown drops the runner's roots, GC_CollectAll then frees every
// object, and GC_Reset leaves the generations as at start-up. Its own process: afterwards
// the runner has no global object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gc_test_world.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"

namespace {

using namespace gc_test;

void ShutdownCollectAllAndReset() {
    GC_SetVerifyMode(GC_VERIFY_REPORT);
    GC_StartThread();
    VVObjectBase* kept = NewStruct();
    SetGlobal("kept", kept);
    auto* method = new CScriptRef(0, VALUE_UNSET);
    Set(kept, "method", method);
    auto* weak = new CWeakRef();
    weak->SetTarget(kept);
    kept->AddChild(weak);
    ObjectContainer_Add(NewStruct());
    ObjectContainer_Add(ScriptRef_MethodPrototype());
    GC_Update(2);
    ASSERT_GT(g_GCObjectTable.liveCount, 8);
    VVObjectBase* global = World();

    GC_Shutdown();
    EXPECT_EQ(g_GlobalObject, nullptr);
    EXPECT_EQ(g_ObjectContainer, nullptr);
    EXPECT_EQ(g_ObjectPrototype, nullptr);
    EXPECT_EQ(g_FunctionPrototype, nullptr);
    for (GCGeneration& gen : g_GCGenerations)
        EXPECT_EQ(gen.rememberedSet.FindPtr(global), nullptr) << gen.number;

    GC_CollectAll();
    GC_ProcessDecrementList();
    EXPECT_EQ(g_GCObjectTable.liveCount, 0);
    EXPECT_EQ(TableCount(), 0);

    GC_Reset();
    EXPECT_EQ(g_GC.nextGeneration, 0);
    EXPECT_EQ(g_GC.gcFrame, 0);
    for (const GCGeneration& gen : g_GCGenerations) {
        EXPECT_EQ(gen.rememberedSet.count, 0);
        EXPECT_EQ(gen.firstSlot, INT_MAX);
        EXPECT_EQ(gen.lastSlot, -1);
        EXPECT_EQ(gen.lastCollectionFrame, -1);
        EXPECT_EQ(gen.freedRatio, 4096.0f);
    }
    GC_StopThread();
    EXPECT_EQ(GC_VerifyFailures(), 0);
}

TEST(GCShutdown, ShutdownCollectAllAndResetLeaveNothing) {
    // Earlier tests of this process leave objects and roots behind: a fresh process, which exits
    // with 1 after any failure.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShutdownCollectAllAndReset();
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
