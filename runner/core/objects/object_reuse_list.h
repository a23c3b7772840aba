// The per-kind lists of freed plain objects kept for reuse (main thread).
#pragma once

#include <cstdint>

class VVObjectBase;

// Head of the reuse list of an object kind, null when empty.
VVObjectBase* ObjectReuseList_Head(int32_t kind);
// Puts an object at the head of its kind's list.
void ObjectReuseList_Push(VVObjectBase* object);
// Unlinks and returns the head of a kind's list, null when empty.
VVObjectBase* ObjectReuseList_Pop(int32_t kind);
// Puts a chain head..tail (linked by reuseNext) in front of a kind's list.
void ObjectReuseList_Join(int32_t kind, VVObjectBase* head, VVObjectBase* tail);
