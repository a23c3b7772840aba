// The saved game state: record sizes, values shared, self-referring and referring elsewhere,
// methods, loading into a room with and without the instance-id table, the whole frame through
// the listener, preferences, and the printed comparison of two states.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_flag.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_prefs.h"
#include "runner/rollback/rollback_state.h"
#include "runner/rollback/state_serializer.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/rollback/rollback_fixture.h"
#include "tests/rollback/rollback_game.h"

namespace {

// The tests save a state, alter the game or the bytes, load, and compare. Save and Load handle the
// game state alone, with the instance ids as a vector. SaveFrame and LoadFrame go through the
// session listener, whose frame also carries inputs and random state. A load with the id table
// matches records to living instances; without it, instances are made anew.
class StateFormatTest : public RollbackTest {
  protected:
    // Fetched again at each call, because a load without the id table replaces the ball and a
    // pointer kept from before would be stale.
    CInstance* Ball() { return InstancesOf(OBJ_BALL).at(0); }

    static void Put(VVObjectBase* o, const char* name, const RValue* value) {
        o->AddRValue(name, value, 0);
    }
    // A null value is allowed; tests use it to wipe a variable before a load, so that what is
    // found afterwards must come from the state.
    static void PutObject(VVObjectBase* o, const char* name, VVObjectBase* value) {
        RValue v{};
        RValue_SetObject(&v, value);
        Put(o, name, &v);
    }
    static RValue* Var(VVObjectBase* o, const char* name) { return o->FindVarByName(name); }

    // The table of instance ids comes from the same save and belongs with these bytes. It can be
    // left out when the load is meant to make new instances.
    std::vector<uint8_t> Save(std::vector<int32_t>* ids = nullptr) {
        CStateWriter out;
        std::vector<int32_t> table = Rollback_SaveGameState(out);
        if (ids) *ids = table;
        return out.bytes;
    }
    // A whole frame as the listener saves it, and its instance-id table.
    static std::vector<uint8_t> SaveFrame(std::vector<uint8_t>* tableBytes = nullptr) {
        // SaveState hands over two buffers of its own. They are copied into vectors and then given
        // back through the listener's Free, not with delete.
        uint8_t* state = nullptr;
        uint8_t* table = nullptr;
        int32_t size = 0, tableSize = 0;
        Rollback_Listener()->SaveState(&state, &size, &table, &tableSize);
        std::vector<uint8_t> bytes(state, state + size);
        if (tableBytes) tableBytes->assign(table, table + tableSize);
        Rollback_Listener()->Free(state);
        Rollback_Listener()->Free(table);
        return bytes;
    }
    // A missing table is passed on as a null pointer with size 0. The result is false when the
    // listener refuses the frame.
    static bool LoadFrame(const std::vector<uint8_t>& state, const std::vector<uint8_t>* table) {
        return Rollback_Listener()->LoadState(state.data(), int32_t(state.size()),
                                              table ? table->data() : nullptr,
                                              table ? int32_t(table->size()) : 0);
    }
    // Counts the curves listed at this moment; a load that leaves a replaced curve behind shows as
    // growth between two calls.
    static size_t CurveSlots() {
        std::vector<int32_t> slots;
        AnimCurve_GetAllIds(&slots);
        return slots.size();
    }
    // Calls the method built-in with the struct and a function index, as a script would. The
    // function named here just has to be registered, since the tests do not call the resulting
    // method.
    static VVObjectBase* MethodBoundTo(VVObjectBase* self) {
        int32_t index = -1;
        Function_Find("rollback_sync_on_frame", &index);
        RValue args[2] = {};
        RValue_SetObject(&args[0], self);
        args[1].val = index;
        args[1].kind = VALUE_REAL;
        RValue m{};
        method(&m, nullptr, nullptr, 2, args);
        return RValue_AsObject(&m);
    }
    // Expects the load to succeed, so tests of a refusal call the loading function themselves.
    void Load(const std::vector<uint8_t>& bytes, const std::vector<int32_t>* ids) {
        CStateReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(Rollback_LoadGameState(in, ids));
    }
};

TEST_F(StateFormatTest, ARecordIsOneHundredNinetyFourBytesAndTheFrameAddsInputsAndRandomState) {
    CInstance* ball = Ball();
    RollbackSerializer serializer({ball});
    CStateWriter plain;
    serializer.WriteInstance(plain, ball);
    EXPECT_EQ(plain.Size(), 194u);
    // A path speed makes the record carry its path as well, 52 bytes more: 194 becomes 246.
    ball->SetPathSpeed(2.0f);
    CStateWriter withPath;
    serializer.WriteInstance(withPath, ball);
    EXPECT_EQ(withPath.Size(), 246u);

    uint8_t* state = nullptr;
    uint8_t* table = nullptr;
    int32_t size = 0, tableSize = 0;
    Rollback_Listener()->SaveState(&state, &size, &table, &tableSize);
    // No input buffers are set up yet, so the frame is 16 + 246 + 72 = 334 bytes with nothing for
    // inputs.
    EXPECT_EQ(size, 16 + 246 + 72);
    // The table takes 4 bytes even when empty, as the second save shows, and 4 more for the ball's
    // id.
    EXPECT_EQ(tableSize, 8);
    Rollback_Listener()->Free(state);
    Rollback_Listener()->Free(table);
    // Takes the ball out of the state. obj_plain is unmanaged as well, so no instance record is
    // left.
    ball->SetManaged(false);
    Rollback_SetupInputBuffers(2);
    g_RollbackInputs.inputSize = 2;
    // Set up again after inputSize changed, so that the buffers fit 2 bytes for each of 2 players;
    // the frame then holds 2 * 2 = 4 input bytes.
    Rollback_SetupInputBuffers(2);
    Rollback_Listener()->SaveState(&state, &size, &table, &tableSize);
    EXPECT_EQ(size, 16 + 2 * 2 + 72);
    EXPECT_EQ(tableSize, 4);
    Rollback_Listener()->Free(state);
    Rollback_Listener()->Free(table);
}

TEST_F(StateFormatTest, ACompressedFrameInflatesToTheSameBytes) {
    const std::vector<uint8_t> frame = SaveFrame();
    Rollback::LFSessionListener* listener = Rollback_Listener();
    uint8_t* packed = nullptr;
    uint8_t* unpacked = nullptr;
    int32_t packedSize = 0, unpackedSize = 0;
    ASSERT_TRUE(listener->CompressState(frame.data(), int32_t(frame.size()), &packed, &packedSize));
    EXPECT_LT(packedSize, int32_t(frame.size()));
    ASSERT_TRUE(listener->DecompressState(packed, packedSize, &unpacked, &unpackedSize));
    EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + unpackedSize), frame);
    listener->Free(packed);
    listener->Free(unpacked);
    // A size of 0 is refused, even with a valid data pointer.
    EXPECT_FALSE(listener->CompressState(frame.data(), 0, &packed, &packedSize));
}

TEST_F(StateFormatTest, SharedValuesStaySharedAndTheOwnerComesBackAsItself) {
    CInstance* ball = Ball();
    VVObjectBase* shared = NumberStruct({{"hp", 3}});
    PutObject(ball, "a", shared);
    PutObject(ball, "b", shared);
    // The ball refers to itself, so the writer must put down a reference here; following the value
    // would lead back to the same instance without end.
    PutObject(ball, "me", ball);
    RValue list{};
    Array_MakeNew(&list);
    // Writing to index 1 of a new array makes its length 2, so the state also has to carry the
    // element 0 that was never set.
    RValue* cell = Array_GetWritableElement(&list, 1);
    RValue_SetString(cell, "two");
    Put(ball, "l1", &list);
    Put(ball, "l2", &list);
    // Drops the local hold on the array; the ball's two variables keep it alive.
    RValue_Free(&list);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> saved = Save(&ids);
    // The whole struct once (reference kind 0), then a back-reference (kind 1).
    ball->x = 99.0f;
    // Overwritten, like x above, so that the old values can come back from the state alone.
    PutObject(ball, "a", NumberStruct({{"hp", 0}}));
    PutObject(ball, "me", nullptr);
    Load(saved, &ids);
    EXPECT_EQ(InstancesOf(OBJ_BALL).at(0), ball); // kept, not made anew
    EXPECT_EQ(ball->x, 10.0f);
    VVObjectBase* a = RValue_AsObject(Var(ball, "a"));
    ASSERT_NE(a, nullptr);
    // Compares addresses, not contents: two equal copies would look right but would no longer
    // share later changes.
    EXPECT_EQ(a, RValue_AsObject(Var(ball, "b")));
    EXPECT_EQ(MemberOf(a, "hp"), 3);
    EXPECT_EQ(RValue_AsObject(Var(ball, "me")), ball);
    RValue* l1 = Var(ball, "l1");
    ASSERT_EQ(l1->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(l1->pRefArray, Var(ball, "l2")->pRefArray);
    ASSERT_EQ(l1->pRefArray->length, 2);
    EXPECT_STREQ(l1->pRefArray->Item(1)->pRefString->text, "two");
}

TEST_F(StateFormatTest, AReferenceOutsideTheStateIsUndefinedAndPersistentInstancesWarnOfIt) {
    CInstance* ball = Ball();
    CInstance* plain = InstancesOf(OBJ_PLAIN).at(0);
    RValue ref{};
    // The plain instance is alive in the room but unmanaged, so the state has no record for this
    // reference to lead to.
    RValue_SetRef(&ref, 0x04000001, plain->id);
    Put(ball, "target", &ref);
    RValue self{};
    // The counterpart to the reference above: the ball is in the state, so this one has to survive
    // the load.
    RValue_SetRef(&self, 0x04000001, ball->id);
    Put(ball, "itself", &self);
    ball->SetPersistent(true);
    Rollback_CheckPersistentReferences();
    EXPECT_NE(
        TakeConsole().find("Warning! Object referenced in variable 'target' does not exist in "
                           "the current room."),
        std::string::npos);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> saved = Save(&ids);
    Load(saved, &ids);
    // The id is given up although the plain instance still exists, because what counts is whether
    // the state holds it.
    EXPECT_EQ(Var(ball, "target")->Kind(), uint32_t(VALUE_UNDEFINED));
    RValue* back = Var(ball, "itself");
    ASSERT_EQ(back->Kind(), uint32_t(VALUE_REF));
    EXPECT_EQ(back->v32, ball->id);
    EXPECT_TRUE(ball->IsPersistent());
}

TEST_F(StateFormatTest, AMethodBoundToItsStructComesBackBoundToTheNewStruct) {
    CInstance* ball = Ball();
    VVObjectBase* s = NumberStruct({{"n", 1}});
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("rollback_sync_on_frame", &index));
    RValue args[2] = {};
    RValue_SetObject(&args[0], s);
    args[1].val = index;
    args[1].kind = VALUE_REAL;
    RValue m{};
    method(&m, nullptr, nullptr, 2, args);
    ASSERT_NE(RValue_AsObject(&m), nullptr);
    // Closes a circle: s holds the method and the method is bound to s. The bound struct must
    // therefore be saved as a reference to the struct already being written.
    Put(s, "m", &m);
    PutObject(ball, "s", s);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> saved = Save(&ids);
    // Takes the old struct off the ball, so the one found after the load must have been rebuilt.
    PutObject(ball, "s", nullptr);
    Load(saved, &ids);
    VVObjectBase* back = RValue_AsObject(Var(ball, "s"));
    ASSERT_NE(back, nullptr);
    // From here on this name hides the method built-in that was called above.
    VVObjectBase* method = RValue_AsObject(Var(back, "m"));
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->kind, OBJECT_KIND_SCRIPTREF);
    auto* ref = static_cast<CScriptRef*>(method);
    EXPECT_EQ(Method_GetFunctionIndex(ref), index);
    // The binding leads to the rebuilt struct, not to the one that was saved.
    EXPECT_EQ(RValue_AsObject(&ref->boundSelf), back);
}

TEST_F(StateFormatTest, ACurveKeepsItsChannelsAndPoints) {
    CInstance* ball = Ball();
    CAnimCurve* curve = AnimCurveManager_Add();
    curve->name = "c";
    auto* channel = new CAnimCurveChannel();
    channel->name = "x";
    channel->iterations = 4;
    auto* point = new CCurvePoint();
    point->posx = 0.25f;
    point->value = 7.0f;
    // The point is handed to the channel and the channel to the curve; the test deletes neither.
    channel->AddPoint(point);
    curve->AddChannel(channel);
    PutObject(ball, "curve", curve);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> saved = Save(&ids);
    Load(saved, &ids);
    auto* back = static_cast<CAnimCurve*>(RValue_AsObject(Var(ball, "curve")));
    ASSERT_NE(back, nullptr);
    // Unlike the ball, which is kept, the values it holds are made anew by a load.
    EXPECT_NE(back, curve);
    EXPECT_EQ(back->name, std::optional<std::string>("c"));
    ASSERT_EQ(back->channels.size(), 1u);
    EXPECT_EQ(back->channels[0]->iterations, 4);
    ASSERT_EQ(back->channels[0]->points.size(), 1u);
    EXPECT_EQ(back->channels[0]->points[0]->value, 7.0f);
    // The replaced curve leaves the table, load after load.
    EXPECT_FALSE(AnimCurveManager_Contains(curve));
    std::vector<int32_t> slots;
    AnimCurve_GetAllIds(&slots);
    // The count was taken after the first load, so one curve left behind by each round would show
    // as 400 extra.
    for (int n = 0; n < 400; ++n) {
        const std::vector<uint8_t> again = Save(&ids);
        Load(again, &ids);
    }
    std::vector<int32_t> after;
    AnimCurve_GetAllIds(&after);
    EXPECT_EQ(after.size(), slots.size());
}

TEST_F(StateFormatTest, LoadAfterLoadKeepsTheCurveTableAsLargeWhereverTheBallHoldsItsCurve) {
    // Each load gives the ball new values; the curves of the old ones leave the table, but not a
    // curve of the data file.
    enum Holder { ITSELF, STRUCT, ARRAY, METHOD };
    // table chooses between matching the living ball by id and making a new one. dataFile marks a
    // curve that a load must leave in the table. otherRoom makes the loads cross from one room to
    // the other and back.
    struct Case {
        const char* name;
        Holder holder;
        bool table;
        bool dataFile;
        bool otherRoom;
        // The first curve stays in the table.
        bool kept;
    } cases[] = {
        {"held by the ball, no table", ITSELF, false, false, false, false},
        {"in a struct, table", STRUCT, true, false, false, false},
        {"in a struct, no table", STRUCT, false, false, false, false},
        {"in an array, table", ARRAY, true, false, false, false},
        {"in the struct a method is bound to, table", METHOD, true, false, false, false},
        {"of the data file, table", ITSELF, true, true, false, true},
        {"of the data file in a struct, no table", STRUCT, false, true, false, true},
        // Last: it leaves the game in the other room. The first ball ends by the room change,
        // not by a load, and leaves its curve to the game.
        {"in a struct, loaded from the other room", STRUCT, false, false, true, true},
    };
    for (const Case& c : cases) {
        CAnimCurve* curve = AnimCurveManager_Add();
        curve->fromDataFile = c.dataFile;
        VVObjectBase* s = NumberStruct({});
        // Done for each holder, but s reaches the ball just for STRUCT and METHOD; otherwise the
        // ball holds the curve itself or an array with it.
        PutObject(s, "curve", curve);
        RValue held{};
        switch (c.holder) {
        case ITSELF:
            RValue_SetObject(&held, curve);
            break;
        case STRUCT:
            RValue_SetObject(&held, s);
            break;
        case ARRAY:
            Array_MakeNew(&held);
            RValue_SetObject(Array_GetWritableElement(&held, 0), curve);
            break;
        // The curve is furthest away here: the ball holds a method, the method its bound struct,
        // and the struct the curve. Finding it means following the bound self too.
        case METHOD:
            RValue_SetObject(&held, MethodBoundTo(s));
            break;
        }
        Put(Ball(), "held", &held);
        // The ball's variable must be the one holder left, or this local would keep the old value
        // alive past the load.
        RValue_Free(&held);
        std::vector<uint8_t> table;
        const std::vector<uint8_t> frame = SaveFrame(&table);
        std::vector<uint8_t> elsewhere;
        // The game goes to rm_next and saves a frame there, so each round below loads into rm_game
        // and then back again.
        if (c.otherRoom) {
            Run_SwitchRoom(1);
            elsewhere = SaveFrame();
        }
        auto load = [&] {
            ASSERT_TRUE(LoadFrame(frame, c.table ? &table : nullptr)) << c.name;
            if (c.otherRoom) {
                ASSERT_TRUE(LoadFrame(elsewhere, nullptr)) << c.name;
            }
        };
        // The first load replaces the curve made above and may change the count, so the baseline
        // is taken after it; the 20 loads that follow must not move it.
        load();
        const size_t slots = CurveSlots();
        for (int n = 0; n < 20; ++n)
            load();
        EXPECT_EQ(CurveSlots(), slots) << c.name;
        EXPECT_EQ(AnimCurveManager_Contains(curve), c.kept) << c.name;
    }
}

TEST_F(StateFormatTest, TheSummaryTheComparisonAndThePreferencesLeaveTheCurveTableAsItIs) {
    PutObject(Ball(), "curve", AnimCurveManager_Add());
    const std::vector<uint8_t> frame = SaveFrame();
    VVObjectBase* prefs = NumberStruct({});
    PutObject(prefs, "curve", AnimCurveManager_Add());
    RValue value{};
    RValue_SetObject(&value, prefs);
    RollbackPrefsRecord record;
    ASSERT_TRUE(Rollback_EncodePrefs(&value, &record));
    // Taken with both curves in place, the ball's and the preferences'. The calls below work from
    // saved bytes that contain curves and must leave none behind.
    const size_t slots = CurveSlots();
    for (int n = 0; n < 3; ++n) {
        Rollback_StateSummary(frame.data(), int32_t(frame.size()));
        Rollback_StateDiff(frame.data(), int32_t(frame.size()), frame.data(), int32_t(frame.size()),
                           true);
        RValue back{};
        Rollback_DecodePrefs(record, &back);
        const VVObjectBase* curve = RValue_AsObject(Var(RValue_AsObject(&back), "curve"));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->kind, OBJECT_KIND_ANIMCURVE);
        // The decoded struct has a curve of its own, released here in each round before the slots
        // are counted.
        RValue_Free(&back);
    }
    EXPECT_EQ(CurveSlots(), slots);
}

TEST_F(StateFormatTest, AMethodBoundInAStateToAValueThatIsNoObjectComesBackUnbound) {
    VVObjectBase* s = NumberStruct({});
    auto* m = static_cast<CScriptRef*>(MethodBoundTo(s));
    PutObject(Ball(), "m", m);
    // No script binds a method to a text; a state from elsewhere may.
    RValue_Free(&m->boundSelf);
    // The bytes saved next carry a text in the place of the bound object.
    RValue_SetString(&m->boundSelf, "text");
    std::vector<int32_t> ids;
    const std::vector<uint8_t> saved = Save(&ids);
    // The true binding is put back straight after the save, so the text exists in the saved bytes
    // and not in the living method.
    RValue_Free(&m->boundSelf);
    RValue_SetObject(&m->boundSelf, s);
    Load(saved, &ids);
    const VVObjectBase* back = RValue_AsObject(Var(Ball(), "m"));
    ASSERT_NE(back, nullptr);
    // A new method object, so the unset binding below was read from the state and is not left over
    // from the old one.
    ASSERT_NE(back, m);
    EXPECT_EQ(static_cast<const CScriptRef*>(back)->boundSelf.Kind(), VALUE_UNSET);
}

TEST_F(StateFormatTest, AnInstanceKeepsItsOwnPlaceInTheRoomsListsAndItsLifeWhateverTheStateSays) {
    // A state from elsewhere may claim the lists of another instance (the deactivated list, the
    // collision tree), a deactivation or a destruction under way, which no saved instance has.
    constexpr uint32_t kClaimed =
        INSTANCE_FLAG_IN_DEACTIVATED_LIST | INSTANCE_FLAG_IN_TREE | INSTANCE_FLAG_DEACTIVATED |
        INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED | INSTANCE_FLAG_DEFERRED_RUNS_DESTROY;
    // The ball's true values of the claimed bits, which have to come through both loads unchanged.
    const uint32_t own = Ball()->instanceFlags & kClaimed;
    std::vector<int32_t> ids;
    std::vector<uint8_t> saved = Save(&ids);
    uint32_t flags = 0;
    // The ball is the sole record, and its flags are the 4 bytes at offset 4; a change to the
    // layout has to be followed here.
    std::memcpy(&flags, saved.data() + 4, 4);
    // Flips each claimed bit to the opposite of what was saved, so taking one over from the state
    // shows whether it was set or clear.
    flags ^= kClaimed;
    std::memcpy(saved.data() + 4, &flags, 4);
    // With the table the living ball takes the record; without it a new ball is made, so the old
    // one has to go first or there would be two. The cast gives both entries one pointer type,
    // which the list needs.
    for (const std::vector<int32_t>* table : {&ids, static_cast<std::vector<int32_t>*>(nullptr)}) {
        if (!table) Run_CurrentRoom->DestroyManagedInstances();
        Load(saved, table);
        ASSERT_EQ(InstancesOf(OBJ_BALL).size(), 1u);
        EXPECT_EQ(Ball()->instanceFlags & kClaimed, own);
    }
    // The ball made by the last load can be destroyed normally, so no claimed list or destruction
    // flag got in the way.
    Run_CurrentRoom->DestroyManagedInstances();
    EXPECT_TRUE(InstancesOf(OBJ_BALL).empty());
}

TEST_F(StateFormatTest, WithoutATableEveryRecordBecomesANewInstanceOfItsObject) {
    CInstance* ball = Ball();
    ball->x = 33.0f;
    const std::vector<uint8_t> saved = Save();
    // Empties the room of managed instances, so the ball found after the load can come from the
    // record alone.
    Run_CurrentRoom->DestroyManagedInstances();
    EXPECT_TRUE(InstancesOf(OBJ_BALL).empty());
    Load(saved, nullptr);
    const std::vector<CInstance*> balls = InstancesOf(OBJ_BALL);
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->x, 33.0f);
    // A ball that came back unmanaged would be missing from the next saved state.
    EXPECT_TRUE(balls[0]->IsManaged());
    // A block that ends early is refused.
    CStateReader shortBlock(saved.data(), 100);
    // 100 bytes end inside the ball's record, which alone takes at least 194.
    EXPECT_FALSE(Rollback_LoadGameState(shortBlock, nullptr));
}

TEST_F(StateFormatTest, PreferencesRoundTripAndRefuseMoreThanTheirRecordHolds) {
    RValue value{};
    RValue_SetObject(&value, NumberStruct({{"a", 1}}));
    RollbackPrefsRecord record;
    ASSERT_TRUE(Rollback_EncodePrefs(&value, &record));
    EXPECT_TRUE(record.present);
    RValue back{};
    Rollback_DecodePrefs(record, &back);
    EXPECT_EQ(MemberOf(RValue_AsObject(&back), "a"), 1);
    RValue_Free(&back);
    RValue big{};
    // The 900 characters are already more than the 800 bytes allowed, whatever the encoding adds.
    RValue_SetString(&big, std::string(900, 'x').c_str());
    EXPECT_FALSE(Rollback_EncodePrefs(&big, &record));
    // The record still held the first preferences, so a refusal has to clear the mark or they
    // would pass for the new ones.
    EXPECT_FALSE(record.present);
    RValue_Free(&big);
    EXPECT_EQ(Call("rollback_use_player_prefs", {Text(std::string(900, 'x').c_str())}),
              "Player preferences must encode in at most 800 bytes.");
    EXPECT_FALSE(g_Rollback.usePlayerPrefs);
}

TEST_F(StateFormatTest, TheComparisonNamesTheFieldAndTheVariableThatDiffer) {
    CInstance* first = Ball();
    CInstance* second = Run_CurrentRoom->CreateInstance(5.0f, 5.0f, OBJ_BALL);
    RValue one{};
    one.val = 1;
    one.kind = VALUE_REAL;
    Put(second, "flag", &one);
    const std::vector<uint8_t> before = SaveFrame();
    // Empties the console so that the next text can be compared as a whole.
    TakeConsole();
    // A state compared with itself has no differing byte, and the position printed is then the
    // size of the state.
    Rollback_StateDiff(before.data(), int32_t(before.size()), before.data(), int32_t(before.size()),
                       false);
    EXPECT_EQ(TakeConsole(), "============= Diff =============\nDiff at byte position " +
                                 std::to_string(before.size()) +
                                 "\n=========== End Diff ===========\n");
    second->x = 6.0f;
    RValue yes{};
    yes.val = 1;
    // The number stays 1 and just the kind changes, from real to bool, which the comparison prints
    // as 0 and 13.
    yes.kind = VALUE_BOOL;
    Put(second, "flag", &yes);
    const std::vector<uint8_t> after = SaveFrame();
    Rollback_StateDiff(before.data(), int32_t(before.size()), after.data(), int32_t(after.size()),
                       false);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find("Instance 1 (obj_ball) diff in i_x: 5.000000 6.000000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Instance 1 (obj_ball) diff in kind of rvalues of varMap.flag: 0 13\n"),
              std::string::npos)
        << text;
    // The first ball did not change, so it must not be mentioned.
    EXPECT_EQ(text.find("Instance 0"), std::string::npos) << text;
    (void)first;
}

TEST_F(StateFormatTest, ALoopCountOutsideTheIntegerRangeIsHeldAtItsEnd) {
    // The count is stored as a float; a state from elsewhere may hold any float there.
    struct Case {
        // 3e9 lies above INT32_MAX (2147483647) and -3e9 below INT32_MIN, so each stops at its
        // end. NaN becomes 0, and -7.5 loses its fraction toward zero and becomes -7.
        float stored;
        int32_t loaded;
    } cases[] = {{3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {NAN, 0}, {-7.5f, -7}};
    for (const Case& c : cases) {
        // A whole number that a float holds exactly, so its four bytes can be found again in the
        // saved state.
        Ball()->loopCount = 12345;
        std::vector<int32_t> ids;
        std::vector<uint8_t> saved = Save(&ids);
        const float marker = 12345.0f;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&marker);
        // Finds the field by its value and not by a fixed offset. The first match has to be the
        // loop count, so no earlier field may hold 12345.
        auto at = std::search(saved.begin(), saved.end(), bytes, bytes + 4);
        ASSERT_NE(at, saved.end());
        std::memcpy(&*at, &c.stored, 4);
        Load(saved, &ids);
        EXPECT_EQ(Ball()->loopCount, c.loaded) << c.stored;
    }
}

TEST_F(StateFormatTest, AFrameInARoomTheGameLacksIsRefusedAndChangesNothing) {
    const int32_t room = g_CurrentRoomIndex;
    const int64_t frameNumber = g_Rollback.currentFrame;
    // One index far beyond the game's two rooms and one below zero, so both ends of the range are
    // tried.
    for (int32_t wrong : {1000000, -5}) {
        std::vector<uint8_t> frame = SaveFrame();
        // The room index is the 4 bytes at offset 8 of the frame. The rest stays as saved, so the
        // refusal can come from the room alone.
        std::memcpy(frame.data() + 8, &wrong, 4);
        EXPECT_FALSE(
            Rollback_Listener()->LoadState(frame.data(), int32_t(frame.size()), nullptr, 0))
            << wrong;
        EXPECT_EQ(g_CurrentRoomIndex, room) << wrong;
        EXPECT_EQ(g_Rollback.currentFrame, frameNumber) << wrong;
        // Shows that the room is checked before managed instances are touched: the ball is neither
        // lost nor doubled.
        EXPECT_EQ(InstancesOf(OBJ_BALL).size(), 1u) << wrong;
    }
}

} // namespace
