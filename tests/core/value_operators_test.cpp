// The value operators: result kinds, integer wrapping, error texts, binary forms, argument
// vectors and text buffers.
#include "runner/core/memory/argument_vector.h"
#include "runner/core/util/text_buffer.h"
#include "runner/core/values/rvalue_binary.h"
#include "value_test_util.h"

#include <cmath>

namespace {

using OperatorTest = NamelessValueTest;

// The comparison is exact, so callers use values that binary holds exactly, such as 7.5, or
// infinity. NaN would fail here, since it never equals itself.
void ExpectReal(const TV& v, double d) {
    EXPECT_EQ(v.v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.v.val, d);
}
void ExpectI32(const TV& v, int32_t n) {
    EXPECT_EQ(v.v.Kind(), VALUE_INT32);
    EXPECT_EQ(v.v.v32, n);
}
void ExpectI64(const TV& v, int64_t n) {
    EXPECT_EQ(v.v.Kind(), VALUE_INT64);
    EXPECT_EQ(v.v.v64, n);
}

TEST_F(OperatorTest, AddByKinds) {
    TV r;
    // The left operand decides how the pair is added: after a real, the text "3" is read as a
    // number, while two strings are joined.
    RValue_Add(&r, &Real(5), &Str("3"));
    ExpectReal(r, 8);
    RValue_Add(&r, &I32(7), &Real(0.5));
    ExpectReal(r, 7.5);
    // The int32 must be sign-extended when widened: -1 + 10 is 9, whereas a zero-extended -1 would
    // give 4294967305.
    RValue_Add(&r, &I32(-1), &I64(10));
    ExpectI64(r, 9);
    // Integer sums wrap instead of turning real, so INT32_MAX + 1 becomes INT32_MIN.
    RValue_Add(&r, &I32(INT32_MAX), &I32(1));
    ExpectI32(r, INT32_MIN);
    RValue_Add(&r, &I32(2), &Bool(true));
    ExpectI32(r, 3);
    RValue_Add(&r, &I64(2), &Str("40"));
    ExpectI64(r, 42);
    RValue_Add(&r, &I64(2), &Real(0.25));
    ExpectReal(r, 2.25);
    // The order of operands matters to the result kind: int32 + bool above stays int32, but bool +
    // int32 is real.
    RValue_Add(&r, &Bool(true), &I32(2));
    ExpectReal(r, 3);
    RValue_Add(&r, &Str("ab"), &Str("cd"));
    EXPECT_EQ(TextOf(&r), "abcd");
    // The joined text is a new record held by the result alone, hence a count of 1.
    EXPECT_EQ(r.v.pRefString->count, 1);
    RValue_Add(&r, &NullString(), &Str("x"));
    EXPECT_EQ(TextOf(&r), "x");
    RValue_AddFromReal(&r, 1.5, &I32(2));
    ExpectReal(r, 3.5);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(OperatorTest, ConcatenationReleasesTheOldRecord) {
    TV a = Str("left");
    TV keep;
    // The copy shares the record, so it has two holders until the += below gives one of them up.
    RValue_Copy(&keep, &a);
    CountedString* old = a.v.pRefString;
    a.v += Str("right").v;
    EXPECT_EQ(TextOf(&a), "leftright");
    // Only the hold of a is released. Dropping the record altogether would leave keep pointing at
    // freed text.
    EXPECT_EQ(old->count, 1);
    EXPECT_EQ(TextOf(&keep), "left");
    // Both operands are the same record here, so its text has to be read before the old record is
    // released.
    a.v += a.v;
    EXPECT_EQ(TextOf(&a), "leftrightleftright");
}

TEST_F(OperatorTest, SubtractMultiply) {
    TV v = Str("10");
    v.v -= Real(4).v;
    ExpectReal(v, 6);
    TV i = I32(5);
    i.v -= I64(7).v;
    ExpectI64(i, -2);
    TV r;
    RValue_Multiply(&r, &I32(-1), &I64(3));
    ExpectI64(r, -3);
    RValue_Multiply(&r, &I32(3), &I32(4));
    ExpectI32(r, 12);
    RValue_Multiply(&r, &I32(3), &Real(0.5));
    ExpectReal(r, 1.5);
    RValue_Multiply(&r, &I64(3), &I32(-4));
    ExpectI64(r, -12);
    RValue_MultiplyInt(&r, &Bool(true), 6);
    ExpectReal(r, 6);
    // A number on the left repeats the string on the right, so 3 * "ab" is "ababab"; the reverse
    // order is a type error, as the last case shows.
    RValue_Multiply(&r, &Real(3), &Str("ab"));
    EXPECT_EQ(TextOf(&r), "ababab");
    RValue_Multiply(&r, &Real(0), &Str("ab"));
    // TextOf also returns "" for values that are not strings, so the kind has to be checked first
    // for the next line to mean anything.
    ASSERT_EQ(r.v.Kind(), VALUE_STRING);
    EXPECT_EQ(TextOf(&r), "");
    RValue_Multiply(&r, &I32(2), &NullString());
    EXPECT_EQ(TextOf(&r), "");
    EXPECT_EQ(TakeError(), "");
    RValue_Multiply(&r, &Str("ab"), &Real(3));
    EXPECT_EQ(TakeError(), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)");
}

TEST_F(OperatorTest, Divide) {
    TV r;
    TV a = I32(7);
    // Integer division cuts towards zero: 7 / 2 is 3, and -7 / 2 below is -3 rather than -4.
    a.v /= I32(2).v;
    ExpectI32(a, 3);
    TV b = I32(-7);
    b.v /= I32(2).v;
    ExpectI32(b, -3);
    // RValue_DivReal divides as reals even for two integers, so 7 / 2 keeps its fraction.
    RValue_DivReal(&r, &I32(7), 2);
    ExpectReal(r, 3.5);
    TV c = I32(INT32_MIN);
    // The true quotient, 2147483648, does not fit in an int32, and plain C++ division is undefined
    // for this pair. The operator has to treat -1 specially and wrap to INT32_MIN.
    c.v /= I32(-1).v;
    ExpectI32(c, INT32_MIN);
    TV d = I32(9);
    d.v /= I64(-2).v;
    ExpectI64(d, -4);
    TV e = I64(9);
    e.v /= I32(2).v;
    ExpectI64(e, 4);
    TV f = Str("9");
    // Strings are divided as reals, where a zero divisor gives infinity and no error. Only integer
    // division reports "divide by zero".
    f.v /= Str("0").v;
    ExpectReal(f, INFINITY);
    RValue_DivReal(&r, &Real(1), 0);
    ExpectReal(r, INFINITY);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(OperatorTest, Modulo) {
    TV a = I32(-7);
    // The remainder takes the sign of the left operand: -7 is -2 * 3 - 1, so the result is -1, not
    // 2.
    a.v %= I32(3).v;
    ExpectI32(a, -1);
    TV b = I32(INT32_MIN);
    // The remainder is 0 in arithmetic, but C++ leaves it undefined because the matching quotient
    // overflows, so this pair needs its own path.
    b.v %= I32(-1).v;
    ExpectI32(b, 0);
    TV c = I32(7);
    c.v %= I64(4).v;
    ExpectI64(c, 3);
    TV d = I64(-9);
    d.v %= I32(4).v;
    ExpectI64(d, -1);
    TV e = Real(7.5);
    e.v %= Real(2).v;
    ExpectReal(e, 1.5);
    TV f = Str("-7.5");
    f.v %= Real(2).v;
    ExpectReal(f, -1.5);
    TV g = I32(7);
    // A real divisor makes the whole operation real: 7 - 2 * 2.5 = 2, where cutting 2.5 to 2 first
    // would have given 1.
    g.v %= Real(2.5).v;
    ExpectReal(g, 2);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(OperatorTest, ZeroDivisorsReportAndLeaveTheValue) {
    struct Case {
        const char* name;
        // Operands are made by functions because the operators change their left side in place:
        // each pass needs a fresh one, plus an untouched one to compare with.
        TV (*left)();
        TV (*right)();
        bool mod;
        const char* error;
    };
    const Case cases[] = {
        {"i32/i32", [] { return I32(5); }, [] { return I32(0); }, false, "divide by zero"},
        {"i32/i64", [] { return I32(5); }, [] { return I64(0); }, false, "divide by zero"},
        {"i64/i32", [] { return I64(5); }, [] { return I32(0); }, false, "divide by zero"},
        {"i64/i64", [] { return I64(5); }, [] { return I64(0); }, false, "divide by zero"},
        {"i32%i32", [] { return I32(5); }, [] { return I32(0); }, true, "unable to mod by 0"},
        {"i32%i64", [] { return I32(5); }, [] { return I64(0); }, true, "unable to mod by 0"},
        {"i64%i64", [] { return I64(5); }, [] { return I64(0); }, true, "unable to mod by 0"},
        {"i32%real", [] { return I32(5); }, [] { return Real(0); }, true, "unable to mod by 0"},
        {"real%real", [] { return Real(5); }, [] { return Real(0); }, true, "unable to mod by 0"},
        {"real%nan", [] { return Real(5); }, [] { return Real(NAN); }, true, "unable to mod by 0"},
        {"bool%str", [] { return Bool(true); }, [] { return Str("0"); }, true,
         "unable to mod by 0"},
        {"str%real", [] { return Str("5"); }, [] { return Real(0); }, true, "unable to mod by 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool swallow : {false, true}) {
            TV l = c.left();
            TV r = c.right();
            // This has to be set on each pass, because TakeError resets the error state and turns
            // swallowing off again.
            g_ErrorSwallow = swallow;
            if (c.mod)
                l.v %= r.v;
            else
                l.v /= r.v;
            TV original = c.left();
            EXPECT_EQ(l.v.kind, original.v.kind);
            // Two strings made from the same text have different record pointers, so their bits
            // cannot be compared and the kind has to do.
            EXPECT_EQ(l.v.v64 == original.v.v64 || l.v.Kind() == VALUE_STRING, true);
            // Read this before TakeError, which clears it. A swallowed error leaves only this mark
            // and no text.
            EXPECT_EQ(g_ErrorSeen, swallow);
            EXPECT_EQ(TakeError(), swallow ? "" : c.error);
        }
    }
}

TEST_F(OperatorTest, TypeErrorsWriteBothOperands) {
    // Braces choose the initializer_list constructor, so this is an array holding the number 1,
    // not a plain number.
    TV array{1};
    array.v += Real(1).v;
    EXPECT_EQ(TakeError(), "invalid type for += lhs=[ 1 ] (type=2), rhs=1 (type=0)");
    EXPECT_EQ(array.v.Kind(), VALUE_ARRAY);
    TV u = Undefined();
    u.v -= Str("s").v;
    EXPECT_EQ(TakeError(), "invalid type for -= lhs=undefined (type=5), rhs=s (type=1)");
    // The failed -= left u undefined, so the same value can serve the next failing operators.
    u.v *= I32(2).v;
    EXPECT_EQ(TakeError(), "invalid type for *= lhs=undefined (type=5), rhs=2 (type=7)");
    TV n = Real(1);
    int x;
    n.v /= Ptr(&x).v;
    // The text of a pointer depends on its address, so only the part before it is compared.
    EXPECT_TRUE(TakeError().starts_with("invalid type for /= lhs=1 (type=0), rhs="));
    TV i = I64(1);
    i.v %= Ptr(nullptr).v;
    EXPECT_EQ(TakeError(), "invalid type for %= lhs=1 (type=10), rhs=null (type=3)");
    ++u.v;
    EXPECT_EQ(TakeError(), "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)");
    --array.v;
    EXPECT_EQ(TakeError(), "invalid type for -- lhs=[ 1 ] (type=2), rhs=[ 1 ] (type=2)");
    u.v += 2.5;
    EXPECT_EQ(TakeError(), "invalid type for += lhs=undefined (type=5), rhs=2.50 (type=0)");
    // An int added directly is reported as a real: the message says type=0, where an int32 value
    // such as the one above shows type=7.
    u.v += 3;
    EXPECT_EQ(TakeError(), "invalid type for += lhs=undefined (type=5), rhs=3 (type=0)");
    TV s = Str("3");
    // Text that reads as a number is still refused on the left of +=, although -= accepts it: "10"
    // - 4 gave 6 earlier.
    s.v += Real(5).v;
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    s.v += 1.0;
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    s.v += 1;
    EXPECT_EQ(TakeError(), "unable to add a number to string");
    EXPECT_EQ(TextOf(&s), "3");
}

TEST_F(OperatorTest, IncrementDecrementAndScalarAdds) {
    TV b = Bool(true);
    // Bools and strings turn real when stepped, while int32 and int64 keep their kind and wrap.
    ++b.v;
    ExpectReal(b, 2);
    TV s = Str("1.5");
    --s.v;
    ExpectReal(s, 0.5);
    TV i = I32(INT32_MAX);
    ++i.v;
    ExpectI32(i, INT32_MIN);
    TV l = I64(-1);
    ++l.v;
    ExpectI64(l, 0);
    TV a = I32(1);
    // A double turns the int32 into a real, while the int added below leaves it an int32.
    a.v += 2.5;
    ExpectReal(a, 3.5);
    TV c = I32(1);
    c.v += 2;
    ExpectI32(c, 3);
    TV d = I64(1);
    d.v += 2;
    ExpectI64(d, 3);
    TV e = Bool(true);
    e.v += 2;
    ExpectReal(e, 3);
}

TEST_F(OperatorTest, BinaryFormsMayWriteOverAnOperand) {
    TV a = Str("x");
    // The target is also the right operand, so the sum must be finished before the old value of a
    // is released.
    RValue_Add(&a, &Str("y"), &a);
    EXPECT_EQ(TextOf(&a), "yx");
    TV b = Real(2);
    RValue_Multiply(&b, &b, &b);
    ExpectReal(b, 4);
}

TEST_F(OperatorTest, ArgumentVectorCopiesAndPads) {
    TV s = Str("arg");
    TV n = Real(2);
    RValue* values[2] = {&s, &n};
    ArgumentVector v{};
    // The arguments after the array are the number of values given and the least number of slots;
    // slots beyond the given values are filled with undefined.
    ArgumentVector_Init(&v, 2, 4, values);
    ASSERT_EQ(v.count, 4);
    EXPECT_EQ(TextOf(v.slots[0]), "arg");
    // The slot holds its own reference to the string record, which ArgumentVector_Free gives back
    // below.
    EXPECT_EQ(s.v.pRefString->count, 2);
    EXPECT_EQ(v.slots[1]->val, 2.0);
    EXPECT_EQ(v.slots[2]->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(v.slots[3]->Kind(), VALUE_UNDEFINED);
    // Pointers and padding values share one block: the values start right after the four pointers,
    // so slot 3 points at the fourth value there.
    EXPECT_EQ(v.slots[3], reinterpret_cast<RValue*>(v.slots + 4) + 3);
    ArgumentVector_Free(&v);
    EXPECT_EQ(s.v.pRefString->count, 1);
    EXPECT_EQ(v.slots, nullptr);
    // With a minimum of 1 below the two values given, the larger number wins and no value is
    // dropped.
    ArgumentVector_Init(&v, 2, 1, values);
    EXPECT_EQ(v.count, 2);
    ArgumentVector_Free(&v);
}

TEST_F(OperatorTest, TextBufferGrowsByHalf) {
    TextBuffer t{};
    char* at = TextBuffer_Reserve(&t, 10);
    EXPECT_EQ(at, t.text);
    // The capacity is half as much again as the need: 10 + 5 = 15.
    EXPECT_EQ(t.capacity, 15);
    TextBuffer_AppendValue(&t, &Str("0123456789"));
    EXPECT_EQ(t.length, 10);
    TextBuffer_AppendValue(&t, &Real(2.5));
    EXPECT_STREQ(t.text, "01234567892.50");
    EXPECT_EQ(t.length, 14);
    TextBuffer_Reserve(&t, 1);
    // Fourteen characters and one more need 15, and half as much again is 22.5, cut to 22.
    EXPECT_EQ(t.capacity, 22);
    TextBuffer_FreeStorage(&t);
    EXPECT_EQ(t.text, nullptr);
    EXPECT_EQ(t.capacity, 0);
    TextBuffer_Reserve(&t, 1);
    // One and a half times 1 would be cut to 1, leaving no room to spare, so a tiny request must
    // still give at least 2.
    EXPECT_GE(t.capacity, 2);
    TextBuffer_Free(&t);
}

} // namespace
