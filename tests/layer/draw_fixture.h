// The draw tests' fixture: the layer game on a display device made over the recording GPU.
#pragma once

#include "tests/core/manual_clock.h"
#include "tests/gfx/recording_gpu.h"
#include "tests/layer/layer_fixture.h"

class DrawGameTest : public LayerGameTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the device for a back buffer of the size.
    void Init(int32_t width, int32_t height, uint32_t flags = 2);

    RecordingGpu gpu;
    ManualClock clock{1000000, 1};
};
