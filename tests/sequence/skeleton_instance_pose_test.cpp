// Posing a skeletal instance from frames: what a pose applies, wrapping forward and back over
// the animation's end, rewinding, frames of tracks and animations, and animation changes.
#include <gtest/gtest.h>

#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// "run" (1 s): the bone "arm" moves 30 right, one unit per frame at 30 frames a second.
// "slow": 1.5 s of nothing.
const char* const kJson = R"({
"bones": [ { "name": "root" }, { "name": "arm", "parent": "root" } ],
"animations": {
  "run": { "bones": { "arm": { "translate": [ { "time": 0 }, { "time": 1, "x": 30 } ] } } },
  "slow": { "bones": { "arm": { "rotate": [ { "time": 0 }, { "time": 1.5 } ] } } }
}
})";

class SkeletonInstancePose : public testing::Test {
  protected:
    CSkeletonSprite sprite;
    double savedRate = 0;

    void SetUp() override {
        savedRate = g_FrameClock.GetRate();
        g_FrameClock.SetFPS(30);
        ASSERT_TRUE(sprite.LoadTexts(kJson, "p.png\nsize: 1,1\n", {})) << sprite.error;
    }
    void TearDown() override { g_FrameClock.SetFPS(savedRate); }

    static bool PoseAt(CSkeletonInstance& k, float frame) {
        return k.Pose(frame, 0, 0, 1, 1, 0, nullptr, nullptr);
    }
    static float TrackTime(const CSkeletonInstance& k) { return k.state->GetCurrent(0)->trackTime; }
};

TEST_F(SkeletonInstancePose, FramesMoveTheTrackTimeAndWrapOverTheEnd) {
    const struct {
        const char* what;
        std::vector<float> frames;
        int32_t directionBeforeLast; // forced before the last frame; 2 keeps what posing left
        float trackFrames;           // the track time afterwards, in frames
        float armX;
    } cases[] = {
        {"forward", {10, 20}, 2, 20, 20},
        {"forward over the end", {10, 20, 28, 2}, 2, 32, 2},
        {"back after no direction", {10, 8}, 0, 8, 8},
        {"back after going back", {10, 8}, -1, 8, 8},
        {"back after going forward wraps forward", {10, 8}, 1, 38, 8},
        {"back over the start", {2, 28}, -1, 28, 28},
        {"a jump of half the length or more", {20}, 2, 20, 20},
    };
    for (const auto& c : cases) {
        CSkeletonInstance k(&sprite);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            if (i + 1 == c.frames.size() && c.directionBeforeLast != 2)
                k.lastDirection = c.directionBeforeLast;
            PoseAt(k, c.frames[i]);
        }
        EXPECT_NEAR(TrackTime(k) * 30, c.trackFrames, 1e-3) << c.what;
        EXPECT_NEAR(k.skeleton->bones[1].x, c.armX, 1e-3) << c.what;
        EXPECT_NEAR(k.lastFrame, c.frames.back(), 1e-4) << c.what;
    }
}

TEST_F(SkeletonInstancePose, APoseAppliesOnlyWhenSomethingChanged) {
    CSkeletonInstance k(&sprite);
    EXPECT_TRUE(PoseAt(k, 0)); // a new record must be posed
    EXPECT_FALSE(PoseAt(k, 0));
    EXPECT_TRUE(k.Pose(0, 5, 0, 1, 1, 0, nullptr, nullptr)); // moved
    EXPECT_FALSE(k.Pose(0, 5, 0, 1, 1, 0, nullptr, nullptr));
    EXPECT_TRUE(k.Pose(0, 5, 0, 1, 1, 90, nullptr, nullptr)); // turned
    EXPECT_FLOAT_EQ(k.lastAngle, 90);
    k.SetFrame(0, 45); // 45 frames of a 30-frame animation: half a second in
    EXPECT_FLOAT_EQ(TrackTime(k), 0.5f);
    EXPECT_TRUE(k.needsPose);
    EXPECT_TRUE(k.Pose(0, 5, 0, 1, 1, 90, nullptr, nullptr));
    EXPECT_NEAR(k.skeleton->bones[1].x, 15, 1e-3);
    EXPECT_FLOAT_EQ(k.GetFrame(0), 15);
}

TEST_F(SkeletonInstancePose, AnimationsAndTheirLengths) {
    CSkeletonInstance k(&sprite);
    EXPECT_EQ(k.GetAnimationFramesByName("slow"), 45);
    EXPECT_EQ(k.GetAnimationFramesByName("walk"), 0);
    EXPECT_FLOAT_EQ(k.GetAnimationFramesOf(nullptr, 0), 30);
    EXPECT_EQ(CSkeletonInstance::GetAnimationFrames(nullptr, nullptr, 0), 0);
    PoseAt(k, 12);
    // Without a mix the change is at once: the frame restarts and the next pose applies it.
    EXPECT_FALSE(k.SetAnimation("slow", true, nullptr));
    EXPECT_EQ(k.lastFrame, 0);
    EXPECT_TRUE(k.needsPose);
    EXPECT_EQ(k.GetAnimationName(0), "slow");
    // With one it mixes.
    ASSERT_TRUE(k.SetMix("slow", "run", 0.5f));
    EXPECT_TRUE(k.SetAnimation("run", false, nullptr));
    EXPECT_FALSE(k.SetAnimation("walk", false, nullptr));
    EXPECT_FALSE(k.IsLooping(0));
    EXPECT_FALSE(k.IsAnimationFinished(0));
    PoseAt(k, 40);
    EXPECT_TRUE(k.IsAnimationFinished(0));
    EXPECT_EQ(k.GetSlotColour("none"), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(k.GetSlotAlpha("none"), 1.0f);
}

} // namespace
