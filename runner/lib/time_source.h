// Time sources: trees of sources that receive time from their parent and fire when it runs out,
// under three roots (0 the frame ticks' wall clock, 1 the game's frame delta, 2 the hidden
// parent of call_later sources).
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t TIME_SOURCE_ROOT_GLOBAL = 0;
constexpr int32_t TIME_SOURCE_ROOT_GAME = 1;
constexpr int32_t TIME_SOURCE_ROOT_CALL_LATER = 2;

class CTimeSource {
  public:
    int64_t pendingDelta = 0; // microseconds not yet handed to the children
    std::vector<CTimeSource*> children;

    CTimeSource() = default;
    virtual ~CTimeSource() = default;
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // Adds the microseconds to the pending delta.
    virtual void Tick(int64_t delta);
    // Hands the pending delta to every child and clears it.
    void PropagateDelta();
    // Fires the expired sources of the subtree.
    void ProcessExpired();
};

// Root 0, 1 or 2.
CTimeSource* TimeSource_GetRoot(int32_t root);
