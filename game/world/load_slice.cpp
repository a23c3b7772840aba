// A slice's budget from the frame it sits in.
#include "game/world/load_slice.h"

#include <algorithm>

#include "game/link/game_script.h"
#include "runner/core/threads/game_clock.h"

GAME_BUILTIN_VAR(current_time)
GAME_BUILTIN_VAR(delta_time)

namespace {

// A frame at sixty a second, in microseconds, and the most times its own budget a slice grows to.
constexpr double kFrameUs = 1e6 / 60;
constexpr double kMostStretch = 5;

double Now(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_current_time).Real();
}

} // namespace

CLoadSlice::CLoadSlice(VVObjectBase* self, double budgetMs, int32_t pieces)
    : m_self(self), m_counted(GameClock_FollowsFrames()), m_left(pieces) {
    // The frames of a playback are frames at sixty a second.
    const double stretch =
        m_counted ? 1 : Game_GetBuiltin(self, v_delta_time).Real() / kFrameUs;
    m_budget = budgetMs * std::clamp(stretch, 1.0, kMostStretch);
    m_start = Now(self);
}

bool CLoadSlice::Spent() {
    if (m_counted && --m_left <= 0) return true;
    return Now(m_self) - m_start > m_budget;
}
