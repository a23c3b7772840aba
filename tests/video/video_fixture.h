// Fixture of the video tests: a short clip made with the ffmpeg command in the game folder,
// the video built-ins registered, the presentation clock under the test's hand, and the video
// events delivered from the asynchronous list.
#pragma once

#include "tests/core/manual_clock.h"
#include "tests/data/builtin_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ClipColour {
    uint8_t r, g, b;
};

class VideoTest : public BuiltinTest {
  protected:
    static constexpr int32_t kWidth = 32;
    static constexpr int32_t kHeight = 16;
    static constexpr int32_t kFps = 10;
    // The colour of the top half of each frame; the bottom half is a grey ramp.
    static const std::vector<ClipColour> kFrames;

    void SetUp() override;
    void TearDown() override;

    // Writes the clip (H.264, every frame a key frame, with a sine tone) to the path.
    static void MakeClip(const std::string& path);
    // The source pixel (r, g, b) of the frame.
    static ClipColour SourcePixel(int32_t frame, int32_t x, int32_t y);
    // True when the latest frame matches the source frame within the codec's tolerance.
    static bool FrameIs(int32_t frame);
    // Polls in real time until the condition holds; false after 10 s.
    static bool WaitFor(const std::function<bool()>& condition);
    // The "type" of each video event delivered since the last call.
    static std::vector<std::string> TakeVideoEvents();
    // Steps the frame until the player has finished; false when it does not.
    static bool FinishByFrames();

    ManualClock clock{0};
};
