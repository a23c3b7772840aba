// The start of the drawing benchmarks beside their peer, and what each timed frame does on both
// sides: drawn even when it repeats the last, its work finished after the present, and the
// frames drawn and presented counted.
#pragma once

#include <cstdint>
#include <string>

class CWindow;

// The offscreen window driver unless another is set, the benchmark pinned beside its peer, the
// timer, and a headless window of width x height with the graphics device on it, vsync off. The
// window, or null with a line on stderr when the window layer or the device is missing.
CWindow* BenchDevice_Open(int32_t width, int32_t height);
// Before a timed frame: it is drawn and presented even when it repeats the last one (the frame
// recorder's repeat drop is off for it).
void BenchDevice_DrawNext();
// After a timed frame's present: waits until the renderer has done all the frame's work.
void BenchDevice_Finish();

// At a step of the real game: the last frame's work is finished, and this frame is drawn and
// presented even when it repeats the last one.
void BenchDevice_GameStep();

// The device's count of presents and of frames dropped as repeats, taken before the timed frames;
// Shown gives "drawn/presented" of the frames since.
class CBenchFrameCount {
  public:
    CBenchFrameCount();
    std::string Shown(int32_t frames) const;

  private:
    uint32_t m_presents;
    uint64_t m_dropped;
};
