// The text writer: number formats, quoting inside containers, recursion warnings and growth.
#include "object_test_util.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/core/values/visited_set.h"
#include "runner/core/variables/variable_names.h"
#include "tests/support/script_error.h"
#include "value_test_util.h"

#include <limits>

namespace {

using ToStringTest = NamelessValueTest;

// The block is freed also when an error ends the writing.
struct TextBlock {
    char* start = nullptr;
    ~TextBlock() { MM_FREE(start); }
};

std::string Text(const RValue* v, int32_t capacity = 0) {
    TextBlock block;
    if (capacity) block.start = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity), true));
    char* position = block.start;
    // The writer gets the block, position and capacity by address because growing may move the
    // block. With capacity 0 it starts from a null block and makes its own.
    RValue_ToString(&block.start, &position, &capacity, v);
    // A value that writes nothing may leave the block null, which counts as empty text here.
    if (!block.start) return "";
    // The position must end on the terminating zero, which makes position minus start the length
    // of the text.
    EXPECT_EQ(*position, 0);
    return std::string(block.start, static_cast<size_t>(position - block.start));
}

TEST_F(ToStringTest, Numbers) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers lose their decimals only within the int64 range: 1e15 is written bare, while
    // 2^63, the first value beyond it, gets ".00". Negative zero loses its sign.
    const Case cases[] = {
        {2.5, "2.50"},
        {3, "3"},
        {-2.25, "-2.25"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {1e19, "10000000000000000000.00"},
        {9223372036854775808.0, "9223372036854775808.00"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(&Real(c.value)), c.text) << c.value;
}

TEST_F(ToStringTest, OtherKinds) {
    EXPECT_EQ(Text(&I32(-7)), "-7");
    EXPECT_EQ(Text(&I64(-9000000000LL)), "-9000000000");
    EXPECT_EQ(Text(&Bool(true)), "1");
    // A bool holding NaN counts as true and writes 1, while the same double held as a real writes
    // NaN.
    EXPECT_EQ(
        Text(&TV(VALUE_BOOL, std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN()))),
        "1");
    EXPECT_EQ(Text(&Bool(false)), "0");
    EXPECT_EQ(Text(&Ref(0x01000001, 3)), "ref sprite 3");
    EXPECT_EQ(Text(&Ref(0x7F000000, -1)), "ref unknown -1");
    EXPECT_EQ(Text(&Undefined()), "undefined");
    EXPECT_EQ(Text(&Ptr(nullptr)), "null");
    int x;
    char expected[32];
    // The form of %p differs between platforms, so the expected text is made the same way instead
    // of being spelled out.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&x));
    EXPECT_EQ(Text(&Ptr(&x)), expected);
    EXPECT_EQ(Text(&TV(VALUE_OBJECT, 0)), "null");
    EXPECT_EQ(Text(&TV(VALUE_NULL, 0)), "");
    EXPECT_EQ(Text(&TV(VALUE_VEC3, 0)), "");
    EXPECT_EQ(Text(&Str("plain")), "plain");
    EXPECT_EQ(Text(&NullString()), "");
    // This must come before the unset case, to show that none of the kinds above reported an error
    // even where they wrote nothing.
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Text(&Unset()), "");
    EXPECT_EQ(TakeError(), "STRING argument is unset");
}

TEST_F(ToStringTest, ArraysQuoteStringsAndWarnOnRecursion) {
    TV a{1.0, 2.5};
    Array_SetElement(&a, &Str("x"), nullptr, 2);
    TV inner{4.0};
    Array_SetElement(&a, &inner, nullptr, 3);
    // Strings get quotes only inside a container; the same kind of value on its own is written
    // bare.
    EXPECT_EQ(Text(&a), "[ 1,2.50,\"x\",[ 4 ] ]");
    // Now the array contains itself. Only the recurring item is replaced by the warning, and the
    // other items are still written.
    Array_SetElement(&a, &a, nullptr, 4);
    EXPECT_EQ(Text(&a), "[ 1,2.50,\"x\",[ 4 ],\"Warning: recursive array found\" ]");
    // An array value without an array gives the same warning, although nothing recurs.
    EXPECT_EQ(Text(&TV(VALUE_ARRAY, 0)), "\"Warning: recursive array found\"");
    EXPECT_EQ(Text(&EmptyArray()), "[  ]");
    // The warnings belong to the returned text and must not reach the console.
    EXPECT_EQ(console.text, "");
}

// An error that unwinds the writer from inside an array leaves it as it was: strings stand
// unquoted again and the array is no longer taken for one being written.
TEST_F(ToStringTest, AnErrorInsideAnArrayLeavesTheWriterAsItWas) {
    Variable_ResetNameTables(0, 0); // the script runtime is up: errors are thrown
    TV a = EmptyArray();
    Array_SetElement(&a, &Str("x"), nullptr, 0);
    Array_SetElement(&a, &Unset(), nullptr, 1);
    // The error is thrown after "x" has been written, while quoting is on and the array is marked
    // as being written. These are the two states checked below.
    EXPECT_EQ(ScriptError_Of([&] { Text(&a); }), "STRING argument is unset");
    // Quotes around this text would mean that the quoting state had outlived the error.
    EXPECT_EQ(Text(&Str("plain")), "plain");
    // Replacing the unset item lets the same array be written again; a mark left on it would give
    // the recursion warning instead.
    Array_SetElement(&a, &Real(2), nullptr, 1);
    EXPECT_EQ(Text(&a), "[ \"x\",2 ]");
    Variable_FreeNameTables();
}

TEST_F(ToStringTest, StructsInTheVisitedSetWarn) {
    VVObjectBase* s = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TV value(VALUE_OBJECT, reinterpret_cast<uint64_t>(s));
    // Without a callable toString a struct writes nothing.
    EXPECT_EQ(Text(&value), "");
    // Adding the struct by hand puts the writer in the state it would meet on reaching a struct
    // that it is already writing.
    VisitedSet_Add(s);
    EXPECT_EQ(Text(&value), "\"Warning: recursive struct found\"");
    VisitedSet_Remove(s);
    // The struct is no longer in the set, so this second removal is the one that puts the message
    // on the console.
    VisitedSet_Remove(s);
    EXPECT_EQ(console.text, "This should not happen\n");
    DestroyObject(s);
}

TEST_F(ToStringTest, AStructsOwnTextStandsUnquotedInsideAnArray) {
    TV value;
    VVObjectBase* s = Struct_CreateValue(&value);
    Struct_InitObject(&value);
    s->AddReal("a", 1, 7);
    TV a = EmptyArray();
    Array_SetElement(&a, &value, nullptr, 0);
    // The struct's text goes in as it stands, whereas a string item of the array would be quoted.
    EXPECT_EQ(Text(&a), "[ { a : 1 } ]");
    DestroyObject(s);
}

TEST_F(ToStringTest, BlockGrowsAndKeepsEarlierText) {
    TV a = EmptyArray();
    // The items come to 1293 characters in all, so a block that starts at 8 bytes has to grow.
    for (int32_t i = 0; i < 200; ++i)
        Array_SetElement(&a, &Real(i + 0.5), nullptr, i);
    std::string text = Text(&a, 8);
    // The start of the text was written before the block grew, so it survives only if growing
    // carries the old content over.
    EXPECT_EQ(text.substr(0, 16), "[ 0.50,1.50,2.50");
    EXPECT_EQ(text.substr(text.size() - 9), ",199.50 ]");
}

} // namespace
