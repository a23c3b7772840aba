// Timelines: moments kept in time order through insertion, replacement and clearing; the table's
// run-time additions and deletions; the timeline chunk read from a writer-built file; and the
// timeline pass that runs the moments a running timeline passes.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/wad_chunk.h"
#include "tests/run/frame/frame_fixture.h"

#include <cstring>

namespace {

// Tests timelines at three levels: a single CTimeLine and its sorted moments, the global table
// filled from the data file, and the pass that advances running instances. Times and Scripts turn
// a timeline into vectors so that its order can be compared at once. The later groups use
// FrameFixture's loaded game; there, handlers write to g_FrameLog and may run a hook in
// g_FrameOnEvent, and Steps collects the log of each pass.
std::vector<int32_t> Times(const CTimeLine& t) {
    std::vector<int32_t> times;
    for (int32_t k = 0; k < t.MomentCount(); ++k)
        times.push_back(t.MomentTime(k));
    return times;
}

// The script index of each moment, or -1 for an event or an empty slot.
std::vector<int32_t> Scripts(const CTimeLine& t) {
    std::vector<int32_t> scripts;
    for (int32_t k = 0; k < t.MomentCount(); ++k) {
        CEvent* e = t.GetMomentEvent(k);
        // An emptied slot gives a null event, which does not count as a script reference and so
        // reads as -1.
        scripts.push_back(Moment_IsScriptRef(e) ? Moment_ScriptIndex(e) : -1);
    }
    return scripts;
}

TEST(TimeLineTest, ScriptMomentsStayInTimeOrder) {
    CTimeLine t;
    t.InsertMoment(30, 1);
    t.InsertMoment(10, 2);
    t.InsertMoment(20, 3);
    t.InsertMoment(20, 9); // an existing time is left to SetMomentScript
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{2, 3, 1}));
    t.SetMomentScript(20, 7);
    t.SetMomentScript(25, 8); // no such moment
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{2, 7, 1}));
    // FindMoment gives the position in time order, not the order of insertion: 30 was inserted
    // first but is at 2. A time without a moment gives -1.
    EXPECT_EQ(t.FindMoment(30), 2);
    EXPECT_EQ(t.FindMoment(31), -1);
    // An index out of range is answered with time 0 or a null event.
    EXPECT_EQ(t.MomentTime(3), 0);
    EXPECT_EQ(t.GetMomentEvent(-1), nullptr);
}

TEST(TimeLineTest, ClearingAMomentShiftsLaterOnesDownAndKeepsTheLength) {
    CTimeLine t;
    // Gives the moments scripts 1, 2 and 3, so a shifted moment can be recognised by its script.
    for (int32_t time : {10, 20, 30})
        t.InsertMoment(time, time / 10);
    t.ClearMoment(15); // no moment at 15
    t.ClearMoment(99); // past the last
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    t.ClearMoment(10);
    // Times and events move down one slot, but the count stays 3. The last slot keeps its old time
    // 30 and has no event, so a time in the list does not prove that there is something to run.
    EXPECT_EQ(Times(t), (std::vector<int32_t>{20, 30, 30}));
    EXPECT_EQ(Scripts(t), (std::vector<int32_t>{2, 3, -1}));
    EXPECT_EQ(t.GetMomentEvent(2), nullptr);
    t.Clear();
    EXPECT_EQ(t.MomentCount(), 0);
    EXPECT_EQ(t.FirstMomentAtOrAfter(5.0f), 0);
}

// Past the last moment, the search forward gives the count, here 3; before the first, the search
// backward gives -1. At 8.9 the neighbours are 9 at index 2 and 5 at index 1, and an exact hit
// gives the same index both ways.
TEST(TimeLineTest, MomentLookUpsAroundTheTimes) {
    CTimeLine t;
    for (int32_t time : {0, 5, 9})
        t.InsertMoment(time, 0);
    struct Case {
        float t;
        int32_t firstAtOrAfter, lastAtOrBefore;
    };
    for (const Case& c : {Case{-1, 0, -1}, Case{0, 0, 0}, Case{0.5f, 1, 0}, Case{5, 1, 1},
                          Case{8.9f, 2, 1}, Case{9, 2, 2}, Case{9.5f, 3, 2}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(t.FirstMomentAtOrAfter(c.t), c.firstAtOrAfter);
        EXPECT_EQ(t.LastMomentAtOrBefore(c.t), c.lastAtOrBefore);
    }
}

class TimeLineTableTest : public FrameFixture {};

TEST_F(TimeLineTableTest, TheChunkGivesTimelinesWithTheirMomentsAndNames) {
    // Number counts the slots and Count the timelines in them: slot 1 is empty, so 3 slots hold 2
    // timelines.
    EXPECT_EQ(TimeLine_Number(), 3);
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_EQ(TimeLine_GetAllIds(), (std::vector<int32_t>{0, 2}));
    EXPECT_STREQ(TimeLine_GetName(0), "tl_steps");
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(3), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tl_jump"), 2);
    // A name must match in full; a prefix finds nothing.
    EXPECT_EQ(TimeLine_Find("tl_jum"), -1);
    CTimeLine* steps = TimeLine_Data(0);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(Times(*steps), (std::vector<int32_t>{0, 5}));
    ASSERT_NE(steps->GetMomentEvent(1), nullptr);
    // Moments read from the chunk carry compiled code, unlike the script references made by
    // InsertMoment.
    EXPECT_FALSE(Moment_IsScriptRef(steps->GetMomentEvent(1)));
    EXPECT_NE(steps->GetMomentEvent(1)->code, nullptr);
    EXPECT_FALSE(TimeLine_Exists(1));
}

TEST_F(TimeLineTableTest, RunTimeTimelinesAreAddedAtTheEndAndDeletedDownwards) {
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Add(), 4);
    EXPECT_FALSE(TimeLine_Delete(1)); // empty slot
    EXPECT_FALSE(TimeLine_Delete(7));
    // Deleting moves the later timelines down, so their ids change: the one added as 4 is now
    // found at 3.
    ASSERT_TRUE(TimeLine_Delete(2));
    // The number of slots does not shrink. The last slot is left empty, and the next addition
    // still takes index 5.
    EXPECT_EQ(TimeLine_Number(), 5);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline3");
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline4");
    EXPECT_FALSE(TimeLine_Exists(4));
    EXPECT_EQ(TimeLine_Find("__newtimeline4"), 3);
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(TimeLine_Add(), 5);
}

TEST_F(TimeLineTableTest, ATimelineChunkThatLeavesItsBoundsEndsTheLoad) {
    // FORM of 24 bytes holding one 16-byte TMLN chunk at file offset 16: count 1, the entry at
    // 24 with no name and 1000 moments that would lie past the chunk.
    std::vector<uint8_t> bytes(33, 0);
    const uint32_t words[8] = {0x4D524F46, 24, 0x4E4C4D54, 16, 1, 24, 0, 1000};
    std::memcpy(bytes.data(), words, sizeof words);
    // The length passed is 32: the 8-byte FORM header and its 24 bytes of content.
    WadImage image{bytes.data(), static_cast<uint32_t>(bytes.size() - 1)};
    std::vector<CWadChunk> chunks = Wad_ListChunks(&image);
    // The chunk itself is well placed and gets listed, so the error below comes from reading the
    // timeline entry.
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_THROW(TimeLine_Load(chunks[0]), CLoadError);
}

class TimelinePassTest : public FrameFixture {
  protected:
    // Running is switched on last, after index, position and speed are set.
    CInstance* Running(int32_t timeline, float position, float speed) {
        CInstance* i = Make(1);
        i->SetTimelineIndex(timeline);
        i->SetTimelinePosition(position);
        i->SetTimelineSpeed(speed);
        i->SetTimelineRunning(true);
        return i;
    }
    // The log of each of n passes.
    std::vector<std::vector<std::string>> Steps(int32_t n) {
        std::vector<std::vector<std::string>> steps;
        for (int32_t k = 0; k < n; ++k) {
            // Cleared before each pass so that an empty entry means that pass ran no moment.
            g_FrameLog.clear();
            Event_DispatchTimelines();
            steps.push_back(g_FrameLog);
        }
        return steps;
    }
};

using StepLogs = std::vector<std::vector<std::string>>;

TEST_F(TimelinePassTest, AtSpeedOneMomentsRunOnTheirSteps) {
    CInstance* i = Running(0, 0.0f, 1.0f);
    // A pass runs the moments from the current position up to, but not including, the next one:
    // the first covers 0 and the sixth covers 5. After seven passes the position is 7 and the
    // previous one 6.
    EXPECT_EQ(Steps(7),
              (StepLogs{{"moment 0 tl0 i100000"}, {}, {}, {}, {}, {"moment 5 tl0 i100000"}, {}}));
    EXPECT_EQ(i->pathState->timelinePosition, 7.0f);
    EXPECT_EQ(i->pathState->timelinePositionPrevious, 6.0f);
}

TEST_F(TimelinePassTest, AMomentThatMovesThePositionKeepsIt) {
    CInstance* i = Running(2, 3.0f, 1.0f);
    // The hook moves the position while the moment at 3 runs. The pass must then not add its
    // speed, so the result is 10 and not 11.
    g_FrameOnEvent = [](CInstance* self) { self->SetTimelinePosition(10.0f); };
    Steps(1);
    EXPECT_EQ(i->pathState->timelinePosition, 10.0f);
}

TEST_F(TimelinePassTest, SpeedsAndLoops) {
    struct Case {
        const char* name;
        float position, speed;
        bool loop;
        StepLogs expected;
        float finalPosition;
    };
    // A step of 10 from 0 covers both moments in one pass. When looping, going past the last
    // moment at 5 restarts at 0, and going backwards below 0 restarts at 5, which explains the
    // final positions 1 and 4.
    const Case cases[] = {
        {"backwards",
         5.0f,
         -1.0f,
         false,
         {{"moment 5 tl0 i100000"}, {}, {}, {}, {}, {"moment 0 tl0 i100000"}, {}},
         -2.0f},
        {"big steps",
         0.0f,
         10.0f,
         false,
         {{"moment 0 tl0 i100000", "moment 5 tl0 i100000"}, {}},
         20.0f},
        {"looping", 5.0f, 1.0f, true, {{"moment 5 tl0 i100000"}, {"moment 0 tl0 i100000"}}, 1.0f},
        {"looping backwards",
         0.0f,
         -1.0f,
         true,
         {{"moment 0 tl0 i100000"}, {"moment 5 tl0 i100000"}},
         4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* i = Running(0, c.position, c.speed);
        i->SetTimelineLoop(c.loop);
        StepLogs expected = c.expected; // written for the first instance
        // Each case makes a new instance with a higher id, so the last six characters, the id
        // 100000, are replaced by the real one.
        for (auto& step : expected)
            for (std::string& line : step)
                line.replace(line.size() - 6, 6, std::to_string(i->id));
        EXPECT_EQ(Steps(static_cast<int32_t>(c.expected.size())), expected);
        EXPECT_EQ(i->pathState->timelinePosition, c.finalPosition);
        // Stops this instance so that it adds no lines to the following cases.
        i->SetTimelineRunning(false);
    }
}

TEST_F(TimelinePassTest, AtSpeedZeroTheMomentsUpToANewPositionRun) {
    CInstance* i = Running(0, 0.0f, 0.0f);
    // Standing still at 0 does not run the moment at 0. Moving the position to 6 then runs the
    // moments at 0 and 5 once, and the pass after that is empty.
    EXPECT_EQ(Steps(1), StepLogs{{}});
    i->SetTimelinePosition(6.0f);
    EXPECT_EQ(Steps(2), (StepLogs{{"moment 0 tl0 i100000", "moment 5 tl0 i100000"}, {}}));
}

TEST_F(TimelinePassTest, OnlyRunningTimelinesOfInstancesFromBeforeThePass) {
    // Each of the four instances fails one condition: not running, no timeline in its slot, made
    // during the pass, or dead.
    Running(0, 0.0f, 1.0f)->SetTimelineRunning(false);
    Running(1, 0.0f, 1.0f); // an empty table slot
    Running(0, 0.0f, 1.0f)->createdPass = Run_EventStamp + 1;
    Running(0, 0.0f, 1.0f)->SetFlag(INSTANCE_FLAG_DEAD, true);
    EXPECT_EQ(Steps(1), StepLogs{{}});
}

TEST_F(TimelinePassTest, APendingRoomStopsTheMoments) {
    Running(0, 0.0f, 10.0f);
    Running(0, 0.0f, 10.0f);
    // The first moment sets the pending room. That cuts off the same instance's moment at 5, which
    // its step of 10 would have reached, and the second instance entirely.
    g_FrameOnEvent = [](CInstance*) { PendingRoom = 3; };
    EXPECT_EQ(Steps(1), StepLogs{{"moment 0 tl0 i100000"}});
}

} // namespace
