// FrameClock: the game-speed clock on the runner's microsecond clock.
#include "runner/core/threads/timing.h"
#include "runner/core/values/double_saturate.h"
#include "runner/run/frame/frame_tick.h"

FrameClock g_FrameClock;

// A fixed rate wins; without one the last tick's length decides, so 20000 microseconds give 50;
// before any measured tick it is 30.
double FrameClock::GetFPS() const {
    const double rate = m_rate.load();
    if (rate > 0) return rate;
    const int64_t delta = m_lastDelta.load();
    if (delta > 0) return 1000000.0 / double(delta);
    return 30.0;
}

// Restarts the timing as well: accumulated time is lost and a paused clock runs again, which also
// holds for Reset.
void FrameClock::SetFPS(double rate) {
    m_rate.store(rate);
    m_accumulated.store(0);
    m_lastStamp.store(rate > 0 ? Timing_Time() : 0);
    m_lastDelta.store(0);
    m_paused.store(false);
}

void FrameClock::Reset() {
    SetFPS(m_rate.load());
}

void FrameClock::Tick() {
    const double rate = m_rate.load();
    const int64_t last = m_lastStamp.load();
    // Without a rate this divides by zero, but the result is then not used.
    const int64_t period = Double_SaturateInt64(1000000.0 / rate);
    // A period beyond the clock's range holds the stamp at its end.
    const int64_t stamp =
        rate > 0 ? (period > INT64_MAX - last ? INT64_MAX : last + period) : Timing_Time();
    const int64_t delta = stamp - last;
    m_lastDelta.store(delta);
    // While paused the stamp still advances, so the paused time is not added afterwards.
    if (!m_paused.load()) m_accumulated.fetch_add(delta);
    m_lastStamp.store(stamp);
}
