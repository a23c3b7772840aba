// CObject: the definition of a kind of instance (sprite, mask, depth, flags, physics
// properties, parent, event map, children) with its two instance lists, and the object table.
#pragma once

#include <cstdint>

#include "runner/core/util/linked_hash.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/run/events/event.h"
#include "runner/run/objects/object_table.h"

class CInstance;
class CObject;

// Event keys hashed as the high half of key * 0x9E3779B97F4A7C55, plus 1.
struct EventKeyKind {
    using Key = EventKey;
    static constexpr bool kHashOnly = false;
    static constexpr bool kHasRelease = false;
    static uint32_t Hash(EventKey key) {
        return static_cast<uint32_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull) >> 32) +
               1u;
    }
    static bool Equals(EventKey a, EventKey b) { return a == b; }
};
using EventMap = COpenHashMap<EventKeyKind, CEvent*>;
using ChildMap = COpenHashMap<IntKey, CObject*>;

// Bits of CObject::flags.
enum ObjectFlag : uint32_t {
    OBJECT_SOLID = 0x1,
    OBJECT_VISIBLE = 0x2,
    OBJECT_PERSISTENT = 0x4,
    OBJECT_COLLISIONS = 0x8,          // has a Collision event or is named by one
    OBJECT_MAY_ENTER_TREE = 0x10,     // set for every object
    OBJECT_COLLISION_INTEREST = 0x20, // inherited from an ancestor or asked by a query
    OBJECT_COLLISION_LISTS_BUILT = 0x40,
    OBJECT_MANAGED = 0x80,
};
constexpr uint32_t OBJECT_NEW_FLAGS = OBJECT_VISIBLE | OBJECT_MAY_ENTER_TREE;

struct PhysicsVertex {
    float x;
    float y;
};

// A doubly linked list of instance pointers with head, tail and count.
struct CInstanceNodeList {
    struct Node {
        Node* prev;
        Node* next;
        CInstance* instance;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

    CInstanceNodeList() = default;
    ~CInstanceNodeList();
    CInstanceNodeList(const CInstanceNodeList&) = delete;
    CInstanceNodeList& operator=(const CInstanceNodeList&) = delete;

    void Append(CInstance* instance);
    // Removes the first node of the instance; false when it is not in the list.
    bool RemoveFirst(CInstance* instance);
    void Clear();
};

class CObject {
  public:
    char* name = nullptr;
    int32_t index = 0;
    int32_t parentIndex = -1;
    CObject* parent = nullptr;
    int32_t spriteIndex = -1;
    int32_t maskIndex = -1;
    int32_t depth = 0;
    uint32_t flags = OBJECT_NEW_FLAGS;
    bool usesPhysics = false;
    bool physicsSensor = false;
    bool physicsAwake = false;
    bool physicsKinematic = false;
    int32_t physicsShape = 0; // 0 circle, 1 box, 2 polygon
    int32_t physicsGroup = 0;
    float physicsDensity = 0.0f;
    float physicsRestitution = 0.0f;
    float physicsLinearDamping = 0.0f;
    float physicsAngularDamping = 0.0f;
    float physicsFriction = 0.0f;
    int32_t physicsVertexCount = 0;
    PhysicsVertex* physicsVertices = nullptr; // owned
    EventMap events{8};             // own and inherited events; CEvents are shared, not owned
    ChildMap children{4};           // child index -> child
    CInstanceNodeList instances;    // the object's own instances
    CInstanceNodeList allInstances; // the instances of the object and all its descendants

    CObject(int32_t objectIndex, const char* objectName);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    bool HasFlag(uint32_t bits) const { return (flags & bits) != 0; }
    // The handler of (type, subtype), own or inherited, or null.
    CEvent* FindEvent(int32_t type, int32_t subtype);
    bool HasEvent(int32_t type, int32_t subtype) { return FindEvent(type, subtype) != nullptr; }
    // Joins the own list and the all-descendants lists of the object and every ancestor.
    void AddInstance(CInstance* instance);
    // Leaves the same lists (the first matching node of each).
    void RemoveInstance(CInstance* instance);
    // Copies the vertices into the object's own array.
    void SetPhysicsVertices(const PhysicsVertex* vertices, int32_t count);
};

using ObjectTable = CLinkedHash<CObject, true>;

// The object table keyed by object index (512 buckets), made on first use; it owns the objects.
// The functions by index and name are in object_table.h.
ObjectTable& Object_Table();
// The object of the index, or null.
CObject* Object_Get(int32_t index);
