// The timeline built-ins: timelines made and deleted, moments given scripts, cleared and
// queried, and the errors of timeline arguments.
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <string>

namespace {

// Upper 32 bits of a timeline reference; the slot in the timeline table is in the lower 32.
constexpr uint32_t kTimelineTag = 0x1000007;
// Script indices as built-ins take them begin at 100000. This one prints as 100000 in the moment
// lists, and kScriptTry as 100003.
constexpr int32_t kScriptAdd = 100000 + SCRIPT_ADD;
constexpr int32_t kScriptTry = 100000 + SCRIPT_TRY;

class TimelineBuiltinsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
    }
    // Timelines go before the test game, because their moments refer to its scripts.
    void TearDown() override {
        TimeLine_Free();
        TestGame_End();
        LibTest::TearDown();
    }
    // Each moment as "time:function" in order ("-" for an empty slot).
    static std::string Moments(int32_t index) {
        const CTimeLine* t = TimeLine_Data(index);
        std::string text;
        for (int32_t k = 0; k < t->MomentCount(); ++k) {
            const CEvent* entry = t->GetMomentEvent(k);
            text += (k ? " " : "") + std::to_string(t->MomentTime(k)) + ":" +
                    (entry ? std::to_string(Moment_ScriptIndex(entry)) : "-");
        }
        return text;
    }
};

TEST_F(TimelineBuiltinsTest, AddedTimelinesAreReferencesToConsecutiveSlots) {
    for (int32_t n = 0; n < 2; ++n) {
        const RValue* made = Call("timeline_add");
        ASSERT_EQ(made->Kind(), VALUE_REF);
        // The reference is put together in unsigned arithmetic: the tag shifted up by 32 bits, the
        // slot number below it. The default name ends in the same number.
        EXPECT_EQ(made->v64, static_cast<int64_t>((uint64_t{kTimelineTag} << 32) | uint32_t(n)));
        EXPECT_EQ(Text("timeline_get_name", Ref(kTimelineTag, n)),
                  "'__newtimeline" + std::to_string(n) + "'");
    }
    // Plain numbers and references are both accepted. A timeline without moments has size 0 and a
    // latest moment of 0, and asking for the name of slot 7, which does not exist, raises no
    // error.
    EXPECT_EQ(Text("timeline_size", 1), "0");
    EXPECT_EQ(Text("timeline_max_moment", Ref(kTimelineTag, 1)), "0");
    EXPECT_EQ(Text("timeline_exists", Ref(kTimelineTag, 1)), "true");
    EXPECT_EQ(Text("timeline_get_name", 7), "'<undefined>'");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(TimelineBuiltinsTest, MomentsKeepTimeOrderAndTakeTheLatestScript) {
    Call("timeline_add");
    // The times arrive out of order, so the sorted list below comes from the insertion and not
    // from the order of the calls.
    for (int32_t time : {30, 10, 20})
        Call("timeline_moment_add_script", 0, time, kScriptAdd);
    EXPECT_EQ(Moments(0), "10:100000 20:100000 30:100000");
    EXPECT_EQ(Text("timeline_size", 0), "3");
    EXPECT_EQ(Text("timeline_max_moment", 0), "30");

    // A method gives its function; an existing time keeps its place and changes its script.
    TV method;
    RValue_CopyInto(&method.v, Call("method", Undefined(), kScriptTry));
    Call("timeline_moment_add_script", 0, 20, method);
    EXPECT_EQ(Moments(0), "10:100000 20:100003 30:100000");
    EXPECT_EQ(Text("timeline_size", 0), "3");

    // No moment lies at time 15, so clearing it changes nothing.
    Call("timeline_moment_clear", 0, 15);
    EXPECT_EQ(Moments(0), "10:100000 20:100003 30:100000");
    // Later moments move down; what stays behind in the last place is not looked at here.
    Call("timeline_moment_clear", 0, 10);
    // The 20 characters are the two remaining moments with the space after them. That space shows
    // that the list still has a third place.
    EXPECT_EQ(Moments(0).substr(0, 20), "20:100003 30:100000 ");

    // Clearing the whole timeline, unlike a single moment, does bring the size down to 0.
    Call("timeline_clear", Ref(kTimelineTag, 0));
    EXPECT_EQ(Text("timeline_size", 0), "0");
    EXPECT_EQ(Text("timeline_max_moment", 0), "0");
    EXPECT_EQ(TakeError(), "");
}

// Deleting slot 0 shifts the later timeline into it, so an index held from before now names
// another timeline, while the table keeps its length of 2.
TEST_F(TimelineBuiltinsTest, DeletedTimelinesAndBadArguments) {
    Call("timeline_add");
    Call("timeline_add");
    EXPECT_EQ(Text("timeline_delete", 0), "1");
    // The later timeline moved down; the last slot of the table is empty.
    EXPECT_EQ(Text("timeline_get_name", 0), "'__newtimeline1'");
    EXPECT_EQ(Text("timeline_exists", 1), "false");
    // Slot 1 is empty but within the table: the queries answer -1 quietly, and only deleting it
    // raises an error.
    EXPECT_EQ(Text("timeline_size", 1), "-1");
    EXPECT_EQ(Text("timeline_max_moment", 1), "-1");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Text("timeline_delete", 1), "0");
    EXPECT_EQ(TakeError(), "Trying to delete non-existing timeline.");

    // Lenient reads answer false for values that name no timeline.
    for (const TV& value : {Undefined(), Ref(0x1000001, 0), Real(-1)})
        EXPECT_EQ(Text("timeline_exists", value), "false") << Show(value);
    EXPECT_EQ(TakeError(), "");

    struct Case {
        const char* builtin;
        TV timeline;
        const char* error;
    };
    // The "max" in the messages is the number of slots, not the highest index, so 2 is already out
    // of range with a maximum of 2. Values of another kind get the type error instead.
    const Case cases[] = {
        {"timeline_size", Real(2),
         "timeline_size argument 1 invalid reference to (timeline) - "
         "requested 2 max is 2"},
        {"timeline_clear", Real(-1),
         "timeline_clear argument 1 invalid reference to (timeline) - "
         "requested -1 max is 2"},
        {"timeline_get_name", Undefined(),
         "timeline_get_name argument 1 incorrect type (undefined) expecting a timeline"},
        {"timeline_delete", Ref(0x1000003, 0),
         "timeline_delete argument 1 incorrect type (room) expecting a timeline"},
    };
    for (const Case& c : cases) {
        Call(c.builtin, c.timeline);
        EXPECT_EQ(TakeError(), c.error) << c.builtin;
    }
    Call("timeline_moment_add_script", 5, 10, kScriptAdd);
    EXPECT_EQ(TakeError(), "timeline_moment_add_script argument 1 invalid reference to (timeline) "
                           "- requested 5 max is 2");
    // The failed call for timeline 5 has added nothing to the one that exists.
    EXPECT_EQ(Moments(0), "");
}

} // namespace
