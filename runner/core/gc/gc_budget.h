// CGCBudget: how far one collector step may go, and what the work of each phase counts for.
#pragma once

#include <cstdint>

// The time one collector step may take (gc_budget.cpp): the target time per frame once the
// steps owed are done, and never more than the longest step, so that a burst of allocation
// cannot stall a frame. Every object made owes three steps of any phase; what one step leaves
// owed the next ones do, so that a collection keeps pace with the objects made meanwhile. A
// complete step has no limit and leaves nothing owed.
class CGCBudget {
  public:
    CGCBudget(int64_t start, bool complete);
    ~CGCBudget();
    CGCBudget(const CGCBudget&) = delete;
    CGCBudget& operator=(const CGCBudget&) = delete;
    // Counts steps of work; true once the time is spent, and from then on. The clock is read
    // every 32 steps.
    bool Spent(int32_t steps = 1);
    // Counts a part of a step: work that costs a `per`-th of marking an object.
    bool SpentPart(int32_t per) {
        if (++m_parts < per) return m_spent;
        m_parts = 0;
        return Spent();
    }
    bool Complete() const { return m_complete; }

  private:
    int64_t m_deadline;
    int64_t m_limit;
    int32_t m_minimumSteps;
    int32_t m_steps = 0;
    int32_t m_parts = 0;
    bool m_complete;
    bool m_spent = false;
};

// What the work of the phases after marking costs beside marking one object.
constexpr int32_t kGCSlotsPerStep = 16;   // slots passed by the dispose pass, sweep, compaction
constexpr int32_t kGCEntriesPerStep = 4;  // set entries merged, deferred values released
constexpr int32_t kGCCellsPerStep = 16;   // freed cells given back to the pool
