// What save_bench reads of each frame and of the process: the parts of the span between two of
// the game's steps (its drawing by the runner's profiler, the collector's work, the world's work
// the scenario timed itself), and the process's memory.
#pragma once

struct CFrameParts {
    double whole = 0;
    // The room's drawing and the graphics frame's begin and end (the present).
    double drawing = 0;
    // The collector's step in the span, on the main thread (its thread frees beside it).
    double collector = 0;
    double world = 0;
};

// Switches the runner's profiler on; the first span is taken from the next step on.
void SaveBenchFrame_Start();
// The parts of the span since the last call, which ended at `now` (wall milliseconds), with the
// world's work timed in it.
CFrameParts SaveBenchFrame_Take(double now, double world);

// The process's resident memory now and at its peak since the last reset, in megabytes.
double SaveBench_RssMb();
double SaveBench_PeakRssMb();
void SaveBench_ResetPeak();
