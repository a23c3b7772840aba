// The video test fixture.
#include "tests/video/video_fixture.h"

#include "runner/core/threads/clock.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/lib/system/video_builtins.h"
#include "runner/video/video_player.h"
#include "tests/data/map_snapshot.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

const std::vector<ClipColour> VideoTest::kFrames = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 60}, {60, 200, 220}, {128, 128, 128},
};

void VideoTest::SetUp() {
    BuiltinTest::SetUp();
    // Maps and the request list are global, so what an earlier test left there would show up in
    // this one.
    DS_FreeAll();
    RequestList = nullptr;
    VideoBuiltins_AddRows();
    Clock_Set(&clock);
    MakeClip(GameFolder() + "clip.mp4");
}

void VideoTest::TearDown() {
    // The player goes first, while its clock still exists; the events are drained after it, so
    // that none it has queued reach the next test.
    Video_Shutdown();
    Clock_Set(nullptr);
    TakeVideoEvents();
    BuiltinTest::TearDown();
}

ClipColour VideoTest::SourcePixel(int32_t frame, int32_t x, int32_t y) {
    if (y < kHeight / 2) return kFrames[size_t(frame)];
    // The ramp runs from 16 at x = 0 to 16 + 31 * 7 = 233 at x = 31, within a byte. Neighbouring
    // columns differ by 7, one more than FrameIs tolerates.
    const uint8_t grey = uint8_t(16 + x * 7);
    return {grey, grey, grey};
}

void VideoTest::MakeClip(const std::string& path) {
    const std::string raw = Root() + "/tmp/frames.rgb";
    {
        std::ofstream out(raw, std::ios::binary);
        for (size_t f = 0; f < kFrames.size(); ++f)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    ClipColour c = SourcePixel(int32_t(f), x, y);
                    out.put(char(c.r)).put(char(c.g)).put(char(c.b));
                }
    }
    std::string output, error;
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    // With -shortest the file ends with the shorter of picture and tone. A failed assertion here
    // leaves only MakeClip, which is why SetUp calls it last.
    ASSERT_TRUE(Program_Run("ffmpeg",
                            {"-y",
                             "-loglevel",
                             "error",
                             "-f",
                             "rawvideo",
                             "-pix_fmt",
                             "rgb24",
                             "-s",
                             size,
                             "-r",
                             std::to_string(kFps),
                             "-i",
                             raw,
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=440:duration=0.6",
                             "-c:v",
                             "libx264",
                             "-qp",
                             "0",
                             "-g",
                             "1",
                             "-pix_fmt",
                             "yuv420p",
                             "-c:a",
                             "aac",
                             "-shortest",
                             path},
                            &output, &error))
        << error;
}

bool VideoTest::FrameIs(int32_t frame) {
    std::vector<uint8_t> pixels(size_t(kWidth * kHeight * 4));
    // A full copy is 32 * 16 * 4 = 2048 bytes; any other answer counts as no match, so the call
    // can be polled before a frame has arrived.
    if (Video_CopyFrame(pixels.data(), kWidth, kHeight) != int32_t(pixels.size())) return false;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // Chroma is filtered across the edge between the halves: its rows are left out.
            if (std::abs(y - kHeight / 2) <= 2) continue;
            const uint8_t* p = &pixels[size_t((y * kWidth + x) * 4)];
            const ClipColour c = SourcePixel(frame, x, y);
            if (std::abs(p[0] - c.r) > 6 || std::abs(p[1] - c.g) > 6 || std::abs(p[2] - c.b) > 6 ||
                p[3] != 255)
                return false;
        }
    return true;
}

bool VideoTest::WaitFor(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> VideoTest::TakeVideoEvents() {
    // The callback captures nothing, so it reaches the map's id and the result through statics.
    // The pointer is set afresh on each call because it names a local vector.
    static int32_t asyncLoad = -1;
    static std::vector<std::string>* types;
    std::vector<std::string> delivered;
    types = &delivered;
    RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
        if (subtype == ASYNC_EVENT_SOCIAL) types->push_back(Map_Snapshot(asyncLoad)["type"].text);
    });
    return delivered;
}

bool VideoTest::FinishByFrames() {
    // A requested close only becomes a finished player through Video_Update, so each poll steps
    // it.
    return WaitFor([] {
        Video_Update();
        return Video_State() == VIDEO_STATE_FINISHED;
    });
}
