// Per-kind reuse lists, doubly linked through reuseNext and reusePrev.
#include "runner/core/objects/object_reuse_list.h"

#include "runner/core/objects/object_base.h"

namespace {

// Keeps one doubly linked stack of objects per kind, with the heads in an array indexed by kind.
// Push and pop work at the head, so the object pushed last is reused first, and a join splices a
// whole chain in front. Nothing here takes a lock.
VVObjectBase* g_lists[OBJECT_KIND_COUNT];

bool ValidKind(int32_t kind) { return kind >= 0 && kind < OBJECT_KIND_COUNT; }

}  // namespace

VVObjectBase* ObjectReuseList_Head(int32_t kind) { return ValidKind(kind) ? g_lists[kind] : nullptr; }

void ObjectReuseList_Push(VVObjectBase* object) {
    // Indexed without ValidKind: the object's kind must already be in 0 to 29.
    VVObjectBase*& head = g_lists[object->kind];
    object->reuseNext = head;
    object->reusePrev = nullptr;
    if (head) head->reusePrev = object;
    head = object;
}

VVObjectBase* ObjectReuseList_Pop(int32_t kind) {
    if (!ValidKind(kind) || !g_lists[kind]) return nullptr;
    VVObjectBase* object = g_lists[kind];
    g_lists[kind] = object->reuseNext;
    if (g_lists[kind]) g_lists[kind]->reusePrev = nullptr;
    object->reuseNext = nullptr;
    object->reusePrev = nullptr;
    return object;
}

void ObjectReuseList_Join(int32_t kind, VVObjectBase* head, VVObjectBase* tail) {
    if (!ValidKind(kind) || !head) return;
    // The tail's old link is overwritten, so it must be the chain's last object.
    tail->reuseNext = g_lists[kind];
    if (g_lists[kind]) g_lists[kind]->reusePrev = tail;
    g_lists[kind] = head;
}
