// CObject construction, its event lookup, its instance lists and the object table.
#include "runner/run/objects/object.h"

#include <cstring>

#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// Tracks which instances belong to which object and finds objects by index. An instance sits in
// the own list of its object and in allInstances of that object and each ancestor. AddInstance and
// RemoveInstance walk the same parent chain, so a parent link changed in between would leave stale
// nodes behind. The lists own their nodes but not the instances.
constexpr int32_t kObjectTableBuckets = 512;

} // namespace

CInstanceNodeList::~CInstanceNodeList() {
    Clear();
}

// Duplicates are not checked: an instance appended twice takes two nodes and needs two removals.
void CInstanceNodeList::Append(CInstance* instance) {
    auto* node = static_cast<Node*>(MM_ALLOC(sizeof(Node), false));
    *node = Node{tail, nullptr, instance};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

bool CInstanceNodeList::RemoveFirst(CInstance* instance) {
    Node* n = head;
    while (n && n->instance != instance)
        n = n->next;
    if (!n) return false;
    // An end node has no neighbour on that side, so head or tail moves instead. Removing the sole
    // node leaves both null.
    if (n->prev)
        n->prev->next = n->next;
    else
        head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        tail = n->prev;
    MM_FREE(n);
    --count;
    return true;
}

void CInstanceNodeList::Clear() {
    while (head) {
        Node* next = head->next;
        MM_FREE(head);
        head = next;
    }
    tail = nullptr;
    count = 0;
}

CObject::CObject(int32_t objectIndex, const char* objectName)
    : name(objectName ? MemoryManager::StrDup(objectName) : nullptr), index(objectIndex) {}

CObject::~CObject() {
    // Instances the collector frees after the object table is gone must not reach back here.
    for (CInstanceNodeList::Node* n = allInstances.head; n; n = n->next) {
        // allInstances also holds instances of descendants, which point at another CObject, so
        // just the pointers equal to this one are cleared.
        if (n->instance->object == this) n->instance->object = nullptr;
        if (n->instance->previousObject == this) n->instance->previousObject = nullptr;
    }
    MM_FREE(name);
    MM_FREE(physicsVertices);
}

// No walk up the parents is needed, because Object_LinkParents has copied inherited events into
// this map.
CEvent* CObject::FindEvent(int32_t type, int32_t subtype) {
    CEvent** e = events.FindPtr(Event_Key(type, subtype));
    return e ? *e : nullptr;
}

void CObject::AddInstance(CInstance* instance) {
    instances.Append(instance);
    for (CObject* o = this; o; o = o->parent)
        o->allInstances.Append(instance);
}

void CObject::RemoveInstance(CInstance* instance) {
    instances.RemoveFirst(instance);
    for (CObject* o = this; o; o = o->parent)
        o->allInstances.RemoveFirst(instance);
}

void CObject::SetPhysicsVertices(const PhysicsVertex* vertices, int32_t count) {
    // The old array is freed before the copy, so `vertices` must not point into it. A count of
    // zero or less leaves a null array and a count of 0.
    MM_FREE(physicsVertices);
    physicsVertices = nullptr;
    physicsVertexCount = count > 0 ? count : 0;
    if (physicsVertexCount == 0) return;
    size_t bytes = sizeof(PhysicsVertex) * static_cast<size_t>(physicsVertexCount);
    physicsVertices = static_cast<PhysicsVertex*>(MM_ALLOC(bytes, false));
    std::memcpy(physicsVertices, vertices, bytes);
}

ObjectTable& Object_Table() {
    static ObjectTable table(kObjectTableBuckets);
    return table;
}

CObject* Object_Get(int32_t index) {
    return Object_Table().Find(index);
}
