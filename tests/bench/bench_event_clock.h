// Main-thread time inside chosen events of the real game, for the game benchmarks: an event
// run from inside another chosen one counts once, in the outer one.
#pragma once

#include <initializer_list>

// Times every event whose code entry is named; called from a static initialiser of the
// benchmark's scenario, before the runner starts.
bool BenchEvents_Time(std::initializer_list<const char*> entries);

// The milliseconds spent inside the timed events so far, less what the clock's own reads add to
// them (about one read per event, the cost of a read measured once).
double BenchEvents_TotalMs();

// From now on the events are also timed by the main thread's CPU clock: a figure without the
// time the thread waits inside them (for the software renderer, say), at a system call per read.
void BenchEvents_CountCpu();

// The main thread's CPU milliseconds inside the timed events since BenchEvents_CountCpu, less what
// the clock's own reads add to them.
double BenchEvents_CpuMs();

// Starts or stops the clock (it runs from the start); stopped, the events cost no clock reads.
void BenchEvents_SetRunning(bool running);
