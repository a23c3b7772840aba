// The phases after marking cut across steps, with stores, new objects and releases between the
// steps: the sweep, the release of the thread's batch, and the compaction with the move of the
// younger remembered sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gc_test_world.h"
#include "manual_clock.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/counted_string.h"

namespace {

using namespace gc_test;

std::string Name(const char* stem, size_t i) {
    return stem + std::to_string(i);
}

int32_t Number(VVObjectBase* o) {
    RValue* cell = o->FindOwnVar(Slot("n"));
    return cell && cell->Kind() == VALUE_REAL ? static_cast<int32_t>(cell->val) : -1;
}

VVObjectBase* Numbered(int32_t n) {
    VVObjectBase* o = NewStruct();
    o->AddReal("n", n, 0);
    return o;
}

// Whether the object is still in one of the generation's moving sets.
bool StillMoving(const GCGeneration& gen, VVObjectBase* o) {
    for (GCGeneration::RememberedSet* set : gen.moving)
        if (set && set->FindPtr(o)) return true;
    return false;
}

// Steps the collection under way until the condition holds; false when it ended first.
template <class Condition> bool StepUntil(Condition condition) {
    for (int i = 0; i < 100000 && g_GC.gcState == 1; ++i) {
        if (condition()) return true;
        GC_Update(-1);
    }
    return g_GC.gcState == 1 && condition();
}

void StepToTheEnd() {
    while (g_GC.gcState == 1)
        GC_Update(-1);
}

struct GCCutTest : ::testing::Test {
    // Every reading of the clock passes the budget: each step stops at its first look at it.
    // The clock outlives the thread, which TearDown stops.
    ManualClock clock{0, 1000};
    ScopedClock scoped{&clock};

    void SetUp() override {
        failures = StartCollector(true);
        CollectEverything();
    }
    void TearDown() override {
        for (const std::string& name : names)
            SetGlobal(name, nullptr);
        CollectEverything();
        GC_StopThread();
        EXPECT_TRUE(TableConsistent());
        EXPECT_EQ(GC_VerifyFailures(), failures) << "a store skipped the write barrier";
    }
    void Root(const std::string& name, VVObjectBase* o) {
        SetGlobal(name, o);
        names.push_back(name);
    }
    int32_t failures = 0;
    std::vector<std::string> names;
};

TEST_F(GCCutTest, ASweepCutAcrossStepsKeepsWhatIsReachedAndReadsTheCondemnedAsGone) {
    // Live and dead structs side by side over the range, a chain of the live ones rooted.
    constexpr size_t kCount = 600;
    std::vector<VVObjectBase*> live, dead;
    for (size_t i = 0; i < kCount; ++i) {
        live.push_back(Numbered(static_cast<int32_t>(i)));
        dead.push_back(Numbered(-static_cast<int32_t>(i)));
        if (i > 0) Set(live[i - 1], "next", live[i]);
    }
    Root("chain", live[0]);
    // The last dead struct holds the first, which the sweep frees long before it.
    Set(dead.back(), "child", dead.front());
    auto* weak = new CWeakRef();
    weak->SetTarget(dead.back());
    dead.back()->AddChild(weak);
    Root("weak", weak);
    ForgetMadeObjects();

    g_GC.nextGeneration = 0;
    GC_Update(-1);
    ASSERT_TRUE(StepUntil([&] {
        return g_GCCut.phase == GC_PHASE_SWEEP && !TableHolds(dead.front()) &&
               g_GCCut.cursor < live[kCount / 2]->gcSlot;
    })) << "the sweep should be cut with its first half still to do";
    ASSERT_TRUE(TableHolds(dead.back()));
    EXPECT_EQ(weak->target, dead.back());
    EXPECT_EQ(weak->Live(), nullptr) << "a weak reference must not reach what the sweep frees";

    // A live struct the sweep has yet to meet is reached anew, from an object made meanwhile,
    // and loses its old holder; a new object goes into a struct the sweep has passed.
    VVObjectBase* made = NewStruct();
    Set(made, "held", live[kCount / 2]);
    Root("made", made);
    Set(live[kCount / 2 - 1], "next", nullptr);
    VVObjectBase* fresh = Numbered(-1000);
    Set(live[1], "fresh", fresh);
    StepToTheEnd();

    auto checkKept = [&] {
        EXPECT_EQ(Get(made, "held"), live[kCount / 2]);
        EXPECT_EQ(Get(live[1], "fresh"), fresh);
        EXPECT_EQ(Number(fresh), -1000);
        for (size_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(TableHolds(live[i])) << i;
            EXPECT_EQ(Number(live[i]), static_cast<int32_t>(i));
            if (i + 1 < kCount && i + 1 != kCount / 2) {
                EXPECT_EQ(Get(live[i], "next"), live[i + 1]);
            }
        }
    };
    checkKept();
    for (VVObjectBase* o : dead)
        EXPECT_FALSE(TableHolds(o));
    EXPECT_EQ(weak->target, nullptr);
    GC_Update(4);
    checkKept();
}

TEST_F(GCCutTest, TheReleaseOfABatchCutAcrossStepsReleasesEachValueOnce) {
    RValue text{};
    RValue_InitString(&text, "shared by the dead");
    constexpr int32_t kDead = 400;
    for (int32_t i = 0; i < kDead; ++i)
        GC_StoreMember(NewStruct(), Slot("text"), &text);
    GC_Update(0);
    ASSERT_TRUE(ThreadCaughtUp());
    ASSERT_EQ(g_GCHandOff.decrementList.valueCount, kDead);
    ASSERT_EQ(text.pRefString->count, kDead + 1);
    ForgetMadeObjects();

    g_GC.nextGeneration = 0;
    GC_Update(-1);
    ASSERT_TRUE(StepUntil([&] {
        return g_GCCut.phase == GC_PHASE_RELEASE &&
               g_GCHandOff.decrementList.valueCount < kDead;
    }));
    const int32_t left = g_GCHandOff.decrementList.valueCount;
    EXPECT_GT(left, 0) << "the release should be cut";
    EXPECT_EQ(text.pRefString->count, left + 1);
    StepToTheEnd();
    EXPECT_EQ(g_GCHandOff.decrementList.valueCount, 0);
    EXPECT_EQ(text.pRefString->count, 1);
    RValue_Free(&text);
}

// Objects of generations 1 and 2 held by an object of generation 4, many of them, so that the
// move of generation 1's set into generation 2's is cut; the fillers make the compaction long.
struct MovedSets {
    VVObjectBase* holder;
    std::vector<VVObjectBase*> young;
};

MovedSets MakeMovedSets(GCCutTest& test);

// The sets made, then a collection of generation 3 stepped until the move of generation 1's
// set into generation 2's is under way.
bool StartMovingSets(GCCutTest& test, MovedSets* sets) {
    *sets = MakeMovedSets(test);
    ForgetMadeObjects();
    g_GC.nextGeneration = 3;
    GC_Update(-1);
    return StepUntil([&] {
        return g_GCCut.phase == GC_PHASE_COMPACT && g_GCGenerations[2].Moving();
    });
}

MovedSets MakeMovedSets(GCCutTest& test) {
    MovedSets sets{};
    GC_SetAllocationGeneration(4);
    sets.holder = NewStruct();
    GC_SetAllocationGeneration(0);
    test.Root("holder", sets.holder);
    for (int32_t generation : {1, 2}) {
        GC_SetAllocationGeneration(generation);
        for (int32_t i = 0; i < 300; ++i)
            sets.young.push_back(Numbered(generation * 1000 + i));
        GC_SetAllocationGeneration(0);
    }
    for (size_t i = 0; i < sets.young.size(); ++i)
        Set(sets.holder, Name("m", i), sets.young[i]);
    return sets;
}

TEST_F(GCCutTest, AStoreBetweenCompactionStepsIsRememberedByTheGenerationsItsObjectsGet) {
    std::vector<VVObjectBase*> fillers;
    for (int32_t i = 0; i < 4000; ++i)
        fillers.push_back(Numbered(i));
    Root("fillers", fillers[0]);
    for (size_t i = 1; i < fillers.size(); ++i)
        Set(fillers[i - 1], "next", fillers[i]);
    // Made last, so that the compaction reaches them late.
    GC_SetAllocationGeneration(1);
    VVObjectBase* older = Numbered(1);
    GC_SetAllocationGeneration(0);
    Root("older", older);
    // Held by a young object alone, it is in no remembered set.
    VVObjectBase* young = Numbered(0);
    Set(fillers.back(), "young", young);
    ForgetMadeObjects();

    g_GC.nextGeneration = 3;
    GC_Update(-1);
    ASSERT_TRUE(StepUntil([&] {
        return g_GCCut.phase == GC_PHASE_COMPACT && g_GCCut.cursor > fillers[100]->gcSlot;
    }));
    ASSERT_EQ(older->generation, 1) << "the compaction should be cut before it reaches them";
    ASSERT_EQ(young->generation, 0);
    // From an object that becomes generation 2 to one that becomes generation 1: a collection
    // of generation 1 finds the young one through its set alone.
    Set(older, "x", young);
    Set(fillers.back(), "young", nullptr);
    StepToTheEnd();
    EXPECT_EQ(older->generation, 2);
    EXPECT_EQ(young->generation, 1);
    EXPECT_NE(g_GCGenerations[1].rememberedSet.FindPtr(young), nullptr);
    GC_Update(1);
    ASSERT_TRUE(TableHolds(young));
    EXPECT_EQ(Get(older, "x"), young);
    EXPECT_EQ(Number(young), 0);
}

TEST_F(GCCutTest, AnObjectReleasedWhileTheMovedSetMergesLeavesNoSetEntry) {
    MovedSets sets;
    ASSERT_TRUE(StartMovingSets(*this, &sets)) << "the merge of the moved set should be cut";
    // One of the objects still to be merged is released outside the sweep.
    VVObjectBase* released = nullptr;
    size_t index = 0;
    for (size_t i = 0; i < sets.young.size() && !released; ++i)
        if (StillMoving(g_GCGenerations[2], sets.young[i])) {
            released = sets.young[i];
            index = i;
        }
    ASSERT_NE(released, nullptr);
    Set(sets.holder, Name("m", index), nullptr);
    released->Reclaim(true);
    StepToTheEnd();

    EXPECT_FALSE(g_GCGenerations[2].Moving());
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_EQ(g_GCGenerations[g].rememberedSet.FindPtr(released), nullptr) << g;
    for (size_t i = 0; i < sets.young.size(); ++i) {
        if (i == index) continue;
        ASSERT_TRUE(TableHolds(sets.young[i])) << i;
        EXPECT_EQ(sets.young[i]->generation, 2);
        EXPECT_NE(g_GCGenerations[2].rememberedSet.FindPtr(sets.young[i]), nullptr) << i;
    }
}

TEST_F(GCCutTest, ACompleteCollectionAskedForDuringACutCompactionFinishesItFirst) {
    MovedSets sets;
    ASSERT_TRUE(StartMovingSets(*this, &sets));
    const int32_t frame = g_GC.gcFrame;
    GC_Update(1);
    EXPECT_EQ(g_GC.gcState, 0);
    EXPECT_EQ(g_GC.gcFrame, frame + 2) << "the cut collection ends, then the one asked for runs";
    EXPECT_FALSE(g_GCGenerations[2].Moving());
    EXPECT_TRUE(TableConsistent());
    // Young collections still find every object through the moved sets.
    for (int32_t generation : {0, 1, 2, 0}) {
        GC_Update(generation);
        for (size_t i = 0; i < sets.young.size(); ++i) {
            ASSERT_TRUE(TableHolds(sets.young[i])) << generation << " " << i;
            EXPECT_EQ(Get(sets.holder, Name("m", i)), sets.young[i]);
        }
    }
}

// A set left sparse by removals is walked a stretch of empty places at a time: each take passes
// at most its limit of them, and every entry left is taken once, into the generation's own set.
TEST_F(GCCutTest, ASparseMovingSetIsWalkedALimitedStretchAtATime) {
    GCGeneration gen;
    std::vector<VVObjectBase*> objects;
    for (int32_t i = 0; i < 4096; ++i) {
        objects.push_back(Numbered(i));
        gen.Remember(objects.back());
    }
    for (int32_t i = 0; i < 4096; ++i)
        if (i != 1000 && i != 3000) gen.RemoveRemembered(objects[size_t(i)]);
    gen.StartRootWalk();
    // The walk ends at the last entry: the empty places before it are passed sixteen a take.
    int32_t last = -1;
    for (int32_t k = 0; k < gen.moving[0]->capacity; ++k)
        if (gen.moving[0]->entries[k].hash > 0) last = k;
    ASSERT_GT(last, 32);
    std::vector<VVObjectBase*> taken;
    int32_t takes = 0;
    while (gen.Moving() && takes < 100000) {
        ++takes;
        if (VVObjectBase* o = gen.TakeMoving(16)) taken.push_back(o);
    }
    EXPECT_GE(takes, (last - 1) / 16) << "the empty places were passed in one take";
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_NE(taken[0], taken[1]);
    for (VVObjectBase* o : taken)
        EXPECT_TRUE(o == objects[1000] || o == objects[3000]);
    EXPECT_EQ(gen.rememberedSet.count, 2);
    EXPECT_NE(gen.rememberedSet.FindPtr(objects[1000]), nullptr);
}

} // namespace
