// The profiler's markers around built-in calls. The profiler fills in the markers before it
// records its first frame and keeps g_ProfilerActive set while it records one.
#pragma once

#include <cstdint>

// The profiler category of built-in calls; the section is the built-in's row.
constexpr uint32_t PROFILER_BUILTIN = 0;

// Set from the frame start to the frame end while the profiler records.
extern bool g_ProfilerActive;

struct ProfilerMarkers {
    // Opens a marker of the category and section.
    void (*begin)(uint32_t category, uint32_t section);
    // Closes the innermost marker.
    uint32_t (*end)();
};

extern ProfilerMarkers g_ProfilerMarkers;

// A built-in call's marker for the scope, while the profiler records.
class BuiltinProfileScope {
  public:
    explicit BuiltinProfileScope(int32_t row) : m_begun(g_ProfilerActive) {
        if (m_begun) g_ProfilerMarkers.begin(PROFILER_BUILTIN, uint32_t(row));
    }
    ~BuiltinProfileScope() {
        if (m_begun && g_ProfilerActive) g_ProfilerMarkers.end();
    }
    BuiltinProfileScope(const BuiltinProfileScope&) = delete;
    BuiltinProfileScope& operator=(const BuiltinProfileScope&) = delete;

  private:
    bool m_begun;
};
