// A check after marking that every reference from an object the collection keeps to an
// object it could free was seen: a store that skipped the write barrier shows up here.
#pragma once

#include <cstdint>

enum GCVerifyMode : int32_t {
    GC_VERIFY_OFF = 0,
    GC_VERIFY_REPORT = 1, // report on the runner console and count
    GC_VERIFY_ABORT = 2,  // report, then stop the process
};

// Debug builds abort on a missed barrier; release builds do not check.
void GC_SetVerifyMode(GCVerifyMode mode);
// Missed barriers found since the start.
int32_t GC_VerifyFailures();
