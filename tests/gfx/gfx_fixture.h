// A display device made on the recording GPU layer with a clock that tests move by hand, and
// the runner console captured.
#pragma once

#include "runner/core/system/console.h"
#include "tests/core/capture_console.h"
#include "tests/core/manual_clock.h"
#include "tests/gfx/recording_gpu.h"

#include <gtest/gtest.h>

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the device with the option flags (vsync by default).
    void Init(uint32_t flags = 2, int32_t width = 640, int32_t height = 480);
    RecContext& Context() { return *gpu.context; }
    // The draws since the last call.
    std::vector<RecDraw> TakeDraws();

    RecordingGpu gpu;
    // Every reading moves the clock on by a microsecond, so that spinning waits end.
    ManualClock clock{1000000, 1};
    CaptureConsole console;

  private:
    tagIConsole* m_savedRunner = nullptr;
};
