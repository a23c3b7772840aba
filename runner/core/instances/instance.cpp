// CInstance construction and release, the shared "[[Instance]]" prototype, and leaving the
// runner's lists.
#include "runner/core/instances/instance.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/instances/instance_shape.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"

namespace {

VVObjectBase* g_instancePrototype = nullptr;

// Leaves the instance lists of the object it belongs to and of one it is changing from.
void LeaveObjectLists(CInstance* instance) {
    if (instance->previousObject) g_InstanceRoom.leaveObject(instance->previousObject, instance);
    if (instance->object) g_InstanceRoom.leaveObject(instance->object, instance);
}

// Takes the instance out of the run: pending lists, physics, the collision tree, the with list
// and its object's lists.
void LeaveRun(CInstance* instance) {
    g_InstanceRoom.leavePendingLists(instance);
    instance->ReleasePhysicsBody();
    g_InstanceRoom.leaveTree(instance);
    InstanceList_Unlink(instance, &CInstance::withLink);
    LeaveObjectLists(instance);
}

void FreeSkeletons(CInstance* instance) {
    g_InstanceShape.freeSkeleton(instance->maskSkeleton);
    instance->maskSkeleton = nullptr;
    g_InstanceShape.freeSkeleton(instance->skeleton);
    instance->skeleton = nullptr;
}

} // namespace

VVObjectBase* Instance_Prototype() {
    if (g_instancePrototype) return g_instancePrototype;
    VVObjectBase* p = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                          OBJECT_KIND_STRUCT, false);
    p->flags |= OBJECT_FLAG_EXTENSIBLE;
    p->className = "[[Instance]]";
    p->getOwnProperty = JS_DefaultGetOwnProperty;
    p->prototype = JS_CreateObjectPrototype();
    GC_WriteBarrier(p, p->prototype);
    g_instancePrototype = p;
    ObjectContainer_Add(p);
    return p;
}

void Instance_ForgetPrototype() {
    g_instancePrototype = nullptr;
}

CInstance::CInstance(float px, float py, int32_t newId, int32_t objectIndex, bool addToObject)
    : VVObjectBase(g_CodeLink.userVariableTableSize, VALUE_UNSET),
      createdPass(g_InstanceRoom.eventStamp()) {
    for (int32_t& a : alarm)
        a = -1;
    InstanceLink_Init(this, &CInstance::collisionCheckLink);
    InstanceLink_Init(this, &CInstance::dirtyBoundsLink);
    InstanceLink_Init(this, &CInstance::withLink);
    g_InstanceRoom.takeObject(this, objectIndex, addToObject);
    x = xstart = xprevious = px;
    y = ystart = yprevious = py;
    id = newId;
    RegisterWithCollector();
    kind = OBJECT_KIND_INSTANCE;
    prototype = Instance_Prototype();
}

CInstance::~CInstance() {
    // After PreFree the lists were left on the main thread; the collector's thread only
    // deletes what remains.
    if (!m_released) LeaveRun(this);
    delete pathState;
    pathState = nullptr;
    FreeSkeletons(this);
    sequenceInstance = nullptr;
    if (gcSlot >= 0 && gcSlot < g_GCObjectTable.capacity && g_GCObjectTable.slots[gcSlot] == this)
        g_GCObjectTable.Vacate(gcSlot);
    gcSlot = -1;
}

bool CInstance::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    GC_MarkListPush(sequenceInstance, false);
    return true;
}

void CInstance::Free(bool compact) {
    VVObjectBase::Free(compact);
    delete this;
}

void CInstance::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

void CInstance::PreFree() {
    LeaveRun(this);
    FreeSkeletons(this);
    m_released = true;
    VVObjectBase::PreFree();
}

void CInstance::ReleasePhysicsBody() {
    if (physicsObject) g_InstanceRoom.releasePhysics(this);
}
