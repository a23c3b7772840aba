// Container handles and pools: index reuse, the handle reader's texts, ds_exists, the
// precision, nested destruction through marks (cycles included), proxies, pool statistics,
// DS_FreeAll and the registrar's table.
#include "runner/core/gc/gc.h"
#include "runner/data/async/async_load.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/data/ds_test_util.h"

#include <utility>

namespace {

using DsHandles = DsTest;

// Handles carry no generation, so one kept after its container is destroyed works again as soon as
// a new container takes the slot.
TEST_F(DsHandles, CreationTakesTheFirstFreeSlotAndAnOldHandleReachesItsSuccessor) {
    Res first = Call("ds_list_create");
    ASSERT_EQ(first.Kind(), VALUE_REF);
    // A reference keeps the kind's tag in the upper 32 bits and the index in the lower ones. For
    // index 0 the whole value is just the shifted tag.
    EXPECT_EQ(static_cast<uint64_t>(first.v.v64), uint64_t{DS_TAG_LIST} << 32);
    Res second = Call("ds_list_create");
    EXPECT_EQ(second.Index(), 1);
    Call("ds_list_destroy", {&first});
    // Slot 0 is free and slot 1 is taken, so the new list gets 0 and not 2.
    Res again = Call("ds_list_create");
    EXPECT_EQ(again.Index(), 0);
    Call("ds_list_add", {&again, &Real(7)});
    // The old handle has the same tag and index as the new one, so it counts the element added
    // through the new handle.
    EXPECT_EQ(Call("ds_list_size", {&first}).Num(), 1);
    EXPECT_EQ(TakeError(), "");
}

// Destroying an empty slot again passes silently for lists and maps but is an error for stacks.
TEST_F(DsHandles, DestroyingTwice) {
    Res list = Call("ds_list_create");
    Call("ds_list_destroy", {&list});
    Call("ds_list_destroy", {&list});
    EXPECT_EQ(TakeError(), "");
    Res map = Call("ds_map_create");
    Call("ds_map_destroy", {&map});
    Call("ds_map_destroy", {&map});
    EXPECT_EQ(TakeError(), "");

    Res stack = Call("ds_stack_create");
    Call("ds_stack_destroy", {&stack});
    EXPECT_EQ(TakeError(), "");
    Call("ds_stack_destroy", {&stack});
    // The slot still counts after the destroy, so the text says 1 although no stack is left.
    EXPECT_EQ(TakeError(),
              "ds_stack_destroy argument 1 invalid reference to (ds_stack) - requested 0 max is 1");
    // The range test stays for the two lenient destroys.
    Call("ds_list_destroy", {&Real(5)});
    EXPECT_EQ(TakeError(),
              "ds_list_destroy argument 1 invalid reference to (ds_list) - requested 5 max is 1");
}

// One map and four lists exist, so map index 0 and list index 0 are both live and just the tag
// tells them apart.
TEST_F(DsHandles, HandleReaderTexts) {
    Res map = Call("ds_map_create");
    for (int i = 0; i < 4; ++i)
        Call("ds_list_create");
    struct Case {
        TV argument;
        const char* error;
    };
    // A reference with the wrong tag is refused even though its index would fit. Plain numbers
    // have no tag and pass by index alone: 3 is the last valid one, 4 equals the slot count and
    // fails. The string "3" is converted like a number.
    Case cases[] = {
        {Ref(DS_TAG_MAP, 0), "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list"},
        {Undefined(), "ds_list_size argument 1 incorrect type (undefined) expecting a ds_list"},
        {Real(-1),
         "ds_list_size argument 1 invalid reference to (ds_list) - requested -1 max is 4"},
        {Real(4), "ds_list_size argument 1 invalid reference to (ds_list) - requested 4 max is 4"},
        {Real(3), ""},
        {Str("3"), ""},
        {Ref(DS_TAG_LIST, 2), ""},
    };
    for (Case& c : cases) {
        Res size = Call("ds_list_size", {&c.argument});
        EXPECT_EQ(TakeError(), c.error);
        // The result has to be undefined exactly in the cases that report an error.
        EXPECT_EQ(size.IsUndefined(), c.error[0] != '\0');
    }
    // A string that is no number already fails in the conversion, so the text speaks of a Number
    // and not of a ds_list.
    Call("ds_list_size", {&Str("x")});
    EXPECT_EQ(TakeError(),
              "ds_list_size argument 1 incorrect type (string) expecting a Number (VVGI32)");
}

// Unlike the handle reader, ds_exists answers false for a wrong tag, an empty slot, an index out
// of range or an unknown kind, and reports no error.
TEST_F(DsHandles, ExistsAnswersBoolsByTagAndSlot) {
    for (int i = 0; i < 5; ++i)
        Call("ds_list_create");
    Call("ds_list_destroy", {&Real(1)});
    // Five lists were made and slot 1 was emptied. The map reference with index 4 is false
    // although list 4 is live, and the plain 4 is true for lists but false for maps, as no map
    // exists.
    struct Case {
        TV handle;
        int kind;
        bool live;
    } cases[] = {
        {Ref(DS_TAG_MAP, 4), DS_KIND_LIST, false},
        {Real(4), DS_KIND_LIST, true},
        {Ref(DS_TAG_LIST, 4), DS_KIND_LIST, true},
        {Real(1), DS_KIND_LIST, false},
        {Real(4), DS_KIND_MAP, false},
        {Real(4), 7, false},
        {Real(4), 0, false},
        {Real(-1), DS_KIND_LIST, false},
        {Real(5), DS_KIND_LIST, false},
    };
    for (auto& c : cases) {
        Res r = Call("ds_exists", {&c.handle, &Real(c.kind)});
        EXPECT_TRUE(IsBool(r, c.live)) << c.kind;
    }
    EXPECT_EQ(TakeError(), "");
}

// The sign of the precision is dropped: -0.5 is kept as 0.5. The distance between 1 and 1.4 is
// 0.4, so the find fails before the change and gives index 0 after it.
TEST_F(DsHandles, PrecisionIsTheAbsoluteValue) {
    Res list = Call("ds_list_create");
    Call("ds_list_add", {&list, &Real(1)});
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Real(1.4)}).Num(), -1);
    Call("ds_set_precision", {&Real(-0.5)});
    EXPECT_EQ(g_DsPrecision, 0.5);
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Real(1.4)}).Num(), 0);
}

// Destruction follows two levels: the list owns the map through its mark, and the map owns the
// inner list.
TEST_F(DsHandles, MarksTakeNestedContainersAlong) {
    Res outer = Call("ds_list_create");
    Res map = Call("ds_map_create");
    Res inner = Call("ds_list_create");
    // This call marks its entry as a list by itself, whereas the plain ds_list_add below needs a
    // separate mark before the outer list owns the map.
    Call("ds_map_add_list", {&map, &Str("items"), &inner});
    Call("ds_list_add", {&outer, &map});
    Call("ds_list_mark_as_map", {&outer, &Real(0)});
    Call("ds_list_destroy", {&outer});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&map, &Real(DS_KIND_MAP)}), false));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&inner, &Real(DS_KIND_LIST)}), false));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(DsHandles, BothMarksCountAsAMap) {
    Res list = Call("ds_list_create");
    Res map = Call("ds_map_create");
    Res other = Call("ds_list_create");
    // The value 0 added below has to name a live map and a live list at once, so the test stops if
    // the slots come out differently.
    ASSERT_EQ(map.Index(), 0);
    ASSERT_EQ(other.Index(), 1);
    // The value 0 names map 0 and list 0 (the holder): as a map it takes map 0 only.
    Call("ds_list_add", {&list, &Real(0)});
    Call("ds_list_mark_as_list", {&list, &Real(0)});
    // The entry now has both marks, and the map mark decides. Were the list mark followed as well,
    // clearing would destroy list 0, the very list being cleared.
    Call("ds_list_mark_as_map", {&list, &Real(0)});
    Call("ds_list_clear", {&list});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&map, &Real(DS_KIND_MAP)}), false));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&list, &Real(DS_KIND_LIST)}), true));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&other, &Real(DS_KIND_LIST)}), true));
}

// Checks that following marks comes to an end on cycles, and that clearing keeps the container it
// was called on even when something inside owns it.
TEST_F(DsHandles, CyclesOfMarksDestroyEachContainerOnce) {
    // A map that owns itself.
    Res self = Call("ds_map_create");
    Call("ds_map_add_map", {&self, &Str("me"), &self});
    // The entry names the map being cleared. The map loses its entry but stays live, so it can
    // take the same entry again for the destroy below.
    Call("ds_map_clear", {&self});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&self, &Real(DS_KIND_MAP)}), true));
    EXPECT_EQ(Call("ds_map_size", {&self}).Num(), 0);
    Call("ds_map_add_map", {&self, &Str("me"), &self});
    Call("ds_map_destroy", {&self});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&self, &Real(DS_KIND_MAP)}), false));

    // A list owning a map that owns the list back, and a list that owns itself inside it.
    Res list = Call("ds_list_create");
    Res map = Call("ds_map_create");
    Res loop = Call("ds_list_create");
    // The ownership graph is list to map, map back to list, map to loop, and loop to itself. Each
    // link needs its own mark, set here by hand for the lists and by ds_map_add_list for the map.
    Call("ds_list_add", {&loop, &loop});
    Call("ds_list_mark_as_list", {&loop, &Real(0)});
    Call("ds_map_add_list", {&map, &Str("back"), &list});
    Call("ds_map_add_list", {&map, &Str("loop"), &loop});
    Call("ds_list_add", {&list, &map});
    Call("ds_list_mark_as_map", {&list, &Real(0)});
    // Clearing starts at the list and comes back to it through the map. The list survives as the
    // one being cleared, while the map and the loop go.
    Call("ds_list_clear", {&list});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&list, &Real(DS_KIND_LIST)}), true));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&map, &Real(DS_KIND_MAP)}), false));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&loop, &Real(DS_KIND_LIST)}), false));
    EXPECT_EQ(TakeError(), "");
}

// A container gets a proxy for the collector when it first stores a value that the collector
// tracks, here an array.
TEST_F(DsHandles, ProxiesComeWithTrackedValuesAndGoWithClear) {
    Res list = Call("ds_list_create");
    CDS_List* store = g_DsListPool.Get(list.Index());
    // Reals, strings and container references do not call for a proxy. No map 0 exists here, and
    // the reference is stored as a plain value all the same.
    Call("ds_list_add", {&list, &Real(1), &Str("text"), &Ref(DS_TAG_MAP, 0)});
    EXPECT_EQ(store->proxy, nullptr);
    TV array = TV({1.0, 2.0});
    Call("ds_list_add", {&list, &array});
    ASSERT_NE(store->proxy, nullptr);
    // The pointer is kept because the clear below resets the list's own link, and the test still
    // looks at the proxy afterwards.
    DS_GCProxy* proxy = store->proxy;
    EXPECT_EQ(proxy->kind, OBJECT_KIND_CONTAINER);
    EXPECT_EQ(proxy->dsKind, DS_KIND_LIST);

    // Marking the proxy queues the array's holder.
    int32_t before = g_GC.markCount;
    g_GC.forceMark = 1;
    EXPECT_TRUE(proxy->Mark(nullptr, 0));
    ASSERT_EQ(g_GC.markCount, before + 1);
    // The queued object is the owner of the array, not the array itself.
    EXPECT_EQ(g_GC.markList[before].object,
              reinterpret_cast<VVObjectBase*>(array.v.pRefArray->owner));
    // Undoes the queueing by hand: the flag on the object and the length of the queue have to go
    // back together, or the object would stay marked as queued without being in the queue.
    g_GC.markList[before].object->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
    g_GC.markCount = before;

    Call("ds_list_clear", {&list});
    EXPECT_EQ(store->proxy, nullptr);
    // The proxy outlives its link to the list, and the kind -1 marks it as belonging to no
    // container.
    EXPECT_EQ(proxy->dsKind, -1);
    // The list has given up its share of the array, so the local value holds the one reference
    // left.
    EXPECT_EQ(array.v.pRefArray->refCount, 1);
}

// Separates three figures: how many containers are live, the highest live index, and how many
// slots the pool has.
TEST_F(DsHandles, PoolStatisticsAndFreeAll) {
    for (int i = 0; i < 3; ++i)
        Call("ds_grid_create", {&Real(1), &Real(1)});
    Call("ds_grid_destroy", {&Real(2)});
    int32_t highest = 0;
    int32_t count = 0;
    // Destroying grid 2 leaves two live grids with 1 as the highest index, but the slot count
    // stays at 3.
    EXPECT_EQ(DsGrid_CountLive(&highest, &count), 2);
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(count, 3);

    Res map = Call("ds_map_create");
    Res list = Call("ds_list_create");
    Res stack = Call("ds_stack_create");
    Res queue = Call("ds_queue_create");
    Res priority = Call("ds_priority_create");
    // The list is now owned by the map and also sits in its own pool, so DS_FreeAll can reach it
    // in two ways.
    Call("ds_map_add_list", {&map, &Str("l"), &list});
    // Set to something other than -1 so that the reset by DS_FreeAll shows.
    g_AsyncLoad = 0;
    DS_FreeAll();
    EXPECT_EQ(g_AsyncLoad, -1);
    for (auto* pool : {DsPool_OfKind(1), DsPool_OfKind(2), DsPool_OfKind(3), DsPool_OfKind(4),
                       DsPool_OfKind(5), DsPool_OfKind(6)}) {
        EXPECT_EQ(DsPool_CountLive(pool, &highest, nullptr), 0);
        // A pool with nothing live gives -1, as 0 would name a real slot.
        EXPECT_EQ(highest, -1);
    }
    // Freeing everything empties the slots but does not shrink the grid pool, so the count is
    // still 3.
    EXPECT_EQ(DsGrid_CountLive(nullptr, &count), 0);
    EXPECT_EQ(count, 3);
}

// Every built-in of the group, in registration order, with its declared argument count.
TEST_F(DsHandles, RegistrarTable) {
    // A count of -1 stands for a variable number of arguments: ds_list_add is called in these
    // tests with one value and with three. The order matters too, since each row is compared with
    // the built-in at the same index.
    const std::pair<const char*, int32_t> rows[] = {
        {"ds_set_precision", 1},
        {"ds_exists", 2},
        {"ds_stack_create", 0},
        {"ds_stack_destroy", 1},
        {"ds_stack_clear", 1},
        {"ds_stack_copy", 2},
        {"ds_stack_size", 1},
        {"ds_stack_empty", 1},
        {"ds_stack_push", -1},
        {"ds_stack_pop", 1},
        {"ds_stack_top", 1},
        {"ds_stack_write", 1},
        {"ds_stack_read", 2},
        {"ds_queue_create", 0},
        {"ds_queue_destroy", 1},
        {"ds_queue_clear", 1},
        {"ds_queue_copy", 2},
        {"ds_queue_size", 1},
        {"ds_queue_empty", 1},
        {"ds_queue_enqueue", -1},
        {"ds_queue_dequeue", 1},
        {"ds_queue_head", 1},
        {"ds_queue_tail", 1},
        {"ds_queue_write", 1},
        {"ds_queue_read", 2},
        {"ds_list_create", 0},
        {"ds_list_destroy", 1},
        {"ds_list_clear", 1},
        {"ds_list_copy", 2},
        {"ds_list_size", 1},
        {"ds_list_empty", 1},
        {"ds_list_add", -1},
        {"ds_list_insert", 3},
        {"ds_list_replace", 3},
        {"ds_list_delete", 2},
        {"ds_list_find_index", 2},
        {"ds_list_find_value", 2},
        {"ds_list_is_map", 2},
        {"ds_list_is_list", 2},
        {"ds_list_mark_as_list", 2},
        {"ds_list_mark_as_map", 2},
        {"ds_list_sort", 2},
        {"ds_list_shuffle", 1},
        {"ds_list_write", 1},
        {"ds_list_read", 2},
        {"ds_list_set", 3},
        {"ds_list_set_post", 3},
        {"ds_list_set_pre", 3},
        {"ds_map_create", 0},
        {"ds_map_destroy", 1},
        {"ds_map_clear", 1},
        {"ds_map_copy", 2},
        {"ds_map_size", 1},
        {"ds_map_empty", 1},
        {"ds_map_add", 3},
        {"ds_map_set", 3},
        {"ds_map_set_pre", 3},
        {"ds_map_set_post", 3},
        {"ds_map_add_list", 3},
        {"ds_map_add_map", 3},
        {"ds_map_replace", 3},
        {"ds_map_replace_list", 3},
        {"ds_map_replace_map", 3},
        {"ds_map_delete", 2},
        {"ds_map_exists", 2},
        {"ds_map_keys_to_array", -1},
        {"ds_map_values_to_array", -1},
        {"ds_map_find_value", 2},
        {"ds_map_is_map", 2},
        {"ds_map_is_list", 2},
        {"ds_map_find_previous", 2},
        {"ds_map_find_next", 2},
        {"ds_map_find_first", 1},
        {"ds_map_find_last", 1},
        {"ds_map_write", 1},
        {"ds_map_read", 2},
        {"ds_map_secure_save", 2},
        {"ds_map_secure_load", 1},
        {"ds_map_secure_load_buffer", 1},
        {"ds_map_secure_save_buffer", 2},
        {"ds_priority_create", 0},
        {"ds_priority_destroy", 1},
        {"ds_priority_clear", 1},
        {"ds_priority_copy", 2},
        {"ds_priority_size", 1},
        {"ds_priority_empty", 1},
        {"ds_priority_add", 3},
        {"ds_priority_change_priority", 3},
        {"ds_priority_find_priority", 2},
        {"ds_priority_delete_value", 2},
        {"ds_priority_delete_min", 1},
        {"ds_priority_find_min", 1},
        {"ds_priority_delete_max", 1},
        {"ds_priority_find_max", 1},
        {"ds_priority_write", 1},
        {"ds_priority_read", 2},
        {"ds_grid_create", 2},
        {"ds_grid_destroy", 1},
        {"ds_grid_copy", 2},
        {"ds_grid_resize", 3},
        {"ds_grid_width", 1},
        {"ds_grid_height", 1},
        {"ds_grid_clear", 2},
        {"ds_grid_set", 4},
        {"ds_grid_set_pre", 4},
        {"ds_grid_set_post", 4},
        {"ds_grid_add", 4},
        {"ds_grid_multiply", 4},
        {"ds_grid_set_region", 6},
        {"ds_grid_add_region", 6},
        {"ds_grid_multiply_region", 6},
        {"ds_grid_set_disk", 5},
        {"ds_grid_add_disk", 5},
        {"ds_grid_multiply_disk", 5},
        {"ds_grid_set_grid_region", 8},
        {"ds_grid_add_grid_region", 8},
        {"ds_grid_multiply_grid_region", 8},
        {"ds_grid_get", 3},
        {"ds_grid_get_sum", 5},
        {"ds_grid_get_max", 5},
        {"ds_grid_get_min", 5},
        {"ds_grid_get_mean", 5},
        {"ds_grid_get_disk_sum", 4},
        {"ds_grid_get_disk_max", 4},
        {"ds_grid_get_disk_min", 4},
        {"ds_grid_get_disk_mean", 4},
        {"ds_grid_value_exists", 6},
        {"ds_grid_value_x", 6},
        {"ds_grid_value_y", 6},
        {"ds_grid_value_disk_exists", 5},
        {"ds_grid_value_disk_x", 5},
        {"ds_grid_value_disk_y", 5},
        {"ds_grid_shuffle", 1},
        {"ds_grid_write", 1},
        {"ds_grid_read", 2},
        {"ds_grid_sort", 3},
    };
    // The group alone.
    Function_FreeAll();
    // Registering the group into an emptied table makes its first built-in index 0, in line with
    // the first row.
    InitDSFunctions();
    // The loop indexes rows by the registered count, so a different count has to stop the test
    // before it reads past the table.
    ASSERT_EQ(Builtin_Count(), static_cast<int32_t>(std::size(rows)));
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // No row uses -2, so a count that was never filled in cannot pass for a declared one.
        int32_t count = -2;
        Builtin_GetInfo(i, &name, &handler, &count);
        EXPECT_STREQ(name, rows[i].first);
        EXPECT_EQ(count, rows[i].second) << name;
        EXPECT_NE(handler, nullptr);
    }
}

} // namespace
