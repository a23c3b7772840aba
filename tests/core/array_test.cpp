// Arrays: growth, copy-on-write, two-level writes, the index-error record, immutable arrays
// and property objects standing in for values.
#include "object_test_util.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/property.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/script_array.h"
#include "tests/support/script_error.h"
#include "value_test_util.h"

#include <climits>

namespace {

using ArrayTest = NamelessValueTest;

// Reads the number without checking the kind or a null cell, so use it on real cells inside the
// array.
double At(const TV& array, int32_t i) {
    return array.v.pRefArray->Item(i)->val;
}

// A write to index 5 of an empty array makes the length 6, and the skipped cells 0 to 4 become
// real zeros rather than undefined.
TEST_F(ArrayTest, WritingPastTheEndGrowsWithZeroCells) {
    TV a = EmptyArray();
    RValue* cell = Array_GetWritableElement(&a, 5);
    ASSERT_NE(cell, nullptr);
    cell->val = 7;
    ASSERT_EQ(a.v.pRefArray->length, 6);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a.v.pRefArray->Item(i)->kind, uint32_t{VALUE_REAL});
        EXPECT_EQ(At(a, i), 0.0);
    }
    // Refused indexes give null and leave the length at 6. INT_MAX would need a length of INT_MAX
    // + 1, which does not fit in int32_t.
    EXPECT_EQ(Array_GetWritableElement(&a, -1), nullptr);
    EXPECT_EQ(Array_GetWritableElement(&a, INT_MAX), nullptr);
    EXPECT_EQ(a.v.pRefArray->length, 6);
}

TEST_F(ArrayTest, WritableElementOfANonArrayMakesAnArray) {
    TV s = Str("gone");
    CountedString* record = s.v.pRefString;
    // The extra reference keeps the string alive after the array replaces it. The count then falls
    // from 2 to 1, which shows the variable released its share exactly once.
    ++record->count;
    g_ArrayOwnerStamp = 12;
    RValue* cell = Array_GetWritableElement(&s, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(s.v.Kind(), VALUE_ARRAY);
    // The new array is stamped with the current owner, so the next write by that owner needs no
    // copy.
    EXPECT_EQ(s.v.pRefArray->ownerStamp, 12);
    EXPECT_EQ(s.v.pRefArray->refCount, 1);
    EXPECT_EQ(record->count, 1);
    CountedString_Release(record);
}

TEST_F(ArrayTest, SharedArrayIsCopiedBeforeAWriteFromAnotherOwner) {
    g_ArrayOwnerStamp = 5;
    TV a{1, 2, 3};
    TV b;
    RValue_Copy(&b, &a);
    RValueArray* shared = a.v.pRefArray;
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->ownerStamp, 5);

    // The same owner writes in place.
    RValue_SetIndexed(&b, &Real(10), nullptr, 0);
    // The array's stamp 5 equals the current owner, so two references alone do not force a copy,
    // and a sees the write too.
    EXPECT_EQ(b.v.pRefArray, shared);
    EXPECT_EQ(At(a, 0), 10.0);

    // Another owner gets its own copy; the other holder keeps the old cells.
    g_ArrayOwnerStamp = 9;
    RValue_SetIndexed(&b, &Real(100), nullptr, 1);
    // Owner 9 differs from stamp 5 and the array is shared, so b moves to a copy stamped 9, and
    // each array is left with one holder.
    ASSERT_NE(b.v.pRefArray, shared);
    EXPECT_EQ(b.v.pRefArray->ownerStamp, 9);
    EXPECT_EQ(b.v.pRefArray->refCount, 1);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(At(b, 1), 100.0);
    EXPECT_EQ(At(a, 1), 2.0);
    EXPECT_EQ(b.v.pRefArray->length, 3);

    // Without copy-on-write every holder sees the write.
    g_ArrayCopyOnWrite = false;
    TV c;
    RValue_Copy(&c, &a);
    g_ArrayOwnerStamp = 33;
    RValue_SetIndexed(&c, &Real(-1), nullptr, 2);
    // Owner 33 differs from the array's stamp, yet with the switch off the write still lands in
    // the shared cells.
    EXPECT_EQ(At(a, 2), -1.0);
}

TEST_F(ArrayTest, GrowingAReadForWriteCopiesASharedArrayFirst) {
    g_ArrayOwnerStamp = 1;
    TV a{1};
    TV b;
    RValue_Copy(&b, &a);
    g_ArrayOwnerStamp = 2;
    TV element;
    // With both flags set, the read prepares a write: index 3 grows the array to 4 cells. Copying
    // must come before growing, or a would grow as well.
    ASSERT_TRUE(RValue_GetIndexed(&element, &b, nullptr, 3, true, true));
    EXPECT_EQ(a.v.pRefArray->length, 1);
    EXPECT_EQ(b.v.pRefArray->length, 4);
    EXPECT_NE(a.v.pRefArray, b.v.pRefArray);
}

// Plays var[2][3] = 9 in two steps: the first index yields a pointer to a cell, and the second
// write goes through that pointer.
TEST_F(ArrayTest, TwoLevelWriteMakesBothArrays) {
    TV var = Real(5);
    // A marker that must survive when the number is replaced by an array.
    var.v.flags = 7;
    TV element;
    ASSERT_TRUE(RValue_GetIndexed(&element, &var, nullptr, 2, true, true));
    // A read for writing returns the address of the cell, not its value, so the next write changes
    // the outer array itself.
    ASSERT_EQ(element.v.Kind(), VALUE_PTR);
    ASSERT_EQ(var.v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(var.v.flags, 7u);
    EXPECT_EQ(g_ArrayElementOwner, var.v.pRefArray->owner);
    auto* cell = static_cast<RValue*>(element.v.ptr);
    // The cell holds a real zero at this point, and writing index 3 turns it into an inner array
    // of 4 cells.
    RValue_SetIndexed(cell, &Real(9), nullptr, 3);
    RValueArray* outer = var.v.pRefArray;
    ASSERT_EQ(outer->length, 3);
    EXPECT_EQ(outer->Item(0)->kind, uint32_t{VALUE_REAL});
    ASSERT_EQ(outer->Item(2)->Kind(), VALUE_ARRAY);
    RValueArray* inner = outer->Item(2)->pRefArray;
    ASSERT_EQ(inner->length, 4);
    EXPECT_EQ(inner->Item(3)->val, 9.0);
}

TEST_F(ArrayTest, ReadsOutsideTheArraySetTheIndexError) {
    TV a{1, 2};
    // Starts as a string so that the checks below prove a failed read overwrites the result with
    // real 0.
    TV result = Str("old");
    VariableIndexOutOfRange = {};
    EXPECT_FALSE(RValue_GetIndexed(&result, &a, nullptr, -1, false, false));
    EXPECT_EQ(result.v.Kind(), VALUE_REAL);
    EXPECT_EQ(result.v.val, 0.0);
    // A failed read fills this record instead of raising an error; the empty TakeError below
    // confirms that.
    EXPECT_EQ(VariableIndexOutOfRange.pending, 1);
    EXPECT_EQ(VariableIndexOutOfRange.index, -1);
    EXPECT_EQ(VariableIndexOutOfRange.secondIndex, 0);
    EXPECT_EQ(VariableIndexOutOfRange.length, 2);
    EXPECT_EQ(VariableIndexOutOfRange.last, -1);
    // Index 2 equals the length, the first index past the end.
    EXPECT_FALSE(RValue_GetIndexed(&result, &a, nullptr, 2, false, false));
    EXPECT_EQ(VariableIndexOutOfRange.index, 2);
    // With just the first of the two flags set, the read fails and the array does not grow.
    EXPECT_FALSE(RValue_GetIndexed(&result, &a, nullptr, 5, true, false));
    EXPECT_EQ(a.v.pRefArray->length, 2);
    ASSERT_TRUE(RValue_GetIndexed(&result, &a, nullptr, 1, false, false));
    EXPECT_EQ(result.v.val, 2.0);
    EXPECT_EQ(TakeError(), "");

    // Cleared so that the -3 below can come from the write alone.
    VariableIndexOutOfRange = {};
    Array_SetElement(&a, &Real(1), nullptr, -3);
    EXPECT_EQ(VariableIndexOutOfRange.index, -3);
    EXPECT_EQ(a.v.pRefArray->length, 2);
}

TEST_F(ArrayTest, WholeReadsAndIndexingNonArrays) {
    TV a{4};
    TV whole;
    // ARRAY_INDEX_NONE asks for the value itself: the result shares the array, raising its count
    // from 1 to 2.
    ASSERT_TRUE(RValue_GetIndexed(&whole, &a, nullptr, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(whole.v.pRefArray, a.v.pRefArray);
    EXPECT_EQ(a.v.pRefArray->refCount, 2);

    TV number = Real(3);
    TV result;
    // Indexing a number reports an error, but the call still returns true and hands back the
    // number.
    EXPECT_TRUE(RValue_GetIndexed(&result, &number, nullptr, 0, false, false));
    EXPECT_EQ(TakeError(), "trying to index a variable which is not an array");
    EXPECT_EQ(result.v.val, 3.0);

    // An unset value is reported as an error and gives null; an index past the end also gives
    // null.
    EXPECT_EQ(Array_GetElement(&Unset(), 0), nullptr);
    EXPECT_EQ(TakeError(), "ARRAY argument is unset");
    EXPECT_EQ(Array_GetElement(&a, 1), nullptr);
    EXPECT_EQ(Array_GetElement(&a, 0)->val, 4.0);
}

TEST_F(ArrayTest, WholeWriteCopiesTheSourceIn) {
    TV cell{1};
    TV source{2, 3};
    g_ArrayOwnerStamp = 4;
    RValue_SetIndexed(&cell, &source, nullptr, ARRAY_INDEX_NONE);
    // The cell shares the source's array rather than duplicating its cells, and the store stamps
    // that array with the current owner, 4.
    EXPECT_EQ(cell.v.pRefArray, source.v.pRefArray);
    EXPECT_EQ(source.v.pRefArray->ownerStamp, 4);
    RValue_SetIndexed(&cell, &Str("s"), nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(TextOf(&cell), "s");
}

TEST_F(ArrayTest, SourceInsideTheArraySurvivesGrowth) {
    TV a{1, 2};
    RValue_SetString(a.v.pRefArray->Item(0), "first");
    // The source points into the cells that must grow to 101. If growth moved them before the
    // source was read, the pointer would dangle.
    Array_SetElement(&a, a.v.pRefArray->Item(0), nullptr, 100);
    EXPECT_EQ(TextOf(a.v.pRefArray->Item(100)), "first");
    // Cells 0 and 100 share one string record, hence two references.
    EXPECT_EQ(a.v.pRefArray->Item(0)->pRefString->count, 2);
}

// The error is reported, but the write is still carried out, so the cell reads 8 afterwards.
TEST_F(ArrayTest, ImmutableArraysReportAndGoOn) {
    TV a{1};
    a.v.pRefArray->flags |= ARRAY_FLAG_IMMUTABLE;
    RValue_SetIndexed(&a, &Real(8), nullptr, 0);
    EXPECT_EQ(TakeError(), "Unable to write to immutable array");
    EXPECT_EQ(At(a, 0), 8.0);
}

TEST_F(ArrayTest, CreateCopyTakesARange) {
    TV a{1, 2, 3, 4};
    // The arguments after the array are the new owner stamp, the first index and the number of
    // cells: from index 1, two cells give 2 and 3.
    RValueArray* copy = Array_CreateCopy(a.v.pRefArray, 3, 1, 2);
    EXPECT_EQ(copy->length, 2);
    EXPECT_EQ(copy->Item(0)->val, 2.0);
    EXPECT_EQ(copy->Item(1)->val, 3.0);
    EXPECT_EQ(copy->ownerStamp, 3);
    // Copying takes one reference from the source, as when a writer leaves a shared array. The
    // array had a single reference, so it drops to 0.
    EXPECT_EQ(a.v.pRefArray->refCount, 0);
    // The count is cut to the 3 cells left after index 1; adding INT_MAX to the start would
    // overflow.
    RValueArray* all = Array_CreateCopy(a.v.pRefArray, 0, 1, INT_MAX);
    EXPECT_EQ(all->length, 3);
    RValueArray* clipped = Array_CreateCopy(a.v.pRefArray, 0, 3, 10);
    EXPECT_EQ(clipped->length, 1);
    // A start before the first cell starts at the first cell.
    RValueArray* early = Array_CreateCopy(a.v.pRefArray, 0, -2, INT_MAX);
    ASSERT_EQ(early->length, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(early->Item(i)->val, i + 1.0) << i;
}

// A property whose getter and setter record their calls.
struct Calls {
    // Static because the getter and setter are plain functions with no object of their own. SetUp
    // resets just gets, so the other fields keep the last call's values.
    static inline VVObjectBase* self = nullptr;
    static inline int64_t index = 0;
    static inline double stored = 0;
    static inline int gets = 0;
    static inline int32_t argc = 0;
};

RValue* Getter(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
               RValue** args) {
    // The object the property acts on is passed as both self and other.
    EXPECT_EQ(self, other);
    Calls::self = self;
    Calls::index = args[0]->v64;
    Calls::argc = argc;
    ++Calls::gets;
    result->val = 42;
    result->kind = VALUE_REAL;
    return result;
}

// The value comes first and the index second, unlike the getter, whose first argument is the
// index.
RValue* Setter(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    Calls::self = self;
    Calls::stored = args[0]->val;
    Calls::index = args[1]->v64;
    Calls::argc = argc;
    return result;
}

class PropertyTest : public ValueTest {
  protected:
    VVObjectBase* self = nullptr;
    VVObjectBase* property = nullptr;

    void SetUp() override {
        ValueTest::SetUp();
        Calls::gets = 0;
        self = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    }
    void TearDown() override {
        DestroyObject(self);
        ValueTest::TearDown();
    }
    // Wraps a raw object pointer as a value. The tests destroy such a property themselves unless
    // an array still holds it.
    TV Holding(VVObjectBase* object) {
        return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(object));
    }
};

TEST_F(PropertyTest, ReadsGoThroughTheGetterWithTheIndex) {
    VVObjectBase* bound = Property_Create(nullptr, Getter, Setter);
    TV cell = Holding(bound);
    TV result;
    // The property was created without a self, so the getter runs on the self passed with the
    // read.
    ASSERT_TRUE(RValue_GetIndexed(&result, &cell, self, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(result.v.val, 42.0);
    EXPECT_EQ(Calls::self, self);
    // A read without an index still passes one to the getter: INT32_MIN.
    EXPECT_EQ(Calls::index, int64_t{INT32_MIN});
    EXPECT_EQ(Calls::argc, 1);
    ASSERT_TRUE(RValue_GetIndexed(&result, &cell, self, 7, false, false));
    EXPECT_EQ(Calls::index, 7);

    VVObjectBase* withSelf = Property_Create(self, Getter, Setter);
    TV other = Holding(withSelf);
    // No self is passed here, so the one given to Property_Create is used.
    RValue_GetIndexed(&result, &other, nullptr, ARRAY_INDEX_NONE, false, false);
    EXPECT_EQ(Calls::self, self);
    EXPECT_EQ(TakeError(), "");
    DestroyObject(bound);
    DestroyObject(withSelf);
}

TEST_F(PropertyTest, WritesGoThroughTheSetter) {
    VVObjectBase* p = Property_Create(nullptr, Getter, Setter);
    TV cell = Holding(p);
    RValue_SetIndexed(&cell, &Real(3.5), self, ARRAY_INDEX_NONE);
    EXPECT_EQ(Calls::stored, 3.5);
    EXPECT_EQ(Calls::index, int64_t{INT32_MIN});
    // The count covers just the value, although the setter still finds the index, INT32_MIN, in
    // its second argument.
    EXPECT_EQ(Calls::argc, 1);
    // The write went to the setter and did not replace the property in the cell.
    EXPECT_EQ(cell.v.pObj, p);
    // A property stored as an array element takes the element's index.
    TV array{0, 0};
    // Element 1 holds a plain 0, so this stores the property there. The next write finds the
    // property and calls its setter with index 1.
    RValue_SetIndexed(&array, &cell, self, 1);
    RValue_SetIndexed(&array, &Real(6), self, 1);
    EXPECT_EQ(Calls::stored, 6.0);
    EXPECT_EQ(Calls::index, 1);
    // The collected array still holds the property: the collector frees both.
}

TEST_F(PropertyTest, MissingPartsReportTheirTexts) {
    VVObjectBase* none = Property_Create(nullptr, nullptr, nullptr);
    TV cell = Holding(none);
    TV result;
    EXPECT_EQ(ScriptError_Of([&] { RValue_GetIndexed(&result, &cell, self, ARRAY_INDEX_NONE, false, false); }),
              "Unable to get property");
    EXPECT_EQ(ScriptError_Of([&] { RValue_SetIndexed(&cell, &Real(1), self, ARRAY_INDEX_NONE); }),
              "Unable to set property");
    VVObjectBase* unbound = Property_Create(nullptr, Getter, Setter);
    TV cell2 = Holding(unbound);
    // With neither a bound self nor a passed one, the error comes before the getter runs, so gets
    // stays 0.
    EXPECT_EQ(ScriptError_Of([&] { RValue_GetIndexed(&result, &cell2, nullptr, ARRAY_INDEX_NONE, false, false); }),
              "Dynamically bound property called with NULL self");
    EXPECT_EQ(Calls::gets, 0);
    // The shared struct prototype never runs a getter.
    self->kind = OBJECT_KIND_PROTOTYPE;
    RValue_GetIndexed(&result, &cell2, self, ARRAY_INDEX_NONE, false, false);
    self->kind = OBJECT_KIND_STRUCT;
    EXPECT_EQ(Calls::gets, 0);
    EXPECT_EQ(TakeError(), "");
    DestroyObject(none);
    DestroyObject(unbound);
}

} // namespace
