// Profiler markers: the categories and sections, the active flag and the scope marker. The
// profiler lives in runner/run and hands the markers its calls when it switches itself on, so
// that code of any layer can mark its sections. Markers cost nothing while the flag is clear.
#pragma once

#include <cstdint>

constexpr uint32_t PROFILER_BUILTIN = 0;
constexpr uint32_t PROFILER_CODE = 1;
constexpr uint32_t PROFILER_RUNNER = 6;

// Runner sections (category PROFILER_RUNNER).
enum ProfilerSection : uint32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_UPDATE = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
};

// Set from the frame start to the frame end while enabled and not paused.
extern bool g_ProfilerActive;

// The profiler's calls that open a marker and close the innermost one (answering the id of the
// node that becomes current). The profiler sets them before it first becomes active.
struct ProfilerMarkerCalls {
    void (*begin)(uint32_t category, uint32_t section) = nullptr;
    uint32_t (*end)() = nullptr;
};
extern ProfilerMarkerCalls g_ProfilerMarkers;

// A marker for the scope; a marker of a frame whose profiling stopped stays open until the
// next frame start empties the stack.
class ProfilerScope {
  public:
    ProfilerScope(uint32_t category, uint32_t section) : m_begun(g_ProfilerActive) {
        if (m_begun) g_ProfilerMarkers.begin(category, section);
    }
    ~ProfilerScope() {
        if (m_begun && g_ProfilerActive) g_ProfilerMarkers.end();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

  private:
    bool m_begun;
};
