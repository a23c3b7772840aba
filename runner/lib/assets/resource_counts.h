// The resource counts of debug_event: how many of each kind of run-time resource are alive.
#pragma once

class VVObjectBase;

// Adds the counts to the struct as int32 members and, unless silent, prints them on the runner
// console.
void ResourceCounts_Report(VVObjectBase* out, bool silent);
