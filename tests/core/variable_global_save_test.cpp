// The globals block of a saved game: its layout, the round trip, a changed global count and a
// block that ends early.
#include "object_test_util.h"
#include "runner/core/values/array_index.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/rvalue_serialise.h"
#include "runner/run/saves/globals_block.h"
#include "tests/support/script_error.h"
#include "value_test_util.h"

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The value is turned unsigned before shifting, so the bytes of a negative number are well
// defined. The low byte comes first: 10000 is 0x2710 and gives 10 27 00 00, and -1 gives four FF
// bytes.
Bytes Int(int32_t n) {
    auto u = static_cast<uint32_t>(n);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// The expected bytes come from RValue_Serialise itself, so the layout test pins the order of the
// parts in the block and not the encoding of a single value. The bytes are copied out because the
// buffer dies on return, and only up to usedSize, the part that was written.
Bytes Serialised(const RValue* v) {
    Buffer_Standard buffer;
    RValue_Serialise(v, &buffer);
    return {buffer.data, buffer.data + buffer.usedSize};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fixture with three globals in one global object. The name tables, the flags and g_GlobalObject
// outlive a test, so TearDown undoes each of them.
class GlobalSave : public ValueTest {
  protected:
    VVObjectBase* global = nullptr;

    void SetUp() override {
        ValueTest::SetUp();
        // Three names are registered, so a block made here starts with the count 3.
        Variable_ResetNameTables(3, 0);
        for (const char* name : {"g0", "g1", "g2"})
            Variable_AddGlobalName(name);
        global = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        g_GlobalObject = global;
        Variable_Global_Init();
    }
    void TearDown() override {
        // The shared pointer is cleared before the object is destroyed, so it is not left pointing
        // at freed memory.
        g_GlobalObject = nullptr;
        DestroyObject(global);
        Variable_Global_FreeFlags();
        Variable_ResetNameTables(0, 0);
        ValueTest::TearDown();
    }

    void SetGlobal(int32_t key, const RValue* v) { *global->GetSlot(key) = *v; }
    // Gives null for a global that has no slot yet, so a test may only follow the result once the
    // key was set, saved or loaded.
    const RValue* Global(int32_t key) { return global->FindOwnVar(key); }

    Bytes Save() {
        Buffer_Standard buffer;
        Variable_Global_Save(&buffer);
        return {buffer.data, buffer.data + buffer.usedSize};
    }
    // The buffer is exactly as long as the bytes given, so a shortened block really ends there,
    // with no spare room to read on into. Writing leaves the position at the end, hence the seek
    // back to the start.
    bool Load(const Bytes& bytes) {
        Buffer_Standard buffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        buffer.WriteBytes(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        buffer.Seek(0, 0);
        return Variable_Global_Load(&buffer);
    }
    // The saved block of the globals 2.5, absent, "hi" with user variable 3 flagged.
    Bytes Saved() {
        SetGlobal(0, &Real(2.5));
        SetGlobal(2, &Str("hi"));
        Variable_Global_SetFlag(USER_VARIABLE_BASE + 3, true);
        return Save();
    }
    // Globals and flags that differ from Saved().
    void Disturb() {
        // All three values, and for global 2 the kind too, are changed along with one flag in each
        // direction. Whatever a load leaves out or applies by halves then shows.
        SetGlobal(0, &Real(7));
        SetGlobal(1, &Real(8));
        SetGlobal(2, &EmptyArray());
        Variable_Global_SetFlag(USER_VARIABLE_BASE + 3, false);
        Variable_Global_SetFlag(USER_VARIABLE_BASE + 5, true);
    }
    // A refused load must leave values, kinds, flags and the flag count as Disturb() left them.
    void ExpectDisturbed() {
        EXPECT_EQ(Global(0)->val, 7);
        EXPECT_EQ(Global(1)->val, 8);
        EXPECT_EQ(Global(2)->Kind(), VALUE_ARRAY);
        EXPECT_FALSE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 3));
        EXPECT_TRUE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 5));
        EXPECT_EQ(Variable_Global_FlagCount(), 10000);
    }
};

TEST_F(GlobalSave, LayoutAndRoundTrip) {
    Bytes saved = Saved();
    Bytes flags;
    // Each flag takes a whole 32-bit integer, so the flags fill 40000 bytes, with a 1 in place 3
    // only.
    for (int32_t i = 0; i < 10000; ++i)
        flags = flags + Int(i == 3 ? 1 : 0);
    // The order is global count, one value for each global, flag count, flags. Global 1 had no
    // slot and is written as an unset value, which keeps the later values in their places.
    EXPECT_EQ(saved, Int(3) + Serialised(&Real(2.5)) + Serialised(&Unset()) +
                         Serialised(&Str("hi")) + Int(10000) + flags);
    EXPECT_EQ(Global(1)->Kind(), VALUE_UNSET); // made by the save

    Disturb();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Global(0)->val, 2.5);
    EXPECT_EQ(Global(1)->Kind(), VALUE_UNSET);
    EXPECT_EQ(TextOf(Global(2)), "hi");
    EXPECT_TRUE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 3));
    EXPECT_FALSE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 5));
    EXPECT_EQ(Save(), saved);
}

// A global array that holds itself is saved with the inner place empty, and loads back.
TEST_F(GlobalSave, AnArrayHoldingItselfIsSavedCutShortAndLoadsBack) {
    TV a{1};
    // Storing the array at index 1 of itself gives [1, itself], which a plain recursive save would
    // never finish.
    Array_SetElement(&a, &a, nullptr, 1);
    SetGlobal(0, &a);
    Bytes saved = Save();
    Disturb();
    ASSERT_TRUE(Load(saved));
    ASSERT_EQ(Global(0)->Kind(), VALUE_ARRAY);
    RValueArray* loaded = Global(0)->pRefArray;
    ASSERT_EQ(loaded->length, 2);
    EXPECT_EQ(loaded->Item(0)->val, 1);
    ASSERT_EQ(loaded->Item(1)->Kind(), VALUE_ARRAY);
    EXPECT_EQ(loaded->Item(1)->pRefArray->length, 0);
    // The loaded array is [1, []]. Saving it gives the same bytes as the self-holding one, so the
    // cut is written just like an empty array.
    EXPECT_EQ(Save(), saved);
}

TEST_F(GlobalSave, ABlockOfAnotherGlobalCountIsRefused) {
    Bytes saved = Saved();
    Disturb();
    for (int32_t count : {2, 4}) {
        // The first four bytes, the true count 3, are replaced and the rest is kept, so nothing
        // but the count can cause the refusal.
        Bytes other = Int(count) + Bytes(saved.begin() + 4, saved.end());
        EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Load(other)); }),
                  "Save game format has changed");
        ExpectDisturbed();
    }
}

TEST_F(GlobalSave, AShortBlockChangesNothing) {
    Bytes saved = Saved();
    Disturb();
    // Counted back from the end: 40000 bytes of flags and 4 of flag count, which gives the offset
    // where the flag count starts.
    const size_t flagsAt = saved.size() - 4 * 10000 - 4;
    // The cuts fall inside the global count, right after it, six bytes into the values, one byte
    // before the values end, halfway through the flag count, halfway through the flags and one
    // byte before the end. No part may be applied until the whole block has proved readable.
    for (size_t length : {size_t{2}, size_t{4}, size_t{10}, flagsAt - 1, flagsAt + 2,
                          saved.size() - 4 * 5000, saved.size() - 1}) {
        EXPECT_FALSE(Load(Bytes(saved.begin(), saved.begin() + static_cast<long>(length))))
            << length;
        ExpectDisturbed();
    }
    // A flag count beyond the bytes that follow is a short block too.
    Bytes lying = Bytes(saved.begin(), saved.begin() + static_cast<long>(flagsAt)) + Int(20000) +
                  Bytes(saved.begin() + static_cast<long>(flagsAt) + 4, saved.end());
    // 20000 flags would need 80000 bytes, but only 40000 follow.
    EXPECT_FALSE(Load(lying));
    ExpectDisturbed();
}

TEST_F(GlobalSave, FlagsAreTruthValuesAndAZeroCountFreesThem) {
    Bytes values = Serialised(&Undefined()) + Serialised(&Undefined()) + Serialised(&Undefined());
    // The flags 2, -1 and 1 load as set, clear and set: a negative number counts as false, so
    // testing for nonzero would be wrong.
    ASSERT_TRUE(Load(Int(3) + values + Int(3) + Int(2) + Int(-1) + Int(1)));
    EXPECT_EQ(Variable_Global_FlagCount(), 3);
    EXPECT_TRUE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 0));
    EXPECT_FALSE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 1));
    EXPECT_TRUE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 2));
    // Saving writes the flags back as plain 1 and 0, and the count stays at the loaded 3 instead
    // of returning to 10000.
    EXPECT_EQ(Save(), Int(3) + values + Int(3) + Int(1) + Int(0) + Int(1));

    // A flag count of zero is a valid block, not a short one. Reading a flag afterwards answers
    // false.
    ASSERT_TRUE(Load(Int(3) + values + Int(0)));
    EXPECT_EQ(Variable_Global_FlagCount(), 0);
    EXPECT_FALSE(Variable_Global_GetFlag(USER_VARIABLE_BASE + 2));
}

} // namespace
