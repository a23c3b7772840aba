// Making, copying and releasing values: string counts, constant strings, array counts and
// stamps, owned pointers and asset refs.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "value_test_util.h"

#include <cstring>

namespace {

using CopyTest = ValueTest;

TEST_F(CopyTest, StringCopiesShareOneCountedRecord) {
    TV a = Str("hello");
    CountedString* record = a.v.pRefString;
    EXPECT_EQ(record->count, 1);
    EXPECT_EQ(record->length, 5u);
    TV b;
    RValue_Copy(&b, &a);
    EXPECT_EQ(b.v.pRefString, record);
    EXPECT_EQ(record->count, 2);
    TV c = Str("other");
    // Assigning through v first lets go of the "other" record, then shares the record of a, which
    // now has three holders.
    c.v = a.v;
    EXPECT_EQ(record->count, 3);
    // Self-assignment must leave the count alone; a release without a matching retain would drop a
    // holder that still exists.
    c.v = c.v;
    EXPECT_EQ(record->count, 3);
    // Releasing b clears its pointer and gives back one count, leaving a and c as holders.
    RValue_Free(&b);
    EXPECT_EQ(b.v.pRefString, nullptr);
    EXPECT_EQ(record->count, 2);
}

TEST_F(CopyTest, SetStringFromItsOwnTextAndNullText) {
    TV a = Str("same");
    // The source text belongs to the record being replaced, so it has to be copied before that
    // record is released.
    RValue_SetString(&a, a.v.pRefString->text);
    EXPECT_EQ(TextOf(&a), "same");
    // Null text still makes a string value with a record of its own, so code reading it must allow
    // for a null text pointer.
    RValue_SetString(&a, nullptr);
    ASSERT_EQ(a.v.Kind(), VALUE_STRING);
    EXPECT_EQ(a.v.pRefString->text, nullptr);
    EXPECT_EQ(a.v.pRefString->length, 0u);
}

TEST_F(CopyTest, ConstantStringTextOutlivesItsRecord) {
    static char text[] = "constant";
    TV a;
    RValue_InitConstString(&a, text);
    EXPECT_EQ(a.v.pRefString->text, text);
    // The length field also carries the constant flag, so the plain length of 8 is only visible
    // once that bit is masked off.
    EXPECT_EQ(a.v.pRefString->length, 8u | COUNTED_STRING_CONST);
    RValue_Free(&a);
    EXPECT_STREQ(text, "constant");
    // A byte copy of a runner record takes its own record.
    CountedString record{text, 1, 8u | COUNTED_STRING_CONST};
    // The record is a local variable. Sharing it would leave a holding a pointer into this stack
    // frame, so a gets a separate record.
    RValue_SetStringRecord(&a, &record);
    EXPECT_NE(a.v.pRefString, &record);
    EXPECT_EQ(TextOf(&a), "constant");
}

TEST_F(CopyTest, RecordHelpers) {
    CountedString r{};
    CountedString_InitSized(&r, 3);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.length, 3u);
    EXPECT_STREQ(r.text, "");
    CountedString_Delete(&r, 0);
    EXPECT_EQ(r.text, nullptr);
    EXPECT_STREQ(String_Empty(), "");
    // The scan stops at the limit or at the terminator, whichever comes first: 4 of six
    // characters, then 2.
    EXPECT_EQ(BoundedStrLen("abcdef", 4), 4);
    EXPECT_EQ(BoundedStrLen("ab", 4), 2);
    char* copy = String_Duplicate("dup");
    EXPECT_STREQ(copy, "dup");
    // The duplicate belongs to the caller and is released through the memory manager.
    MM_FREE(copy);
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
}

TEST_F(CopyTest, TrailingSlash) {
    TV v;
    Path_EnsureTrailingSlash(&v, "/save/game");
    EXPECT_EQ(TextOf(&v), "/save/game/");
    Path_EnsureTrailingSlash(&v, "/save/game/");
    EXPECT_EQ(TextOf(&v), "/save/game/");
    // A backslash also counts as a trailing separator, and empty text stays empty, so it never
    // turns into the root path.
    Path_EnsureTrailingSlash(&v, "dir\\");
    EXPECT_EQ(TextOf(&v), "dir\\");
    Path_EnsureTrailingSlash(&v, "");
    EXPECT_EQ(TextOf(&v), "");
}

TEST_F(CopyTest, ArrayCopiesCountAndStampWithCopyOnWrite) {
    TV a{1.0};
    RValueArray* array = a.v.pRefArray;
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(array->ownerStamp, 0);
    // Copying writes the current stamp into the shared array, not into the copy, so a sees 77 as
    // well.
    g_ArrayOwnerStamp = 77;
    TV b;
    RValue_Copy(&b, &a);
    EXPECT_EQ(array->refCount, 2);
    EXPECT_EQ(array->ownerStamp, 77);
    RValue_Free(&b);
    EXPECT_EQ(array->refCount, 1);
    // With copy-on-write off, a copy shares the array without being counted: the count stays 1
    // although a and c point to the same array.
    g_ArrayCopyOnWrite = false;
    TV c;
    RValue_Copy(&c, &a);
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(c.v.pRefArray, array);
}

TEST_F(CopyTest, AssignmentReleasesWhatTheDestinationHeld) {
    TV text = Str("old");
    TV array{1.0};
    const TV number = Real(4);
    CountedString* record = text.v.pRefString;
    RValueArray* items = array.v.pRefArray;
    TV holdsText, holdsArray;
    RValue_Copy(&holdsText, &text);
    RValue_Copy(&holdsArray, &array);
    ASSERT_EQ(record->count, 2);
    ASSERT_EQ(items->refCount, 2);
    holdsText.v = holdsText.v;
    EXPECT_EQ(record->count, 2);
    // Overwriting with a number releases the held string and array, so each count falls from 2
    // back to 1.
    holdsText.v = number.v;
    holdsArray.v = number.v;
    EXPECT_EQ(record->count, 1);
    EXPECT_EQ(items->refCount, 1);
    EXPECT_EQ(holdsText.v.val, 4.0);
}

// Counts destructor runs. The destructor overrides a virtual one, so deleting through
// CInstanceBase reaches it.
struct Owned : CInstanceBase {
    static inline int deleted = 0;
    ~Owned() override { ++deleted; }
};

TEST_F(CopyTest, OwnedPointersAreDeletedOnRelease) {
    Owned::deleted = 0;
    TV owned = Ptr(static_cast<CInstanceBase*>(new Owned));
    // The flag alone decides whether a release deletes the target. The borrowed pointer has no
    // flag and refers to a stack object, which must never be passed to delete.
    owned.v.flags = RVALUE_FLAG_OWNS_PTR;
    Owned notOwned;
    TV borrowed = Ptr(static_cast<CInstanceBase*>(&notOwned));
    RValue_Free(&borrowed);
    EXPECT_EQ(Owned::deleted, 0);
    RValue_Free(&owned);
    EXPECT_EQ(Owned::deleted, 1);
    EXPECT_EQ(owned.v.ptr, nullptr);
}

TEST_F(CopyTest, MakersAndCopyInto) {
    TV v;
    RValue_InitReal(&v, -4);
    EXPECT_EQ(v.v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.v.val, -4.0);
    RValue_InitBool(&v, 1);
    EXPECT_EQ(v.v.Kind(), VALUE_BOOL);
    // Bools are stored in the double field, so true reads back as 1.0.
    EXPECT_EQ(v.v.val, 1.0);
    RValue_SetFloat(&v, 0.5f);
    EXPECT_EQ(v.v.val, 0.5);
    RValue_InitUnset(&v);
    EXPECT_EQ(v.v.kind, uint32_t{VALUE_UNSET});
    EXPECT_EQ(v.v.v64, 0);
    // The top byte holds 3 and the low 24 bits hold 12. The index stays in the low word, and the
    // top byte is translated into the high word: 3 gives 0x01000003, while 14 below gives
    // 0x04000001.
    RValue_MakeAssetRef(&v, (3 << 24) | 12);
    EXPECT_EQ(static_cast<uint64_t>(v.v.v64), 0x0100000300000000ull | 12);
    RValue_MakeAssetRef(&v, (14 << 24) | 0x123456);
    EXPECT_EQ(static_cast<uint64_t>(v.v.v64), 0x0400000100123456ull);
    EXPECT_EQ(RValue_AsObject(&v), nullptr);
    TV s = Str("s");
    RValue raw;
    // The fill makes the destination garbage, so CopyInto has to write without releasing old
    // contents; following a pointer made of 0xAB bytes would crash.
    std::memset(static_cast<void*>(&raw), 0xAB, sizeof raw);
    RValue_CopyInto(&raw, &s);
    EXPECT_EQ(s.v.pRefString->count, 2);
    RValue_Free(&raw);
}

} // namespace
