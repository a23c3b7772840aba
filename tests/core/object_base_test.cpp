// Object base: variable maps, prototype chains, member adders, marking, release and reuse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "object_test_util.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/rvalue_cell_pool.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/objects/property.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Makes a struct object with no fixed slots, so its members live in the variable map. Cells made
// there start as VALUE_UNSET.
VVObjectBase* NewStruct() { return VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

// Objects parked by earlier tests would come back with their kept maps: each test allocates anew.
struct ObjectBase : ::testing::Test {
    // Runs before each test and not after it, so an object a test leaves parked stays on its list
    // until the next test of this fixture starts.
    void SetUp() override { VVObjectBase::FreeReuseLists(); }
};

// The constructor alone records the slot count of 4 but allocates no slot array, and gcSlot stays
// -1 because the object was not entered in the collector's table. Objects that take part in
// collection come from Alloc instead.
TEST_F(ObjectBase, ConstructionDefaults) {
    VVObjectBase o(4, VALUE_UNSET);
    EXPECT_EQ(o.slots, nullptr);
    EXPECT_EQ(o.slotCount, 4);
    EXPECT_EQ(o.slotCapacity, 4);
    EXPECT_EQ(o.flags, OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(o.gcSlot, -1);
    EXPECT_EQ(o.kind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(o.creationEpoch, GC_CurrentEpoch());
    EXPECT_EQ(o.defaultVariableKind, static_cast<int32_t>(VALUE_UNSET));
}

// The map is made on first need: FindOwnVar on a new object returns null and leaves it that way,
// while GetMapVar makes a map of capacity 8 and a cell of the object's default kind. After that
// the three lookups return the same cell and the count stays 1.
TEST_F(ObjectBase, MapVariablesAreCreatedOnceWithTheDefaultKind) {
    VVObjectBase* o = VVObjectBase::Alloc(0, VALUE_REAL, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(o->variables, nullptr);
    EXPECT_EQ(o->FindOwnVar(100003), nullptr);
    RValue* cell = o->GetMapVar(100003);
    ASSERT_NE(o->variables, nullptr);
    EXPECT_EQ(o->variables->capacity, 8);
    EXPECT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(cell->ptr, nullptr);
    EXPECT_EQ(o->GetMapVar(100003), cell);
    EXPECT_EQ(o->FindOwnVar(100003), cell);
    EXPECT_EQ(o->FindOrCreateOwnVariable(100003), cell);
    EXPECT_EQ(o->variables->count, 1);
    DestroyObject(o);
}

// With true as the last argument, Alloc makes the slot array at once and gives each slot the
// default kind. Slot ids index the array directly and need no map, so variables stays null until
// GetMapVar is called.
TEST_F(ObjectBase, FixedSlotsAreIndexedBySlotId) {
    VVObjectBase* o = VVObjectBase::Alloc(3, VALUE_PTR, OBJECT_KIND_PROPERTY, true);
    ASSERT_NE(o->slots, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o->slots[i].Kind(), static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(o->GetSlot(2), &o->slots[2]);
    EXPECT_EQ(o->variables, nullptr);
    // GetMapVar never uses the fixed slots.
    EXPECT_NE(o->GetMapVar(2), &o->slots[2]);
    DestroyObject(o);
}

TEST_F(ObjectBase, LookUpReturnsThePrototypesCellAndCreatesNothing) {
    VVObjectBase* root = NewStruct();
    VVObjectBase* middle = NewStruct();
    VVObjectBase* o = NewStruct();
    o->prototype = middle;
    middle->prototype = root;
    RValue* inherited = root->GetMapVar(100007);
    inherited->val = 5;
    inherited->kind = VALUE_REAL;

    // The value is two prototypes up, and the returned pointer is root's own cell, not a copy: a
    // write through it would change the value for each object that inherits from root.
    EXPECT_EQ(o->FindOrCreateVariable(100007), inherited);
    ASSERT_NE(o->variables, nullptr);
    // The lookup leaves an empty map behind in the object it started from, but gives none to the
    // prototypes it passes through.
    EXPECT_EQ(o->variables->count, 0);
    EXPECT_EQ(middle->variables, nullptr);

    // A slot found nowhere is created in the object itself.
    RValue* own = o->FindOrCreateVariable(100008);
    EXPECT_EQ(o->FindOwnVar(100008), own);
    EXPECT_EQ(root->FindOwnVar(100008), nullptr);
    for (VVObjectBase* x : {o, middle, root}) DestroyObject(x);
}

// Getter for the property test. It fills the cell handed in by the caller and returns that same
// cell, setting the flags too so that nothing old remains in them.
RValue* ReadFortyTwo(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    result->val = 42;
    result->flags = 0;
    result->kind = VALUE_REAL;
    return result;
}

// When the cell found holds a property object, FindOrCreateVariable runs the getter and returns a
// different cell with the result. The member's own cell must keep the property, or the next read
// would no longer reach the getter.
TEST_F(ObjectBase, APropertyMemberReadsThroughItsGetterIntoATemporaryCell) {
    VVObjectBase* o = NewStruct();
    VVObjectBase* property = Property_Create(o, ReadFortyTwo, nullptr);
    RValue* cell = o->GetMapVar(100011);
    cell->pObj = property;
    cell->kind = VALUE_OBJECT;

    RValue* read = o->FindOrCreateVariable(100011);
    ASSERT_NE(read, cell);
    EXPECT_EQ(read->Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(read->val, 42);
    EXPECT_EQ(cell->pObj, property);
    DestroyObject(property);
    DestroyObject(o);
}

TEST_F(ObjectBase, HasVariableIsFalseForAVariableOnlyRead) {
    Variable_ResetNameTables(0, 0);
    VVObjectBase* o = NewStruct();
    EXPECT_FALSE(o->HasVariable("speed"));
    int32_t id = Variable_GetIdOrAdd("speed");
    // Gives the object a cell for the name, but one still of the unset default kind. HasVariable
    // therefore has to look at the kind: a cell that exists is not yet a variable that exists.
    o->FindOrCreateVariable(id);
    EXPECT_FALSE(o->HasVariable("speed"));
    o->AddReal("speed", 3, 7);
    EXPECT_TRUE(o->HasVariable("speed"));
    EXPECT_FALSE(o->HasVariable("never_named"));
    // For a name that was never registered the lookup by name returns null instead of adding the
    // name.
    EXPECT_EQ(o->FindVarByName("never_named"), nullptr);
    EXPECT_EQ(o->FindVarByName("speed"), o->FindOwnVar(id));
    EXPECT_EQ(o->GetVarByName("speed"), o->FindOwnVar(id));
    DestroyObject(o);
}

TEST_F(ObjectBase, MemberAddersStoreKindPayloadAndAttributes) {
    Variable_ResetNameTables(0, 0);
    VVObjectBase* o = NewStruct();
    VVObjectBase* target = NewStruct();
    int marker = 0;
    o->AddInt("i", -3, 1);
    o->AddReal("r", 2.5, 2);
    o->AddBool("b", 0x100, 3);  // only the low byte counts
    o->AddBool("t", 1, 3);
    // A value that needs more than 32 bits, so a cut to a 32-bit integer on the way into the cell
    // would show.
    o->AddInt64("l", INT64_C(1) << 40, 4);
    o->AddPtr("p", &marker, 5);
    o->AddObject("o", target, 6);
    o->AddString("s", "text", 7);

    // The expected kind and attributes for each member. The integer member is expected as
    // VALUE_REAL: AddInt stores its number as a real, and only AddInt64 keeps an integer kind.
    struct Row {
        const char* name;
        uint32_t kind;
        uint32_t attributes;
    } rows[] = {{"i", VALUE_REAL, 1},   {"r", VALUE_REAL, 2}, {"b", VALUE_BOOL, 3},   {"t", VALUE_BOOL, 3},
                {"l", VALUE_INT64, 4}, {"p", VALUE_PTR, 5},  {"o", VALUE_OBJECT, 6}, {"s", VALUE_STRING, 7}};
    for (const Row& row : rows) {
        const RValue* cell = o->FindVarByName(row.name);
        ASSERT_NE(cell, nullptr) << row.name;
        EXPECT_EQ(cell->Kind(), row.kind) << row.name;
        EXPECT_EQ(cell->flags, row.attributes) << row.name;
    }
    EXPECT_EQ(o->FindVarByName("i")->val, -3);
    EXPECT_EQ(o->FindVarByName("b")->val, 0);
    EXPECT_EQ(o->FindVarByName("t")->val, 1);
    EXPECT_EQ(o->FindVarByName("l")->v64, INT64_C(1) << 40);
    EXPECT_EQ(o->FindVarByName("p")->ptr, &marker);
    EXPECT_EQ(o->FindVarByName("o")->pObj, target);
    EXPECT_STREQ(RValue_GetText(o->FindVarByName("s")), "text");
    DestroyObject(o);
    DestroyObject(target);
}

TEST_F(ObjectBase, MemberAddersReleaseTheOldValueAndNeedTheExtensibleBit) {
    Variable_ResetNameTables(0, 0);
    VVObjectBase* o = NewStruct();
    RValue text{};
    RValue_InitString(&text, "shared");
    o->AddRValue("s", &text, 5);
    // The member shares the string record with the local value instead of copying the text: one
    // reference each makes 2.
    EXPECT_EQ(text.pRefString->count, 2);
    EXPECT_EQ(o->FindVarByName("s")->flags, 5u);
    // Overwriting the member has to give up its reference first, which takes the count from 2 back
    // to 1. Without that the record would outlive both holders.
    o->AddReal("s", 1, 0);
    EXPECT_EQ(text.pRefString->count, 1);

    // Without the extensible bit the adders do nothing, neither for a new name nor for an existing
    // one: x is not created, and s keeps the real stored above.
    o->flags &= ~OBJECT_FLAG_EXTENSIBLE;
    o->AddReal("x", 1, 0);
    o->AddString("s", "ignored", 0);
    EXPECT_EQ(o->FindVarByName("x"), nullptr);
    EXPECT_EQ(o->FindVarByName("s")->Kind(), static_cast<uint32_t>(VALUE_REAL));
    RValue_Free(&text);
    DestroyObject(o);
}

TEST_F(ObjectBase, PreFreeClearsEveryWeakReferenceToTheTarget) {
    VVObjectBase* target = NewStruct();
    CWeakRef* a = new CWeakRef();
    CWeakRef* b = new CWeakRef();
    for (CWeakRef* w : {a, b}) {
        // The link has two sides: SetTarget fills the pointer in the weak reference, and AddChild
        // enters the reference in the target's list, which PreFree later empties.
        w->SetTarget(target);
        target->AddChild(w);
    }
    EXPECT_EQ(target->weakRefCount, 2u);
    // Must run while the weak references are still alive, since it writes to each of them.
    // Afterwards neither side points at the other, so the three objects can be destroyed in any
    // order.
    target->PreFree();
    EXPECT_EQ(a->target, nullptr);
    EXPECT_EQ(b->target, nullptr);
    EXPECT_EQ(target->weakRefCount, 0u);
    EXPECT_EQ(target->weakRefs, nullptr);
    for (VVObjectBase* x : {static_cast<VVObjectBase*>(a), static_cast<VVObjectBase*>(b), target}) DestroyObject(x);
}

// Marking state for one collection of generations up to `generation`.
struct MarkScope {
    // A new epoch makes each object count as unmarked, since marking compares the object's
    // markEpoch with the current one. With forceMark at 0, objects older than the given generation
    // are skipped.
    explicit MarkScope(int32_t generation) {
        ++g_GC.currentEpoch;
        g_GC.markedGeneration = generation;
        g_GC.markedCount = 0;
        g_GC.markCount = 0;
        g_GC.forceMark = 0;
    }
    // A test may already have called End itself; the second call finds markCount at 0 and so
    // touches no object that has since been destroyed.
    ~MarkScope() { End(); }
    // Empties the mark list; call before the queued objects go.
    void End() {
        // The flag lives in the object, so it has to be cleared along with the list; otherwise the
        // object would still claim to be queued when no list holds it.
        for (int32_t i = 0; i < g_GC.markCount; ++i) g_GC.markList[i].object->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
        g_GC.markCount = 0;
        g_GC.markedGeneration = 5;
        g_GC.forceMark = 1;
    }
    // Tells whether the object waits in the mark list, which is not the same as being marked:
    // queued objects get their bit later, when their own Mark runs.
    bool Queued(const VVObjectBase* o) const {
        for (int32_t i = 0; i < g_GC.markCount; ++i)
            if (g_GC.markList[i].object == o) return true;
        return false;
    }
};

TEST_F(ObjectBase, MarkSetsItsBitAndQueuesWhatItRefersTo) {
    VVObjectBase* proto = NewStruct();
    VVObjectBase* child = NewStruct();
    VVObjectBase* slotChild = NewStruct();
    VVObjectBase* o = VVObjectBase::Alloc(2, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    CWeakRef* weak = new CWeakRef();
    o->prototype = proto;
    RValue_SetObject(o->GetMapVar(100001), child);
    // Covers a second route to a child: through a fixed slot, and with the accessor kind instead
    // of the plain object kind. Slot 0 stays unset and adds nothing to the queue.
    o->slots[1].pObj = slotChild;
    o->slots[1].kind = VALUE_ACCESSOR;
    o->AddChild(weak);
    // Set by hand so that the check below can show Mark clearing it.
    o->flags |= OBJECT_FLAG_DISPOSED;

    MarkScope scope(0);
    // One bit for each place in the object table, rounded up to whole 32-bit words: a capacity of
    // 33 gives (33 + 31) / 32 = 2 words.
    std::vector<uint32_t> bitmap(static_cast<size_t>((g_GCObjectTable.capacity + 31) / 32));
    ASSERT_TRUE(o->Mark(bitmap.data(), g_GCObjectTable.capacity));
    // The object's table slot picks word and bit: slot 37 would be bit 5 of word 1.
    EXPECT_TRUE(bitmap[static_cast<size_t>(o->gcSlot / 32)] & (1u << (o->gcSlot % 32)));
    EXPECT_EQ(o->markEpoch, g_GC.currentEpoch);
    // One, not five: the prototype, both children and the weak reference are queued but not yet
    // marked.
    EXPECT_EQ(g_GC.markedCount, 1);
    EXPECT_EQ(o->flags & OBJECT_FLAG_DISPOSED, 0u);
    for (VVObjectBase* x : {proto, child, slotChild, static_cast<VVObjectBase*>(weak)}) EXPECT_TRUE(scope.Queued(x));
    // Marked once per epoch.
    EXPECT_FALSE(o->Mark(bitmap.data(), g_GCObjectTable.capacity));
    EXPECT_EQ(g_GC.markedCount, 1);

    // An older object is marked only when forced.
    VVObjectBase* old = NewStruct();
    // Generation 2 lies above the 0 this scope collects, so the plain call refuses the object.
    old->generation = 2;
    EXPECT_FALSE(old->Mark(bitmap.data(), g_GCObjectTable.capacity));
    g_GC.forceMark = 1;
    EXPECT_TRUE(old->Mark(bitmap.data(), g_GCObjectTable.capacity));
    // Forcing holds for one object: the mark that used it sets it back to 0, so later old objects
    // are skipped again.
    EXPECT_EQ(g_GC.forceMark, 0);
    // The list holds plain pointers, and End writes to the objects behind them, so it has to come
    // before the destruction below.
    scope.End();
    for (VVObjectBase* x : {o, proto, child, slotChild, static_cast<VVObjectBase*>(weak), old}) DestroyObject(x);
}

// MarkOnlyChildren goes one level down: the prototype and the member's object get the current
// epoch, the object itself does not, and the mark list stays empty, so nothing deeper is reached
// later through it.
TEST_F(ObjectBase, MarkOnlyChildrenMarksDirectObjectsWithoutQueueing) {
    VVObjectBase* proto = NewStruct();
    VVObjectBase* child = NewStruct();
    VVObjectBase* o = NewStruct();
    o->prototype = proto;
    RValue_SetObject(o->GetMapVar(100001), child);
    MarkScope scope(0);
    std::vector<uint32_t> bitmap(static_cast<size_t>((g_GCObjectTable.capacity + 31) / 32));
    EXPECT_TRUE(o->MarkOnlyChildren(bitmap.data(), g_GCObjectTable.capacity));
    EXPECT_EQ(proto->markEpoch, g_GC.currentEpoch);
    EXPECT_EQ(child->markEpoch, g_GC.currentEpoch);
    EXPECT_NE(o->markEpoch, g_GC.currentEpoch);
    EXPECT_EQ(g_GC.markCount, 0);
    // Already marked through its parent in this epoch, so marking it again reports false.
    EXPECT_FALSE(child->MarkOnlyThis(bitmap.data(), g_GCObjectTable.capacity));
    scope.End();
    for (VVObjectBase* x : {o, proto, child}) DestroyObject(x);
}

TEST_F(ObjectBase, ReclaimedStructKeepsASmallMapForReuse) {
    VVObjectBase* o = NewStruct();
    o->GetMapVar(100001)->val = 1;
    VariableMap* small = o->variables;
    // Noted before Reclaim, because the object gives up its place in the table there and gets a
    // new one when it is reused.
    int32_t slot = o->gcSlot;
    // Reclaim parks the struct on the list of its kind instead of deleting it, which is why o may
    // still be compared and its map expected back, emptied, on the next Alloc.
    o->Reclaim(true);
    EXPECT_EQ(g_GCObjectTable.slots[slot], nullptr);
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_STRUCT), o);

    VVObjectBase* again = NewStruct();
    ASSERT_EQ(again, o);
    EXPECT_EQ(again->variables, small);
    EXPECT_EQ(again->variables->count, 0);
    EXPECT_EQ(again->FindOwnVar(100001), nullptr);
    EXPECT_EQ(again->flags, OBJECT_FLAG_EXTENSIBLE);
    EXPECT_NE(again->gcSlot, -1);

    // A grown map is freed; the next use makes a new one.
    for (int32_t i = 0; i < 6; ++i) again->GetMapVar(100000 + i);
    EXPECT_EQ(again->variables->capacity, 16);
    again->Reclaim(true);
    VVObjectBase* third = NewStruct();
    ASSERT_EQ(third, o);
    EXPECT_EQ(third->variables, nullptr);
    third->GetMapVar(100001);
    EXPECT_EQ(third->variables->capacity, 8);
    DestroyObject(third);
}

TEST_F(ObjectBase, ReuseWidensTheFixedSlots) {
    VVObjectBase* o = VVObjectBase::Alloc(2, VALUE_UNSET, OBJECT_KIND_SCRIPT_ACCESSOR, true);
    // Accessors are parked as well, so reading o afterwards is valid. Their slot array is not
    // kept, which lets the next Alloc ask for a different number of slots.
    o->Reclaim(false);
    EXPECT_EQ(o->slots, nullptr);
    VVObjectBase* again = VVObjectBase::Alloc(4, VALUE_REAL, OBJECT_KIND_SCRIPT_ACCESSOR, true);
    ASSERT_EQ(again, o);
    ASSERT_NE(again->slots, nullptr);
    EXPECT_EQ(again->slotCapacity, 4);
    EXPECT_EQ(again->slotCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again->slots[i].Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(again->kind, OBJECT_KIND_SCRIPT_ACCESSOR);
    DestroyObject(again);
}

// With a list given, ThreadFree splits the map's cells. Those holding strings are put in the list
// with their value untouched, since the reference count must not change on that thread; the others
// go straight to the list's own chain of free cells. The map itself is gone at once.
TEST_F(ObjectBase, ThreadFreeDefersStringsAndReturnsOtherCellsToTheListsChain) {
    Variable_ResetNameTables(0, 0);
    VVObjectBase* o = NewStruct();
    o->AddString("s", "deferred", 7);
    o->AddReal("n", 1, 7);
    RValue* stringCell = o->FindVarByName("s");
    RValue* numberCell = o->FindVarByName("n");
    CountedString* record = stringCell->pRefString;

    GCDecrementList list;
    o->ThreadFree(false, &list);
    EXPECT_EQ(o->variables, nullptr);
    ASSERT_EQ(list.valueCount, 1);
    EXPECT_EQ(list.values[0], stringCell);
    EXPECT_EQ(list.markers[0], 1);
    EXPECT_EQ(stringCell->pRefString, record);  // not released on the thread
    EXPECT_EQ(list.cellChainFirst, numberCell);
    EXPECT_EQ(list.cellChainLast, numberCell);

    int64_t before = RValueCellPool_GetSize();
    // Finishes what ThreadFree put off, and the order matters: release the string, put its cell on
    // the list's chain, then hand the whole chain to the pool.
    RValue_Free(stringCell);
    RValueCellPool_Free(stringCell, &list);
    RValueCellPool_JoinChain(list.cellChainFirst, list.cellChainLast);
    // Cells on the list's chain do not count as free in the pool until they are joined. The chain
    // now holds the number cell and the string cell, so the size grows by 2 * 16 = 32 bytes.
    EXPECT_EQ(RValueCellPool_GetSize(), before + 2 * 16);
    MM_FREE(list.values);
    MM_FREE(list.markers);
    DestroyObject(o);
}

// The pool's size is its free bytes: freeing a cell adds 16, and taking it again removes them. The
// last cell freed is the first handed out.
TEST_F(ObjectBase, CellPoolReusesFreedCellsFirst) {
    RValue* a = RValueCellPool_Alloc();
    int64_t before = RValueCellPool_GetSize();
    RValueCellPool_Free(a, nullptr);
    EXPECT_EQ(RValueCellPool_GetSize(), before + 16);
    EXPECT_EQ(RValueCellPool_Alloc(), a);
    EXPECT_EQ(RValueCellPool_GetSize(), before);
    RValueCellPool_Free(a, nullptr);
}

TEST_F(ObjectBase, APoolPageHoldsCellsFor65535Variables) {
    // Drain the pool's current page, then count the cells of the next one.
    std::vector<RValue*> taken;
    auto take = [&] {
        int64_t before = RValueCellPool_GetSize();
        taken.push_back(RValueCellPool_AllocShared());
        return RValueCellPool_GetSize() - before;
    };
    // A take from the current page lowers the free size by 16. Any other change means that a new
    // page was added, which ends the loop.
    while (take() == -16) {
    }
    // Starts at 1 because the take that ended the loop above already came from the new page. 65534
    // more takes of -16 then give 65535; the take that ends the second loop belongs to the page
    // after and is not counted.
    int32_t cells = 1;
    while (take() == -16) ++cells;
    EXPECT_EQ(cells, 65535);
    for (RValue* cell : taken) RValueCellPool_Free(cell, nullptr);
}

int g_disposeCalls = 0;
VVObjectBase* g_disposeSelf = nullptr;

// Stands in for a script's dispose method. It records the call in globals, as the signature leaves
// no room for test state, and checks that the struct is passed as both self and other, with no
// arguments.
void CountDispose(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue*) {
    ++g_disposeCalls;
    g_disposeSelf = self;
    EXPECT_EQ(other, self);
    EXPECT_EQ(argc, 0);
}

TEST_F(ObjectBase, ReclaimCallsAStructsDisposeMethodThroughThePrototypeChain) {
    Variable_ResetNameTables(0, 0);
    RValue value{};
    Struct_CreateValue(&value);
    Struct_InitObject(&value);
    VVObjectBase* s = value.pObj;
    VVObjectBase* base = NewStruct();
    base->getOwnProperty = JS_DefaultGetOwnProperty;
    // The method sits on the prototype and not on the struct, so Reclaim finds it only by
    // following the chain.
    base->AddObject("dispose", JS_CreateBuiltinFunction(CountDispose, 0, false), 7);
    s->prototype = base;
    g_disposeCalls = 0;
    // Dispose has to run before Reclaim clears the class name and the prototype, because the
    // prototype is the way to the method.
    s->Reclaim(true);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, s);
    EXPECT_EQ(s->className, nullptr);
    EXPECT_EQ(s->prototype, nullptr);
    // Takes the struct off the reuse list so that it can be deleted here; deleting it while still
    // parked would leave the list pointing at freed memory.
    EXPECT_EQ(ObjectReuseList_Pop(OBJECT_KIND_STRUCT), s);
    delete s;
    DestroyObject(base);
}

// Takes the conditions one at a time: name not registered, name registered but no such member,
// member holding a number, member holding an object. Only the last yields a result, and that is
// the member's cell, not the object in it.
TEST_F(ObjectBase, GetDisposeMethodNeedsTheRegisteredSlotAndAnObjectValue) {
    // New names, as for a new game: the collector forgets the slot id it found before.
    Variable_ResetNameTables(0, 0);
    g_GC.disposeSlotId = -1;
    VVObjectBase* o = NewStruct();
    EXPECT_EQ(o->GetDisposeMethod(), nullptr);
    int32_t id = Variable_GetIdOrAdd("@@Dispose@@");
    EXPECT_EQ(o->GetDisposeMethod(), nullptr);
    EXPECT_EQ(o->variables, nullptr);  // looked up without creating
    RValue_SetReal(o->GetMapVar(id), 1);
    EXPECT_EQ(o->GetDisposeMethod(), nullptr);
    VVObjectBase* method = NewStruct();
    RValue_SetObject(o->GetMapVar(id), method);
    EXPECT_EQ(o->GetDisposeMethod(), o->FindOwnVar(id));
    DestroyObject(o);
    DestroyObject(method);
}

// Serves as both getter and setter in the rows below. The test compares its address and does not
// depend on what it returns.
RValue* ReadX(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) { return result; }

TEST_F(ObjectBase, InitNativeClassBuildsTheClassPrototypeOnce) {
    Variable_ResetNameTables(0, 0);
    const NativeClassMember rows[] = {{"width", ReadX, nullptr}, {"height", ReadX, ReadX}};
    VVObjectBase* holder = nullptr;
    VVObjectBase* a = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_FILTER_HOST, false);
    VVObjectBase* b = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_FILTER_HOST, false);
    // Cleared so that the extensible bit checked below can only come from InitNativeClass.
    a->flags = 0;
    // The holder is the shared state: while it is null the call builds the prototype with a
    // property for each row and stores it there; later calls find it filled and just link to it.
    a->InitNativeClass(&holder, "Filter", "[[Filter]]", rows, 2);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(a->IsExtensible());
    EXPECT_STREQ(a->className, "Filter");
    EXPECT_EQ(a->prototype, holder);
    EXPECT_STREQ(holder->className, "[[Filter]]");
    EXPECT_EQ(holder->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(holder->prototype, g_ObjectPrototype);
    const RValue* width = holder->FindOwnVar(Variable_FindSlot("width"));
    ASSERT_NE(width, nullptr);
    ASSERT_EQ(width->Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(width->pObj->kind, OBJECT_KIND_PROPERTY);
    // A property object keeps its getter in fixed slot 1.
    EXPECT_EQ(width->pObj->slots[1].ptr, reinterpret_cast<void*>(ReadX));

    VVObjectBase* first = holder;
    b->InitNativeClass(&holder, "Filter", "[[Filter]]", rows, 2);
    EXPECT_EQ(holder, first);
    EXPECT_EQ(b->prototype, first);

    VVObjectBase* c = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_FILTER_HOST, false);
    // Without a holder there is nowhere to keep a prototype, so the object gets its class name and
    // no prototype.
    c->InitNativeClass(nullptr, "Loose", nullptr, nullptr, 0);
    EXPECT_STREQ(c->className, "Loose");
    EXPECT_EQ(c->prototype, nullptr);
    for (VVObjectBase* x : {a, b, c}) DestroyObject(x);
}

// Uses two kinds because each kind has a list of its own, and both must be empty afterwards. From
// that call on a and b point at deleted objects.
TEST_F(ObjectBase, FreeReuseListsDeletesEveryParkedObject) {
    VVObjectBase* a = NewStruct();
    VVObjectBase* b = VVObjectBase::Alloc(3, VALUE_PTR, OBJECT_KIND_PROPERTY, true);
    a->Reclaim(true);
    b->Reclaim(true);
    EXPECT_NE(ObjectReuseList_Head(OBJECT_KIND_STRUCT), nullptr);
    VVObjectBase::FreeReuseLists();
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_STRUCT), nullptr);
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_PROPERTY), nullptr);
}

TEST_F(ObjectBase, ReclaimDeletesPlainObjectsOfOtherKinds) {
    VVObjectBase* p = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    // Read first, because a prototype is deleted by Reclaim instead of parked, and p may not be
    // used after that.
    int32_t slot = p->gcSlot;
    p->Reclaim(true);  // deleted: the sanitizer build would report a leak or a bad access
    EXPECT_EQ(g_GCObjectTable.slots[slot], nullptr);
    EXPECT_EQ(ObjectReuseList_Head(OBJECT_KIND_PROTOTYPE), nullptr);
}

}  // namespace
