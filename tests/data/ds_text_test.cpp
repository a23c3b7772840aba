// The containers' text form: the hex records of each kind, round trips, the older read
// modes and the legacy flag, the legacy map text, bad and hostile texts, CStream and
// ZDecompressStream.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/array_index.h"
#include "runner/data/buffers/stream.h"
#include "runner/data/buffers/z_decompress_stream.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_queue.h"
#include "tests/data/ds_test_util.h"

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using DsText = DsTest;

// Builds record texts: little-endian fields as uppercase hex.
struct Hex {
    // Grows with each append; every appender returns *this, so a record is written as one chain in
    // field order.
    std::string text;
    // Copies the value's bytes in memory order, so the text is little-endian because the host is.
    // I32(303), which is 0x12F, becomes "2F010000".
    Hex& Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        char pair[3];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(pair, sizeof pair, "%02X", b[i]);
            text += pair;
        }
        return *this;
    }
    Hex& I32(int32_t v) { return Bytes(&v, 4); }
    Hex& I64(int64_t v) { return Bytes(&v, 8); }
    Hex& F64(double v) { return Bytes(&v, 8); }
    // A string is a four-byte length and then its bytes with no terminator: "abc" gives
    // "03000000616263".
    Hex& Text(const std::string& s) {
        return I32(static_cast<int32_t>(s.size())).Bytes(s.data(), s.size());
    }
    TV Value() const { return Str(text.c_str()); }
};

// A record opens with its kind's number and a count: 303 for a list, 103 for a stack, 403 for a
// map and 503 for a priority queue. The queue's 203 is followed by three fields instead: end, head
// and capacity.
TEST_F(DsText, RecordsOfEmptyAndSmallContainers) {
    Res list = Call("ds_list_create");
    EXPECT_EQ(Call("ds_list_write", {&list}).Text(), "2F01000000000000");
    Res stack = Call("ds_stack_create");
    EXPECT_EQ(Call("ds_stack_write", {&stack}).Text(), "6700000000000000");
    Res map = Call("ds_map_create");
    EXPECT_EQ(Call("ds_map_write", {&map}).Text(), "9301000000000000");
    Res priority = Call("ds_priority_create");
    EXPECT_EQ(Call("ds_priority_write", {&priority}).Text(), "F701000000000000");
    Res queue = Call("ds_queue_create");
    EXPECT_EQ(Call("ds_queue_write", {&queue}).Text(), "CB000000000000000000000000000000");
    Call("ds_list_add", {&list, &Real(1)});
    // Header 303, count 1, then the value as kind 0 and the eight bytes of the double 1.0.
    EXPECT_EQ(Call("ds_list_write", {&list}).Text(), "2F0100000100000000000000000000000000F03F");
    Res strings = Call("ds_list_create");
    Call("ds_list_add", {&strings, &Str("abc")});
    EXPECT_EQ(Call("ds_list_write", {&strings}).Text(), "2F01000001000000010000000300000061626"
                                                        "3");
    // A queue after three enqueues and a dequeue writes every slot of its capacity.
    for (int i = 1; i <= 3; ++i)
        Call("ds_queue_enqueue", {&queue, &Real(i)});
    // Moves the head to 1 and leaves the end at 3, so the head field differs from its starting
    // value.
    Call("ds_queue_dequeue", {&queue});
    Hex expected;
    expected.I32(203).I32(3).I32(1).I32(16);
    for (int i = 0; i < 16; ++i)
        expected.I32(0).F64(i == 1 ? 2 : (i == 2 ? 3 : 0));
    // Slots 1 and 2 hold the live values 2 and 3. The dequeued slot 0 and the unused slots 3 to 15
    // are written as the real 0.
    EXPECT_EQ(Call("ds_queue_write", {&queue}).Text(), expected.text);
}

TEST_F(DsText, EveryKindRoundTrips) {
    Res list = Call("ds_list_create");
    TV nested = TV({1.0, 2.0});
    // Makes nested {1, 2, "in"}; outer then becomes {7, nested}, which puts an array two levels
    // deep in the list.
    Array_SetElement(&nested.v, &Str("in"), nullptr, 2);
    TV outer = TV({7.0});
    Array_SetElement(&outer.v, &nested.v, nullptr, 1);
    // The positions matter, as the checks below index these nine values. 1 << 50 does not fit 32
    // bits, so a payload cut to an int32 would change the text.
    Call("ds_list_add", {&list, &Real(-2.5), &Str(""), &Str("text"), &outer, &I32(-7),
                         &I64(1ll << 50), &Bool(true), &Ref(DS_TAG_GRID, 3), &Undefined()});
    Res text = Call("ds_list_write", {&list});
    Res copy = Call("ds_list_create");
    Call("ds_list_read", {&copy, &text});
    // Writing the copy again compares all nine values at once; the checks on the store then
    // confirm the kinds, which equal texts alone would not show.
    EXPECT_EQ(Call("ds_list_write", {&copy}).Text(), text.Text());
    CDS_List* store = g_DsListPool.Get(copy.Index());
    ASSERT_EQ(store->count, 9);
    EXPECT_EQ(store->values[1].Kind(), VALUE_STRING);
    EXPECT_EQ(TextOf(&store->values[2]), "text");
    ASSERT_EQ(store->values[3].Kind(), VALUE_ARRAY);
    RValue* inner = store->values[3].pRefArray->Item(1);
    ASSERT_EQ(inner->Kind(), VALUE_ARRAY);
    EXPECT_EQ(TextOf(inner->pRefArray->Item(2)), "in");
    EXPECT_EQ(store->values[4].v32, -7);
    EXPECT_EQ(store->values[5].Kind(), VALUE_INT64);
    EXPECT_EQ(store->values[6].Kind(), VALUE_BOOL);
    // A reference keeps its tag in the upper 32 bits and the index, here 3, in the lower ones.
    EXPECT_EQ(static_cast<uint64_t>(store->values[7].v64), (uint64_t{DS_TAG_GRID} << 32) | 3);
    EXPECT_EQ(store->values[8].Kind(), VALUE_UNDEFINED);
    EXPECT_NE(store->proxy, nullptr);

    Res map = Call("ds_map_create");
    Call("ds_map_add", {&map, &Str("k"), &outer});
    Call("ds_map_add", {&map, &Real(2), &Str("two")});
    Res mapText = Call("ds_map_write", {&map});
    Res map2 = Call("ds_map_create");
    Call("ds_map_read", {&map2, &mapText});
    // Equal texts need the same entry order as well as the same entries. That holds here with a
    // string key and a real key, but not with array keys.
    EXPECT_EQ(Call("ds_map_write", {&map2}).Text(), mapText.Text());

    Res stack = Call("ds_stack_create");
    Call("ds_stack_push", {&stack, &Real(1), &Str("top")});
    Res stack2 = Call("ds_stack_create");
    // The inner Call's result is a temporary that lives until the whole statement ends, so the
    // pointer taken from it stays valid during the read.
    Call("ds_stack_read", {&stack2, &Call("ds_stack_write", {&stack})});
    EXPECT_EQ(Call("ds_stack_pop", {&stack2}).Text(), "top");

    Res priority = Call("ds_priority_create");
    Call("ds_priority_add", {&priority, &Str("low"), &Real(1)});
    Call("ds_priority_add", {&priority, &Str("high"), &Real(9)});
    Res priority2 = Call("ds_priority_create");
    Call("ds_priority_read", {&priority2, &Call("ds_priority_write", {&priority})});
    EXPECT_EQ(Call("ds_priority_find_max", {&priority2}).Text(), "high");

    Res queue = Call("ds_queue_create");
    // Three values in and one out leave head 1 and end 3, so the copy must restore the head to
    // answer 2 as its first value and 2 as its size.
    Call("ds_queue_enqueue", {&queue, &Real(1), &Real(2), &Real(3)});
    Call("ds_queue_dequeue", {&queue});
    Res queue2 = Call("ds_queue_create");
    Call("ds_queue_read", {&queue2, &Call("ds_queue_write", {&queue})});
    EXPECT_EQ(Call("ds_queue_head", {&queue2}).Num(), 2);
    EXPECT_EQ(Call("ds_queue_size", {&queue2}).Num(), 2);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(DsText, MarksAreNotWrittenAndStructsAreSkipped) {
    Res list = Call("ds_list_create");
    Res map = Call("ds_map_create");
    Call("ds_list_add", {&list, &map});
    // Marks element 0 as a map owned by the list. The text carries the plain index without this
    // mark.
    Call("ds_list_mark_as_map", {&list, &Real(0)});
    VVObjectBase object(0, VALUE_UNSET);
    TV structValue(VALUE_OBJECT, reinterpret_cast<uint64_t>(&object));
    Call("ds_list_add", {&list, &structValue, &Str("after")});
    Res text = Call("ds_list_write", {&list});
    // The struct's kind 6 still goes into the record, but without a payload. The reader meets that
    // kind, logs its own message and goes on at the next value, so the positions do not shift.
    EXPECT_EQ(console.text, "Attempting to WriteValue for unsupported type 6\n");
    Res copy = Call("ds_list_create");
    Call("ds_list_read", {&copy, &text});
    EXPECT_EQ(console.text, "Attempting to WriteValue for unsupported type 6\n"
                            "Attempting to ReadValue for unsupported type 6\n");
    EXPECT_TRUE(IsBool(Call("ds_list_is_map", {&copy, &Real(0)}), false));
    EXPECT_TRUE(Call("ds_list_find_value", {&copy, &Real(1)}).IsUndefined());
    EXPECT_EQ(Call("ds_list_find_value", {&copy, &Real(2)}).Text(), "after");
    // The copy has no map mark, so destroying it must leave the map alive, which the next check
    // confirms.
    Call("ds_list_destroy", {&copy});
    EXPECT_TRUE(IsBool(Call("ds_exists", {&map, &Real(DS_KIND_MAP)}), true));
    // Drops the list's entry for the struct while object still exists. The pools are otherwise
    // emptied in TearDown, after this stack object is gone.
    Call("ds_list_clear", {&list});
}

TEST_F(DsText, OlderFormatsAndTheLegacyFlag) {
    // 302 with an outer count of 1: a plain array; with 2: rows.
    Hex one;
    // One value of kind 2 (array) with outer count 1, length 2 and the reals 4 and 5, which reads
    // as {4, 5}.
    one.I32(302).I32(1).I32(2).I32(1).I32(2).I32(0).F64(4).I32(0).F64(5);
    Res list = Call("ds_list_create");
    Call("ds_list_read", {&list, &one.Value()});
    CDS_List* store = g_DsListPool.Get(list.Index());
    ASSERT_EQ(store->count, 1);
    ASSERT_EQ(store->values[0].Kind(), VALUE_ARRAY);
    RValueArray* array = store->values[0].pRefArray;
    ASSERT_EQ(array->length, 2);
    EXPECT_EQ(array->Item(1)->val, 5);

    Hex rows;
    // Outer count 2, then two rows of length 1, which reads as {{4}, {5}}.
    rows.I32(302).I32(1).I32(2).I32(2).I32(1).I32(0).F64(4).I32(1).I32(0).F64(5);
    Call("ds_list_read", {&list, &rows.Value()});
    // The read replaced the list's contents, so the array pointer has to be fetched again; the
    // list's own store stays in place.
    array = store->values[0].pRefArray;
    ASSERT_EQ(array->length, 2);
    ASSERT_EQ(array->Item(1)->Kind(), VALUE_ARRAY);
    EXPECT_EQ(array->Item(1)->pRefArray->Item(0)->val, 5);

    // 301: arrays are always rows; kinds without a double keep a zero payload.
    Hex first;
    // Four values: the rows {{"r"}}, a bool (13) and an int32 (7) with no payload, and the real 3.
    // The final 3 comes out right only if the reader takes no bytes for the two bare kinds.
    first.I32(301).I32(4).I32(2).I32(1).I32(1).I32(1).Text("r").I32(13).I32(7).I32(0).F64(3);
    Call("ds_list_read", {&list, &first.Value()});
    ASSERT_EQ(store->count, 4);
    EXPECT_EQ(TextOf(store->values[0].pRefArray->Item(0)->pRefArray->Item(0)), "r");
    EXPECT_EQ(store->values[1].Kind(), VALUE_BOOL);
    EXPECT_EQ(store->values[1].val, 0);
    EXPECT_EQ(store->values[2].Kind(), VALUE_INT32);
    EXPECT_EQ(store->values[3].val, 3);

    // The legacy flag: kind, real and string per value; the value is the string.
    Hex legacy;
    // Both values claim kind 0 and the real 9, yet "a" and "" are what the stack gets. The later
    // one is on top, so "" pops first.
    legacy.I32(103).I32(2).I32(0).F64(9).Text("a").I32(0).F64(9).Text("");
    Res stack = Call("ds_stack_create");
    Call("ds_stack_read", {&stack, &legacy.Value(), &Real(1)});
    EXPECT_EQ(Call("ds_stack_pop", {&stack}).Text(), "");
    EXPECT_EQ(Call("ds_stack_pop", {&stack}).Text(), "a");
    Res priority = Call("ds_priority_create");
    Hex pl;
    // The first triple is the priority "p" and the second the value "v", as the two lookups below
    // show.
    pl.I32(501).I32(1).I32(0).F64(1).Text("p").I32(0).F64(1).Text("v");
    Call("ds_priority_read", {&priority, &pl.Value(), &Bool(true)});
    EXPECT_EQ(Call("ds_priority_find_min", {&priority}).Text(), "v");
    EXPECT_EQ(Call("ds_priority_find_priority", {&priority, &Str("v")}).Text(), "p");
}

TEST_F(DsText, LegacyMapText) {
    Res map = Call("ds_map_create");
    // An entry is a kind digit, the key and the value, parted by colons, with commas between
    // entries. Entries with empty or missing fields still count, while a trailing comma or a lone
    // "X" adds none.
    struct Case {
        const char* text;
        int size;
    } cases[] = {{"0:3FF0:40", 1},
                 {"3:6B6579:76616C", 1},
                 {"0:3FF0:40,3:6B:76", 2},
                 {"0:3FF0:40,0:3FF0:4", 2},
                 {"0:3FF0:40,", 1},
                 {"0:", 1},
                 {"0:,", 1},
                 {"1:6162", 1},
                 {"2:3FF", 1},
                 {"0:3FF0:40,X", 1}};
    // One map serves all the cases: a read replaces the earlier entries, otherwise the sizes would
    // add up.
    for (const Case& c : cases) {
        Call("ds_map_read", {&map, &Str(c.text)});
        EXPECT_EQ(Call("ds_map_size", {&map}).Num(), c.size) << c.text;
    }
    Call("ds_map_read", {&map, &Str("0:3FF0:40")});
    // Reals are written from the high byte with trailing zeros left out: 3FF0 is 1.0 and 40 is
    // 2.0. With kind 3 both key and value are strings in hex.
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Real(1)}).Num(), 2);
    Call("ds_map_read", {&map, &Str("3:6B6579:76616C")});
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Str("key")}).Text(), "val");
    Call("ds_map_read", {&map, &Str("0:3FF0:40,3:6B:76")});
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Real(1)}).Num(), 2);
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Str("k")}).Text(), "v");
    // No test for a repeated key: both entries are kept.
    Call("ds_map_read", {&map, &Str("0:3FF0:40,0:3FF0:4010")});
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 2);
    // Lookup finds the first of the two entries, whose value is 2 and not the 4 written as 4010.
    EXPECT_EQ(Call("ds_map_find_value", {&map, &Real(1)}).Num(), 2);
}

TEST_F(DsText, RefusedAndBrokenTexts) {
    Res list = Call("ds_list_create");
    Call("ds_list_add", {&list, &Real(1)});
    // A header the kind does not take leaves the list as it was.
    for (const char* text : {"2F01", "", "zz", "9301000000000000", "2C010000"}) {
        // In turn: a header cut to two bytes, no text, no hex, a map's header (403) and the number
        // 300, below the oldest list format read here, 301.
        Call("ds_list_read", {&list, &Str(text)});
        EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 1) << text;
    }
    // The map is cleared whatever the text.
    Res map = Call("ds_map_create");
    Call("ds_map_add", {&map, &Real(1), &Real(1)});
    // This is a valid empty list record, so its number 303 is what the map refuses.
    Call("ds_map_read", {&map, &Str("2F01000000000000")});
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 0);
    Call("ds_map_add", {&map, &Real(1), &Real(1)});
    Call("ds_map_read", {&map, &Str("x")});
    EXPECT_EQ(Call("ds_map_size", {&map}).Num(), 0);

    // A count the text cannot hold is capped; a truncated value reads as the real 0.
    Hex huge;
    huge.I32(303).I32(0x7FFFFFFF).I32(0).F64(5).I32(1);
    Call("ds_list_read", {&list, &huge.Value()});
    // After the count 16 bytes remain, and a value takes at least the four bytes of its kind, so
    // the count becomes 16 / 4 = 4. The real 5 uses 12 bytes, the string kind the last four, and
    // the other two values have nothing left to read.
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 4);
    EXPECT_EQ(Call("ds_list_find_value", {&list, &Real(0)}).Num(), 5);
    EXPECT_EQ(Call("ds_list_find_value", {&list, &Real(1)}).Text(), "");
    Hex hugeArray;
    // The same cap applies to an array's length: four bytes follow it, so 0x40000000 becomes 1.
    hugeArray.I32(303).I32(1).I32(2).I32(0x40000000).I32(5);
    Call("ds_list_read", {&list, &hugeArray.Value()});
    CDS_List* store = g_DsListPool.Get(list.Index());
    ASSERT_EQ(store->values[0].Kind(), VALUE_ARRAY);
    EXPECT_EQ(store->values[0].pRefArray->length, 1);
    Hex negative;
    // A negative count reads as an empty list; the header is accepted, so the previous contents
    // go.
    negative.I32(303).I32(-5);
    Call("ds_list_read", {&list, &negative.Value()});
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 0);

    // Hex decoding stops at the first pair that is not two hex digits; lowercase decodes.
    Call("ds_list_read", {&list, &Str("2f0100000100000000000000000000000000f03fZZ")});
    EXPECT_EQ(Call("ds_list_find_value", {&list, &Real(0)}).Num(), 1);

    // A queue record whose head and end do not fit its capacity is repaired.
    Hex queueText;
    // End 50 is cut to the capacity 2 and head -3 raised to 0, so both stored strings are live.
    queueText.I32(203).I32(50).I32(-3).I32(2).I32(1).Text("a").I32(1).Text("b");
    Res queue = Call("ds_queue_create");
    Call("ds_queue_read", {&queue, &queueText.Value()});
    CDS_Queue* q = g_DsQueuePool.Get(queue.Index());
    EXPECT_EQ(q->capacity, 2);
    EXPECT_EQ(q->end, 2);
    EXPECT_EQ(q->head, 0);
    EXPECT_EQ(Call("ds_queue_dequeue", {&queue}).Text(), "a");
    Hex backwards;
    // Head 2 lies past end 1 and is pulled back to 1, which leaves an empty queue. The strings
    // read into slots 0 and 2 are outside the live range, and their slots must be zeroed.
    backwards.I32(203).I32(1).I32(2).I32(3).I32(1).Text("a").I32(1).Text("b").I32(1).Text("c");
    Call("ds_queue_read", {&queue, &backwards.Value()});
    EXPECT_EQ(q->head, 1);
    EXPECT_EQ(q->end, 1);
    EXPECT_EQ(q->values[0].v64, 0);
    EXPECT_EQ(q->values[2].v64, 0);
    EXPECT_TRUE(Call("ds_queue_dequeue", {&queue}).IsUndefined());

    // Deeply nested arrays read without unbounded recursion.
    Hex deep;
    // Builds 100000 arrays of length 1, one inside the other, and ends the text without an
    // innermost value.
    deep.I32(303).I32(1);
    for (int i = 0; i < 100000; ++i)
        deep.I32(2).I32(1);
    Call("ds_list_read", {&list, &deep.Value()});
    EXPECT_EQ(Call("ds_list_size", {&list}).Num(), 1);
}

// Found by fuzzing the readers: array keys hash by identity, so a map read back from its own
// text holds the same entries in another order; repeated legacy keys stay two entries, and
// find-next from either lands after the first.
TEST_F(DsText, MapsReadBackWithArrayKeysOrRepeatedKeys) {
    Res map = Call("ds_map_create");
    for (int i = 0; i < 20; ++i) {
        // A fresh array per pass gives 20 distinct keys, even though the map tells arrays apart by
        // identity.
        TV key = TV({static_cast<double>(i)});
        Call("ds_map_add", {&map, &key, &Real(i)});
    }
    Res text = Call("ds_map_write", {&map});
    Res copy = Call("ds_map_create");
    Call("ds_map_read", {&copy, &text});
    EXPECT_EQ(Call("ds_map_size", {&copy}).Num(), 20);
    // Compares lengths because the order may differ: the same entries take the same number of
    // digits in any order.
    EXPECT_EQ(Call("ds_map_write", {&copy}).Text().size(), text.Text().size());

    // The odd-length key 3FF also decodes to 1.0, so the first two entries share a key.
    Call("ds_map_read", {&copy, &Str("0:3FF0:40,0:3FF:4010,1:41:40")});
    EXPECT_EQ(Call("ds_map_size", {&copy}).Num(), 3);
    Res next = Call("ds_map_find_next", {&copy, &Real(1)});
    EXPECT_EQ(next.Num(), 1);
    // The search starts again from the first entry equal to 1, so a second step returns the second
    // 1 again and does not reach the third entry.
    EXPECT_EQ(Call("ds_map_find_next", {&copy, &next}).Num(), 1);
}

TEST_F(DsText, AnArrayInsideItselfIsWrittenOnce) {
    TV array = TV({1.0});
    Array_SetElement(&array.v, &array.v, nullptr, 1);
    Res list = Call("ds_list_create");
    Call("ds_list_add", {&list, &array});
    Hex expected;
    // The outer array has length 2 and holds the real 1; where it meets itself it is written as an
    // array of length 0, which ends the descent.
    expected.I32(303).I32(1).I32(2).I32(2).I32(0).F64(1).I32(2).I32(0);
    EXPECT_EQ(Call("ds_list_write", {&list}).Text(), expected.text);
    // Break the cycle so that the array's references can go.
    RValue_Free(array.v.pRefArray->Item(1));
    // Turns the slot into a plain real, so that releasing the array later finds no reference to
    // itself there.
    array.v.pRefArray->Item(1)->kind = VALUE_REAL;
}

TEST(CStream, FieldsStringsAndHex) {
    CStream s;
    s.WriteInt32(-2);
    s.WriteDouble(1.5);
    s.WriteString("hi");
    s.WriteString(nullptr);
    s.WriteBytes("xyz", 0);
    char* hex = s.ToHex();
    // In order: -2, 1.5, length 2 with "hi", and length 0 for the null string. The zero-length
    // write adds nothing, so the total is 4 + 8 + 6 + 4 = 22 bytes.
    EXPECT_STREQ(hex, "FEFFFFFF000000000000F83F02000000686900000000");
    CStream r;
    r.FromHex(hex);
    // The text from ToHex, like the strings from ReadString, belongs to the caller and is released
    // with MM_FREE.
    MM_FREE(hex);
    EXPECT_EQ(r.Capacity(), 22);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadDouble(), 1.5);
    char* text = r.ReadString();
    EXPECT_STREQ(text, "hi");
    MM_FREE(text);
    // Length 0 reads back as null, not as "", and a read at the end of the data gives 0.
    EXPECT_EQ(r.ReadString(), nullptr);
    EXPECT_EQ(r.ReadInt32(), 0);
    // Origin 2 counts from the end: 22 - 4 = 18. Origin 1 counts from the current position, and a
    // target before the start stops at 0.
    EXPECT_EQ(r.Seek(-4, 2), 18);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(r.Seek(-100, 1), 0);
    // A length whose high bytes are missing reads from the bytes that remain.
    CStream partial;
    // Both bytes go into the length, 0x4103, and no text remains. The result is an empty string,
    // unlike the null for length 0.
    partial.FromHex("0341");
    text = partial.ReadString();
    EXPECT_STREQ(text, "");
    MM_FREE(text);
    CStream cut;
    // Length 10 with two bytes left gives just those two.
    cut.FromHex("0A0000004142");
    text = cut.ReadString();
    EXPECT_STREQ(text, "AB");
    MM_FREE(text);
    CStream empty;
    EXPECT_EQ(empty.ToHex(), nullptr);
    // A single digit is no complete pair, so nothing is decoded.
    empty.FromHex("A");
    EXPECT_EQ(empty.Capacity(), 0);
}

TEST_F(DsText, ZDecompressStreamInflatesLengthPrefixedOrWholeInput) {
    std::string plain;
    // The pattern repeats every 7 * 13 = 91 bytes, so it packs far smaller than its 50000 bytes.
    for (int i = 0; i < 50000; ++i)
        plain += static_cast<char>('a' + i % 7 * (i % 13));
    uLongf size = compressBound(plain.size());
    std::vector<uint8_t> packed(size);
    ASSERT_EQ(
        compress(packed.data(), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
        Z_OK);
    // compress replaced the bound in size with the real packed length; the spare bytes must go
    // before the data is used.
    packed.resize(size);

    CStream prefixed;
    prefixed.WriteInt32(static_cast<int32_t>(size));
    prefixed.WriteBytes(packed.data(), size);
    // A marker after the packed data: reading 77 later shows that the source stopped exactly at
    // the end of the L bytes.
    prefixed.WriteInt32(77);
    prefixed.position = 0;
    CStream* out = ZDecompressStream(&prefixed);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->position, 0);
    // The output buffer may be larger than the plain data, so the comparison uses plain's own
    // length.
    ASSERT_GE(out->Capacity(), static_cast<int64_t>(plain.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), plain.size()), plain);
    EXPECT_EQ(prefixed.ReadInt32(), 77);
    delete out;
    EXPECT_EQ(console.text,
              "ZDecompressStream " + std::to_string(size) + "\nDone ZDecompressStream\n");

    // L = 0: the whole input from byte 0 is the compressed data.
    CStream whole;
    whole.WriteBytes(packed.data(), size);
    whole.WriteInt32(0);
    // Puts the position on the trailing zero, which is then read as L, while the packed data lies
    // before it.
    whole.position = size;
    out = ZDecompressStream(&whole);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), plain.size()), plain);
    EXPECT_EQ(whole.position, whole.Capacity());
    delete out;

    // Corrupt, truncated and over-long inputs answer null.
    packed[size / 2] ^= 0xFF;
    CStream corrupt;
    corrupt.WriteInt32(static_cast<int32_t>(size));
    corrupt.WriteBytes(packed.data(), size);
    corrupt.position = 0;
    EXPECT_EQ(ZDecompressStream(&corrupt), nullptr);
    CStream truncated;
    truncated.WriteInt32(1000000);
    truncated.WriteBytes(packed.data(), 10);
    truncated.position = 0;
    EXPECT_EQ(ZDecompressStream(&truncated), nullptr);
    // Ten bytes follow a length of 1000000; the failed call still consumes them.
    EXPECT_EQ(truncated.Remaining(), 0);
}

} // namespace
