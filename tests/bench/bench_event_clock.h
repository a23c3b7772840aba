// Main-thread CPU time inside chosen events of the real game, for the game benchmarks: an event
// run from inside another chosen one counts once, in the outer one.
#pragma once

#include <initializer_list>

// Times every event whose code entry is named; called from a static initialiser of the
// benchmark's scenario, before the runner starts.
bool BenchEvents_Time(std::initializer_list<const char*> entries);

// The milliseconds spent inside the timed events so far.
double BenchEvents_TotalMs();
