// The animation-curve built-ins and the structs they hand out: curves of the file and of the
// script, channels by index and by name, evaluation, the members of curve, channel and point
// structs, and the error texts of bad arguments.
#include "runner/core/gc/gc_thread.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/sequence/curve_game.h"

namespace {

// Calls the curve built-ins by name against a loaded game and inspects the structs they return.
// SetUp writes the game's curves first, then ac_named, which lands at index 8, then an empty entry
// at 9, and the numbers used in the tests rest on that order. Structs taken from one built-in are
// read or written through the fixture's helpers and passed back into others as arguments. After
// the calls TakeError gives the text of a raised error, and an empty text means that none was
// raised.
constexpr uint32_t kCurveTag = 0x100000A;

// Extends the game's curves with one that has a name and three named channels, which the lookups
// by name need. A curve added before ac_named would shift the indices 8 and 9 used throughout.
class AnimCurveBuiltinsTest : public CurveGameTest {
  protected:
    void SetUp() override {
        CurveGameTest::SetUp();
        datafile::DataFileWriter writer;
        CurveGame_AddGameCurves(writer);
        datafile::AnimCurveRecord named;
        named.name = "ac_named";
        named.channels.push_back(CurveGame_Channel(0, 16, {{0, 0}, {1, 1}}, "first"));
        named.channels.push_back(CurveGame_Channel(1, 4, {{0, 2}, {1, 4}}, "second"));
        // Repeats the name of the channel before it but holds a single point, so a lookup by name
        // reveals which of the two it found.
        named.channels.push_back(CurveGame_Channel(0, 16, {{0, 9}}, "second"));
        writer.AddAnimCurve(named);
        // Index 9 stays inside the table but names no curve. The error cases use it as an empty
        // slot, and the first curve made by a script is expected to land there.
        writer.AddEmptyAnimCurve();
        Load(writer);
    }

    // Wraps a struct pointer as an object value, so that it can be passed where a built-in takes a
    // struct instead of a curve number.
    static TV Object(VVObjectBase* object) {
        return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(object));
    }
    // The objects of an array value.
    static std::vector<VVObjectBase*> Objects(const RValue* array) {
        std::vector<VVObjectBase*> objects;
        // Another kind of value gives an empty list, so a caller's size check fails instead of the
        // loop reading an array that is not there.
        if (array->Kind() != VALUE_ARRAY) return objects;
        for (int32_t i = 0; i < array->pRefArray->length; ++i) {
            const RValue* item = array->pRefArray->Item(i);
            // An entry that is no object becomes null rather than being skipped, which keeps
            // positions in the list equal to positions in the array.
            objects.push_back(item->Kind() == VALUE_OBJECT ? item->pObj : nullptr);
        }
        return objects;
    }
};

TEST_F(AnimCurveBuiltinsTest, AFileCurveIsAStructOfChannelStructsOfPointStructs) {
    const RValue* curve = Call("animcurve_get", Ref(kCurveTag, 8));
    ASSERT_EQ(curve->Kind(), VALUE_OBJECT);
    VVObjectBase* c = curve->pObj;
    EXPECT_EQ(c->kind, OBJECT_KIND_ANIMCURVE);
    EXPECT_STREQ(c->className, "AnimationCurve");
    EXPECT_EQ(Show(&Read(c, "name")->v), "'ac_named'");
    // A handle may be a plain number too.
    EXPECT_EQ(Call("animcurve_get", 8)->pObj, c);

    const std::vector<VVObjectBase*> channels = Objects(&Read(c, "channels")->v);
    ASSERT_EQ(channels.size(), 3u);
    // Reading one element by index must give the very object that the whole array holds at that
    // place, not a copy with equal members.
    EXPECT_EQ(Read(c, "channels", 1)->v.pObj, channels[1]);
    VVObjectBase* second = channels[1];
    EXPECT_EQ(second->kind, OBJECT_KIND_ANIMCURVE_CHANNEL);
    EXPECT_STREQ(second->className, "AnimationCurveChannel");
    EXPECT_EQ(Show(&Read(second, "name")->v), "'second'");
    EXPECT_EQ(Show(&Read(second, "type")->v), "1");
    EXPECT_EQ(Show(&Read(second, "iterations")->v), "4");
    const std::vector<VVObjectBase*> points = Objects(&Read(second, "points")->v);
    // The second channel was written with the points (0, 2) and (1, 4), so entry 1 must show posx
    // 1 and value 4.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_STREQ(points[1]->className, "CurvePoint");
    EXPECT_EQ(Show(&Read(points[1], "posx")->v), "1");
    EXPECT_EQ(Show(&Read(points[1], "value")->v), "4");
    EXPECT_EQ(TakeError(), "");

    // A game curve's channel 0, as the game samples it.
    VVObjectBase* daylight = ChannelOf(3, 0);
    ASSERT_NE(daylight, nullptr);
    EXPECT_EQ(Call("animcurve_get_channel", Ref(kCurveTag, 3), 0)->pObj, daylight);
    // The result is a float widened to double, so it is compared with double(0.6f), which differs
    // from the double 0.6.
    EXPECT_EQ(Number("animcurve_channel_evaluate", Object(daylight), 0.35), double(0.6f));
    EXPECT_EQ(Number("animcurve_channel_evaluate", Object(daylight), 0.8), 0.0);
}

TEST_F(AnimCurveBuiltinsTest, ChannelsAreFoundByIndexOrByTheirFirstName) {
    VVObjectBase* curve = Call("animcurve_get", 8)->pObj;
    const std::vector<VVObjectBase*> channels = Objects(&Read(curve, "channels")->v);
    // Channels 1 and 2 are both named "second". The name gives the first of them, while the number
    // 2 in the next call still reaches the other.
    EXPECT_EQ(Call("animcurve_get_channel", 8, "second")->pObj, channels[1]);
    EXPECT_EQ(Call("animcurve_get_channel", Object(curve), 2)->pObj, channels[2]);
    EXPECT_EQ(Text("animcurve_get_channel", 8, "third"), "-1");
    EXPECT_EQ(Text("animcurve_get_channel_index", 8, "second"), "1");
    EXPECT_EQ(Text("animcurve_get_channel_index", Object(curve), "none"), "-1");
    // The unnamed channel of a game curve matches no name.
    EXPECT_EQ(Text("animcurve_get_channel_index", 0, ""), "-1");
    // A curve number that names no curve gives -1 without an error.
    EXPECT_EQ(Text("animcurve_get_channel", 9, 0), "-1");
    // 500 lies outside the table, whereas 9 is an empty slot inside it, and both stay quiet here.
    // animcurve_get is stricter and raises an error for an empty slot as well as for a number
    // outside the table.
    EXPECT_EQ(Text("animcurve_get_channel", 500, 0), "-1");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(AnimCurveBuiltinsTest, BadArgumentsRaiseTheirErrors) {
    VVObjectBase* channel = ChannelOf(0, 0);
    // The arguments are pointers to the values declared below, which therefore have to outlive the
    // table. The result is the text that Show gives for the returned value.
    struct Case {
        const char* builtin;
        std::vector<RValue*> args;
        const char* result;
        const char* error;
    };
    // Nine curves make a table of 16 slots.
    TV curve8 = Real(8), empty = Real(9), past = Real(16), channel0 = Real(0), channel3 = Real(3),
       minus = Real(-1), name = Str("first"), x = Real(0.5), channelStruct = Object(channel),
       curveStruct = Object(AnimCurveManager_Get(8)), undefined = Undefined();
    // The numbers sit on the edges: 9 is in range but empty, 16 is the first index past 16 slots,
    // and channel 3 is one past the last of three. The texts are matched exactly, including those
    // that name another function than the one called, such as animcurve_get_channel_index
    // reporting under animcurve_get().
    const Case cases[] = {
        {"animcurve_get", {}, "-1", "animcurve_get() - requires a curve ID"},
        {"animcurve_get", {&empty}, "-1", "animcurve_get() - specified curve not valid"},
        {"animcurve_get",
         {&past},
         "-1",
         "animcurve_get argument 1 invalid reference to (animcurve) - requested 16 max is 16"},
        {"animcurve_get",
         {&minus},
         "-1",
         "animcurve_get argument 1 invalid reference to (animcurve) - requested -1 max is 16"},
        {"animcurve_get_channel",
         {&curve8},
         "-1",
         "animcurve_get_channel() - wrong number of arguments"},
        {"animcurve_get_channel",
         {&curve8, &channel3},
         "-1",
         "animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel",
         {&curve8, &minus},
         "-1",
         "animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel",
         {&channelStruct, &channel0},
         "-1",
         "animcurve_get_channel() - invalid object specified as curve object (either null or "
         "wrong type)"},
        {"animcurve_get_channel_index",
         {&curve8},
         "-1",
         "animcurve_get_channel_index() - wrong number of arguments"},
        {"animcurve_get_channel_index",
         {&empty, &name},
         "-1",
         "animcurve_get() - specified curve not valid"},
        {"animcurve_get_channel_index",
         {&curveStruct, &channel0},
         "-1",
         "animcurve_get_channel() - second parameter must be channel name"},
        {"animcurve_channel_evaluate",
         {&channelStruct},
         "0",
         "animcurvechannel_evaluate() - wrong number of arguments"},
        {"animcurve_channel_evaluate",
         {&curveStruct, &x},
         "0",
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {"animcurve_channel_evaluate",
         {&undefined, &x},
         "0",
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {"animcurve_exists", {}, "-1", "animcurve_exists() - requires an animcurve ID or struct"},
        {"animcurve_destroy", {}, "-1", "animcurve_destroy() - requires a curve ID or object"},
        {"animcurve_destroy", {&empty}, "-1", "animcurve_destroy() - specified curve not valid"},
        {"animcurve_destroy",
         {&curve8},
         "-1",
         "animcurve_destroy() - can't delete a curve created in the IDE"},
    };
    for (const Case& c : cases) {
        // The case is const, but the call takes a pointer to changeable argument pointers, so it
        // gets its own copy of the list.
        std::vector<RValue*> args = c.args;
        int32_t index = -1;
        // A name that is not found ends the whole test, because the call below would otherwise run
        // with index -1.
        ASSERT_TRUE(Function_Find(c.builtin, &index));
        TV result;
        try {
            Builtin_Call(nullptr, nullptr, &result.v, int32_t(args.size()), index, args.data());
        } catch (VVLFCException& e) {
            // Keeps the message of a thrown script error where TakeError looks for it, so the
            // comparison below works the same for every case.
            thrownError = ScriptError_Member(&e.value, "message");
        }
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
        // The result is checked even when the call threw, so a built-in has to store its -1 before
        // it raises the error.
        EXPECT_EQ(Show(&result.v), c.result) << c.builtin << ": " << c.error;
    }
    // The file's curve is still there.
    EXPECT_EQ(Text("animcurve_exists", 8), "1");
}

TEST_F(AnimCurveBuiltinsTest, ScriptCurvesTakeTheFirstFreeSlotAndCanBeDestroyed) {
    EXPECT_EQ(Text("animcurve_exists", 9), "0");
    EXPECT_EQ(Text("animcurve_exists", 10), "0");
    EXPECT_EQ(Text("animcurve_exists", Ref(kCurveTag, 4)), "1");
    const RValue* made = Call("animcurve_create");
    ASSERT_EQ(made->Kind(), VALUE_OBJECT);
    VVObjectBase* curve = made->pObj;
    // The new curve takes the empty slot 9 left by SetUp instead of being added behind it.
    EXPECT_EQ(static_cast<CAnimCurve*>(curve)->index, 9);
    EXPECT_EQ(Show(&Read(curve, "name")->v), "undefined");
    EXPECT_EQ(Show(&Read(curve, "channels")->v), "[]");
    EXPECT_EQ(Text("animcurve_exists", Object(curve)), "1");
    EXPECT_EQ(Text("animcurve_exists", 9), "1");

    Call("animcurve_destroy", Object(curve));
    EXPECT_EQ(TakeError(), "");
    // The struct is still at hand after the destroy, but it no longer counts as an existing curve,
    // and neither does its number.
    EXPECT_EQ(Text("animcurve_exists", Object(curve)), "0");
    EXPECT_EQ(Text("animcurve_exists", 9), "0");
    // The table now has a free slot before its end.
    EXPECT_EQ(static_cast<CAnimCurve*>(Call("animcurve_create")->pObj)->index, 9);
    EXPECT_EQ(static_cast<CAnimCurve*>(Call("animcurve_create")->pObj)->index, 10);
    // Slots 0 to 10 are now taken, which still fits into 16, so the table must not have grown.
    EXPECT_EQ(AnimCurveManager_Capacity(), 16);
    // A struct of another kind is no curve.
    EXPECT_EQ(Text("animcurve_exists", Object(ChannelOf(0, 0))), "0");
}

TEST_F(AnimCurveBuiltinsTest, ScriptsBuildCurvesThatEvaluateAndSurviveACollection) {
    VVObjectBase* curve = Call("animcurve_create")->pObj;
    VVObjectBase* channel = Call("animcurve_channel_new")->pObj;
    // A new channel starts with type 0, 16 iterations, no points and no name. The type is left as
    // it is below, so the evaluation at the end runs along a straight line.
    EXPECT_EQ(Show(&Read(channel, "type")->v), "0");
    EXPECT_EQ(Show(&Read(channel, "iterations")->v), "16");
    EXPECT_EQ(Show(&Read(channel, "points")->v), "[]");
    EXPECT_EQ(Show(&Read(channel, "name")->v), "undefined");
    VVObjectBase* a = Call("animcurve_point_new")->pObj;
    VVObjectBase* b = Call("animcurve_point_new")->pObj;
    EXPECT_EQ(Show(&Read(a, "posx")->v), "0");
    EXPECT_EQ(Show(&Read(a, "value")->v), "0");
    Write(b, "posx", Real(1));
    Write(b, "value", Real(0.1));
    // The points, the channel and the curve have to be linked before the collection, since the
    // local pointers in this test do not keep the structs alive.
    Write(channel, "points", Arr(Object(a), Object(b)));
    Write(channel, "name", Str("ramp"));
    Write(curve, "channels", Arr(Object(channel)));
    Write(curve, "name", Str("ac_made"));
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Text("animcurve_get_channel_index", Object(curve), "ramp"), "0");

    // Only the curve table holds the curve, and through it the channel and its points.
    GC_CollectAll();
    // The position and the result are single precision.
    EXPECT_EQ(Number("animcurve_channel_evaluate", Object(channel), 0.3), double(0.3f * 0.1f));
    // The line from (0, 0) to (1, 0.1) gives 0.3 * 0.1 at 0.3. This check rules out a product
    // computed in double precision, which would differ in its last digits.
    EXPECT_NE(Number("animcurve_channel_evaluate", Object(channel), 0.3), 0.3 * double(0.1f));
    EXPECT_EQ(Show(&Read(curve, "name")->v), "'ac_made'");
}

TEST_F(AnimCurveBuiltinsTest, MembersRefuseWhatTheyCannotTake) {
    VVObjectBase* curve = Call("animcurve_create")->pObj;
    VVObjectBase* channel = Call("animcurve_channel_new")->pObj;
    VVObjectBase* point = Call("animcurve_point_new")->pObj;
    Write(channel, "points", Arr(Object(point)));
    Write(curve, "channels", Arr(Object(channel)));
    // The valid one-element arrays must be accepted first, because the messages below count "1
    // elements" and the last checks expect this content to remain.
    EXPECT_EQ(TakeError(), "");

    struct Case {
        VVObjectBase* object;
        const char* member;
        bool write;
        int32_t index;
        const char* error;
    };
    TV five = Real(5);
    // ARRAY_INDEX_NONE addresses the whole member, any other index a single element. Reads are
    // tried on both sides of the one valid index 0, with 1 and -1.
    const Case cases[] = {
        {channel, "points", true, ARRAY_INDEX_NONE,
         "Entry 0 in array passed to points property is not a point"},
        {curve, "channels", true, ARRAY_INDEX_NONE,
         "Entry 1 in array passed to channels property is not an animation curve channel"},
        {channel, "points", true, 0,
         "Can't currently set an individual element of the points property"},
        {curve, "channels", true, 0,
         "Can't currently set an individual element of the channels property"},
        {curve, "channels", false, 1, "Trying to access entry 1 in an array with 1 elements"},
        {channel, "points", false, -1, "Trying to access entry -1 in an array with 1 elements"},
        {curve, "name", false, 0, "trying to index a property which is not an array"},
        {channel, "type", true, 2, "trying to index a property which is not an array"},
        {point, "posx", false, 0, "trying to index a property which is not an array"},
    };
    for (const Case& c : cases) {
        // The wrong entry sits at a different place in each array, 0 for points and 1 for
        // channels, so the message must report the real position. When an index is given as well,
        // the refusal of the index is expected instead of the complaint about the entry.
        if (!c.write)
            Read(c.object, c.member, c.index);
        else if (std::string(c.member) == "points")
            Write(c.object, c.member, Arr(five, Object(point)), c.index);
        else
            Write(c.object, c.member, Arr(Object(channel), five), c.index);
        EXPECT_EQ(TakeError(), c.error) << c.member;
    }
    // Nothing changed; a value that is not an array is passed over.
    Write(channel, "points", Real(3));
    Write(curve, "channels", Str("none"));
    EXPECT_EQ(TakeError(), "");
    // Looks at the native lists directly, so that the refused writes are judged by what the
    // structs hold and not by what a member read returns.
    EXPECT_EQ(static_cast<CAnimCurveChannel*>(channel)->points,
              std::vector<CCurvePoint*>{static_cast<CCurvePoint*>(point)});
    EXPECT_EQ(static_cast<CAnimCurve*>(curve)->channels,
              std::vector<CAnimCurveChannel*>{static_cast<CAnimCurveChannel*>(channel)});
    EXPECT_EQ(Show(&Read(channel, "type")->v), "0");
}

} // namespace
