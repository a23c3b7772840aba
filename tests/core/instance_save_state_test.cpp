// The saved-game record of an instance: its layout, the round trip into a fresh instance, what
// is not restored, and records that end early.
#include "instance_test_util.h"
#include "object_test_util.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer.h"
#include "tests/support/script_error.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes are copied out because the buffer ends with this function. Two pointers can't turn
// into byte values, so the braces pick the vector's range constructor.
Bytes Written(CInstance* i) {
    Buffer_Standard buffer;
    i->WriteState(&buffer);
    return {buffer.data, buffer.data + buffer.usedSize};
}

// memcpy, because a field's offset in the byte vector need not suit the alignment of T. The range
// isn't checked: offset + sizeof(T) must lie within the bytes.
template <class T> T At(const Bytes& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// A fixed buffer holding the bytes, positioned at the start.
struct Record {
    // Fixed and exactly as large as the record, so a read past the end fails instead of finding
    // spare room.
    Buffer_Standard buffer;
    explicit Record(const Bytes& bytes)
        : buffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1) {
        buffer.WriteBytes(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        // Writing moved the position to the end; ReadState reads from wherever the position
        // stands.
        buffer.Seek(0, 0);
    }
};

constexpr int32_t kScore = 100001;
constexpr int32_t kName = 100002;
constexpr int32_t kList = 100009;

// Object 0 is solid and object 1 is not. Reading a record of object 0 into an instance made from
// object 1 therefore shows whether the object and what depends on it were taken over.
class InstanceSaveState : public InstanceFixture {
  protected:
    int32_t sprite = -1;

    void SetUp() override {
        InstanceFixture::SetUp();
        sprite = AddSprite(16, 8, 2, 1);
        AddObject(0, OBJECT_NEW_FLAGS | OBJECT_SOLID, sprite);
        AddObject(1, OBJECT_NEW_FLAGS, sprite);
    }

    // An instance with every part of the record filled in.
    CInstance* Full() {
        CInstance* i = Make(10, 20, 0);
        i->image_index = 2.5f;
        i->image_speed = 0.5f;
        i->SetImageXScale(2);
        i->SetImageAngle(30);
        i->image_alpha = 0.25f;
        i->image_blend = 0x123456;
        i->depth = -7;
        i->SetPosition(11, 23);
        i->friction = 0.125f;
        i->gravity = 0.5f;
        i->SetHSpeed(3);
        i->SetVSpeed(-4);
        i->SetAlarm(0, 5);
        // Alarms 0 and 11 are the first and last of the twelve, so a loop that is one short at
        // either end loses a value.
        i->SetAlarm(11, 60);
        i->SetPersistent(true);
        i->layer = 4;
        // The path and timeline setters create the path record, the optional part of the saved
        // bytes.
        i->SetPathIndex(3);
        i->SetPathPosition(0.75f);
        i->SetPathSpeed(-2);
        i->SetPathScale(1.5f);
        i->SetPathEndAction(3);
        i->SetPathXStart(40);
        i->SetTimelineIndex(2);
        i->SetTimelinePosition(12);
        RValue_SetReal(i->GetSlot(kScore), 99);
        RValue_SetString(i->GetSlot(kName), "ada");
        // The list has only item 2 set, so the items before it must survive the round trip as
        // well.
        RValue one{};
        RValue_SetString(&one, "x");
        RValue_SetIndexed(i->GetSlot(kList), &one, i, 2);
        // Only the local value is given up here; the array item must still read "x" afterwards.
        RValue_Free(&one);
        return i;
    }
};

// The record has a fixed part, an optional path part, then the layer and the variable count. The
// path part takes 52 bytes, which moves the layer from 176 to 228; with the two closing integers
// the sizes are 184 and 236.
TEST_F(InstanceSaveState, FieldsSitAtTheirOffsets) {
    struct Case {
        bool path;
        size_t layerAt;
    };
    for (const Case& k : {Case{false, 176}, Case{true, 228}}) {
        CInstance* i = Make(10, 20, 0);
        i->SetAlarm(3, 9);
        i->layer = 6;
        if (k.path) i->SetPathIndex(5);
        Bytes b = Written(i);
        ASSERT_EQ(b.size(), k.layerAt + 8);
        EXPECT_EQ(At<int32_t>(b, 0), i->id);
        EXPECT_EQ(At<uint32_t>(b, 4), i->instanceFlags);
        EXPECT_EQ(At<int32_t>(b, 12), sprite);
        EXPECT_EQ(At<float>(b, 52), 10.0f);
        EXPECT_EQ(At<float>(b, 56), 20.0f);
        // The box in the order left, right, top, bottom (four different values here).
        EXPECT_EQ(At<float>(b, 104), i->bbox_left);
        EXPECT_EQ(At<float>(b, 108), i->bbox_right);
        EXPECT_EQ(At<float>(b, 112), i->bbox_top);
        EXPECT_EQ(At<float>(b, 116), i->bbox_bottom);
        EXPECT_LT(i->bbox_left, i->bbox_top);
        EXPECT_LT(i->bbox_right, i->bbox_bottom);
        EXPECT_EQ(At<int32_t>(b, 120), 0);
        // Alarms start at 124 with 4 bytes each, so alarm 3 is at 136 and the twelfth ends at 172,
        // where the flag says whether the path part follows.
        EXPECT_EQ(At<int32_t>(b, 124 + 3 * 4), 9);
        EXPECT_EQ(At<int32_t>(b, 172), k.path ? 1 : 0);
        if (k.path) {
            EXPECT_EQ(At<int32_t>(b, 176), 5);
        }
        EXPECT_EQ(At<int32_t>(b, k.layerAt), 6);
        EXPECT_EQ(At<int32_t>(b, k.layerAt + 4), 0); // no variables, nothing after
    }
}

TEST_F(InstanceSaveState, AStaleBoxIsRecomputedBeforeItIsWritten) {
    CInstance* i = Make(10, 20, 0);
    i->ComputeBoundingBox(false);
    const float left = i->bbox_left, right = i->bbox_right;
    i->x = 100;
    // Writing x directly bypasses SetPosition, so the stale mark is set by hand.
    i->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    Bytes b = Written(i);
    // x went from 10 to 100, so both edges move by 90. Without the recomputation the old edges
    // would be saved.
    EXPECT_EQ(At<float>(b, 104), left + 90);
    EXPECT_EQ(At<float>(b, 108), right + 90);
    EXPECT_FALSE(i->IsBBoxDirty());
}

// Writing the copy again and comparing the bytes covers all saved fields, including those without
// a check of their own. The three originals are one without path or variables, a full one, and a
// full one that is deactivated.
TEST_F(InstanceSaveState, ARecordReadIntoAFreshInstanceWritesTheSameBytes) {
    std::vector<CInstance*> originals = {Make(1, 2, 1), Full()};
    CInstance* deactivated = Full();
    deactivated->SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
    originals.push_back(deactivated);
    for (CInstance* original : originals) {
        Bytes b = Written(original);
        Record record(b);
        CInstance* fresh = Make(0, 0, 1);
        ASSERT_TRUE(fresh->ReadState(&record.buffer, true));
        // The reader must stop exactly at the end of the record, or whatever follows it in the
        // same buffer would be misread.
        EXPECT_EQ(record.buffer.position, static_cast<int32_t>(b.size()));
        EXPECT_EQ(Written(fresh), b) << original->id;
        EXPECT_EQ(fresh->id, original->id);
        EXPECT_EQ(fresh->frameCountSeen, -1.0f);
    }
    // The last instance made is the copy of the deactivated original.
    CInstance* fresh = instances.back();
    EXPECT_EQ(fresh->FindOwnVar(kScore)->val, 99);
    EXPECT_STREQ(RValue_GetText(fresh->FindOwnVar(kName)), "ada");
    EXPECT_STREQ(RValue_GetText(fresh->FindOwnVar(kList)->pRefArray->Item(2)), "x");
    EXPECT_EQ(fresh->pathState->pathSpeed, -2.0f);
    EXPECT_TRUE(fresh->IsPersistent());
}

// The record keeps only the kind of a struct or method: it comes back undefined, and the next
// read through it reports instead of following a null object.
TEST_F(InstanceSaveState, AStructInAVariableComesBackUndefined) {
    CInstance* original = Make(0, 0, 0);
    // The fixture doesn't own this struct, hence the DestroyObject at the end of the test.
    VVObjectBase* s = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue value{};
    value.pObj = s;
    value.kind = VALUE_OBJECT;
    RValue_SetIndexed(original->GetSlot(kScore), &value, original, ARRAY_INDEX_NONE);
    Record record(Written(original));
    CInstance* fresh = Make(0, 0, 0);
    ASSERT_TRUE(fresh->ReadState(&record.buffer, true));
    const RValue* read = fresh->FindOwnVar(kScore);
    EXPECT_EQ(read->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(read->pObj, nullptr);
    RValue out{};
    // The test asks only that some error is reported, not for its wording.
    EXPECT_NE(
        ScriptError_Of([&] { Variable_Get(read, kName, ARRAY_INDEX_NONE, &out, false, false); }),
        "");
    RValue_Free(&out);
    DestroyObject(s);
    Variable_FreeNameTables(); // the report named its variable
}

// The instance joins the list of its object only if the caller asks for it and the record isn't
// deactivated.
TEST_F(InstanceSaveState, ObjectListsFollowTheAddFlagAndTheDeactivatedBit) {
    struct Case {
        bool deactivated, add, joins;
    };
    for (const Case& k :
         {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
        CInstance* original = Make(0, 0, 0);
        original->SetFlag(INSTANCE_FLAG_DEACTIVATED, k.deactivated);
        Record record(Written(original));
        CInstance* fresh = Make(0, 0, 1);
        ASSERT_TRUE(fresh->ReadState(&record.buffer, k.add));
        // Copies from earlier rounds stay in the list of object 0, so only entries for this copy
        // are counted. A count also shows an instance that was linked twice.
        int32_t count = 0;
        for (auto* n = Object_Get(0)->instances.head; n; n = n->next)
            count += n->instance == fresh;
        EXPECT_EQ(count, k.joins ? 1 : 0) << k.deactivated << k.add;
        // The copy was made from object 1, whose list must not hold it after the change to object
        // 0.
        EXPECT_EQ(Object_Get(1)->instances.head, nullptr);
        EXPECT_EQ(fresh->IsDeactivated(), k.deactivated);
        EXPECT_TRUE(fresh->IsSolid()); // taken from the object
    }
}

// Whether an instance is on a layer is a fact about the running room, not the saved one, so
// ReadState keeps the reader's bit. Both directions are tried, since a plain copy or a plain clear
// would pass one of them.
TEST_F(InstanceSaveState, MembershipBitsStayTheReadersOwn) {
    CInstance* original = Make(0, 0, 0);
    original->SetOnLayer(true);
    original->SetObjectChangePending(true);
    Bytes onLayer = Written(original);
    // The bit does get written, so it's the reading side that has to ignore it.
    EXPECT_NE(At<uint32_t>(onLayer, 4) & INSTANCE_FLAG_ON_LAYER, 0u);
    original->SetOnLayer(false);
    original->SetObjectChangePending(false);
    Bytes offLayer = Written(original);
    struct Case {
        const Bytes* record;
        bool freshOnLayer;
    };
    for (const Case& k : {Case{&onLayer, false}, Case{&offLayer, true}}) {
        Record record(*k.record);
        CInstance* fresh = Make(0, 0, 1);
        fresh->SetOnLayer(k.freshOnLayer);
        ASSERT_TRUE(fresh->ReadState(&record.buffer, true));
        EXPECT_EQ(fresh->IsOnLayer(), k.freshOnLayer);
        EXPECT_FALSE(fresh->IsObjectChangePending());
    }
}

TEST_F(InstanceSaveState, PathPositionsAreClampedOnRead) {
    CInstance* original = Make(0, 0, 0);
    original->SetPathIndex(1);
    Record record(Written(original));
    RValue v{};
    RValue_SetFloat(&v, 1.5f);
    // SetPathPosition would clamp 1.5 before it was saved, so the value is put into the bytes. The
    // path part starts at 176 with the index, followed by the position at 180 and the previous
    // position at 184.
    record.buffer.Poke(180, BUFFER_F32, &v);
    RValue_SetFloat(&v, -0.5f);
    record.buffer.Poke(184, BUFFER_F32, &v);
    CInstance* fresh = Make(0, 0, 0);
    ASSERT_TRUE(fresh->ReadState(&record.buffer, true));
    EXPECT_EQ(fresh->pathState->pathPosition, 1.0f);
    EXPECT_EQ(fresh->pathState->pathPositionPrevious, 0.0f);
}

// A refusal is all or nothing: ReadState returns false, puts the buffer back where it began and
// leaves the instance as it was. The variable set beforehand makes a lost or replaced variable
// visible in the bytes.
TEST_F(InstanceSaveState, AShortRecordIsRefusedWithNothingChanged) {
    Bytes b = Written(Full());
    CInstance* fresh = Make(5, 6, 1);
    RValue_SetReal(fresh->GetSlot(kScore), 1);
    const Bytes before = Written(fresh);
    // The cuts fall at an empty record, inside the id, among the fixed fields, inside the path
    // flag (172 to 175), within the path part, just before the layer, inside the variable count
    // (232 to 235) and in the variables.
    for (size_t length : {size_t{0}, size_t{3}, size_t{100}, size_t{175}, size_t{200}, size_t{228},
                          size_t{235}, b.size() - 10, b.size() - 1}) {
        Record record(Bytes(b.begin(), b.begin() + static_cast<long>(length)));
        record.buffer.Seek(0, 0);
        EXPECT_FALSE(fresh->ReadState(&record.buffer, true)) << length;
        EXPECT_EQ(record.buffer.position, 0) << length;
        EXPECT_EQ(Written(fresh), before) << length;
        // The full record has a path part, so a reader that created the path record before
        // checking the length would leave one behind.
        EXPECT_EQ(fresh->pathState, nullptr);
    }
    // A variable count beyond the bytes that follow is refused too.
    Bytes lying = b;
    // The count follows the layer, at 228 + 4 = 232. In little-endian order the bytes make
    // 0x0fffffff, far more variables than the remaining bytes can hold.
    std::memcpy(lying.data() + 232, "\xff\xff\xff\x0f", 4);
    Record record(lying);
    EXPECT_FALSE(fresh->ReadState(&record.buffer, true));
    EXPECT_EQ(Written(fresh), before);
}

} // namespace
