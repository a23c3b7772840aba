// The collector on real object graphs: incremental marking and the barrier, remembered sets,
// generations and promotion, dispose, weak references, the sweep's table repairs,
// compaction, the request and settings switches and the statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture_console.h"
#include "gc_test_world.h"
#include "manual_clock.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/gc_stats.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_access.h"

namespace {

using namespace gc_test;

// Runs the generational collector on small object graphs and checks what survives, what is freed
// and what state is left. Tests root an object by storing it in the global object, then call
// GC_Update with a generation for a whole collection, or with -1 for the automatic step of a
// frame. Afterwards TableHolds tells whether a pointer is still in the object table, so a freed
// object need not be read. The fixture starts and ends with a complete collection, and a write
// barrier missed along the way fails the test.
bool Marked(const VVObjectBase* o) {
    return o->markEpoch == g_GC.currentEpoch;
}

// Builds a chain of n structs linked through "next"; returns them in order.
std::vector<VVObjectBase*> Chain(int32_t n) {
    // Each struct hangs only from the one before it, so rooting the first keeps the whole chain
    // and marking has to walk it one link at a time.
    std::vector<VVObjectBase*> chain;
    for (int32_t i = 0; i < n; ++i) {
        chain.push_back(NewStruct());
        if (i > 0) Set(chain[static_cast<size_t>(i - 1)], "next", chain.back());
    }
    return chain;
}

// Gives each test a collector without leftovers and checks the object table afterwards. A derived
// fixture has to run this SetUp before its own changes, because it stops the freeing thread and
// collects.
struct GCTest : ::testing::Test {
    void SetUp() override {
        World();
        // Names may have been made afresh since the dispose slot was found: it is found again.
        g_GC.disposeSlotId = -1;
        GC_StopThread();
        // In report mode a missed barrier is counted and the run goes on, so TearDown can compare
        // the counts. Abort mode would end the whole test process.
        GC_SetVerifyMode(GC_VERIFY_REPORT);
        failuresBefore = GC_VerifyFailures();
        CollectEverything();
        // Nothing owed from earlier tests: slices end at the 32nd step.
        ForgetMadeObjects();
    }
    void TearDown() override {
        // A global name that is not listed here has to be cleared by the test itself, or its
        // object stays rooted for later tests.
        for (const char* name : {"a", "b", "c", "d", "e", "keep", "chain", "first", "second"})
            SetGlobal(name, nullptr);
        GC_SetTargetFrameTime(100);
        GC_SetEnabled(true);
        GC_SetMultithreaded(true);
        CollectEverything();
        // The thread is stopped before the table is checked, so that no freeing is under way
        // during the check.
        GC_StopThread();
        EXPECT_TRUE(TableConsistent());
        EXPECT_EQ(GC_VerifyFailures(), failuresBefore) << "a store skipped the write barrier";
    }
    // A test that misses the barrier on purpose has to read this count again before it ends, or
    // TearDown fails it.
    int32_t failuresBefore = 0;
};

TEST_F(GCTest, IncrementalMarkingKeepsObjectsMadeOrMovedMeanwhile) {
    ManualClock clock(0, 1000); // every reading of the clock passes the 100 µs budget
    ScopedClock scoped(&clock);
    VVObjectBase* a = NewStruct();
    SetGlobal("a", a);
    // 200 links are far more than the 32 steps of one slice, so marking is still open after the
    // first update.
    std::vector<VVObjectBase*> chain = Chain(200);
    SetGlobal("chain", chain[0]);
    VVObjectBase* moved = chain.back();
    // The structs just made would otherwise count as work owed and lengthen the first slice beyond
    // 32 steps.
    ForgetMadeObjects();

    // Chooses the generation that the automatic update below collects, whatever earlier
    // collections had planned.
    g_GC.nextGeneration = 0;
    GC_Update(-1);
    ASSERT_EQ(g_GC.gcState, 1) << "marking should need more than one slice";
    int32_t frame = g_GC.gcFrame;
    // The roots are walked in the set's order: whichever came first is marked.
    VVObjectBase* holder = Marked(a) ? a : chain[1];
    ASSERT_TRUE(Marked(holder));
    // chain[198] is the struct that holds moved, so moved has not been reached through the chain
    // yet.
    ASSERT_FALSE(Marked(chain[198]));

    // Made during marking: outside the range under collection, kept by this collection.
    VVObjectBase* made = NewStruct();
    EXPECT_TRUE(made->gcSlot < g_GC.collectRangeStart || made->gcSlot >= g_GC.collectRangeEnd);
    // Moved from an unmarked holder into a marked one: the barrier queues it.
    Set(holder, "x", moved);
    // Cutting the old link leaves the marked holder as the only path to moved. Marking does not
    // return to a holder it has finished, so without the barrier moved would be freed.
    Set(chain[198], "next", nullptr);

    int32_t slices = 1;
    while (g_GC.gcState == 1) {
        EXPECT_EQ(g_GC.gcFrame, frame);
        GC_Update(-1);
        ++slices;
    }
    EXPECT_GT(slices, 2);
    EXPECT_EQ(g_GC.gcFrame, frame + 1);
    EXPECT_TRUE(TableHolds(made));
    EXPECT_TRUE(TableHolds(moved));
    EXPECT_EQ(Get(holder, "x"), moved);

    // Nothing refers to made, so a complete collection frees it, while moved survives through its
    // new holder.
    GC_Update(4);
    EXPECT_FALSE(TableHolds(made));
    EXPECT_TRUE(TableHolds(moved));
}

TEST_F(GCTest, AYoungStructStoredInTheGlobalObjectIsRememberedInGenerationZero) {
    VVObjectBase* young = NewStruct();
    SetGlobal("a", young);
    EXPECT_EQ(young->generation, 0);
    EXPECT_NE(g_GCGenerations[0].rememberedSet.FindPtr(young), nullptr);
    // Only generation 0 is collected, so the entry in the remembered set is what keeps young alive
    // here.
    GC_Update(0);
    EXPECT_TRUE(TableHolds(young));

    // The set entry outlives the store until an older collection finds it unreachable.
    SetGlobal("a", nullptr);
    GC_Update(0);
    EXPECT_TRUE(TableHolds(young));
    GC_Update(1);
    EXPECT_FALSE(TableHolds(young));
    EXPECT_EQ(g_GCGenerations[0].rememberedSet.FindPtr(young), nullptr);
}

// The native handler is a plain function without user data, so it records its calls in globals.
// Tests that read the count set it to 0 first.
int g_disposeCalls = 0;
VVObjectBase* g_disposeSelf = nullptr;
void CountDispose(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue*) {
    ++g_disposeCalls;
    g_disposeSelf = self;
    EXPECT_EQ(argc, 0);
}

// The struct is returned without a root, and its method is reachable only through it, so a caller
// that does nothing more has garbage with a dispose method.
VVObjectBase* WithDispose() {
    VVObjectBase* o = NewStruct();
    auto* method = new CScriptRef(0, VALUE_UNSET);
    method->nativeHandler = CountDispose;
    Set(o, "@@Dispose@@", method);
    return o;
}

TEST_F(GCTest, DisposeRunsOnceAndTheObjectSurvivesThatCollection) {
    g_disposeCalls = 0;
    VVObjectBase* o = WithDispose();
    // Dispose code may store its object somewhere, so the collection that runs it keeps the
    // object. The next one finds the disposed bit set and frees the object without a second call.
    GC_Update(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, o);
    EXPECT_TRUE(TableHolds(o));
    EXPECT_TRUE(o->flags & OBJECT_FLAG_DISPOSED);
    EXPECT_EQ(g_GC.gcState, 0);

    GC_Update(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_FALSE(TableHolds(o));
}

TEST_F(GCTest, AnObjectMarkedAgainAfterDisposeIsOfferedAgain) {
    g_disposeCalls = 0;
    VVObjectBase* o = WithDispose();
    GC_Update(0);
    ASSERT_EQ(g_disposeCalls, 1);
    // Rooting the disposed struct brings it back into use, so the next collection marks it and
    // dispose is due again later.
    SetGlobal("keep", o);
    GC_Update(0);
    EXPECT_FALSE(o->flags & OBJECT_FLAG_DISPOSED); // marking cleared the bit
    SetGlobal("keep", nullptr);
    // Collecting generation 0 alone would not do, since the entry in its remembered set still
    // counts as a root there.
    GC_Update(1); // the remembered entry goes
    EXPECT_EQ(g_disposeCalls, 2);
    // The collection that ran dispose again also kept the struct once more, so it takes this one
    // to free it.
    GC_Update(1);
    EXPECT_FALSE(TableHolds(o));
}

TEST_F(GCTest, ADisposeMemberThatIsNoMethodIsReleasedOnceWithItsStruct) {
    RValue text{};
    RValue_InitString(&text, "not a method");
    RValueArray* array = Array_Create();
    RValue list{};
    list.pRefArray = array;
    list.kind = VALUE_ARRAY;
    // A rooted struct holds the array, so the array's collected holder survives the collections in
    // the loop.
    VVObjectBase* keep = NewStruct();
    GC_StoreMember(keep, Slot("list"), &list);
    // Dropping the test's own reference leaves keep as the only owner with a count of 1, so one
    // store into o brings it to 2.
    RValue_Free(&list);
    SetGlobal("keep", keep);

    struct Case {
        const char* what;
        const RValue* value;
        int32_t* count;
    };
    for (const Case& c :
         {Case{"string", &text, &text.pRefString->count}, Case{"array", &list, &array->refCount}}) {
        VVObjectBase* o = NewStruct();
        GC_StoreMember(o, Slot("dispose"), c.value);
        ASSERT_EQ(*c.count, 2) << c.what;
        CollectEverything();
        EXPECT_FALSE(TableHolds(o)) << c.what;
        // The count has to be exactly 1: 2 would mean that the struct's reference was never
        // released, 0 that it was released twice.
        EXPECT_EQ(*c.count, 1) << c.what;
    }
    RValue_Free(&text);
}

TEST_F(GCTest, FreeingMostOfWhatIsMadeKeepsCollectingGenerationZero) {
    // This clock stands still, so no slice runs out of time and each update completes its
    // collection.
    ManualClock clock(0, 0);
    ScopedClock scoped(&clock);
    std::vector<VVObjectBase*> live = Chain(400);
    SetGlobal("chain", live[0]);
    g_GC.nextGeneration = 0;
    for (int frame = 0; frame < 30; ++frame) {
        // 4000 structs become garbage in a frame against 400 that stay alive, so generation 0
        // frees nearly all it holds and gives no reason to move to an older generation.
        for (int i = 0; i < 4000; ++i)
            NewStruct();
        GC_Update(-1);
        ASSERT_EQ(g_GC.gcState, 0);
        EXPECT_EQ(g_GC.lastCollectedGeneration, 0) << frame;
    }
}

TEST_F(GCTest, AGrowingLiveSetEscalatesStepByStepToGenerationThreeNeverFour) {
    ManualClock clock(0, 0);
    ScopedClock scoped(&clock);
    VVObjectBase* tail = NewStruct();
    SetGlobal("chain", tail);
    g_GC.nextGeneration = 0;
    std::vector<int32_t> collected;
    for (int frame = 0; frame < 60; ++frame) {
        // All 300 structs of a frame survive, since each is linked from the tail. Young
        // collections free little, which drives the collector to older generations.
        for (int i = 0; i < 300; ++i) {
            VVObjectBase* o = NewStruct();
            Set(tail, "next", o);
            tail = o;
        }
        GC_Update(-1);
        ASSERT_EQ(g_GC.gcState, 0);
        collected.push_back(g_GC.lastCollectedGeneration);
    }
    // Automatic updates stop at 3. Collecting generation 4 has to be asked for, as GC_Update(4)
    // does.
    EXPECT_EQ(*std::max_element(collected.begin(), collected.end()), 3);
    // Only the way up is limited to one step: 1 after 3 passes, 3 after 1 fails.
    for (size_t i = 1; i < collected.size(); ++i)
        EXPECT_LE(collected[i], collected[i - 1] + 1) << i;
    // The escalation went through every generation on its way up.
    for (int32_t g = 1; g <= 3; ++g)
        EXPECT_NE(std::find(collected.begin(), collected.end(), g), collected.end()) << g;
}

// Objects of each generation, rooted from the global object, plus one unrooted of each.
struct Generations {
    VVObjectBase* kept[5];
    VVObjectBase* dropped[5];
};
Generations MakeGenerations() {
    Generations g{};
    for (int32_t n = 0; n < 5; ++n) {
        // New objects go straight into generation n without having to survive promotions. The
        // setting returns to 0 before SetGlobal, so that anything made by the store is young.
        GC_SetAllocationGeneration(n);
        g.kept[n] = NewStruct();
        g.dropped[n] = NewStruct();
        GC_SetAllocationGeneration(0);
        // The names run from a to e, so n = 2 gives "c". These are among the names that TearDown
        // clears.
        SetGlobal(std::string(1, static_cast<char>('a' + n)), g.kept[n]);
    }
    return g;
}

TEST_F(GCTest, UpdateFourCollectsEverythingAtOnceAndPromotesOnlyBelowGenerationThree) {
    Generations g = MakeGenerations();
    GC_Update(4);
    EXPECT_EQ(g_GC.gcState, 0);
    EXPECT_EQ(g_GC.collectedThisFrame, 1);
    EXPECT_EQ(g_GC.lastCollectedGeneration, 4);
    // Objects of generations 0, 1 and 2 move up by one to 1, 2 and 3. Those in 3 stay there, so
    // nothing enters generation 4.
    const int32_t expected[5] = {1, 2, 3, 3, 4};
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(TableHolds(g.kept[n])) << n;
        EXPECT_FALSE(TableHolds(g.dropped[n])) << n;
        EXPECT_EQ(g.kept[n]->generation, expected[n]) << n;
    }
    for (int32_t n = 0; n < 5; ++n)
        SetGlobal(std::string(1, static_cast<char>('a' + n)), nullptr);
}

TEST_F(GCTest, AYoungCollectionLeavesOlderGenerationsAlone) {
    Generations g = MakeGenerations();
    GC_Update(1);
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(TableHolds(g.kept[n])) << n;
        // The unrooted objects of generations 0 and 1 are freed. Those of 2 to 4 lie outside this
        // collection and stay, although nothing refers to them.
        EXPECT_EQ(TableHolds(g.dropped[n]), n > 1) << n;
        EXPECT_EQ(g.kept[n]->generation, n) << n; // no promotion below G - 1 = 0
    }
    for (int32_t n = 0; n < 5; ++n)
        SetGlobal(std::string(1, static_cast<char>('a' + n)), nullptr);
}

TEST_F(GCTest, PromotionMovesTheYoungRememberedSetUp) {
    VVObjectBase* young = NewStruct();
    VVObjectBase* child = NewStruct();
    SetGlobal("a", young);
    Set(young, "x", child);
    ASSERT_NE(g_GCGenerations[0].rememberedSet.FindPtr(young), nullptr);
    // Collecting generation 2 promotes what lies below 2 - 1 = 1, so both structs go from
    // generation 0 to 1.
    GC_Update(2);
    EXPECT_EQ(young->generation, 1);
    EXPECT_EQ(child->generation, 1);
    // The set moves up with its objects. If the entry stayed behind, a collection of generation 1
    // would not find young through its own set.
    EXPECT_EQ(g_GCGenerations[0].rememberedSet.count, 0);
    EXPECT_NE(g_GCGenerations[1].rememberedSet.FindPtr(young), nullptr);
    // Generation 1 now finds the pair through its own set.
    GC_Update(1);
    EXPECT_TRUE(TableHolds(young));
    EXPECT_TRUE(TableHolds(child));
    // A new young object stored into the promoted one is remembered in generation 0.
    VVObjectBase* fresh = NewStruct();
    Set(young, "y", fresh);
    EXPECT_NE(g_GCGenerations[0].rememberedSet.FindPtr(fresh), nullptr);
    // young is now too old to be walked here, so fresh survives through its set entry alone.
    GC_Update(0);
    EXPECT_TRUE(TableHolds(fresh));
}

TEST_F(GCTest, CompactionPacksTheSurvivorsAtTheLowEndOfTheRange) {
    std::vector<VVObjectBase*> all;
    for (int i = 0; i < 100; ++i)
        all.push_back(NewStruct());
    VVObjectBase* keep = NewStruct();
    SetGlobal("keep", keep);
    // Every tenth struct is kept, so the 10 survivors and keep start out scattered among 90 slots
    // that the sweep empties.
    for (int i = 0; i < 100; i += 10)
        Set(keep, "m" + std::to_string(i), all[static_cast<size_t>(i)]);
    // Read before the collection, because the sweep and compaction may change the bounds of the
    // generation.
    int32_t low = g_GCGenerations[0].firstSlot;
    GC_Update(0);
    std::vector<int32_t> slots;
    for (int i = 0; i < 100; i += 10)
        slots.push_back(all[static_cast<size_t>(i)]->gcSlot);
    slots.push_back(keep->gcSlot);
    std::sort(slots.begin(), slots.end());
    // The 11 survivors may lie at most 11 + 8 = 19 slots apart. The extra 8 leave room for a few
    // other objects that survive beside them.
    EXPECT_LE(slots.back() - slots.front(), static_cast<int32_t>(slots.size()) + 8);
    EXPECT_GE(slots.front(), low);
    EXPECT_LE(g_GCGenerations[0].lastSlot - g_GCGenerations[0].firstSlot,
              static_cast<int32_t>(slots.size()) + 8);
    EXPECT_TRUE(TableConsistent());
    // The table hands out the first slot after the packed survivors.
    VVObjectBase* next = NewStruct();
    EXPECT_EQ(next->gcSlot, slots.back() + 1);
}

TEST_F(GCTest, ReleasingOutsideTheSweepLeavesNoSetOrMarkListEntry) {
    ManualClock clock(0, 1000);
    ScopedClock scoped(&clock);
    std::vector<VVObjectBase*> chain = Chain(100);
    SetGlobal("chain", chain[0]);
    VVObjectBase* loose = NewStruct();
    SetGlobal("a", loose);
    GC_Update(1); // loose stays in generation 0's set
    ASSERT_NE(g_GCGenerations[0].rememberedSet.FindPtr(loose), nullptr);
    // Made before marking starts, so it lies inside the range under collection and the barrier has
    // to queue it when it is stored.
    VVObjectBase* queued = NewStruct();

    g_GC.nextGeneration = 0;
    GC_Update(-1);
    ASSERT_EQ(g_GC.gcState, 1);
    ASSERT_TRUE(Marked(chain[1]));
    Set(chain[1], "x", queued); // into a marked holder: queued for marking
    ASSERT_TRUE(queued->flags & OBJECT_FLAG_ON_MARK_LIST);
    // Both links are cut before the structs are reclaimed, so the graph holds no pointer that
    // marking could follow to a freed object.
    Set(chain[1], "x", nullptr);
    SetGlobal("a", nullptr);
    // Reclaim frees the object at once, without a sweep to clean up after it. It has to remove the
    // object from the remembered set and the mark list itself, or later marking would follow a
    // dangling pointer.
    loose->Reclaim(true);
    queued->Reclaim(true);
    EXPECT_EQ(g_GCGenerations[0].rememberedSet.FindPtr(loose), nullptr);
    for (int32_t i = 0; i < g_GC.markCount; ++i)
        EXPECT_NE(g_GC.markList[i].object, queued);
    // The interrupted collection still has to finish and keep the chain down to its last struct.
    while (g_GC.gcState == 1)
        GC_Update(-1);
    EXPECT_TRUE(TableHolds(chain.back()));
}

// Runs each of its tests twice, with freeing on the main thread and on the collector's own thread.
// The thread is started last, because GCTest::SetUp stops it.
struct GCModeTest : GCTest, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        GCTest::SetUp();
        GC_SetMultithreaded(GetParam());
        if (GetParam()) GC_StartThread();
    }
};
INSTANTIATE_TEST_SUITE_P(Freeing, GCModeTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "OnTheThread" : "OnTheMainThread";
});

TEST_P(GCModeTest, WeakReferencesAreClearedAndKeptAliveByTheirTarget) {
    VVObjectBase* target = NewStruct();
    auto* weak = new CWeakRef();
    weak->SetTarget(target);
    target->AddChild(weak);
    SetGlobal("a", weak);
    // Only the weak reference is rooted, so the target has to go even though a live object points
    // at it.
    CollectEverything();
    EXPECT_FALSE(TableHolds(target));
    ASSERT_TRUE(TableHolds(weak));
    EXPECT_EQ(weak->target, nullptr);
    RValue* ref = weak->FindOrCreateVariable(Variable_FindSlot("ref"));
    EXPECT_EQ(ref->Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));

    // Only the target holds the weak reference: the target keeps it.
    VVObjectBase* other = NewStruct();
    auto* held = new CWeakRef();
    held->SetTarget(other);
    other->AddChild(held);
    SetGlobal("a", other);
    CollectEverything();
    EXPECT_TRUE(TableHolds(held));
    EXPECT_EQ(held->target, other);
}

TEST_P(GCModeTest, ArraysStringsAndMethodsAreReleasedWhenUnreachable) {
    RValue text{};
    RValue_InitString(&text, "kept by the array");
    RValueArray* array = Array_Create();
    GCArrayThing* holder = array->owner;
    Array_SetLength(array, 3);
    // Each store names the collected object that owns the cell, so that the barrier knows the
    // source of the new link. For boundSelf that is the method itself.
    GC_StoreValue(holder, array->Item(0), &text);
    RValueArray* inner = Array_Create();
    RValue innerValue{};
    innerValue.pRefArray = inner;
    innerValue.kind = VALUE_ARRAY;
    GC_StoreValue(holder, array->Item(1), &innerValue);
    auto* method = new CScriptRef(0, VALUE_UNSET);
    RValue methodValue{};
    ObjectValue(&methodValue, method);
    GC_StoreValue(holder, array->Item(2), &methodValue);
    VVObjectBase* bound = NewStruct();
    RValue boundValue{};
    ObjectValue(&boundValue, bound);
    GC_StoreValue(method, &method->boundSelf, &boundValue);
    EXPECT_EQ(text.pRefString->count, 2);
    // One reference belongs to innerValue and one to the array element.
    EXPECT_EQ(inner->refCount, 2);
    RValue_Free(&innerValue); // the array's element is the only holder now

    VVObjectBase* keep = NewStruct();
    RValue arrayValue{};
    arrayValue.pRefArray = array;
    arrayValue.kind = VALUE_ARRAY;
    GC_StoreMember(keep, Slot("list"), &arrayValue);
    RValue_Free(&arrayValue);
    SetGlobal("keep", keep);
    CollectEverything();
    for (VVObjectBase* o :
         std::initializer_list<VVObjectBase*>{holder, inner->owner, method, bound})
        EXPECT_TRUE(TableHolds(o));

    SetGlobal("keep", nullptr);
    // The address is taken while the inner record still exists, because inner->owner cannot be
    // read after the collection.
    GCArrayThing* innerHolder = inner->owner;
    CollectEverything();
    for (VVObjectBase* o :
         std::initializer_list<VVObjectBase*>{keep, holder, innerHolder, method, bound})
        EXPECT_FALSE(TableHolds(o));
    EXPECT_EQ(text.pRefString->count, 1); // the main thread released the element
    RValue_Free(&text);
}

TEST_P(GCModeTest, AnEntryInTheWrongSlotIsDroppedAndNoObjectIsFreedTwice) {
    CaptureConsole console;
    ConsoleSwap swap(RunnerConsole, &console);
    // rooted decides whether the object has to survive. alsoAtOwnSlot decides whether the stray
    // entry is a duplicate or the object's only entry.
    struct Case {
        bool rooted;
        bool alsoAtOwnSlot;
    };
    for (Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        console.text.clear();
        VVObjectBase* before = NewStruct();
        VVObjectBase* o = NewStruct();
        VVObjectBase* spare = NewStruct();
        VVObjectBase* after = NewStruct();
        SetGlobal("a", before);
        Set(before, "x", after);
        if (c.rooted) Set(before, "o", o);
        int32_t stray = spare->gcSlot;
        spare->Reclaim(true); // an empty slot inside generation 0's range
        int32_t own = o->gcSlot;
        g_GCObjectTable.slots[stray] = o;
        // A duplicate fills a slot that the table counts as empty, so liveCount goes up by one. In
        // the other case the entry only moves and the count stays right.
        if (c.alsoAtOwnSlot)
            ++g_GCObjectTable.liveCount;
        else
            g_GCObjectTable.slots[own] = nullptr; // the object names a slot it is not in

        GC_Update(0);
        // Finishes the releases left to the main thread before the table is checked.
        GC_ProcessDecrementList();
        EXPECT_NE(console.text.find("Entry in wrong slot - entry = "), std::string::npos)
            << console.text;
        EXPECT_NE(console.text.find(", actual = " + std::to_string(stray) + "\n"),
                  std::string::npos)
            << console.text;
        EXPECT_TRUE(TableConsistent());
        EXPECT_EQ(TableHolds(o), c.rooted);
        if (c.rooted) {
            // A survivor has to end in the slot it names, whichever of the two slots that is.
            EXPECT_EQ(g_GCObjectTable.slots[o->gcSlot], o);
        }
        SetGlobal("a", nullptr);
        CollectEverything();
    }
}

TEST_P(GCModeTest, ASweepThatFindsNothingPublishesNoBatch) {
    ManualClock clock(0, 0);
    ScopedClock scoped(&clock);
    SetGlobal("a", NewStruct());
    // This collection clears away all garbage, so the next one has nothing to hand over.
    CollectEverything();
    int32_t handed = g_GCHandOff.batchesHanded.load();
    // 77 is an arbitrary mark. Reading 0 later shows that the time was set anew and not left from
    // an earlier batch.
    g_GCHandOff.lastFreeingTime.store(77);
    GC_Update(0);
    EXPECT_EQ(g_GCHandOff.batchesHanded.load(), handed);
    GC_StopThread(); // before the clock goes
    if (GetParam()) {
        EXPECT_EQ(g_GCHandOff.lastFreeingTime.load(), 0);
    }
}

TEST_F(GCTest, ADeferredValueOfAnotherKindIsReportedAndCleared) {
    CaptureConsole console;
    ConsoleSwap swap(RunnerConsole, &console);
    RValue number{};
    number.val = 5.0;
    number.kind = VALUE_REAL;
    // A real number has nothing to release later, so it is put on the list by hand to reach the
    // handling of unexpected kinds.
    GCDecrementList_AddValue(&g_GCHandOff.decrementList, &number, 0);
    GC_ProcessDecrementList();
    EXPECT_EQ(console.text, "Invalid rval found in decref list\n");
    EXPECT_EQ(number.kind, static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_EQ(number.ptr, nullptr);
    EXPECT_EQ(g_GCHandOff.decrementList.valueCount, 0);
}

TEST_F(GCTest, AStoreThatSkipsTheBarrierIsFoundAfterMarking) {
    CaptureConsole console;
    ConsoleSwap swap(RunnerConsole, &console);
    VVObjectBase* young = NewStruct();
    RValue* cell = World()->GetSlot(Slot("a"));
    // The cell is overwritten directly below, so a counted value in it has to give up its
    // reference first.
    RValue_FreeIfRefcounted(cell);
    cell->pObj = young; // no barrier: nothing tells generation 0 about it
    cell->kind = VALUE_OBJECT;
    GC_Update(0);
    EXPECT_EQ(GC_VerifyFailures(), failuresBefore + 1);
    EXPECT_NE(console.text.find("GC: missed write barrier"), std::string::npos);
    cell->kind = VALUE_UNDEFINED; // the struct was freed: forget it unread
    cell->pObj = nullptr;
    // The failure was intended. Taking the new count as the base keeps TearDown from failing the
    // test.
    failuresBefore = GC_VerifyFailures();
}

// The read for a write of compiled code (old.list[3] = ...) stores the array it makes or copies
// into the object that holds the variable, whatever object the owner stack has on top.
TEST_F(GCTest, AnArrayMadeOrCopiedForAWriteIsHeldByTheVariablesObject) {
    // old is in generation 2 and the arrays will be in 0, so their holders survive a young
    // collection only if the barrier runs for old.
    GC_SetAllocationGeneration(2);
    VVObjectBase* old = NewStruct();
    GC_SetAllocationGeneration(0);
    SetGlobal("keep", old);
    RValue target{};
    ObjectValue(&target, old);
    const int32_t list = Slot("list");
    const int32_t number = Slot("n");
    // An array of another code frame, to be copied; a number, to become an array.
    g_ArrayOwnerStamp = 1;
    RValue element{};
    ASSERT_TRUE(Variable_Get(&target, list, 0, &element, true, true));
    RValue five{};
    five.val = 5;
    five.kind = VALUE_REAL;
    Variable_SetOnObject(old, number, ARRAY_INDEX_NONE, &five);
    // The array above was made under stamp 1. With stamp 2 in force, a read for writing has to
    // copy it first.
    g_ArrayOwnerStamp = 2;
    VVObjectBase* young = NewStruct();
    SetGlobal("a", young);

    for (int32_t slot : {list, number}) {
        SCOPED_TRACE(slot == list ? "copied" : "made");
        GCOwner_Push(young); // the code is writing into another object meanwhile
        ASSERT_TRUE(Variable_Get(&target, slot, 3, &element, true, true));
        GCOwner_Pop(1);
        const RValue* cell = old->FindOwnVar(slot);
        ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_ARRAY));
        EXPECT_EQ(cell->pRefArray->ownerStamp, 2);
        GCArrayThing* holder = cell->pRefArray->owner;
        // Had the barrier gone by young, which is in generation 0 itself, no entry would be
        // remembered and this collection would free an array that old still holds.
        GC_Update(0);
        ASSERT_TRUE(TableHolds(holder));
        // Writing to index 3 needs elements 0 to 3, hence a length of 4.
        EXPECT_EQ(old->FindOwnVar(slot)->pRefArray->length, 4);
    }
    g_ArrayOwnerStamp = 0;
}

// What debug builds do by default.
TEST_F(GCTest, AbortModeStopsTheProcessAtAMissedBarrier) {
    GC_SetVerifyMode(GC_VERIFY_ABORT);
    // The block runs in a child process, so the replaced console and the cell written without a
    // barrier do not affect the tests that follow.
    EXPECT_DEATH(
        {
            StderrConsole console;
            RunnerConsole = &console;
            RValue* cell = World()->GetSlot(Slot("a"));
            cell->pObj = NewStruct();
            cell->kind = VALUE_OBJECT;
            GC_Update(0);
        },
        "GC: missed write barrier");
    // Abort mode was set in this process before the child was started, so it has to be undone
    // here.
    GC_SetVerifyMode(GC_VERIFY_REPORT);
}

TEST_F(GCTest, StatisticsDescribeTheCollectionOfThisFrame) {
    SetGlobal("a", NewStruct());
    for (int i = 0; i < 10; ++i)
        NewStruct();
    GC_Update(0);
    GCStats stats = GC_GetStats();
    EXPECT_EQ(stats.generationCollected, 0);
    EXPECT_EQ(stats.objectsTouched, g_GCGenerations[0].lastMarked);
    // SetUp has already cleared older garbage, so the 10 unrooted structs are all there is to
    // collect.
    EXPECT_EQ(stats.objectsCollected, 10);
    EXPECT_EQ(stats.gcFrame, g_GC.gcFrame);
    EXPECT_EQ(stats.numGenerations, 5);
    int32_t total = 0;
    for (int32_t n : stats.numObjectsInGeneration)
        total += n;
    EXPECT_EQ(total, g_GCObjectTable.liveCount);

    GC_SetEnabled(false);
    // The figures belong to the frame, so an update that collects nothing has to set them to 0 and
    // not repeat the last collection's.
    GC_Update(-1); // nothing this frame
    stats = GC_GetStats();
    EXPECT_EQ(stats.objectsTouched, 0);
    EXPECT_EQ(stats.objectsCollected, 0);
    EXPECT_EQ(stats.traversalTime, 0);
}

TEST_F(GCTest, ARequestCollectsCompletelyEvenWithAutomaticCollectionOff) {
    ManualClock clock(0, 1000);
    ScopedClock scoped(&clock);
    std::vector<VVObjectBase*> chain = Chain(200);
    SetGlobal("chain", chain[0]);
    VVObjectBase* loose = NewStruct();
    GC_SetEnabled(false);
    GC_Update(-1);
    EXPECT_TRUE(TableHolds(loose));
    // The request overrides the disabled setting and the time budget: every clock reading passes
    // the budget, yet the collection ends within one update.
    GC_RequestCollection(3);
    GC_Update(-1);
    EXPECT_EQ(g_GC.gcState, 0);
    EXPECT_EQ(g_GC.lastCollectedGeneration, 3);
    EXPECT_FALSE(TableHolds(loose));
    EXPECT_FALSE(g_GC.collectRequested);
}

TEST_F(GCTest, SettingsAndTheHeadlessRun) {
    GC_SetTargetFrameTime(-5);
    EXPECT_EQ(GC_GetTargetFrameTime(), 0);
    GC_SetTargetFrameTime(250);
    EXPECT_EQ(GC_GetTargetFrameTime(), 250);

    VVObjectBase* loose = NewStruct();
    GC_SetEnabled(false);
    GC_SetHeadless(true);
    // A headless run suppresses even an explicit full collection. With that switch off, the same
    // call works although automatic collection is disabled.
    GC_CollectAll();
    EXPECT_TRUE(TableHolds(loose));
    GC_SetHeadless(false);
    GC_CollectAll();
    EXPECT_FALSE(TableHolds(loose));
    EXPECT_FALSE(GC_IsEnabled()); // restored after the full collection
}

VVObjectBase* g_rootObject = nullptr;
// The collector asks a root source for its object through a plain function, so the object has to
// be reachable from a global.
VVObjectBase* RootSource() {
    return g_rootObject;
}

TEST_F(GCTest, ARegisteredRootSourceKeepsItsObject) {
    g_rootObject = NewStruct();
    VVObjectBase* child = NewStruct();
    Set(g_rootObject, "x", child);
    // Nothing in the global object refers to either struct, so the registered function is all that
    // keeps them.
    GC_AddRootSource(RootSource);
    GC_Update(0);
    EXPECT_TRUE(TableHolds(g_rootObject));
    EXPECT_TRUE(TableHolds(child));
    GC_RemoveRootSource(RootSource);
    GC_Update(0);
    EXPECT_FALSE(TableHolds(child));
    // The struct is no longer rooted, so the pointer is dropped and not used again.
    g_rootObject = nullptr;
}

TEST_F(GCTest, ASparseRememberedSetShrinksBeforeTheNextCollection) {
    std::vector<VVObjectBase*> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(NewStruct());
        SetGlobal("m" + std::to_string(i), many.back());
    }
    int32_t grown = g_GCGenerations[0].rememberedSet.capacity;
    // 200 entries do not fit into 128 cells, and the capacity grows by doubling, so it has to be
    // at least 256.
    ASSERT_GE(grown, 256);
    // TearDown does not know the names m0 to m199, so the test clears them itself.
    for (int i = 0; i < 200; ++i)
        SetGlobal("m" + std::to_string(i), nullptr);
    GC_Update(1);                                         // frees them and their entries
    EXPECT_LE(g_GCGenerations[0].rememberedSet.count, 2); // a prototype made here may stay
    GC_Update(1); // the shrink happens when a collection of an older generation starts
    // With at most 2 entries left, the start of one collection takes the set from at least 256
    // cells down to 16.
    EXPECT_EQ(g_GCGenerations[0].rememberedSet.capacity, 16);
}

} // namespace
