// The walk over a target's instances: an object's all-descendants list, then instances that
// changed into the object this step, re-activated ones still listed as deactivated, and on
// request the room's deactivated instances.
#include "runner/run/objects/instance_iterator.h"

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/variables/global_object.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"

namespace {

// Walks the instances that a target number names, one at a time, as a small state machine. Init
// picks the starting phase and loads the first result; Next ends a single-value walk or calls
// Advance, which goes on from the saved cursor through the later phases. A cursor is moved past an
// instance before that instance is handed out, so the walk does not read its link again. The list
// index and the room cursor serve several phases and are set anew when a phase takes them over.
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kLastObjectIndex = 99999;

} // namespace

void InstanceIterator::Init(int32_t target, VVObjectBase* self, VVObjectBase* other,
                            bool includeDeactivated) {
    m_target = target;
    m_includeDeactivated = includeDeactivated;
    m_current = nullptr;
    // Starting from Done means a target that fits no branch, such as -4, gives an empty walk.
    m_phase = Phase::Done;
    if (target == kTargetSelf || target == kTargetOther || target == kTargetGlobal) {
        // A null self or other is allowed and simply yields nothing.
        m_current = target == kTargetSelf ? self : target == kTargetOther ? other : g_GlobalObject;
        m_phase = m_current ? Phase::Single : Phase::Done;
    } else if (target == kTargetAll) {
        m_roomCursor = Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr;
        // The Room phase leads straight to Done, so includeDeactivated has no effect on a target
        // of -3.
        m_phase = Phase::Room;
        Advance();
    } else if (target >= 0 && target <= kLastObjectIndex) {
        CObject* object = Object_Get(target);
        // With no object or no listed instances the node is null, and the walk still goes on to
        // the pending lists.
        m_node = object ? object->allInstances.head : nullptr;
        m_listIndex = 0;
        m_phase = Phase::Descendants;
        Advance();
    } else if (target > kLastObjectIndex) {
        m_current = Instance_FindById(target);
        m_phase = m_current ? Phase::Single : Phase::Done;
    }
}

void InstanceIterator::Next() {
    // A single value has no cursor to move, so the walk ends here without Advance.
    if (m_phase == Phase::Single) {
        m_phase = Phase::Done;
        m_current = nullptr;
        return;
    }
    Advance();
}

bool InstanceIterator::Matches(const CInstance* instance) const {
    return instance->object_index == m_target ||
           Object_IsDescendantOf(instance->object_index, m_target);
}

// Finds the next instance from the cursor of the current phase on.
void InstanceIterator::Advance() {
    m_current = nullptr;
    // A phase that runs dry breaks out of the switch alone, and the loop starts the next one. One
    // call can therefore pass from Descendants through ObjectChanges and Activations to
    // Deactivated before it finds something or ends.
    for (;;) {
        switch (m_phase) {
        case Phase::Done:
        case Phase::Single:
            return;
        case Phase::Room:
            if (!m_roomCursor) {
                m_phase = Phase::Done;
                return;
            }
            m_current = m_roomCursor;
            m_roomCursor = m_roomCursor->nextInRoom;
            return;
        case Phase::Descendants:
            if (m_node) {
                m_current = m_node->instance;
                m_node = m_node->next;
                return;
            }
            m_phase = Phase::ObjectChanges;
            m_listIndex = 0;
            break;
        case Phase::ObjectChanges: {
            // ChangeObject updates object_index at once, but the new object's list gains the
            // instance only in CommitObjectChange. Until then this list is the way to reach it.
            PointerList& list = Run_ObjectChangeList();
            // The count is read on each round and the index is kept between calls, so entries
            // appended during the walk are visited too.
            while (m_listIndex < list.count) {
                auto* i = static_cast<CInstance*>(list.items[m_listIndex++]);
                if (Matches(i)) {
                    m_current = i;
                    return;
                }
            }
            m_phase = Phase::Activations;
            m_listIndex = 0;
            break;
        }
        case Phase::Activations: {
            PointerList& list = Run_ActivationList();
            while (m_listIndex < list.count) {
                auto* i = static_cast<CInstance*>(list.items[m_listIndex++]);
                if (i->HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST) && Matches(i)) {
                    m_current = i;
                    return;
                }
            }
            m_phase = Phase::Deactivated;
            // A null cursor is how an unwanted or impossible search is expressed: the last phase
            // then finds nothing and finishes.
            m_roomCursor = m_includeDeactivated && Run_CurrentRoom
                               ? Run_CurrentRoom->deactivated.first
                               : nullptr;
            break;
        }
        case Phase::Deactivated:
            while (m_roomCursor) {
                CInstance* i = m_roomCursor;
                m_roomCursor = m_roomCursor->nextInRoom;
                if (Matches(i)) {
                    m_current = i;
                    return;
                }
            }
            m_phase = Phase::Done;
            return;
        }
    }
}
