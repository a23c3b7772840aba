// video_draw on the real-GL device: the video's surface takes the size of the clip and holds
// its latest frame, stays while paused, and goes once the player has finished.
#include "runner/core/threads/clock.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/lib/system/video_builtins.h"
#include "runner/video/video_player.h"
#include "tests/core/manual_clock.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/support/program_run.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Builds a two-frame clip, opens it in the player and compares what video_draw puts on a surface
// with the colours the clip was made from. SetUp writes raw pixels and has ffmpeg encode them; the
// test then moves a manual clock to choose the frame, while WaitFor polls in real time for the
// player to catch up. The clip size is repeated as text in the ffmpeg arguments, so the two must
// change together.
constexpr int32_t kClipWidth = 16;
constexpr int32_t kClipHeight = 8;
// Two frames: a colour, then a vertical split into two colours.
const uint8_t kColours[2][2][3] = {{{200, 60, 40}, {200, 60, 40}}, {{40, 200, 60}, {60, 40, 200}}};

class VideoDrawTest : public GlBuiltinTest {
  protected:
    void SetUp() override {
        GlBuiltinTest::SetUp();
        VideoBuiltins_AddRows();
        Clock_Set(&clock);
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/video-gl-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string raw = folder + "/frames.rgb";
        {
            // The inner block closes the stream, so all 768 bytes (2 frames of 16 by 8 pixels, 3
            // bytes each) are written before ffmpeg reads them.
            std::ofstream out(raw, std::ios::binary);
            for (const auto& frame : kColours)
                for (int32_t y = 0; y < kClipHeight; ++y)
                    for (int32_t x = 0; x < kClipWidth; ++x)
                        for (uint8_t c : frame[x < kClipWidth / 2 ? 0 : 1])
                            out.put(char(c));
        }
        std::string output, error;
        // At 10 frames a second the second frame is due at 100 ms, which is the step the test
        // advances the clock by.
        ASSERT_TRUE(Program_Run("ffmpeg", {"-y",       "-loglevel",
                                           "error",    "-f",
                                           "rawvideo", "-pix_fmt",
                                           "rgb24",    "-s",
                                           "16x8",     "-r",
                                           "10",       "-i",
                                           raw,        "-c:v",
                                           "libx264",  "-qp",
                                           "0",        "-g",
                                           "1",        "-pix_fmt",
                                           "yuv420p",  folder + "/clip.mp4"},
                                &output, &error))
            << error;
    }

    void TearDown() override {
        // The player stops before its clock is taken away: the clock is a member of this fixture
        // and dies with it.
        Video_Shutdown();
        Clock_Set(nullptr);
        std::filesystem::remove_all(folder);
        GlBuiltinTest::TearDown();
    }

    static bool WaitFor(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the deadline, so it runs at least once. The deadline uses
        // the steady clock because the manual one stands still unless a test moves it.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // video_draw's answer: the number, then the indices of the two surface references.
    static std::vector<double> Draw() {
        auto result = Call("video_draw");
        std::vector<double> values;
        RValueArray* array = result->v.pRefArray;
        for (int32_t i = 0; i < array->Length(); ++i) {
            const RValue* cell = array->Item(i);
            // The first cell is a plain number; the other two are references, whose index is in
            // v32 and not in val.
            values.push_back(i == 0 ? cell->val : double(cell->v32));
            if (i > 0) {
                EXPECT_EQ(cell->Kind(), VALUE_REF);
            }
        }
        return values;
    }

    // True when the surface's pixels are the frame's within the codec's tolerance.
    static bool SurfaceHolds(int32_t surface, int32_t frame) {
        // The buffer starts at one byte and has to grow to 16 * 8 * 4 = 512 bytes as the surface
        // is copied in; any other used size means the surface is not the clip's size.
        TV size = Real(1), grow = Real(1), align = Real(1), zero = Real(0), id = Real(surface);
        auto buffer = Call("buffer_create", {&size, &grow, &align});
        Call("buffer_get_surface", {&buffer->v, &id, &zero});
        const IBuffer* b = Buffer_Get(int32_t(Number(buffer)));
        if (b->usedSize != kClipWidth * kClipHeight * 4) return false;
        for (int32_t y = 0; y < kClipHeight; ++y)
            // Chroma is shared by pixel pairs and filtered across the split: its columns are out.
            for (int32_t x : {0, 1, 2, 3, 4, 11, 12, 13, 14, 15}) {
                // Four bytes a pixel, rows without padding: pixel (11, 2) starts at (2 * 16 + 11)
                // * 4 = 172. Only the three colour bytes are compared, not the fourth.
                const uint8_t* p = b->data + (y * kClipWidth + x) * 4;
                const uint8_t* c = kColours[frame][x < kClipWidth / 2 ? 0 : 1];
                for (int i = 0; i < 3; ++i)
                    if (std::abs(p[i] - c[i]) > 6) return false;
            }
        return true;
    }

    ManualClock clock{0};
    std::string folder;
};

TEST_F(VideoDrawTest, TheSurfaceFollowsThePlayer) {
    EXPECT_EQ(Draw(), (std::vector<double>{-1, -1, -1}));
    EXPECT_FALSE(GR_Surface_Exists(0));

    Video_Open((folder + "/clip.mp4").c_str());
    std::vector<uint8_t> pixels(kClipWidth * kClipHeight * 4);
    ASSERT_TRUE(WaitFor([&] { return Video_CopyFrame(pixels.data(), 1, 1) > 0; }));
    std::vector<double> answer = Draw();
    ASSERT_EQ(answer[0], 0);
    const int32_t surface = int32_t(answer[1]);
    EXPECT_EQ(answer[2], -1);
    EXPECT_EQ(GR_Surface_GetWidth(surface), kClipWidth);
    EXPECT_EQ(GR_Surface_GetHeight(surface), kClipHeight);
    EXPECT_FALSE(GR_Surface_HasDepth(surface));
    EXPECT_TRUE(SurfaceHolds(surface, 0));

    clock.Advance(100000);
    // Each poll draws again, since it is the draw that copies the player's newest frame to the
    // surface.
    ASSERT_TRUE(WaitFor([&] {
        Draw();
        return SurfaceHolds(surface, 1);
    }));
    Video_Pause();
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 3; }));
    EXPECT_EQ(Draw(), (std::vector<double>{0, double(surface), -1}));

    Video_RequestClose();
    ASSERT_TRUE(WaitFor([] {
        Video_Update();
        return Video_State() == VIDEO_STATE_FINISHED;
    }));
    // Finishing alone does not free the surface. The next draw finds the player finished, frees it
    // and answers -1 three times.
    EXPECT_TRUE(GR_Surface_Exists(surface));
    EXPECT_EQ(Draw(), (std::vector<double>{-1, -1, -1}));
    EXPECT_FALSE(GR_Surface_Exists(surface));
    EXPECT_EQ(TakeError(), "");
}

} // namespace
