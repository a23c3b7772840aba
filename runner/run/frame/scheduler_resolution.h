// The scheduler resolution: the timer period in force, and the sleep margin lowered to it.
#pragma once

#include <cstdint>

// The smallest and largest period the system timer takes, in milliseconds.
struct TimerCaps {
    uint32_t minimumPeriod;
    uint32_t maximumPeriod;
};

// Reads the timer capabilities (once per pass of the restart loop).
TimerCaps SchedulerResolution_ReadCaps();
// Ends the period in force; a period above 0 is clamped to the capabilities and set, and the
// sleep margin is lowered to it while it is in force.
void SchedulerResolution_Set(int32_t period);
// The period in force, 0 for none.
uint32_t SchedulerResolution_Get();
