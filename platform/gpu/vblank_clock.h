// The clock that vertical-blank waits read and the sleep they use, replaceable by tests.
#pragma once

#include <cstdint>

int64_t GpuClock_Now();
void GpuClock_Sleep(int64_t micros);
// Microseconds from `now` to the next vertical blank of a display refreshing at `hertz`;
// blanks fall on whole periods of the clock.
int64_t GpuClock_UntilVBlank(int64_t now, int32_t hertz);
