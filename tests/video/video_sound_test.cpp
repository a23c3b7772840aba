// The sound of a video in the audio layer: its decoded blocks queued on one source, its volume
// and its pause. The layer's mixing thread is held still, so every block stays in the queue.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/video/video_player.h"
#include "tests/video/video_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void InertCreate(void** handle, VVAL_ThreadEntry, void*) {
    *handle = nullptr;
}
void InertJoin(void*) {}
void InertSleep(int32_t) {}
bool InertShouldStop(void*) {
    return true;
}

class VideoSoundTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        VVAL_ThreadHooks inert{InertCreate, InertJoin, InertSleep, InertShouldStop};
        ASSERT_EQ(VVAL_SetThreadHooks(&inert), 0);
        testing::internal::CaptureStdout();
        Audio_Init();
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override {
        Video_Shutdown();
        Audio_Shutdown();
        VVAL_SetThreadHooks(nullptr);
        VideoTest::TearDown();
    }

    // The source with a queue: the video's.
    static VVAL_Source* VideoSource() {
        VVAL_Context* context = vvalcGetCurrentContext();
        VVAL_ContextLock lock(context);
        for (VVAL_Source* s = context->sourceHead; s; s = s->next)
            if (s->queueHead) return s;
        return nullptr;
    }

    // The frames queued on the source, and their format and rate.
    static int64_t QueuedFrames(int32_t* format, int32_t* rate) {
        VVAL_Context* context = vvalcGetCurrentContext();
        VVAL_Source* source = VideoSource();
        VVAL_ContextLock lock(context);
        int64_t frames = 0;
        for (VVAL_Buffer* b = source ? source->queueHead : nullptr; b; b = b->queueNext) {
            frames += b->length;
            *format = b->format;
            *rate = b->frequency;
        }
        return frames;
    }
};

TEST_F(VideoSoundTest, TheClipsSoundIsQueuedWithItsVolume) {
    TV name("clip.mp4"), quarter = Real(0.25);
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    Call("video_set_volume", {&quarter});
    EXPECT_EQ(Number(Call("video_get_volume", {})), 0.25);
    ASSERT_TRUE(WaitFor([this] {
        clock.Advance(20000);
        return Video_State() == VIDEO_STATE_CLOSE_REQUESTED;
    }));
    int32_t format = 0, rate = 0;
    const int64_t frames = QueuedFrames(&format, &rate);
    EXPECT_EQ(format, AL_FORMAT_MONO16);
    EXPECT_EQ(rate, 44100);
    // The 0.6 s tone, give or take the encoder's priming block.
    EXPECT_NEAR(double(frames), 0.6 * 44100, 1100);
    EXPECT_EQ(VideoSource()->gain, 0.25f);
}

TEST_F(VideoSoundTest, PausingTheVideoPausesItsSound) {
    TV name("clip.mp4");
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return VideoSource() != nullptr; }));
    Call("video_pause", {});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 3; }));
    EXPECT_EQ(VideoSource()->state, uint32_t(AL_PAUSED));
    Call("video_resume", {});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    EXPECT_EQ(VideoSource()->state, uint32_t(AL_PLAYING));
}

} // namespace
