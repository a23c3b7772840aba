// ds_map through its built-ins: add, set and replace, keys that compare equal but hash apart,
// key kinds, iteration order against zlib's CRC-32, the array built-ins, nested marks, copies
// and the C-level and extension entries.
#include "runner/data/ds/ds_list_api.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_pool.h"
#include "tests/data/ds_test_util.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

using DsMapTest = DsTest;

// Drives ds_map through its built-ins and, in the last test, through functions that take a plain
// index. This function computes a real key's hash independently: zlib's CRC-32 over the bytes of
// the double, with the final inversion undone. The order tests mask it with the bucket count less
// one to predict the iteration order, which Keys collects by walking from find_first through
// find_next. A failing call leaves a text that TakeError returns and clears, so it is read before
// the next call that may fail.
uint32_t ReferenceHash(double d) {
    return ~static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&d), sizeof d));
}

// The map's keys in iteration order, as reals.
std::vector<double> Keys(Res& map) {
    std::vector<double> keys;
    // The walk continues from the key itself, so that key must still be in the map. An undefined
    // key would end the loop early, because undefined is also the answer after the last entry.
    for (Res key = Call("ds_map_find_first", {&map}); !key.IsUndefined();
         key = Call("ds_map_find_next", {&map, &key}))
        keys.push_back(RValue_ToReal(&key));
    return keys;
}

// Add answers 1 for a new key and 0 for a known one, whose value it keeps. Replace answers 0 for a
// missing key but stores it all the same, which is why the second replace of "b" answers 1.
TEST_F(DsMapTest, AddSetAndReplace) {
    Res map = Call("ds_map_create");
    EXPECT_EQ(Call("ds_map_add", {&map, &Str("a"), &Real(1)}).Num(), 1);
    EXPECT_EQ(Call("ds_map_add", {&map, &Str("a"), &Real(2)}).Num(), 0);
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Str("a")}).Num(), 1);
    EXPECT_EQ(Call("ds_map_replace", {&map, &Str("b"), &Real(3)}).Num(), 0);
    EXPECT_EQ(Call("ds_map_replace", {&map, &Str("b"), &Real(4)}).Num(), 1);
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Str("b")}).Num(), 4);
    Call("ds_map_set", {&map, &Str("a"), &Str("x")});
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Str("a")}).Text(), "x");
    EXPECT_EQ(Call("ds_map_set_pre", {&map, &Str("c"), &Real(5)}).Num(), 5);
    EXPECT_EQ(Call("ds_map_set_post", {&map, &Str("c"), &Real(6)}).Num(), 5);
    // There is no old value for a new key, so the post form answers with the new one, unlike the
    // list's, which answers 0.
    EXPECT_EQ(Call("ds_map_set_post", {&map, &Str("d"), &Real(7)}).Num(), 7);
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 4);
    EXPECT_EQ(Call("ds_map_exists", {&map, &Str("d")}).Num(), 1);
    Call("ds_map_delete", {&map, &Str("d")});
    EXPECT_EQ(Call("ds_map_exists", {&map, &Str("d")}).Num(), 0);
    EXPECT_TRUE(Call("ds_map_find_value", {&map, &Str("d")}).IsUndefined());
    EXPECT_EQ(Call("ds_map_empty", {&map}).Num(), 0);
    Call("ds_map_clear", {&map});
    EXPECT_EQ(Call("ds_map_empty", {&map}).Num(), 1);
    EXPECT_EQ(TakeError(), "");
}

// The sum and 0.3 differ by about 6e-17, far below the comparison precision, yet their bytes hash
// differently. A lookup has to check the hash as well as the value: by value alone, 0.3 would find
// the sum and the second add would answer 0.
TEST_F(DsMapTest, KeysThatCompareEqualButHashApartAreTwoKeys) {
    // In a map of one bucket only the hash tells the two keys apart.
    Res oneBucket = Call("ds_map_create", {&Real(1)});
    Res map = Call("ds_map_create");
    for (RValue* m : {&oneBucket, &map}) {
        Call("ds_map_add", {m, &Real(0.1 + 0.2), &Str("sum")});
        EXPECT_TRUE(Call("ds_map_find_value", {m, &Real(0.3)}).IsUndefined());
        EXPECT_EQ(Call("ds_map_exists", {m, &Real(0.3)}).Num(), 0);
        EXPECT_EQ(Call("ds_map_add", {m, &Real(0.3), &Str("literal")}).Num(), 1);
        EXPECT_EQ(Call("ds_map_size", {m}).Num(), 2);
        EXPECT_EQ(Call("ds_map_find_value", {m, &Real(0.3)}).Text(), "literal");
    }
    // Numbers of other kinds hash through their real value and compare by number.
    Call("ds_map_set", {&map, &I32(5), &Str("five")});
    // The int32 5 hashes as the real 5.0, so the real finds it. The bool true counts as 1, which
    // is not a key here.
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Real(5)}).Text(), "five");
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Bool(true)}).Kind(), VALUE_UNDEFINED);
    Call("ds_map_set", {&map, &Real(5), &Str("real five")});
    // Setting replaces the stored key: the int32 5 is now the real 5.
    bool sawReal = false;
    for (Res key = Call("ds_map_find_first", {&map}); !key.IsUndefined();
         key = Call("ds_map_find_next", {&map, &key}))
        if (key.Kind() == VALUE_REAL && key.v.val == 5) sawReal = true;
    EXPECT_TRUE(sawReal);
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 3);
}

TEST_F(DsMapTest, KeyKinds) {
    Res map = Call("ds_map_create");
    TV array = TV({1.0});
    Call("ds_map_set", {&map, &array, &Real(1)});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call("ds_map_find_value", {&map, &array}).Num(), 1);
    // Arrays are keys by identity: a second array with equal contents is a different key.
    TV other = TV({1.0});
    EXPECT_TRUE(Call("ds_map_find_value", {&map, &other}).IsUndefined());
    // Set and its post form check the key's kind and refuse vec3 and null, whereas add further
    // down does not.
    Call("ds_map_set", {&map, &TV(VALUE_VEC3, 0), &Real(1)});
    EXPECT_EQ(TakeError(), "Illegal key type for ds_map");
    Call("ds_map_set_post", {&map, &TV(VALUE_NULL, 0), &Real(1)});
    EXPECT_EQ(TakeError(), "Illegal key type for ds_map");
    // Add takes any key; hashing reads kinds without a payload rule as reals.
    EXPECT_EQ(Call("ds_map_add", {&map, &I64(1ll << 40), &Real(2)}).Num(), 1);
    // 2 to the 40th is exact as a double, so the int64 key and this real hash alike and compare
    // equal.
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Real(1ll << 40)}).Num(), 2);
    // Add lets null through; it is the conversion to a real for the hash that reports the error.
    Call("ds_map_add", {&map, &TV(VALUE_NULL, 0), &Real(2)});
    EXPECT_EQ(TakeError(), "REAL argument incorrect type null");
    EXPECT_EQ(Call("ds_map_add", {&map, &Undefined(), &Real(3)}).Num(), 1);
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Undefined()}).Num(), 3);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(DsMapTest, IterationFollowsTheBucketsOfTheHash) {
    Res map = Call("ds_map_create", {&Real(16)});
    std::vector<double> expected;
    for (int i = 0; i < 40; ++i) {
        Call("ds_map_add", {&map, &Real(i), &Real(i)});
        expected.push_back(i);
    }
    // With 16 buckets the low four bits of the hash choose the bucket. The sort has to be stable,
    // because keys sharing a bucket stay in the order they were added, which is the order expected
    // starts with.
    std::stable_sort(expected.begin(), expected.end(), [](double a, double b) {
        return (ReferenceHash(a) & 15) < (ReferenceHash(b) & 15);
    });
    EXPECT_EQ(Keys(map), expected);
    EXPECT_EQ(Call("ds_map_find_last", {&map}).Num(), expected.back());
    Res previous = Call("ds_map_find_previous", {&map, &Real(expected[1])});
    EXPECT_EQ(previous.Num(), expected[0]);
    EXPECT_TRUE(Call("ds_map_find_previous", {&map, &Real(expected[0])}).IsUndefined());
    EXPECT_TRUE(Call("ds_map_find_next", {&map, &Real(expected.back())}).IsUndefined());
    EXPECT_TRUE(Call("ds_map_find_next", {&map, &Real(100)}).IsUndefined());
    // Deleting keeps the order of the rest; adding again appends at the bucket's end.
    Call("ds_map_delete", {&map, &Real(expected[0])});
    expected.erase(expected.begin());
    EXPECT_EQ(Keys(map), expected);
    // Bucket counts below 1 and maps made with a count that is not a power of two work.
    Res odd = Call("ds_map_create", {&Real(3)});
    Res none = Call("ds_map_create", {&Real(0)});
    for (int i = 0; i < 20; ++i) {
        Call("ds_map_add", {&odd, &Real(i), &Real(i)});
        Call("ds_map_add", {&none, &Real(i), &Real(i)});
    }
    // Only the number of keys is checked, since the mask above predicts the order just for powers
    // of two. Reaching all twenty shows that the walk visits each bucket the adds used.
    EXPECT_EQ(Keys(odd).size(), 20u);
    EXPECT_EQ(Keys(none).size(), 20u);
}

TEST_F(DsMapTest, KeysAndValuesToArray) {
    Res map = Call("ds_map_create");
    for (int i = 0; i < 3; ++i)
        Call("ds_map_add", {&map, &Real(i), &Real(10 + i)});
    TV given = TV({-1, -2, -3, -4, -5});
    // Keys are appended to the array passed in: five given items and three keys make a length of
    // 8.
    Res keys = Call("ds_map_keys_to_array", {&map, &given});
    ASSERT_EQ(keys.Kind(), VALUE_ARRAY);
    RValueArray* array = keys.v.pRefArray;
    ASSERT_EQ(array->length, 8);
    EXPECT_EQ(array->Item(0)->val, -1);
    EXPECT_EQ(array->Item(4)->val, -5);
    std::vector<double> appended;
    for (int i = 5; i < 8; ++i)
        appended.push_back(array->Item(i)->val);
    EXPECT_EQ(appended, Keys(map));

    // Without an array argument the result holds the map's values alone. Each value is its key
    // plus 10, so the first item can be checked against the first key of the iteration.
    Res values = Call("ds_map_values_to_array", {&map});
    ASSERT_EQ(values.v.pRefArray->length, 3);
    EXPECT_EQ(values.v.pRefArray->Item(0)->val, Keys(map)[0] + 10);
    Res empty = Call("ds_map_create");
    // An empty map still gives an array, of length 0. Undefined is the answer for a second
    // argument that is not an array.
    Res none = Call("ds_map_keys_to_array", {&empty});
    ASSERT_EQ(none.Kind(), VALUE_ARRAY);
    EXPECT_EQ(none.v.pRefArray->length, 0);
    Res refused = Call("ds_map_keys_to_array", {&map, &Str("x")});
    EXPECT_EQ(TakeError(), "expected array got string\n");
    EXPECT_TRUE(refused.IsUndefined());
}

TEST_F(DsMapTest, NestedListsAndMaps) {
    Res map = Call("ds_map_create");
    Res list = Call("ds_list_create");
    Res inner = Call("ds_map_create");
    EXPECT_EQ(Call("ds_map_add_list", {&map, &Str("l"), &list}).Num(), 1);
    EXPECT_EQ(Call("ds_map_add_map", {&map, &Str("m"), &inner}).Num(), 1);
    EXPECT_TRUE(IsBool(Call("ds_map_is_list", {&map, &Str("l")}), true));
    EXPECT_TRUE(IsBool(Call("ds_map_is_map", {&map, &Str("l")}), false));
    EXPECT_TRUE(IsBool(Call("ds_map_is_map", {&map, &Str("m")}), true));
    // Undefined sets a missing key apart from an entry that exists without the mark.
    EXPECT_TRUE(Call("ds_map_is_map", {&map, &Str("none")}).IsUndefined());
    // Values handed back lose the marks; set_post and values_to_array keep them.
    Res found = Call("ds_map_find_value", {&map, &Str("l")});
    EXPECT_EQ(found.v.kind, uint32_t{VALUE_REF});
    Res values = Call("ds_map_values_to_array", {&map});
    bool marked = false;
    // The mark is a bit in the raw kind word. The loop looks at both items because their order
    // depends on the hash.
    for (int32_t i = 0; i < values.v.pRefArray->length; ++i)
        marked |= (values.v.pRefArray->Item(i)->kind & DS_MARK_LIST) != 0;
    EXPECT_TRUE(marked);
    // Overwriting a marked entry hands the old handle out with its mark and does not destroy the
    // map, so inner is still alive after the clear below. The test then puts the plain kind back
    // on its own copy.
    Res old = Call("ds_map_set_post", {&map, &Str("m"), &Real(0)});
    EXPECT_EQ(old.v.kind, VALUE_REF | DS_MARK_MAP);
    old.v.kind = VALUE_REF;

    // Deleting an entry leaves its list; clearing destroys it.
    Res kept = Call("ds_list_create");
    Call("ds_map_add_list", {&map, &Str("kept"), &kept});
    Call("ds_map_delete", {&map, &Str("kept")});
    Call("ds_map_clear", {&map});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&kept, &Real(DS_KIND_LIST)}), true));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&list, &Real(DS_KIND_LIST)}), false));
    EXPECT_TRUE(IsBool(Call("ds_exists", {&inner, &Real(DS_KIND_MAP)}), true));

    // The refused index leaves the map empty. The maximum of 2 counts the pool's slots, including
    // that of the list already destroyed.
    Call("ds_map_add_list", {&map, &Str("bad"), &Real(9)});
    EXPECT_EQ(TakeError(),
              "ds_map_add_list argument 3 invalid reference to (ds_list) - requested 9 max is 2");
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 0);
}

TEST_F(DsMapTest, ReplaceListAndMapChecks) {
    Res map = Call("ds_map_create");
    Res other = Call("ds_map_create");
    Res list = Call("ds_list_create");
    // The three refusals leave the map untouched, so its size is still 0: a map cannot go into
    // itself, and 7 names neither a map nor a list.
    Call("ds_map_replace_map", {&map, &Str("k"), &map});
    EXPECT_EQ(TakeError(), "Unable to use same map for replace");
    Call("ds_map_replace_map", {&map, &Str("k"), &Real(7)});
    EXPECT_EQ(TakeError(), "Invalid map index for value");
    Call("ds_map_replace_list", {&map, &Str("k"), &Real(7)});
    EXPECT_EQ(TakeError(), "Invalid list index for value");
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 0);
    // As with the plain replace, 0 means the key was new and has been stored. The next call
    // answers 1 and puts the list mark in place of the map mark.
    EXPECT_EQ(Call("ds_map_replace_map", {&map, &Str("k"), &other}).Num(), 0);
    EXPECT_EQ(Call("ds_map_replace_list", {&map, &Str("k"), &list}).Num(), 1);
    EXPECT_TRUE(IsBool(Call("ds_map_is_list", {&map, &Str("k")}), true));
    EXPECT_TRUE(IsBool(Call("ds_map_is_map", {&map, &Str("k")}), false));
}

TEST_F(DsMapTest, CopyAppendsInTheSourceOrderIntoItsOwnBuckets) {
    Res source = Call("ds_map_create", {&Real(4)});
    Res list = Call("ds_list_create");
    for (int i = 0; i < 30; ++i)
        Call("ds_map_add", {&source, &Real(i), &Str("v")});
    Call("ds_map_add_list", {&source, &Real(100), &list});
    Res copy = Call("ds_map_create");
    Call("ds_map_add", {&copy, &Str("old"), &Real(1)});
    Call("ds_map_copy", {&copy, &source});
    // The copy drops what the target held: 30 strings and one list remain, and "old" is gone. The
    // mark is copied too, so both maps now name the same list as nested.
    EXPECT_EQ(Call("ds_map_size", {&copy}).Num(), 31);
    EXPECT_TRUE(Call("ds_map_find_value", {&copy, &Str("old")}).IsUndefined());
    EXPECT_TRUE(IsBool(Call("ds_map_is_list", {&copy, &Real(100)}), true));
    // The source has 4 buckets and the copy 256, so the entries are distributed anew by the low
    // eight bits. They arrive in the source's iteration order, which the stable sort keeps for
    // keys that share a bucket.
    std::vector<double> expected = Keys(source);
    std::stable_sort(expected.begin(), expected.end(), [](double a, double b) {
        return (ReferenceHash(a) & 255) < (ReferenceHash(b) & 255);
    });
    EXPECT_EQ(Keys(copy), expected);
    // Onto itself nothing changes.
    std::vector<double> before = Keys(source);
    Call("ds_map_copy", {&source, &source});
    EXPECT_EQ(Keys(source), before);
    EXPECT_EQ(Call("ds_map_find_value", {&source, &Real(3)}).Text(), "v");
}

TEST_F(DsMapTest, CLevelAndExtensionEntries) {
    // Each entry is a key, a real and a text, and a null text selects the real. The key "status"
    // comes twice; the first value 1 stays, so the size is 2.
    int32_t index = DsMap_Create(3, "status", 1.0, (const char*)nullptr, "url", 0.0, "http://x",
                                 "status", 2.0, (const char*)nullptr);
    ASSERT_GE(index, 0);
    Res map = Call("ds_map_size", {&Real(index)});
    EXPECT_EQ(map.Num(), 2);
    Res handle;
    // The function above returned a bare index, so the test builds the handle from the tag and
    // that index. The size call shows that a plain number works too.
    DsResult_Handle(&handle.v, DS_TAG_MAP, index);
    EXPECT_EQ(Call("ds_map_find_value", {&handle, &Str("status")}).Num(), 1);
    EXPECT_EQ(Call("ds_map_find_value", {&handle, &Str("url")}).Text(), "http://x");

    EXPECT_TRUE(DsMap_AddReal(index, "r", 2.5));
    // A known key keeps its value and the answer is false.
    EXPECT_FALSE(DsMap_AddReal(index, "r", 3.5));
    EXPECT_TRUE(DsMap_AddString(index, "s", "text"));
    EXPECT_TRUE(DsMap_AddInt64(index, "i", 1ll << 40));
    EXPECT_TRUE(MapPutBool(index, "b", 1));
    EXPECT_FALSE(MapPutBool(index, nullptr, 1));
    EXPECT_FALSE(MapPutBool(99, "b", 1));
    EXPECT_EQ(Call("ds_map_find_value", {&handle, &Str("b")}).Kind(), VALUE_BOOL);
    // Reading the 64-bit payload shows that the int64 was stored as given and not turned into a
    // double.
    EXPECT_EQ(Call("ds_map_find_value", {&handle, &Str("i")}).v.v64, 1ll << 40);
    EXPECT_EQ(DsMap_Get(index), g_DsMapPool.Get(index));
    EXPECT_EQ(DsMap_Get(99), nullptr);

    EXPECT_FALSE(Direct_ds_map_add(42, &Str("k"), &Real(1)));
    EXPECT_EQ(TakeError(), "Data structure with index 42, does not exist");
    EXPECT_TRUE(Direct_ds_map_add(index, &Str("k"), &Real(1)));

    int32_t list = ListNew();
    // MapPutList and ListPushMap mark what they store, which makes a chain of map, list and nested
    // map. Emptying the first map therefore destroys the list and, through it, the nested map.
    MapPutList(index, "list", list);
    EXPECT_TRUE(IsBool(Call("ds_map_is_list", {&handle, &Str("list")}), true));
    int32_t nested = DsMap_Create(0);
    ListPushMap(list, nested);
    ListPushInt64(list, 7);
    Res lh;
    DsResult_Handle(&lh.v, DS_TAG_LIST, list);
    EXPECT_TRUE(IsBool(Call("ds_list_is_map", {&lh, &Real(0)}), true));
    EXPECT_EQ(Call("ds_list_find_value", {&lh, &Real(1)}).Kind(), VALUE_INT64);
    MapEmpty(index);
    EXPECT_EQ(Call("ds_map_size", {&handle}).Num(), 0);
    EXPECT_EQ(g_DsListPool.Get(list), nullptr);
    EXPECT_EQ(g_DsMapPool.Get(nested), nullptr);
    // The maximum is 2 although nested is already destroyed, since its slot still counts.
    MapEmpty(77);
    EXPECT_EQ(TakeError(),
              "Unknown Function argument 1 invalid reference to (ds_map) - requested 77 max is 2");
    MapDelete(index);
    EXPECT_EQ(DsMap_Get(index), nullptr);
    // The list went with MapEmpty above, so its index no longer names anything.
    EXPECT_EQ(DsList_GetChecked(list), nullptr);
    EXPECT_EQ(TakeError(), "Data structure with index does not exist.");
}

} // namespace
