// ds_list through its built-ins: growth, set past the end, negative positions, insert and
// delete ranges, finds under the precision, marks, sort, shuffle and copies.
#include "runner/core/util/random.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_pool.h"
#include "tests/data/ds_test_util.h"

#include <algorithm>
#include <vector>

namespace {

using DsListTest = DsTest;

// Runs the ds_list built-ins by name through Call and checks them through other built-ins or
// through the CDS_List record that the pool returns for a handle's index. Values reads a whole
// list as reals, position by position, so order checks compare plain vectors. A failing call
// leaves a text that TakeError returns and clears, so an expected error is read before the next
// call that may fail.
std::vector<double> Values(Res& list) {
    std::vector<double> values;
    int n = static_cast<int>(Call("ds_list_size", {&list}).Num());
    for (int i = 0; i < n; ++i)
        values.push_back(Call("ds_list_find_value", {&list, &Real(i)}).Num());
    return values;
}

// The step is the larger of 16 and an eighth of the current capacity. Up to 128 an eighth is at
// most 16; the 145th add finds 144 slots full and goes to 144 + 18 = 162.
TEST_F(DsListTest, GrowthBySixteenThenByAnEighth) {
    Res list = Call("ds_list_create");
    CDS_List* store = g_DsListPool.Get(list.Index());
    std::vector<int32_t> capacities;
    for (int i = 0; i < 145; ++i) {
        Call("ds_list_add", {&list, &Real(i)});
        if (capacities.empty() || capacities.back() != store->capacity)
            capacities.push_back(store->capacity);
        if (i == 16) {
            EXPECT_EQ(store->capacity, 32);
        }
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162}));
    // Insert and set grow to count + 16.
    Res other = Call("ds_list_create");
    Call("ds_list_insert", {&other, &Real(0), &Real(1)});
    EXPECT_EQ(g_DsListPool.Get(other.Index())->capacity, 16);
    // Setting position 40 makes the count 41, hence 41 + 16 = 57 slots. The insert above started
    // from a count of 0.
    Call("ds_list_set", {&other, &Real(40), &Real(1)});
    EXPECT_EQ(g_DsListPool.Get(other.Index())->capacity, 57);
}

TEST_F(DsListTest, SetPastTheEndAndNegativePositions) {
    Res list = Call("ds_list_create");
    // Position 5 of an empty list makes six values: 0 to 4 are filled with the real 0, not with
    // undefined.
    Call("ds_list_set", {&list, &Real(5), &Str("v")});
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 6);
    for (int i = 0; i < 5; ++i) {
        Res value = Call("ds_list_find_value", {&list, &Real(i)});
        EXPECT_EQ(value.Kind(), VALUE_REAL);
        EXPECT_EQ(value.Num(), 0);
    }
    EXPECT_EQ(Call("ds_list_find_value", {&list, &Real(5)}).Text(), "v");
    EXPECT_EQ(Call("ds_list_set_post", {&list, &Real(5), &Real(1)}).Text(), "v");
    // The post form answers with the previous value. Position 9 lies past the end, so the list
    // grows to ten and the answer is 0.
    EXPECT_EQ(Call("ds_list_set_post", {&list, &Real(9), &Real(1)}).Num(), 0);
    EXPECT_EQ(Call("ds_list_set_pre", {&list, &Real(2), &Real(3)}).Num(), 3);

    // A negative position stores nothing in the three forms, but the plain set only adds a line to
    // startup.text, while pre and post raise an error.
    Call("ds_list_set", {&list, &Real(-1), &Real(1)});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(startup.text, "LIST 0 index is negative (-1)\n");
    Res pre = Call("ds_list_set_pre", {&list, &Real(-1), &Real(1)});
    EXPECT_EQ(TakeError(), "DS_LIST index is negative (-1)\n");
    EXPECT_TRUE(pre.IsUndefined());
    Call("ds_list_set_post", {&list, &Real(-2), &Real(1)});
    EXPECT_EQ(TakeError(), "DS_LIST index is negative (-2)\n");
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 10);
}

TEST_F(DsListTest, PositionsOutsideTheList) {
    Res list = Call("ds_list_create");
    Call("ds_list_add", {&list, &Real(1), &Real(2), &Real(3)});
    // Insert accepts 0 up to the size: position 3 of three values appends. Position 5 of four
    // values and -1 change nothing and raise no error.
    Call("ds_list_insert", {&list, &Real(3), &Real(4)});
    Call("ds_list_insert", {&list, &Real(5), &Real(9)});
    Call("ds_list_insert", {&list, &Real(-1), &Real(9)});
    Call("ds_list_insert", {&list, &Real(0), &Real(0)});
    EXPECT_EQ(Values(list), (std::vector<double>{0, 1, 2, 3, 4}));
    // Delete stops one short of that: the last valid position of five values is 4, so 5 is
    // ignored.
    Call("ds_list_delete", {&list, &Real(5)});
    Call("ds_list_delete", {&list, &Real(-1)});
    Call("ds_list_delete", {&list, &Real(0)});
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(Call("ds_list_find_value", {&list, &Real(4)}).IsUndefined());
    EXPECT_TRUE(Call("ds_list_is_list", {&list, &Real(-1)}).IsUndefined());
    EXPECT_EQ(Call("ds_list_mark_as_map", {&list, &Real(10)}).Num(), -1);
    EXPECT_EQ(TakeError(), "");
    // Unlike set, replace does not extend the list, so position 4 of four values is an error.
    Call("ds_list_replace", {&list, &Real(4), &Real(0)});
    EXPECT_EQ(TakeError(), "ds_list_replace :: Trying to access an out-of-bounds index [| 4]");
    Call("ds_list_replace", {&list, &Real(1), &Str("two")});
    EXPECT_EQ(Call("ds_list_find_value", {&list, &Real(1)}).Text(), "two");
}

TEST_F(DsListTest, FindUnderThePrecision) {
    Res list = Call("ds_list_create");
    Call("ds_list_add", {&list, &Str("a"), &Real(0.3), &Real(0.3)});
    // A difference of 1e-9 counts as equal, and the first of the two 0.3 entries wins. The next
    // search is off by 2e-8, which is too much.
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Real(0.300000001)}).Num(), 1);
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Real(0.30000002)}).Num(), -1);
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Str("a")}).Num(), 0);
    EXPECT_EQ(Call("ds_list_find_index", {&list, &Undefined()}).Num(), -1);
}

TEST_F(DsListTest, MarksAndNestedDestruction) {
    Res list = Call("ds_list_create");
    Res kept = Call("ds_map_create");
    Res owned = Call("ds_map_create");
    Call("ds_list_add", {&list, &kept, &owned});
    // Comparing the whole kind word shows that the answer is the bare reference: the mark stays in
    // the list's slot.
    Res marked = Call("ds_list_mark_as_map", {&list, &Real(0)});
    EXPECT_EQ(marked.v.kind, uint32_t{VALUE_REF});
    Call("ds_list_mark_as_map", {&list, &Real(1)});
    EXPECT_TRUE(IsBool(Call("ds_list_is_map", {&list, &Real(0)}), true));
    EXPECT_TRUE(IsBool(Call("ds_list_is_list", {&list, &Real(0)}), false));
    // Deleting an entry leaves its map alive even when marked. The other map moves to position 0
    // with its mark, so the clear destroys it.
    Call("ds_list_delete", {&list, &Real(0)});
    Call("ds_list_clear", {&list});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&kept, &Real(DS_KIND_MAP)}), true));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&owned, &Real(DS_KIND_MAP)}), false));
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 0);
}

TEST_F(DsListTest, SortOrdersByTheValueComparison) {
    Res list = Call("ds_list_create");
    double numbers[] = {5, -1, 3.5, 3.5, 100, 0, 2};
    for (double d : numbers)
        Call("ds_list_add", {&list, &Real(d)});
    Call("ds_list_sort", {&list, &Bool(true)});
    EXPECT_EQ(Values(list), (std::vector<double>{-1, 0, 2, 3.5, 3.5, 5, 100}));
    Call("ds_list_sort", {&list, &Real(0)});
    EXPECT_EQ(Values(list), (std::vector<double>{100, 5, 3.5, 3.5, 2, 0, -1}));

    // Strings by text; numeric strings by number against reals.
    Res words = Call("ds_list_create");
    for (const char* w : {"pear", "apple", "fig"})
        Call("ds_list_add", {&words, &Str(w)});
    Call("ds_list_sort", {&words, &Bool(true)});
    EXPECT_EQ(Call("ds_list_find_value", {&words, &Real(0)}).Text(), "apple");
    EXPECT_EQ(Call("ds_list_find_value", {&words, &Real(2)}).Text(), "pear");

    // Kinds that do not order keep every value, whatever the order.
    Res mixed = Call("ds_list_create");
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0)
            Call("ds_list_add", {&mixed, &Undefined()});
        else if (i % 3 == 1)
            Call("ds_list_add", {&mixed, &Str("x")});
        else
            Call("ds_list_add", {&mixed, &Real(i)});
    }
    // Positions cannot be predicted for kinds without an order between them, so only the contents
    // are checked: 67 undefined, 67 strings and 66 reals out of 200.
    Call("ds_list_sort", {&mixed, &Bool(true)});
    CDS_List* store = g_DsListPool.Get(mixed.Index());
    int counts[3] = {};
    for (int i = 0; i < store->count; ++i)
        ++counts[store->values[i].Kind() == VALUE_UNDEFINED ? 0
                 : store->values[i].Kind() == VALUE_STRING  ? 1
                                                            : 2];
    EXPECT_EQ(counts[0], 67);
    EXPECT_EQ(counts[1], 67);
    EXPECT_EQ(counts[2], 66);
}

TEST_F(DsListTest, ShuffleFollowsTheSeed) {
    Res list = Call("ds_list_create");
    for (int i = 0; i < 20; ++i)
        Call("ds_list_add", {&list, &Real(i)});
    Random_SetSeed(1234);
    Call("ds_list_shuffle", {&list});
    std::vector<double> first = Values(list);
    Res again = Call("ds_list_create");
    for (int i = 0; i < 20; ++i)
        Call("ds_list_add", {&again, &Real(i)});
    // An equal result needs both the same seed directly before the shuffle and the same starting
    // order.
    Random_SetSeed(1234);
    Call("ds_list_shuffle", {&again});
    EXPECT_EQ(Values(again), first);
    // Sorting has to give 0 to 19 again, so the shuffle loses and doubles nothing. The last check
    // relies on this seed not producing the starting order.
    std::vector<double> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_NE(first, sorted);
}

TEST_F(DsListTest, CopyTakesCountCapacityAndMarks) {
    Res big = Call("ds_list_create");
    for (int i = 0; i < 40; ++i)
        Call("ds_list_add", {&big, &Str("s")});
    Res small = Call("ds_list_create");
    Res map = Call("ds_map_create");
    Call("ds_list_add", {&small, &map, &Real(2)});
    Call("ds_list_mark_as_map", {&small, &Real(0)});
    // Forty adds took big to 48 slots, so the capacity of 16 expected below comes from the source.
    Call("ds_list_copy", {&big, &small});
    EXPECT_EQ(Call("ds_list_size", {&big}).Num(), 2);
    EXPECT_EQ(g_DsListPool.Get(big.Index())->capacity, 16);
    EXPECT_TRUE(IsBool(Call("ds_list_is_map", {&big, &Real(0)}), true));
    // The copy's string references went with the slots that were dropped.
    TV text = Str("t");
    Call("ds_list_add", {&small, &text});
    Call("ds_list_copy", {&big, &small});
    // The three references are text itself, small's slot and big's slot.
    EXPECT_EQ(text.v.pRefString->count, 3);
    // The mark was copied too, so this also destroys the map that small still names. The checks
    // below read only small's size and string.
    Call("ds_list_clear", {&big});
    EXPECT_EQ(text.v.pRefString->count, 2);
    // Onto itself nothing changes.
    Call("ds_list_copy", {&small, &small});
    // A copy that emptied its target before reading the source would leave nothing here.
    EXPECT_EQ(Call("ds_list_size", {&small}).Num(), 3);
    EXPECT_EQ(Call("ds_list_find_value", {&small, &Real(2)}).Text(), "t");
    EXPECT_EQ(text.v.pRefString->count, 2);
}

} // namespace
