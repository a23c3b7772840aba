// The collector's thread ("GC Thread") and the whole-collector operations of game end,
// shut-down and the switch to another game file.
#pragma once

// Starts the collector's thread unless it runs (the loader, once the global object exists).
void GC_StartThread();
// Stops the thread and waits for it to end (shut-down).
void GC_StopThread();
// The frame rate the thread paces its wake-ups by (the frame clock's); none reads as 1.
void GC_SetFrameRateSource(double (*source)());
// Main thread: finishes what the thread released (reference counts, cells, reuse lists).
void GC_ProcessDecrementList();
// A complete collection of all five generations now (not in a headless run).
void GC_CollectAll();
// Waits for the thread, releases, and resets the generation records.
void GC_Reset();
// Waits for the thread, releases, and drops the runner's references to the global object,
// its object container and the root prototypes.
void GC_Shutdown();
// What GC_Shutdown has the layers above forget of the container's objects (the cached
// methods), set at start-up; a shut-down without it ends the process.
void GC_SetShutdownForget(void (*forget)());
