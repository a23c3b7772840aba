// Animation states: timelines applied at chosen times, curves, mixing between animations and
// out to nothing, layered tracks, and the event keys reported as time passes.
#include <gtest/gtest.h>

#include "platform/skeleton/skeleton_animation.h"
#include "platform/skeleton/skeleton_state.h"
#include "skeleton_fixture.h"

namespace {

struct CPlayer {
    CSkelFixture f;
    CSkelSkeleton skeleton{f.data.get()};
    CSkelStateData mixes{f.data.get()};
    CSkelAnimationState state{&mixes};
    std::vector<std::string> fired;

    CPlayer() {
        state.listener = [this](CSkelAnimationState&, SkelEventType type, CSkelTrackEntry& e,
                                const CSkelEvent* event) {
            if (type == SKEL_EVENT_EVENT)
                fired.push_back(event->data->name + "@" + std::to_string(e.trackIndex));
        };
    }
    const CSkelAnimation* Anim(const char* name) { return f.data->FindAnimation(name); }
    void Step(float delta) {
        state.Update(delta);
        state.Apply(skeleton);
    }
};

} // namespace

TEST(SkeletonAnimation, TimelinesAtChosenTimes) {
    CPlayer p;
    const CSkelAnimation& walk = *p.Anim("walk");
    const struct {
        float time;
        float rootX, rootY, armRotation, headRed;
        bool headShown;
        std::vector<int32_t> order;
    } cases[] = {
        {0.0f, 0, 0, 120, 1.0f, true, {0, 1, 2, 3}},
        {0.5f, 5, 2.5f, 120, 0.75f, true, {1, 2, 0, 3}},
        {1.0f, 10, 5, 120, 0.5f, false, {1, 2, 0, 3}},
        {2.0f, 20, 10, 120, 0.0f, false, {1, 2, 0, 3}},
        {3.0f, 20, 10, 120, 0.0f, false, {1, 2, 0, 3}}, // held at the last key
    };
    for (const auto& c : cases) {
        CSkelSkeleton& s = p.skeleton;
        s.SetToSetupPose();
        SkelAnimation_Apply(walk, s, c.time, 1.0f, true);
        EXPECT_NEAR(s.bones[0].x, c.rootX, 1e-4) << c.time;
        EXPECT_NEAR(s.bones[0].y, c.rootY, 1e-4) << c.time;
        EXPECT_NEAR(s.bones[1].rotation, c.armRotation, 1e-4) << c.time;
        EXPECT_NEAR(s.slots[1].colour.r, c.headRed, 1e-4) << c.time;
        EXPECT_EQ(s.slots[1].attachment != nullptr, c.headShown) << c.time;
        EXPECT_EQ(s.drawOrder, c.order) << c.time;
    }
}

TEST(SkeletonAnimation, CurvesBetweenKeys) {
    CSkelKey linear, stepped, straight, ease;
    stepped.curve = SKEL_CURVE_STEPPED;
    straight.curve = ease.curve = SKEL_CURVE_BEZIER;
    const float straightPoints[4] = {0, 0, 1, 1}, easePoints[4] = {0.25f, 0, 0.75f, 1};
    std::copy(straightPoints, straightPoints + 4, straight.bezier);
    std::copy(easePoints, easePoints + 4, ease.bezier);
    for (const float t : {0.0f, 0.25f, 0.6f, 1.0f}) {
        EXPECT_FLOAT_EQ(SkelCurve_Value(linear, t), t);
        EXPECT_FLOAT_EQ(SkelCurve_Value(stepped, t), 0.0f);
        EXPECT_NEAR(SkelCurve_Value(straight, t), t, 1e-5);
    }
    // An ease in and out: symmetric about the middle, slow at the ends.
    EXPECT_NEAR(SkelCurve_Value(ease, 0.5f), 0.5f, 1e-5);
    EXPECT_LT(SkelCurve_Value(ease, 0.25f), 0.2f);
    EXPECT_NEAR(SkelCurve_Value(ease, 0.25f) + SkelCurve_Value(ease, 0.75f), 1.0f, 1e-5);

    // Control points given in time and value units become fractions of the span.
    std::string json = kSkelJsonText;
    const std::string from = "{ \"time\": 0, \"angle\": 0 }";
    json.replace(json.find(from), from.size(),
                 "{ \"time\": 0, \"angle\": 0, \"curve\": [ 0.25, 0, 0.75, 90 ] }");
    CSkelFixture f(json);
    ASSERT_TRUE(f.data) << f.error;
    CSkelSkeleton s(f.data.get());
    SkelAnimation_Apply(*f.data->FindAnimation("wave"), s, 0.5f, 1.0f, true);
    EXPECT_NEAR(s.bones[1].rotation, 135, 1e-3);
    SkelAnimation_Apply(*f.data->FindAnimation("wave"), s, 0.25f, 1.0f, true);
    EXPECT_LT(s.bones[1].rotation, 90 + 0.2f * 90);
}

TEST(SkeletonState, MixesFromOneAnimationToTheNext) {
    CPlayer p;
    ASSERT_TRUE(p.mixes.SetMixByNames("wave", "walk", 0.4f));
    EXPECT_FALSE(p.mixes.SetMixByNames("wave", "run", 0.4f));
    p.state.SetAnimation(0, p.Anim("wave"), true);
    p.Step(0.5f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 135, 1e-4);
    CSkelTrackEntry* walk = p.state.SetAnimation(0, p.Anim("walk"), true);
    EXPECT_FLOAT_EQ(walk->mixDuration, 0.4f);
    ASSERT_TRUE(walk->mixingFrom);
    // Halfway through the mix: wave is at 0.7 s (153 degrees), walk holds 120 and has moved
    // the root to (2, 1); each counts half.
    p.Step(0.2f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 136.5f, 1e-3);
    EXPECT_NEAR(p.skeleton.bones[0].x, 1.0f, 1e-4);
    EXPECT_NEAR(p.skeleton.bones[0].y, 0.5f, 1e-4);
    // Mixed in: walk alone.
    p.Step(0.2f);
    EXPECT_FALSE(walk->mixingFrom);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 120, 1e-4);
    EXPECT_NEAR(p.skeleton.bones[0].x, 4.0f, 1e-4);
    // Without a mix for the pair the change is at once.
    walk = p.state.SetAnimation(0, p.Anim("wave"), false);
    EXPECT_FALSE(walk->mixingFrom);
    EXPECT_FLOAT_EQ(walk->mixDuration, 0.0f);
}

TEST(SkeletonState, MixesOutToNothingAndLayersTracks) {
    CPlayer p;
    p.state.SetAnimation(0, p.Anim("wave"), false);
    p.Step(1.0f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 180, 1e-4);
    p.state.SetEmptyAnimation(0, 1.0f);
    p.Step(0.25f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 180 - 0.25f * 90, 1e-3);
    p.Step(1.0f);
    EXPECT_FALSE(p.state.GetCurrent(0));
    // A higher track sets what it keys over the lower one.
    p.state.SetAnimation(0, p.Anim("wave"), true);
    p.state.SetAnimation(1, p.Anim("walk"), true);
    p.Step(0.5f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 120, 1e-4);
    EXPECT_NEAR(p.skeleton.bones[0].x, 5, 1e-4);
    p.state.ClearTrack(1);
    p.Step(0.0f);
    EXPECT_NEAR(p.skeleton.bones[1].rotation, 135, 1e-4);
    EXPECT_FLOAT_EQ(p.skeleton.bones[0].x, 0);
}

TEST(SkeletonState, ReportsEventKeysAsTimePasses) {
    const struct {
        bool loop;
        std::vector<float> steps;
        std::vector<std::string> fired;
    } cases[] = {
        {true, {0, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {"step@2", "beep@2", "step@2"}},
        {true, {0.25f, 1.5f}, {"step@2", "beep@2", "step@2"}}, // one long step over the loop
        {false, {0.25f, 1.5f, 1.0f}, {"step@2", "beep@2"}},    // held at the end: once
        {true, {0.5f, -0.25f, 0.25f}, {"step@2", "step@2"}},   // back, then over the key again
    };
    for (const auto& c : cases) {
        CPlayer p;
        p.state.SetAnimation(2, p.Anim("wave"), c.loop);
        for (const float step : c.steps)
            p.Step(step);
        EXPECT_EQ(p.fired, c.fired) << c.loop << " " << c.steps.size();
    }
    // Key values, with the event's own string only when the key has one.
    CPlayer p;
    std::vector<CSkelEvent> seen;
    p.state.listener = [&](CSkelAnimationState&, SkelEventType, CSkelTrackEntry&,
                           const CSkelEvent* e) { seen.push_back(*e); };
    p.state.SetAnimation(0, p.Anim("wave"), false);
    p.Step(1.0f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].intValue, 7);
    EXPECT_FLOAT_EQ(seen[0].floatValue, 0.5f);
    EXPECT_FALSE(seen[0].hasString);
    EXPECT_TRUE(seen[1].hasString);
    EXPECT_EQ(seen[1].stringValue, "hi");
}

TEST(SkeletonState, ListenerMayReplaceTheEntryItReportsFor) {
    CPlayer p;
    int calls = 0;
    p.state.listener = [&](CSkelAnimationState& state, SkelEventType, CSkelTrackEntry&,
                           const CSkelEvent*) {
        ++calls;
        state.SetAnimation(0, p.Anim("walk"), true);
        state.SetAnimation(5, p.Anim("walk"), true);
    };
    p.state.SetAnimation(0, p.Anim("wave"), false);
    p.Step(1.0f); // two keys passed; the first replaces the entry, so the second is dropped
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.state.GetCurrent(0)->animation, p.Anim("walk"));
}
