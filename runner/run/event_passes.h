// The event passes of the update: Step and alarms over the per-event object lists.
#pragma once

#include <cstdint>

// Runs Step event `subtype` (0 Step, 1 Begin Step, 2 End Step) for the instances of every
// object that has it.
void Event_DispatchStep(int32_t subtype);
// Counts the alarms of instances whose object defines them down, running each that reaches 0.
void Event_DispatchAlarms();
