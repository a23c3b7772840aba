// The frame and its update pass on the frame tests' game: the order of the stages, the stop
// after a room change with the deferred changes still applied, the motion stage's End Of Path,
// the image animation, the Other events, the asynchronous stage and the frame body's parts, and
// the game's clock under input playback.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/util/pointer_list.h"
#include "runner/data/async/async_load.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/motion_step.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_animation.h"
#include "runner/run/objects/object.h"
#include "tests/core/manual_clock.h"
#include "tests/run/frame/frame_fixture.h"

namespace {

using Log = std::vector<std::string>;

class FrameTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        g_FrameClock.SetFPS(60.0);
    }

    // A sprite of `frames` frames, 20 × 20 with its box over all of it.
    int32_t AddSprite(int32_t frames, float speed = 1.0f, int32_t speedType = 1) {
        auto* s = new CSprite();
        s->width = s->height = 20;
        s->bboxRight = s->bboxBottom = 19.0f;
        s->frameCount = frames;
        s->playbackSpeed = speed;
        s->playbackSpeedType = speedType;
        return Sprite_Add(s);
    }

    // A straight path of the length along x that one step at that speed finishes.
    void FollowPathEndingNow(CInstance* i) {
        static int32_t path = -1;
        if (!Path_Get(path)) {
            path = Path_Add();
            CPath* p = Path_Get(path);
            p->SetClosed(false);
            p->AddPoint(0.0f, 0.0f, 100.0f);
            p->AddPoint(4.0f, 0.0f, 100.0f);
        }
        i->StartPath(path, 4.0f, 1.0f, 0.0f, true, 0);
    }
};

TEST_F(FrameTest, OneUpdateRunsItsStagesInOrder) {
    CInstance* i = Make(0, -50.0f, 50.0f);
    i->SetSpriteIndex(AddSprite(4));
    i->image_index = 3.5f;
    i->alarm[0] = 1;
    i->SetTimelineIndex(0);
    i->SetTimelineRunning(true);
    FollowPathEndingNow(i);
    Async_PostEvent(-1, 70);
    Run_Update();
    EXPECT_EQ(g_FrameLog, (Log{
                              "7.7 i100000",          // Animation End, from the previous state
                              "3.1 i100000",          // Begin Step
                              "moment 0 tl0 i100000", // timeline
                              "2.0 i100000",          // alarm
                              "3.0 i100000",          // Step
                              "7.8 i100000",          // End Of Path, in the motion stage
                              "7.0 i100000",          // Outside Room
                              "7.1 i100000",          // Intersect Boundary
                              "7.70 i100000",         // asynchronous
                              "3.2 i100000",          // End Step
                          }));
    EXPECT_EQ(i->xprevious, -50.0f);
    EXPECT_EQ(i->x, -46.0f);
}

TEST_F(FrameTest, ARoomChangeInBeginStepEndsTheFrameAfterItsDeferredChanges) {
    CInstance* i = Make(0);
    i->alarm[0] = 1;
    i->SetTimelineIndex(0);
    i->SetTimelineRunning(true);
    i->SetHSpeed(3.0f);
    Async_PostEvent(-1, 70);
    g_FrameOnEvent = [](CInstance* self) {
        PendingRoom = 2;
        self->ChangeObject(1);
    };
    const int32_t drawn = Run_DrawnFrames;
    Run_Frame();
    EXPECT_EQ(g_FrameLog, Log{"3.1 i100000"});
    EXPECT_EQ(i->alarm[0], 1);
    EXPECT_EQ(i->x, 50.0f);
    EXPECT_EQ(Run_DrawnFrames, drawn);
    // The change of object was committed before the pass ended.
    EXPECT_FALSE(i->IsObjectChangePending());
    EXPECT_EQ(Run_ObjectChangeList().count, 0);
    EXPECT_EQ(Object_Get(1)->instances.count, 1);
    EXPECT_EQ(Object_Get(0)->instances.count, 0);
    // The posted event waits for a frame that reaches the asynchronous stage.
    EXPECT_NE(RequestList, nullptr);
    Event_ProcessAsync();
    EXPECT_EQ(RequestList, nullptr);
}

TEST_F(FrameTest, InstancesMadeDuringMotionGetNoEndOfPathThatStep) {
    CInstance* early = Make(0);
    FollowPathEndingNow(early);
    CInstance* before = Make(0);
    FollowPathEndingNow(before);
    CInstance* late = nullptr;
    g_FrameOnEvent = [&](CInstance* self) {
        if (self != early || late) return;
        late = Make(0);
        FollowPathEndingNow(late);
    };
    Run_MotionStep(true);
    EXPECT_EQ(g_FrameLog, (Log{"7.8 i100000", "7.8 i100001"}));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->x, 54.0f); // it still moved along its path
}

TEST_F(FrameTest, MotionAppliesFrictionGravityAndSpeed) {
    CInstance* i = Make(1, 10.0f, 10.0f);
    i->SetHSpeed(2.0f);
    i->gravity = 1.0f;
    i->gravity_direction = 270.0f;
    Run_MotionStep(false);
    EXPECT_FLOAT_EQ(i->x, 12.0f);
    EXPECT_FLOAT_EQ(i->y, 11.0f);
    EXPECT_FLOAT_EQ(i->vspeed, 1.0f);
}

TEST_F(FrameTest, AnimationAdvancesAndWrapsOncePerStep) {
    struct Case {
        const char* name;
        int32_t frames; // 0: no sprite
        float playbackSpeed;
        int32_t speedType;
        double gameSpeed;
        float imageSpeed, start;
        float index;
        int32_t loops, ends;
    };
    const Case cases[] = {
        {"past the end", 4, 1.0f, 1, 60.0, 1.0f, 3.5f, 0.5f, 4, 1},
        {"below zero", 4, 1.0f, 1, 60.0, -1.0f, 0.5f, 3.5f, -4, 1},
        {"inside", 4, 1.0f, 1, 60.0, 0.25f, 1.0f, 1.25f, 0, 0},
        {"two cycles out", 4, 1.0f, 1, 60.0, 1.0f, 9.0f, 6.0f, 4, 1},
        {"per frame speed", 8, 2.0f, 1, 60.0, 1.5f, 0.0f, 3.0f, 0, 0},
        {"per second", 4, 30.0f, 0, 60.0, 1.0f, 0.0f, 0.5f, 0, 0},
        {"per second twice", 4, 30.0f, 0, 60.0, 2.0f, 0.0f, 1.0f, 0, 0},
        {"per second at speed 0", 4, 30.0f, 0, 0.0, 1.0f, 2.0f, 2.0f, 0, 0},
        {"no sprite", 0, 1.0f, 1, 60.0, 1.0f, 5.0f, 6.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FrameLog.clear();
        CInstance* i = Make(0);
        if (c.frames > 0) i->SetSpriteIndex(AddSprite(c.frames, c.playbackSpeed, c.speedType));
        i->image_speed = c.imageSpeed;
        i->image_index = c.start;
        Instance_AdvanceAnimation(i, c.gameSpeed);
        EXPECT_FLOAT_EQ(i->image_index, c.index);
        EXPECT_EQ(i->loopCount, c.loops);
        EXPECT_EQ(g_FrameLog.size(), static_cast<size_t>(c.ends));
    }
}

TEST_F(FrameTest, OutsideRoomFiresOncePerExitAndIntersectBoundaryEveryStep) {
    CInstance* point = Make(0, -10.0f, 50.0f);
    const struct {
        float x;
        Log expected;
    } steps[] = {
        {-10.0f, {"7.0 i100000", "7.1 i100000"}},
        {-10.0f, {"7.1 i100000"}},
        {100.0f, {}}, // on the edge is inside
        {101.0f, {"7.0 i100000", "7.1 i100000"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        g_FrameLog.clear();
        point->SetPosition(s.x, 50.0f);
        Event_DispatchOther();
        EXPECT_EQ(g_FrameLog, s.expected);
    }
}

TEST_F(FrameTest, InstancesWithASpriteAreMeasuredByTheirBox) {
    CInstance* i = Make(0, -10.0f, 50.0f);
    i->SetSpriteIndex(AddSprite(1));
    Event_DispatchOther(); // the box straddles the left edge
    EXPECT_EQ(g_FrameLog, Log{"7.1 i100000"});
    g_FrameLog.clear();
    i->SetPosition(-30.0f, 50.0f);
    Event_DispatchOther();
    EXPECT_EQ(g_FrameLog, (Log{"7.0 i100000", "7.1 i100000"}));
}

TEST_F(FrameTest, AsynchronousSubtypesOutsideTheDeliveredRangeAreIgnored) {
    Make(0);
    Make(1);         // no asynchronous events
    PendingRoom = 4; // not held back by a pending room
    for (int32_t subtype : {59, 62, 65, 70, 76, 79, 81})
        Event_DispatchAsync(subtype);
    EXPECT_EQ(g_FrameLog, (Log{"7.62 i100000", "7.70 i100000"}));
}

TEST_F(FrameTest, TheAsynchronousStageHandsItsMapToTheEventThenFreesIt) {
    Make(0);
    const int32_t map = DsMap_Create(1, "status", 1.0, nullptr);
    int32_t seen = -2;
    g_FrameOnEvent = [&](CInstance*) { seen = g_AsyncLoad; };
    Async_PostEvent(map, 62);
    Async_PostEvent(-1, 65); // delivered as no event, but still taken off the list
    Event_ProcessAsync();
    EXPECT_EQ(g_FrameLog, Log{"7.62 i100000"});
    EXPECT_EQ(seen, map);
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_EQ(RequestList, nullptr);
}

TEST_F(FrameTest, AFrameOverrideReplacesTheWholeBody) {
    Make(0);
    static RunFrameState* handed = nullptr;
    Run_SetFrameOverride([](RunFrameState* state) { handed = state; });
    Run_Frame();
    Run_SetFrameOverride(nullptr);
    EXPECT_EQ(handed, Run_GetFrameState());
    EXPECT_EQ(g_FrameLog, Log{});
    EXPECT_EQ(Run_GetFrameValue(), -1);
    EXPECT_EQ(Run_GetStepStamp(), -1);
    Run_SetDeferManagedDestroy(1);
    EXPECT_EQ(Run_GetFrameState()->deferManagedDestroy, 1);
    Run_SetDeferManagedDestroy(0);
}

TEST_F(FrameTest, AFullFrameCountsItsDrawAndMeasuresItsDelta) {
    Make(1);
    const int32_t drawn = Run_DrawnFrames;
    Run_Frame();
    EXPECT_EQ(g_FrameLog, Log{"3.0 i100000"});
    EXPECT_EQ(Run_DrawnFrames, drawn + 1);
    EXPECT_GE(Run_FrameDelta, 0);
}

// Under playback the game's clock starts at 0 and each frame start moves it by one period of the
// game speed, however long the frames really take; off playback it is the runner's clock.
TEST_F(FrameTest, UnderPlaybackTheGameClockMovesOneFramePeriodAFrame) {
    ManualClock clock(7000000);
    Clock_Set(&clock);
    GameClock_FollowFrames(true);
    // As the loop's start does.
    Run_FrameStart = GameClock_Now();
    const struct {
        double rate;
        int64_t realMicros, period;
    } kFrames[] = {{60, 500000, 16666}, {60, 1, 16666}, {30, 90000, 33333}, {0, 250, 33333}};
    int64_t expected = 0;
    for (const auto& f : kFrames) {
        g_FrameClock.SetFPS(f.rate);
        clock.Advance(f.realMicros);
        Run_FrameStartPart();
        expected += f.period;
        EXPECT_EQ(Run_FrameDelta, f.period) << f.rate;
        EXPECT_EQ(Run_FrameStart, expected);
        EXPECT_EQ(GameClock_Now(), expected);
    }
    GameClock_FollowFrames(false);
    EXPECT_EQ(GameClock_Now(), clock.Peek());
    Run_FrameStartPart();
    EXPECT_EQ(Run_FrameStart, clock.Peek());
    Clock_Set(nullptr);
}

} // namespace
