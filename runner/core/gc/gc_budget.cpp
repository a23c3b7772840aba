// The budget of one collector step: the target time per frame once the steps owed for the
// objects made are done, within the longest step any frame gives the collector.
#include "runner/core/gc/gc_budget.h"

#include <algorithm>
#include <climits>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/threads/timing.h"

namespace {

constexpr int32_t kClockCheckInterval = 32;
// A frame's longest collector step in microseconds, whatever the steps owed.
constexpr int64_t kLongestStep = 16000;
constexpr int64_t kStepsPerObject = 3;

} // namespace

CGCBudget::CGCBudget(int64_t start, bool complete)
    : m_deadline(start + g_GC.targetFrameTime),
      m_limit(start + std::max(g_GC.targetFrameTime, kLongestStep)), m_complete(complete) {
    const uint32_t made = g_GCObjectTable.made - g_GC.madeSeen;
    g_GC.madeSeen = g_GCObjectTable.made;
    // No more than a whole collection of the table could need.
    const int64_t most = kStepsPerObject * static_cast<int64_t>(g_GCObjectTable.capacity);
    g_GC.stepsOwed = std::min(most, g_GC.stepsOwed + kStepsPerObject * made);
    m_minimumSteps = static_cast<int32_t>(std::min<int64_t>(g_GC.stepsOwed, INT32_MAX));
}

CGCBudget::~CGCBudget() {
    g_GC.stepsOwed = m_complete ? 0 : std::max<int64_t>(0, g_GC.stepsOwed - m_steps);
}

bool CGCBudget::Spent(int32_t steps) {
    if (m_complete) return false;
    if (m_spent) return true;
    const int32_t before = m_steps;
    m_steps += steps;
    if (m_steps / kClockCheckInterval == before / kClockCheckInterval) return false;
    const int64_t now = Timing_Time();
    m_spent = now > m_limit || (m_steps >= m_minimumSteps && now > m_deadline);
    return m_spent;
}

