// The profiler: nested markers of a category and a section build a call tree of call counts
// and microseconds; frame totals; a text report written every few seconds and at shut-down.
// Markers cost nothing unless g_ProfilerActive is set (runner/core/system/profiler_marker.h).
#pragma once

#include "runner/core/system/profiler_marker.h"

#include <cstdint>
#include <vector>

// Resets everything and makes the call tree; with a file name, dumping is on and the report
// goes there (into the save area when the name has no folder) every interval seconds (0: only
// at shut-down).
void Profiler_StartDump(const char* file, int32_t seconds);
// Switches profiling for the next frame; the previous active state.
bool Profiler_SetEnabled(bool enabled);
void Profiler_SetPaused(bool paused);
void Profiler_FrameStart();
void Profiler_FrameEnd();
void Profiler_Begin(uint32_t category, uint32_t section);
// Closes the innermost marker; the id of the node that becomes current.
uint32_t Profiler_End();
// The frame body's markers ("DoAStep").
void Profiler_BeginStep();
void Profiler_EndStep();
// Writes the report to the dump file.
void Profiler_Dump();
// Appends the totals and the call tree gathered since the last call for the debugger, then starts
// them again; a single 0 while a section is open or before a frame was counted.
void Profiler_Serialise(std::vector<uint8_t>& out);
// The final report when dumping, then frees the call tree.
void Profiler_Shutdown();

// One tick between the frame start and the frame end.
class ProfilerFrame {
  public:
    ProfilerFrame() { Profiler_FrameStart(); }
    ~ProfilerFrame() { Profiler_FrameEnd(); }
    ProfilerFrame(const ProfilerFrame&) = delete;
    ProfilerFrame& operator=(const ProfilerFrame&) = delete;
};

// The frame body's markers for the scope.
class ProfilerStepScope {
  public:
    ProfilerStepScope() : m_begun(g_ProfilerActive) {
        if (m_begun) Profiler_BeginStep();
    }
    ~ProfilerStepScope() {
        if (m_begun && g_ProfilerActive) Profiler_EndStep();
    }
    ProfilerStepScope(const ProfilerStepScope&) = delete;
    ProfilerStepScope& operator=(const ProfilerStepScope&) = delete;

  private:
    bool m_begun;
};
