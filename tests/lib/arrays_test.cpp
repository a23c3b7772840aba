// The array built-ins: creation and indexed access in one and two dimensions with their error
// texts, growth and shrinking, copies, order, sets, the functional family, searches and the
// refusal of immutable arrays.
#include "runner/code/builtins/builtin_args.h"
#include "runner/core/util/random.h"
#include "runner/core/values/counted_string.h"
#include "runner/lib/arrays/array_direct.h"
#include "tests/lib/lib_test_util.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the array built-ins by name and compares the text of their results, the arrays they change
// and the error they leave behind. Native callbacks are registered as script functions in SetUp
// and handed to the built-ins that take a function. Two globals link callbacks and tests: Recorder
// and Sum append their arguments to g_calls, and Shrinker empties the array behind g_target, which
// must be set before it runs. TakeError also clears the error, so each failing call is followed by
// its own check.
std::vector<std::string> g_calls;
// Points into a local TV of the running test, so a test that sets it puts it back to null before
// that local goes away.
RValue* g_target = nullptr; // the array a callback changes

// Any kind but VALUE_REAL becomes NaN, so a callback handed the wrong argument produces a visibly
// wrong number instead of one that passes for 0.
double NumberArg(RValue* args, int32_t i) {
    return args[i].Kind() == VALUE_REAL ? args[i].val : std::nan("");
}

// Formats one call as its argument list, for example "(2, 1)" for element 2 at index 1, and leaves
// the result untouched.
void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::string text = "(";
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? ", " : "") + Show(&args[i]);
    g_calls.push_back(text + ")");
}
// Argument 0 is the index when array_create_ext calls this, which gives [0, 2, 4] for three cells,
// and the element when array_map does.
void Double(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, NumberArg(args, 0) * 2);
}
void IsEven(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetBool(result, static_cast<int64_t>(NumberArg(args, 0)) % 2 == 0);
}
// The arguments are the running total, the element and its index. The index is logged but not
// added, so "(3, 3, 2)" returns 6.
void Sum(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    Recorder(result, self, other, argc, args);
    Result_SetReal(result, NumberArg(args, 0) + NumberArg(args, 1));
}
// The result is positive when the second argument is larger, which puts the larger value first:
// comparing 1 with 3 gives 2, so 3 goes ahead of 1.
void Descending(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, NumberArg(args, 1) - NumberArg(args, 0));
}
// Empties the target array through array_resize, then answers true.
void Shrinker(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t, RValue*) {
    int32_t index = -1;
    // Resizing through the registered built-in takes the same path a script callback would take
    // while the outer built-in is still walking the array.
    Function_Find("array_resize", &index);
    RValue zero{};
    RValue* args[] = {g_target, &zero};
    RValue ignored{};
    Builtin_Call(self, other, &ignored, 2, index, args);
    Result_SetBool(result, true);
}

class ArraysTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        // g_calls is global and keeps its entries between tests, so it has to be emptied here for
        // the recorded lists to match exactly.
        g_calls.clear();
        recorder = AddFunction("test_recorder", Recorder);
        twice = AddFunction("test_double", Double);
        even = AddFunction("test_even", IsEven);
        sum = AddFunction("test_sum", Sum);
        descending = AddFunction("test_descending", Descending);
        shrinker = AddFunction("test_shrinker", Shrinker);
    }
    TV recorder, twice, even, sum, descending, shrinker;
};

TEST_F(ArraysTest, CreationAndLengths) {
    EXPECT_EQ(Text("array_create", 3), "[0, 0, 0]");
    EXPECT_EQ(Text("array_create", 3, "x"), "['x', 'x', 'x']");
    EXPECT_EQ(Text("array_create", -1), "[]");
    EXPECT_EQ(Text("array_create_ext", 3, twice), "[0, 2, 4]");
    EXPECT_EQ(Text("array_create_ext", 0, twice), "[]");
    // The nested array is [[1, 2], 3]. Entry 1 is a plain number and -1 and 5 lie outside, yet the
    // row length is 0 for each of them and no error is raised, as the last check of this test
    // confirms.
    TV nested = Arr(Arr(1, 2), 3);
    EXPECT_EQ(Number("array_length", nested), 2);
    EXPECT_EQ(Number("array_length_1d", 5), 0);
    EXPECT_EQ(Number("array_length_2d", nested, 0), 2);
    for (int index : {1, -1, 5})
        EXPECT_EQ(Number("array_length_2d", nested, index), 0) << index;
    EXPECT_EQ(Number("array_height_2d", nested), 2);
    EXPECT_EQ(Number("array_height_2d", nested, 1), 0);
    EXPECT_EQ(Text("array_first", EmptyArray()), "undefined");
    EXPECT_EQ(Text("array_last", Arr(1, 2)), "2");
    EXPECT_EQ(Text("array_first", Arr(1, 2)), "1");
    // The stamp set here is global, and an array created afterwards takes it over as its own
    // ownerStamp.
    Call("@@array_set_owner@@", 1234);
    EXPECT_EQ(g_ArrayOwnerStamp, 1234);
    EXPECT_EQ(Call("array_create", 1)->pRefArray->ownerStamp, 1234);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ArraysTest, GetAndSetWithTheirErrors) {
    TV a = Arr(10, 20);
    EXPECT_EQ(Text("array_get", a, 1), "20");
    Call("array_get", a, 2);
    EXPECT_EQ(TakeError(), "array_get :: Index [2] out of range [2]");
    Call("array_get", a, -1);
    EXPECT_EQ(TakeError(), "array_get :: Index [-1] out of range [2]");
    Call("array_get", 5, 0);
    EXPECT_EQ(TakeError(), "array_get :: argument 0 is not an array 0(00000000)");
    // The number after the text follows the kind of the bad argument: the real 5 reports 0 and the
    // string reports 1.
    Call("array_get", "s", 0);
    EXPECT_EQ(TakeError(), "array_get :: argument 0 is not an array 1(00000001)");

    // Writing past the end grows the array: index 4 on two elements gives length 5, with 0 in the
    // skipped cells 2 and 3. The next error therefore reports a range of 5.
    Call("array_set", a, 4, 5);
    EXPECT_EQ(Show(a), "[10, 20, 0, 0, 5]");
    Call("array_set", a, -1, 5);
    EXPECT_EQ(TakeError(), "array_set :: variable Index [-1] out of range [5]");
    Call("array_set", a, 1);
    EXPECT_EQ(TakeError(), "array_set :: takes 3 arguments");
    Call("array_set", 5, 1, 1);
    EXPECT_EQ(TakeError(), "array_set :: argument 0 is not an array");

    TV one = Arr(1);
    // The post form returns the value that was replaced, the pre form the value just written.
    EXPECT_EQ(Text("array_set_post", one, 0, 9), "1");
    EXPECT_EQ(Show(one), "[9]");
    EXPECT_EQ(Text("array_set_pre", one, 0, 7), "7");
    EXPECT_EQ(Show(one), "[7]");
    // Unlike array_set, the post form does not grow a one-dimensional array: index 1 on length 1
    // is an error and the element stays 7.
    Call("array_set_post", one, 1, 9);
    EXPECT_EQ(TakeError(), "array_set_post :: variable Index [1] out of range [1]");
    EXPECT_EQ(Show(one), "[7]");
    Call("array_set_post", 3, 0, 9);
    EXPECT_EQ(TakeError(), "trying to index a variable which is not an array");
    Call("array_set_pre", 3, 0, 9);
    EXPECT_EQ(TakeError(), "array_set_pre :: argument 0 is not an array");
    Call("array_set_pre", one, 0);
    EXPECT_EQ(TakeError(), "array_set_pre :: takes 3 arguments");
    Call("array_set_pre", one, -2, 1);
    EXPECT_EQ(TakeError(), "array_set_pre :: variable Index [-2] out of range [1]");
}

TEST_F(ArraysTest, ReferencesToElementCells) {
    TV grid = Arr(1, 2);
    // The third argument asks for a pointer to the cell instead of its value. The number 1 held
    // there is lost, because the cell is turned into an empty array.
    const RValue* reference = Call("array_get", grid, 0, true);
    ASSERT_EQ(reference->Kind(), VALUE_PTR);
    EXPECT_EQ(Show(grid), "[[], 2]"); // the element was made an array
    // Wrapped as a VALUE_PTR, the cell can stand in for an array argument, so the write below
    // lands inside grid and not in a copy.
    TV ref(VALUE_PTR, reinterpret_cast<uint64_t>(reference->ptr));
    Call("array_set", ref, 1, 5);
    EXPECT_EQ(Show(grid), "[[0, 5], 2]");
    EXPECT_EQ(Text("array_get", ref, 1), "5");
    EXPECT_EQ(TakeError(), "");

    TV result = Real(3);
    EXPECT_EQ(Show(Array_GetDirect(&result.v, &grid.v, 1, false)), "2");
    // Called directly, the getter answers undefined for a non-array and raises nothing, while the
    // array_get built-in reports an error. An index out of range is still reported, under the name
    // array_get.
    TV number = Real(4);
    EXPECT_EQ(Show(Array_GetDirect(&result.v, &number.v, 0, false)), "undefined");
    EXPECT_EQ(TakeError(), "");
    Array_GetDirect(&result.v, &grid.v, 9, false);
    EXPECT_EQ(TakeError(), "array_get :: Index [9] out of range [2]");
}

TEST_F(ArraysTest, TwoDimensionalAccess) {
    TV a = EmptyArray();
    // Both levels are created on demand: the outer array grows to two cells, and cell 1 becomes a
    // row of three with 7 at the end.
    Call("array_set_2D", a, 1, 2, 7);
    EXPECT_EQ(Show(a), "[0, [0, 0, 7]]");
    EXPECT_EQ(Text("array_get_2D", a, 1, 2), "7");
    // Pre returns the new 4. Post then writes 5 and returns the 4 that pre had left there.
    EXPECT_EQ(Text("array_set_2D_pre", a, 1, 0, 4), "4");
    EXPECT_EQ(Text("array_set_2D_post", a, 1, 0, 5), "4");
    EXPECT_EQ(Show(a), "[0, [5, 0, 7]]");
    EXPECT_EQ(TakeError(), "");

    // The rows run one after another on the same array, [0, [5, 0, 7]], and none of them may
    // change it. Entry 0 is a number and entry 5 does not exist, which gives the same message,
    // while the range of 3 is the length of the row.
    const struct {
        const char* name;
        int i, j;
        const char* error;
    } errors[] = {
        {"array_get_2D", 0, 0, "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", 5, 0, "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", 1, 5, "array_get_2d :: variable Index [5] out of range [3]"},
        {"array_set_2D", -1, 0, "array_set_2D :: first referenced entry is not an array"},
        {"array_set_2D_pre", -1, 0, "array_set_2D_pre :: first referenced entry is not an array"},
        {"array_set_2D", 1, -1, "array_set_2d :: variable Index [-1] out of range [3]"},
        {"array_set_2D_pre", 1, -1, "array_set_2d_pre :: variable Index [-1] out of range [3]"},
    };
    for (const auto& e : errors) {
        // The getter takes no value, so the extra argument goes to the writers alone.
        if (std::string(e.name) == "array_get_2D")
            Call(e.name, a, e.i, e.j);
        else
            Call(e.name, a, e.i, e.j, 1);
        EXPECT_EQ(TakeError(), e.error) << e.name << " " << e.i << " " << e.j;
    }
    // post reads the old element (0 past the end), writes, then reports.
    EXPECT_EQ(Text("array_set_2D_post", a, 1, 5, 8), "0");
    EXPECT_EQ(TakeError(), "array_set_2d_post :: variable Index [5] out of range [3]");
    // The reported range of 3 is the row length before the write. The write at index 5 then grew
    // the row to 6 and filled cells 3 and 4 with 0.
    EXPECT_EQ(Show(a), "[0, [5, 0, 7, 0, 0, 8]]");

    Call("array_get_2D", a, 1);
    EXPECT_EQ(TakeError(), "array_get_2D :: takes 3 arguments");
    // Two things are wrong here, a number in place of the array and a missing index, and the array
    // check is the one that is reported.
    Call("array_get_2D", 4, 1);
    EXPECT_EQ(TakeError(), "array_get_2D :: argument 0 is not an array");
    Call("array_set_2D", a, 1, 1);
    EXPECT_EQ(TakeError(), "array_set_2d :: takes 4 arguments");
    Call("array_set_2D_post", a, 1, 1);
    EXPECT_EQ(TakeError(), "array_set_2d_post :: takes 4 arguments");
    Call("array_set_2D_pre", 2, 1, 1, 1);
    EXPECT_EQ(TakeError(), "array_set_2d_pre :: argument 0 is not an array");
}

// The two-dimensional writers fetch the row with the array's own stamp, so a shared array is
// written in place and every holder sees the change.
TEST_F(ArraysTest, TwoDimensionalWritesNeverCopyTheTarget) {
    TV a = Arr(Arr(1, 2));
    // The array's stamp 3 differs from the global stamp 9 set below, so the caller does not count
    // as its owner. A write that copied on a mismatch would leave other at [[1, 2]].
    a.v.pRefArray->ownerStamp = 3;
    TV other;
    RValue_Copy(&other.v, &a.v);
    g_ArrayOwnerStamp = 9;
    Call("array_set_2D", a, 0, 1, 5);
    // The global stamp must still be 9 after the call, or later writes would run under the wrong
    // owner.
    EXPECT_EQ(g_ArrayOwnerStamp, 9);
    EXPECT_EQ(other.v.pRefArray, a.v.pRefArray);
    EXPECT_EQ(Show(other), "[[1, 5]]");
    Call("array_push", a, 6);
    EXPECT_EQ(Show(other), "[[1, 5], 6]");
    EXPECT_EQ(g_ArrayOwnerStamp, 9);
}

TEST_F(ArraysTest, ResizePushPopShiftInsertDelete) {
    TV shared = Str("shared");
    TV a = Arr(1, shared, 3);
    // One reference belongs to the local and one to the array cell, so the count falls to 1 once
    // the cell is cut off.
    EXPECT_EQ(shared.v.pRefString->count, 2);
    Call("array_resize", a, 1);
    EXPECT_EQ(shared.v.pRefString->count, 1); // removed cells are released
    // Growing again fills with 0 and does not bring back the old elements; a negative length, as
    // below, empties the array.
    Call("array_resize", a, 3);
    EXPECT_EQ(Show(a), "[1, 0, 0]");
    Call("array_resize", a, -4);
    EXPECT_EQ(Show(a), "[]");

    TV b = Arr(1);
    Call("array_push", b, 2, "x");
    EXPECT_EQ(Show(b), "[1, 2, 'x']");
    EXPECT_EQ(Text("array_pop", b), "'x'");
    EXPECT_EQ(Text("array_shift", b), "1");
    EXPECT_EQ(Show(b), "[2]");
    EXPECT_EQ(Text("array_pop", EmptyArray()), "undefined");
    EXPECT_EQ(Text("array_shift", EmptyArray()), "undefined");

    // A negative index counts from the end, so -1 on three elements is index 2 and 9 lands before
    // the 3. At -10 it stops at the start, and at 5 the gap is padded with 0.
    const struct {
        int index;
        const char* expected;
    } inserts[] = {{-1, "[1, 2, 9, 3]"},
                   {5, "[1, 2, 3, 0, 0, 9]"},
                   {-10, "[9, 1, 2, 3]"},
                   {3, "[1, 2, 3, 9]"},
                   {1, "[1, 9, 2, 3]"}};
    for (const auto& c : inserts) {
        TV c3 = Arr(1, 2, 3);
        Call("array_insert", c3, c.index, 9);
        EXPECT_EQ(Show(c3), c.expected) << c.index;
    }
    TV several = Arr(1, 2, 3);
    Call("array_insert", several, 1, 8, 9);
    EXPECT_EQ(Show(several), "[1, 8, 9, 2, 3]");
    Call("array_insert", several, 1);
    EXPECT_EQ(TakeError(), "array_insert :: takes at least 3 arguments.");

    // A negative count deletes backwards from the index: {3, -2} removes indices 3 and 2, that is
    // 4 and 3. Index 10 deletes nothing forwards, but backwards it starts at the last element.
    // Fractions are dropped, so {2.7, 1.9} means index 2 and count 1.
    const struct {
        double index, count;
        const char* expected;
    } deletes[] = {{1, 2, "[1, 4, 5]"},        {3, -2, "[1, 2, 5]"},
                   {-1, 1, "[1, 2, 3, 4]"},    {0, 100, "[]"},
                   {10, 1, "[1, 2, 3, 4, 5]"}, {10, -2, "[1, 2, 3]"},
                   {-100, 1, "[2, 3, 4, 5]"},  {2.7, 1.9, "[1, 2, 4, 5]"}};
    for (const auto& c : deletes) {
        TV five = Arr(1, 2, 3, 4, 5);
        Call("array_delete", five, c.index, c.count);
        EXPECT_EQ(Show(five), c.expected) << c.index << " " << c.count;
    }
    Call("array_delete", several, 1);
    EXPECT_EQ(TakeError(), "array_delete :: takes 3 arguments.");
}

TEST_F(ArraysTest, CopyWithinAndBetweenArrays) {
    TV a = Arr(1, 2, 3, 4);
    Call("array_copy", a, 1, a, 0, 3);
    EXPECT_EQ(Show(a), "[1, 1, 2, 3]");
    TV b = Arr(1, 2, 3, 4);
    // The expected result follows from copying the last element first: cell 2 takes the 4 from
    // cell 3, then cell 1 takes it from cell 2 and cell 0 from cell 1. The same order is what
    // keeps the shift to the right above intact.
    Call("array_copy", b, 0, b, 1, 3);
    EXPECT_EQ(Show(b), "[4, 4, 4, 4]");
    TV empty = EmptyArray();
    Call("array_copy", empty, 2, Arr(7, 8), 0, 2);
    EXPECT_EQ(Show(empty), "[0, 0, 7, 8]");
    TV backwards = EmptyArray();
    // Source index -1 is the last element and count -2 reads backwards from it, so 3 and then 2
    // are written forwards from cell 0.
    Call("array_copy", backwards, 0, Arr(1, 2, 3), -1, -2);
    EXPECT_EQ(Show(backwards), "[3, 2]");
    TV tail = Arr(1, 2, 3);
    // A negative target index also counts from the end, so -1 on three elements overwrites cell 2.
    Call("array_copy", tail, -1, Arr(9), 0, 1);
    EXPECT_EQ(Show(tail), "[1, 2, 9]");
    TV grow = Arr(1, 2);
    Call("array_copy", grow, 1, grow, 0, 2); // grows the array it reads from
    EXPECT_EQ(Show(grow), "[1, 1, 2]");
    EXPECT_EQ(TakeError(), "");
    Call("array_copy", a, 0, a, 0);
    EXPECT_EQ(TakeError(), "array_copy :: takes 5 arguments");
    Call("array_copy", a, 0, 5, 0, 1);
    EXPECT_EQ(TakeError(), "array_copy :: argument 2 is not an array");
}

TEST_F(ArraysTest, EqualsComparesNestedArraysWithTheEpsilon) {
    EXPECT_EQ(Text("array_equals", Arr(1, Arr(2, 3)), Arr(1, Arr(2, 3))), "true");
    EXPECT_EQ(Text("array_equals", Arr(1, Arr(2, 3)), Arr(1, Arr(2, 4))), "false");
    EXPECT_EQ(Text("array_equals", Arr(1, 2), Arr(1)), "false");
    EXPECT_EQ(Text("array_equals", Arr(1), Arr(1.000001)), "true");
    EXPECT_EQ(Text("array_equals", Arr("a"), Arr("a")), "true");
    // Arrays that hold themselves compare without end.
    TV a = Arr(0), b = Arr(0);
    // Each array becomes its own single element, so a compare that simply descended would not
    // return. Two separate cycles of the same shape count as equal, and so does an array compared
    // with itself.
    RValue_Copy(a.v.pRefArray->Item(0), &a.v);
    RValue_Copy(b.v.pRefArray->Item(0), &b.v);
    EXPECT_EQ(Text("array_equals", a, b), "true");
    EXPECT_EQ(Text("array_equals", a, a), "true");
    // The cycle has to be broken by hand, since an array holding a reference to itself would never
    // drop to a count of zero.
    RValue_Free(a.v.pRefArray->Item(0));
    RValue_Free(b.v.pRefArray->Item(0));
    // The cell is marked as a plain number so that it no longer stands for the reference just
    // released when the array is destroyed.
    a.v.pRefArray->Item(0)->kind = VALUE_REAL;
    b.v.pRefArray->Item(0)->kind = VALUE_REAL;
    EXPECT_EQ(TakeError(), "");
    Call("array_equals", Arr(1));
    EXPECT_EQ(TakeError(), "array_equals :: takes 2 arguments");
}

TEST_F(ArraysTest, SortByOrderAndByFunction) {
    TV a = Arr(3, 1, 2);
    Call("array_sort", a, Bool(true));
    EXPECT_EQ(Show(a), "[1, 2, 3]");
    Call("array_sort", a, Bool(false));
    EXPECT_EQ(Show(a), "[3, 2, 1]");
    TV b = Arr(1, 3, 2);
    // Here a function takes the place of the boolean order flag and decides the order through the
    // sign of its result.
    Call("array_sort", b, descending);
    EXPECT_EQ(Show(b), "[3, 2, 1]");
    TV words = Arr("pear", "apple", "fig");
    Call("array_sort", words, Bool(true));
    EXPECT_EQ(Show(words), "['apple', 'fig', 'pear']");

    // A fixed seed makes a failure repeatable. Far more values are drawn than the bound of 100, so
    // the sort meets many equal keys.
    Random_SetSeed(1);
    TV many = EmptyArray();
    Array_SetLength(many.v.pRefArray, 1000);
    std::vector<double> expected;
    for (int32_t i = 0; i < 1000; ++i) {
        double d = Random_Int(100);
        // Writing val alone is enough because the cells added by Array_SetLength are already
        // numbers.
        many.v.pRefArray->Item(i)->val = d;
        expected.push_back(d);
    }
    std::sort(expected.begin(), expected.end());
    Call("array_sort", many, Bool(true));
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(many.v.pRefArray->Item(i)->val, expected[size_t(i)]) << i;

    // Undefined cells cannot be ordered; the sort ends and keeps every element.
    TV mixed = Arr(3, Undefined(), 1, Undefined(), 2);
    Call("array_sort", mixed, Bool(true));
    std::string text = Show(mixed);
    // The text "undefined" contains one 'u' and the numbers contain none, so a count of 2 shows
    // that both undefined cells survived. The order of the numbers is left unchecked.
    EXPECT_EQ(std::count(text.begin(), text.end(), 'u'), 2) << text;
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ArraysTest, ComparatorThatEmptiesTheArray) {
    TV shared = Str("kept");
    // The string is held by the local and by the array. A final count of 1 shows that a sort
    // interrupted this way neither kept a reference nor released one twice.
    TV a = Arr(shared, 2, 1);
    g_target = &a.v;
    Call("array_sort", a, shrinker);
    g_target = nullptr;
    EXPECT_EQ(Show(a), "[]");
    EXPECT_EQ(shared.v.pRefString->count, 1);
}

TEST_F(ArraysTest, ShuffleAndReverse) {
    TV a = Arr(1, 2, 3, 4, 5, 6, 7, 8);
    const RValue* shuffled = Call("array_shuffle", a);
    std::vector<double> values;
    for (int32_t i = 0; i < shuffled->pRefArray->length; ++i)
        values.push_back(shuffled->pRefArray->Item(i)->val);
    // The shuffled order is not fixed, so the values are sorted to check that none was lost or
    // doubled. The source array itself must stay as it was.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Show(a), "[1, 2, 3, 4, 5, 6, 7, 8]");
    // Offset 2 and length 3 let indices 2 to 4 move, so the text is compared at both ends and the
    // middle is left open.
    Call("array_shuffle_ext", a, 2, 3);
    std::string text = Show(a);
    EXPECT_EQ(text.substr(0, 7), "[1, 2, ");
    EXPECT_EQ(text.substr(text.size() - 8), "6, 7, 8]") << text;

    TV r = Arr(1, 2, 3, 4);
    EXPECT_EQ(Text("array_reverse", r), "[4, 3, 2, 1]");
    EXPECT_EQ(Text("array_reverse", r, 1, 2), "[3, 2]");
    // The range starts at the last element and runs backwards, reading 4 and 3, and reversing that
    // gives [3, 4].
    EXPECT_EQ(Text("array_reverse", r, -1, -2), "[3, 4]");
    // The _ext form reverses in place and returns the number of elements in the range, where
    // array_reverse returns a new array.
    EXPECT_EQ(Number("array_reverse_ext", r), 4);
    EXPECT_EQ(Show(r), "[4, 3, 2, 1]");
    EXPECT_EQ(Number("array_reverse_ext", r, 1, 2), 2);
    EXPECT_EQ(Show(r), "[4, 2, 3, 1]");
    EXPECT_EQ(Number("array_reverse_ext", EmptyArray(), 0, -1), 0);
}

TEST_F(ArraysTest, SetOperationsByHash) {
    EXPECT_EQ(Text("array_concat", Arr(1), Arr(2, 3), EmptyArray()), "[1, 2, 3]");
    EXPECT_EQ(Text("array_union", Arr(1, 2), Arr(2, 3, 1)), "[1, 2, 3]");
    EXPECT_EQ(Text("array_unique", Arr(1, "1", 1, 2)), "[1, '1', 2]");
    EXPECT_EQ(Text("array_unique", Arr(0.0, -0.0)), "[0, -0]"); // different payloads
    // Walking back from the end reads 3, 1, 2, 1, and the first occurrence met on that walk is the
    // one kept.
    EXPECT_EQ(Text("array_unique", Arr(1, 2, 1, 3), -1, -4), "[3, 1, 2]");
    // The result follows the order of the first array and drops its duplicates, so the repeated 2
    // appears once. With more arrays, a value must be in each of them.
    EXPECT_EQ(Text("array_intersection", Arr(1, 2, 2, 3), Arr(2, 3, 4)), "[2, 3]");
    EXPECT_EQ(Text("array_intersection", Arr(1, 2, 3), Arr(2, 3), Arr(3, 2, 2)), "[2, 3]");
    EXPECT_EQ(Text("array_intersection", Arr(1, 2), Arr(2), Arr(1)), "[]");
    // The unique values are moved to the front and their number is returned, but the length stays
    // 5, so the old 1 and 3 remain in cells 3 and 4.
    TV u = Arr(1, 1, 2, 1, 3);
    EXPECT_EQ(Number("array_unique_ext", u), 3);
    EXPECT_EQ(Show(u), "[1, 2, 3, 1, 3]");
    EXPECT_EQ(TakeError(), "");
    const char* needTwo[] = {"array_concat", "array_union", "array_intersection"};
    for (const char* name : needTwo) {
        Call(name, Arr(1));
        EXPECT_EQ(TakeError(), std::string(name) + " :: needs at least 2 arguments to operate on");
        // A bad argument still yields an empty array as the result, next to the error that gives
        // its position.
        EXPECT_EQ(Text(name, Arr(1), 5), "[]");
        EXPECT_EQ(TakeError(), std::string(name) + " :: argument 1 is not an array");
    }
}

TEST_F(ArraysTest, FunctionalFamily) {
    TV a = Arr(1, 2, 3, 4);
    // Offset 1 and length 2 visit the elements 2 and 3, and the callback receives the element
    // first and its index in the whole array second.
    Call("array_foreach", a, recorder, 1, 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"(2, 1)", "(3, 2)"}));
    EXPECT_EQ(Text("array_map", Arr(1, 2, 3), twice, -1, -2), "[6, 4]");
    EXPECT_EQ(Text("array_filter", a, even), "[2, 4]");
    EXPECT_EQ(Text("array_filter", a, even, -1, -4), "[4, 2]");
    EXPECT_EQ(Number("array_find_index", a, even), 1);
    EXPECT_EQ(Number("array_find_index", Arr(1, 3), even), -1);
    EXPECT_EQ(Text("array_any", Arr(1, 3, 4), even), "true");
    EXPECT_EQ(Text("array_any", EmptyArray(), even), "false");
    EXPECT_EQ(Text("array_all", Arr(2, 4), even), "true");
    EXPECT_EQ(Text("array_all", Arr(2, 3), even), "false");
    EXPECT_EQ(Text("array_all", EmptyArray(), even), "true");
    // Copying ends at the 5, so the 6 behind it is left out although it would pass; array_filter
    // would have kept it.
    EXPECT_EQ(Text("array_copy_while", Arr(2, 4, 5, 6), even), "[2, 4]");

    TV m = Arr(1, 2, 3);
    EXPECT_EQ(Number("array_map_ext", m, twice, 1), 2);
    EXPECT_EQ(Show(m), "[1, 4, 6]");
    // The kept elements 2 and 4 are packed into the front and counted, while the cells behind them
    // keep their old 3 and 4.
    TV f = Arr(1, 2, 3, 4);
    EXPECT_EQ(Number("array_filter_ext", f, even), 2);
    EXPECT_EQ(Show(f), "[2, 4, 3, 4]");

    // The entries left by the array_foreach call above would otherwise precede those of the
    // reduction.
    g_calls.clear();
    // Without an initial value the first element becomes the running total and the calls start at
    // index 1: 1 + 2 = 3, then 3 + 3 = 6.
    EXPECT_EQ(Number("array_reduce", Arr(1, 2, 3), sum), 6);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"(1, 2, 1)", "(3, 3, 2)"}));
    EXPECT_EQ(Number("array_reduce", Arr(1, 2, 3), sum, 10), 16);
    EXPECT_EQ(Number("array_reduce", EmptyArray(), sum, 10), 10);
    // The initial value comes before offset and length, so this starts from 0 and adds 3 and then
    // 2 from the end.
    EXPECT_EQ(Number("array_reduce", Arr(1, 2, 3), sum, 0, -1, -2), 5);
    EXPECT_EQ(TakeError(), "");
    Call("array_reduce", EmptyArray(), sum);
    EXPECT_EQ(TakeError(), "array_reduce :: called with both empty array and no initial value");
    Call("array_map", a);
    EXPECT_EQ(TakeError(), "array_map : requires at least 2 arguments");
    Call("array_foreach", a, "nope");
    EXPECT_EQ(TakeError(), "array_foreach :: argument 1 is neither a method or a function");
}

// A function that empties the array it walks ends the walk instead of reading past it.
TEST_F(ArraysTest, WalkStopsWhenTheFunctionShrinksTheArray) {
    TV a = Arr(1, 2, 3);
    g_target = &a.v;
    // Shrinker accepts the first element, but by then the array is empty and there is nothing left
    // to copy into the result.
    EXPECT_EQ(Text("array_filter", a, shrinker), "[]");
    TV b = Arr(1, 2, 3);
    g_target = &b.v;
    EXPECT_EQ(Number("array_map_ext", b, shrinker), 1); // its one call
    g_target = nullptr;
    EXPECT_EQ(Show(b), "[]");
}

TEST_F(ArraysTest, ContainsAndGetIndex) {
    EXPECT_EQ(Text("array_contains", Arr(1, 2), 1.000001), "true");
    EXPECT_EQ(Text("array_contains", Arr(1, 2), 3), "false");
    EXPECT_EQ(Text("array_contains", Arr(1, 2), 1, 1), "false");
    // The backward search meets the 5 at index 2 first, while the forward search below finds the
    // one at index 0. Both report the position in the whole array.
    EXPECT_EQ(Number("array_get_index", Arr(5, 6, 5), 5, -1, -3), 2);
    EXPECT_EQ(Number("array_get_index", Arr(5, 6, 5), 5), 0);
    EXPECT_EQ(Number("array_get_index", Arr(5, 6, 5), 7), -1);
    // With the flag set, the expected answers match a count of cells that equal some wanted value,
    // compared with the number of wanted values. [1, 1] has two such cells for two values, [1, 2,
    // 3, 1] has three, and an empty list of wanted values needs none.
    EXPECT_EQ(Text("array_contains_ext", Arr(1, 1), Arr(1, 2), Bool(true)), "true");
    EXPECT_EQ(Text("array_contains_ext", Arr(1, 2, 3, 1), Arr(1, 2), Bool(true)), "false");
    // Without the flag a single common value, here the 2, is enough.
    EXPECT_EQ(Text("array_contains_ext", Arr(5, 2), Arr(9, 2)), "true");
    EXPECT_EQ(Text("array_contains_ext", Arr(5, 2), Arr(9, 3)), "false");
    EXPECT_EQ(Text("array_contains_ext", Arr(5), EmptyArray(), Bool(true)), "true");
    EXPECT_EQ(Text("array_contains_ext", EmptyArray(), Arr(1), Bool(true)), "false");
    EXPECT_EQ(TakeError(), "");
    Call("array_contains", 5, 5);
    EXPECT_EQ(TakeError(), "array_contains :: argument 0 is not an array");
}

TEST_F(ArraysTest, InPlaceBuiltinsRefuseImmutableArrays) {
    TV locked = Arr(3, 1, 2);
    locked.v.pRefArray->flags |= ARRAY_FLAG_IMMUTABLE;
    // Each built-in gets the arguments it needs for a normal call, so that the refusal is what
    // gets reported and not a missing argument.
    const struct {
        const char* name;
        int extra; // 0: (array), 1: (array, 1), 2: (array, function), 3: (array, 0, 1)
    } rows[] = {{"array_resize", 1},     {"array_push", 1},        {"array_pop", 0},
                {"array_shift", 0},      {"array_insert", 3},      {"array_delete", 3},
                {"array_sort", 2},       {"array_shuffle_ext", 0}, {"array_reverse_ext", 0},
                {"array_unique_ext", 0}, {"array_map_ext", 2},     {"array_filter_ext", 2}};
    for (const auto& row : rows) {
        switch (row.extra) {
        case 0:
            Call(row.name, locked);
            break;
        case 1:
            Call(row.name, locked, 1);
            break;
        case 2:
            Call(row.name, locked, twice);
            break;
        default:
            Call(row.name, locked, 0, 1);
            break;
        }
        EXPECT_EQ(TakeError(),
                  std::string(row.name) + " :: argument 0 cannot be an immutable array");
        EXPECT_EQ(Show(locked), "[3, 1, 2]") << row.name;
    }
    Call("array_copy", locked, 0, Arr(9), 0, 1);
    EXPECT_EQ(TakeError(), "array_copy :: argument 0 cannot be an immutable array");
    // The plain setters share one message without the name of the built-in, unlike the rows above.
    for (const char* name : {"array_set", "array_set_pre"}) {
        Call(name, locked, 0, 9);
        EXPECT_EQ(TakeError(), "Unable to write to immutable array") << name;
    }
    Call("array_set_2D", locked, 0, 0, 9);
    EXPECT_EQ(TakeError(), "Unable to write to immutable array");
    EXPECT_EQ(Show(locked), "[3, 1, 2]");
    // Readers take immutable arrays.
    EXPECT_EQ(Text("array_reverse", locked), "[2, 1, 3]");
    // Doubling 3, 1 and 2 gives 6, 2 and 4, which all count as true, so the whole array is copied.
    EXPECT_EQ(Text("array_copy_while", locked, twice), "[3, 1, 2]");
    EXPECT_EQ(TakeError(), "");
}

} // namespace
