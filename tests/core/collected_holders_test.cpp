// Collected holders: weak references, array holders, the object container and method objects.
#include <gtest/gtest.h>

#include "object_test_util.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/window/error_display.h"
#include "tests/support/error_text.h"
#include "tests/support/script_error.h"

namespace {

// Checks the bookkeeping between holders and the collector by calling lifecycle steps such as
// PreFree, ThreadFree and Mark by hand instead of running a collection. A test allocates holders,
// links them, makes the call and inspects the lists it leaves behind. The marking tests change the
// shared g_GC fields and the container tests swap the global container, so both have to put things
// back before later tests run. Objects are ended with DestroyObject, since no test here starts a
// collection that would free them.
VVObjectBase* NewStruct() { return VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

// The weak reference's "ref" member read as scripts read it.
const RValue* ReadRef(CWeakRef* w) { return w->FindOrCreateVariable(Variable_FindSlot("ref")); }

TEST(WeakRef, IsAStructWithARefProperty) {
    CWeakRef* w = new CWeakRef();
    EXPECT_EQ(w->kind, OBJECT_KIND_WEAKREF);
    EXPECT_STREQ(w->className, "WeakRef");
    EXPECT_TRUE(w->IsExtensible());
    const RValue* cell = w->FindOwnVar(Variable_FindSlot("ref"));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(cell->pObj->kind, OBJECT_KIND_PROPERTY);
    EXPECT_EQ(cell->pObj->slots[0].ptr, w);
    // The property goes first, while the weak reference that its slot 0 points at still exists.
    DestroyObject(cell->pObj);
    DestroyObject(w);
}

TEST(WeakRef, RefReadsTheTargetUntilTheTargetIsFreed) {
    VVObjectBase* target = NewStruct();
    CWeakRef* w = new CWeakRef();
    EXPECT_EQ(ReadRef(w)->Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    w->SetTarget(target);
    // The link is made from both sides: SetTarget records the target in the weak reference, and
    // AddChild tells the target about the weak reference.
    target->AddChild(w);
    const RValue* read = ReadRef(w);
    ASSERT_EQ(read->Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(read->pObj, target);

    // PreFree alone breaks the link. The target is not destroyed yet, but reading ref already
    // gives undefined.
    target->PreFree();
    EXPECT_EQ(ReadRef(w)->Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    DestroyObject(target);
    DestroyObject(w);
}

TEST(WeakRef, IndexingRefReportsAnError) {
    CWeakRef* w = new CWeakRef();
    RValue result{};
    // Index 0 asks for an array element, and the cell holds a property object, so the read ends in
    // a script error.
    EXPECT_EQ(ScriptError_Of([&] { RValue_GetIndexed(&result, w->FindOwnVar(Variable_FindSlot("ref")), w, 0, false, false); }),
              "trying to index a property which is not an array");
    DestroyObject(w);
}

TEST(WeakRef, SetTargetKeepsTheTargetListsInStep) {
    VVObjectBase* first = NewStruct();
    VVObjectBase* second = NewStruct();
    CWeakRef* a = new CWeakRef();
    CWeakRef* b = new CWeakRef();
    CWeakRef* c = new CWeakRef();
    // The three references enter the list of first in the order a, b, c, and the positions checked
    // below depend on that.
    for (CWeakRef* w : {a, b, c}) {
        w->SetTarget(first);
        first->AddChild(w);
    }
    a->SetTarget(first);  // same target: nothing changes
    ASSERT_EQ(first->weakRefCount, 3u);
    EXPECT_EQ(first->weakRefs[0], a);

    a->SetTarget(second);  // the last entry takes the place of the one removed
    ASSERT_EQ(first->weakRefCount, 2u);
    // Removing a from index 0 moves c from index 2 into the gap, so a, b, c becomes c, b.
    EXPECT_EQ(first->weakRefs[0], c);
    EXPECT_EQ(first->weakRefs[1], b);
    EXPECT_EQ(a->target, second);

    b->PreFree();  // detaches from its target
    EXPECT_EQ(b->target, nullptr);
    // b was last in the list at index 1, so removing it moves nothing and c stays at index 0.
    ASSERT_EQ(first->weakRefCount, 1u);
    EXPECT_EQ(first->weakRefs[0], c);
    // The list type is spelled out because the braces mix CWeakRef and VVObjectBase pointers, from
    // which no single element type can be deduced.
    for (VVObjectBase* x : std::initializer_list<VVObjectBase*>{a, b, c, first, second}) DestroyObject(x);
}

TEST(WeakRef, FreeingAWeakReferenceClearsWeakReferencesToIt) {
    CWeakRef* inner = new CWeakRef();
    CWeakRef* outer = new CWeakRef();
    outer->SetTarget(inner);
    inner->AddChild(outer);
    // inner is a weak reference and a target at once, so its PreFree also has to clear the
    // references that point at it.
    inner->PreFree();
    EXPECT_EQ(outer->target, nullptr);
    EXPECT_EQ(inner->weakRefCount, 0u);
    DestroyObject(inner);
    DestroyObject(outer);
}

TEST(GCArrayThing, OwnsAZeroFilledRecord) {
    auto* holder = new GCArrayThing();
    ASSERT_NE(holder->array, nullptr);
    EXPECT_EQ(holder->array->owner, holder);
    EXPECT_EQ(holder->array->items, nullptr);
    EXPECT_EQ(holder->array->length, 0);
    EXPECT_EQ(holder->array->refCount, 0);
    EXPECT_EQ(holder->kind, OBJECT_KIND_ARRAY);
    // A slot other than -1 shows that construction has already entered the holder in the
    // collector's object table.
    EXPECT_NE(holder->gcSlot, -1);
    DestroyObject(holder);
}

// Fills a holder's record with n elements: strings at even indices, numbers at odd ones.
void Fill(GCArrayThing* holder, int32_t n) {
    RValueArray* a = holder->array;
    // The old items pointer is overwritten without being freed, so the holder's record must still
    // be empty when Fill is called.
    a->items = static_cast<RValue*>(MM_ALLOC(sizeof(RValue) * static_cast<uint64_t>(n), true));
    a->length = n;
    for (int32_t i = 0; i < n; ++i) {
        if (i % 2 == 0)
            RValue_InitString(a->Item(i), "element");
        else
            RValue_SetReal(a->Item(i), i);
    }
}

TEST(GCArrayThing, ThreadFreeDefersStringsWithMarkerZero) {
    auto* holder = new GCArrayThing();
    Fill(holder, 3);
    // The decrement list will store pointers into this block, so the block has to stay allocated
    // until the deferred values are released.
    RValue* items = holder->array->items;
    // The holder leaves the object table before it is freed, so the table does not keep a pointer
    // to a half-released object.
    g_GCObjectTable.Vacate(holder->gcSlot);

    GCDecrementList list;
    holder->ThreadFree(true, &list);
    // Fill(holder, 3) makes a string, a number and a string, so elements 0 and 2 are deferred and
    // element 1 is cleared at once.
    ASSERT_EQ(list.valueCount, 2);
    EXPECT_EQ(list.values[0], &items[0]);
    EXPECT_EQ(list.values[1], &items[2]);
    EXPECT_EQ(list.markers[0], 0);
    EXPECT_EQ(list.markers[1], 0);
    // A deferred string keeps its kind, because RValue_Free needs it later to know what to
    // release.
    EXPECT_EQ(items[0].Kind(), static_cast<uint32_t>(VALUE_STRING));
    EXPECT_EQ(items[1].Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(holder->array->length, 0);
    ASSERT_EQ(list.arrayCount, 1);
    EXPECT_EQ(list.arrays[0], holder);

    // The main thread releases the deferred strings, then the holder is deleted.
    for (int32_t i = 0; i < list.valueCount; ++i) RValue_Free(list.values[i]);
    // The holder goes after the loop, because the pointers in list.values lead into its items.
    delete holder;
    MM_FREE(list.values);
    MM_FREE(list.markers);
    MM_FREE(list.arrays);
}

TEST(GCArrayThing, DeletingReleasesTheElements) {
    RValue shared{};
    RValue_InitString(&shared, "shared");
    auto* holder = new GCArrayThing();
    Fill(holder, 2);
    // Element 0 already owns a string from Fill. It is released first, since the copy would
    // otherwise overwrite that reference.
    RValue_Free(holder->array->Item(0));
    RValue_Copy(holder->array->Item(0), &shared);
    EXPECT_EQ(shared.pRefString->count, 2);
    DestroyObject(holder);
    // The holder gives up its share exactly once: the count falls from 2 to 1 and the test's own
    // value is the last owner.
    EXPECT_EQ(shared.pRefString->count, 1);
    RValue_Free(&shared);
}

TEST(GCArrayThing, MarkQueuesObjectElements) {
    auto* holder = new GCArrayThing();
    VVObjectBase* element = NewStruct();
    holder->array->items = static_cast<RValue*>(MM_ALLOC(sizeof(RValue), true));
    holder->array->length = 1;
    RValue_SetObject(holder->array->Item(0), element);
    // An object counts as marked when its epoch equals currentEpoch, so a new epoch makes all
    // earlier marks stale without touching the objects.
    ++g_GC.currentEpoch;
    g_GC.markedGeneration = 0;
    g_GC.forceMark = 0;
    g_GC.markCount = 0;
    // One bit for each table slot, rounded up to whole 32-bit words: a capacity of 33 needs (33 +
    // 31) / 32 = 2 words.
    std::vector<uint32_t> bitmap(static_cast<size_t>((g_GCObjectTable.capacity + 31) / 32));
    EXPECT_TRUE(holder->Mark(bitmap.data(), g_GCObjectTable.capacity));
    ASSERT_EQ(g_GC.markCount, 1);
    EXPECT_EQ(g_GC.markList[0].object, element);
    // The list is emptied by hand through markCount, so the flag has to go too. Left set, it would
    // claim a list entry that no longer exists.
    element->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
    g_GC.markCount = 0;
    // Both marking tests end by setting these two fields to 5 and 1, so their own settings do not
    // leak into later tests.
    g_GC.markedGeneration = 5;
    g_GC.forceMark = 1;
    DestroyObject(holder);
    DestroyObject(element);
}

// A container of its own stands in for the game's, which comes back afterwards.
struct ContainerTest : ::testing::Test {
    GCObjectContainer* gameContainer = nullptr;

    void SetUp() override {
        gameContainer = g_ObjectContainer;
        g_ObjectContainer = new GCObjectContainer();
    }
    void TearDown() override {
        // The structs go first, then the container, and the global points at the test's container
        // until both are gone.
        for (VVObjectBase* o : objects) DestroyObject(o);
        DestroyObject(g_ObjectContainer);
        g_ObjectContainer = gameContainer;
    }
    std::vector<VVObjectBase*> Add(int32_t n) {
        std::vector<VVObjectBase*> added;
        for (int32_t i = 0; i < n; ++i) {
            added.push_back(NewStruct());
            ObjectContainer_Add(added.back());
        }
        // The fixture keeps its own record, because ObjectContainer_Remove takes a struct out
        // without destroying it and TearDown still has to do that.
        objects.insert(objects.end(), added.begin(), added.end());
        return added;
    }
    std::vector<VVObjectBase*> objects;
};

TEST_F(ContainerTest, AddAndRemove) {
    EXPECT_EQ(g_ObjectContainer->kind, OBJECT_KIND_CONTAINER);
    EXPECT_EQ(g_ObjectContainer->members->capacity, 8);
    auto added = Add(2);
    // Adding a member a second time changes nothing, so the count stays at 2.
    ObjectContainer_Add(added[0]);
    EXPECT_EQ(g_ObjectContainer->members->count, 2);
    EXPECT_EQ(*g_ObjectContainer->members->FindPtr(added[1]), added[1]);
    ObjectContainer_Remove(added[1]);
    EXPECT_EQ(g_ObjectContainer->members->count, 1);
    EXPECT_EQ(g_ObjectContainer->members->FindPtr(added[1]), nullptr);
    EXPECT_EQ(*g_ObjectContainer->members->FindPtr(added[0]), added[0]);
}

TEST_F(ContainerTest, ShrinksWhenSparse) {
    // The capacity halves once fewer than a quarter of the cells are in use. With 64 cells, 16
    // members change nothing and 15 bring it to 32; with 16 cells, 4 change nothing and 3 bring it
    // to 8.
    struct Case {
        int32_t added;
        int32_t capacityBefore;
        int32_t keepAtSameCapacity;  // members left when the capacity has not changed yet
        int32_t left;                // members left when it shrinks
        int32_t capacityAfter;
    } cases[] = {{30, 64, 16, 15, 32}, {6, 16, 4, 3, 8}};
    for (const Case& c : cases) {
        auto added = Add(c.added);
        ASSERT_EQ(g_ObjectContainer->members->capacity, c.capacityBefore);
        // Removal runs from the end, so added[0] to added[n - 1] are exactly the members still
        // present.
        int32_t n = c.added;
        while (n > c.keepAtSameCapacity) ObjectContainer_Remove(added[static_cast<size_t>(--n)]);
        EXPECT_EQ(g_ObjectContainer->members->capacity, c.capacityBefore) << c.added;
        ObjectContainer_Remove(added[static_cast<size_t>(--n)]);
        EXPECT_EQ(n, c.left);
        EXPECT_EQ(g_ObjectContainer->members->capacity, c.capacityAfter) << c.added;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(*g_ObjectContainer->members->FindPtr(added[static_cast<size_t>(i)]), added[static_cast<size_t>(i)]);
        while (n > 0) ObjectContainer_Remove(added[static_cast<size_t>(--n)]);
        // 8 is also the starting capacity, so the second case begins from the same state as the
        // first.
        EXPECT_EQ(g_ObjectContainer->members->capacity, 8);
    }
}

TEST_F(ContainerTest, AYoungMemberIsRememberedInItsGeneration) {
    // This makes the container older than the struct it is about to hold, so a collection of
    // generation 0 needs a remembered entry to find the struct.
    g_ObjectContainer->generation = 4;
    auto added = Add(1);
    ASSERT_EQ(added[0]->generation, 0);
    EXPECT_TRUE(added[0]->flags & OBJECT_FLAG_REMEMBERED);
    EXPECT_EQ(*g_GCGenerations[0].rememberedSet.FindPtr(added[0]), added[0]);
    // The loop covers the generations strictly between the member's 0 and the container's 4.
    for (int g = 1; g < 4; ++g) EXPECT_EQ(*g_GCGenerations[g].rememberedSet.FindPtr(g_ObjectContainer), g_ObjectContainer);
}

// The method prototype is made afresh, its toString under the names of this test.
struct ScriptRef : ::testing::Test {
    void SetUp() override { NamesAfresh(); }
};

TEST_F(ScriptRef, SharesTheMethodPrototype) {
    auto* m = new CScriptRef(0, VALUE_UNSET);
    auto* n = new CScriptRef(0, VALUE_UNSET);
    EXPECT_EQ(m->kind, OBJECT_KIND_SCRIPTREF);
    ASSERT_NE(m->prototype, nullptr);
    EXPECT_EQ(m->prototype, n->prototype);
    VVObjectBase* proto = m->prototype;
    EXPECT_STREQ(proto->className, "[[Method]]");
    EXPECT_EQ(proto->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(proto->prototype, nullptr);
    const RValue* toString = proto->FindOwnVar(Variable_FindSlot("toString"));
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->flags, 6u);
    ASSERT_EQ(toString->Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(toString->pObj->kind, OBJECT_KIND_SCRIPTREF);
    EXPECT_EQ(m->boundSelf.Kind(), static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_EQ(m->staticScope.Kind(), static_cast<uint32_t>(VALUE_UNSET));
    DestroyObject(n);

    // The slot number is saved because m must not be read once Reclaim has deleted it.
    int32_t slot = m->gcSlot;
    m->Reclaim(true);  // deleted, never reused
    EXPECT_EQ(g_GCObjectTable.slots[slot], nullptr);
}

TEST_F(ScriptRef, MarkQueuesScopeSelfAndConstructionPrototype) {
    auto* m = new CScriptRef(0, VALUE_UNSET);
    VVObjectBase* scope = NewStruct();
    VVObjectBase* self = NewStruct();
    VVObjectBase* built = NewStruct();
    RValue_SetObject(&m->staticScope, scope);
    RValue_SetObject(&m->boundSelf, self);
    m->constructPrototype = built;
    ++g_GC.currentEpoch;
    g_GC.markedGeneration = 4;
    g_GC.forceMark = 0;
    g_GC.markCount = 0;
    std::vector<uint32_t> bitmap(static_cast<size_t>((g_GCObjectTable.capacity + 31) / 32));
    EXPECT_TRUE(m->Mark(bitmap.data(), g_GCObjectTable.capacity));
    std::vector<VVObjectBase*> queued;
    // Each queued object loses its flag here, because the list is emptied by resetting the count
    // and not by the collector.
    for (int32_t i = 0; i < g_GC.markCount; ++i) {
        queued.push_back(g_GC.markList[i].object);
        g_GC.markList[i].object->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
    }
    // The prototype is expected beside the three links set above. Looking for membership leaves
    // the order of the list open.
    for (VVObjectBase* x : {scope, self, built, m->prototype})
        EXPECT_NE(std::find(queued.begin(), queued.end(), x), queued.end());
    g_GC.markCount = 0;
    g_GC.markedGeneration = 5;
    g_GC.forceMark = 1;
    // The prototype is not destroyed here, since other method objects share it.
    for (VVObjectBase* x : std::initializer_list<VVObjectBase*>{m, scope, self, built}) DestroyObject(x);
}

}  // namespace
