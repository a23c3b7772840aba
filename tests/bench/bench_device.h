// The start of the drawing benchmarks beside their peer.
#pragma once

#include <cstdint>

class CWindow;

// The offscreen window driver unless another is set, the benchmark pinned beside its peer, the
// timer, and a headless window of width x height with the graphics device on it, vsync off. The
// window, or null with a line on stderr when the window layer or the device is missing.
CWindow* BenchDevice_Open(int32_t width, int32_t height);
