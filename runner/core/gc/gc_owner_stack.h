// GCOwnerStack: the objects being written into, innermost on top (main thread only).
#pragma once

#include <cstdint>

class VVObjectBase;

void GCOwner_Push(VVObjectBase* object);
// Removes n entries, never going below empty; returns the new count.
int32_t GCOwner_Pop(int32_t n);
// Scope-exit form of GCOwner_Pop(1).
void GCOwner_PopOne(void* ignored = nullptr);
// The top entry, null when the stack is empty.
VVObjectBase* GCOwner_Top();
int32_t GCOwner_Count();
