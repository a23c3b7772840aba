// The budget of one slice of the loader's work in a frame. Its own time (max_load_cycle_ms) is
// the share of a frame at sixty a second; a longer frame (a slow renderer) gives its slice the same
// share of its length, up to a few times that, so that a slow frame does not stretch the load by
// its length. While the clock follows the frames (a playback) the clock stands still within a
// frame, so a slice keeps its own time and also ends after a fixed number of pieces of work, the
// same in every run.
#pragma once

#include <cstdint>

class VVObjectBase;

class CLoadSlice {
  public:
    // A slice starting now, of `budgetMs` at sixty frames a second, and of `pieces` pieces of
    // work at most while the clock follows the frames.
    CLoadSlice(VVObjectBase* self, double budgetMs, int32_t pieces);
    // Counts one piece of work done; true once the slice is spent.
    bool Spent();

  private:
    VVObjectBase* m_self;
    bool m_counted;
    int32_t m_left;
    double m_start = 0;
    double m_budget = 0;
};
