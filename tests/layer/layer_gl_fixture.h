// The layer tests on the real device: a writer-built game loaded and freed around each test as
// the runner's start-up and shut-down do.
#pragma once

#include "tests/gfx/gl_fixture.h"

class LayerGlTest : public GlDeviceTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // What the runner's shut-down frees of a game, the layer pools included.
    void FreeGame();
};
