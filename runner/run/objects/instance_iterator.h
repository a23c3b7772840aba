// InstanceIterator: the instances a script target names (self, other, all, global, an object
// with its descendants, or one instance id).
#pragma once

#include <cstdint>

#include "runner/run/objects/object.h"

class VVObjectBase;

class InstanceIterator {
  public:
    // Starts the walk over the target: -1 self, -2 other, -3 every instance of the current
    // room's active list, -5 the global object, 0 to 99999 an object's instances and its
    // descendants', 100000 and above one instance id; any other value yields nothing.
    void Init(int32_t target, VVObjectBase* self, VVObjectBase* other,
              bool includeDeactivated = false);
    // The instance under the cursor, or null when the walk is over.
    VVObjectBase* Current() const { return m_current; }
    // Moves to the next instance.
    void Next();

  private:
    enum class Phase { Done, Single, Room, Descendants, ObjectChanges, Activations, Deactivated };

    bool Matches(const CInstance* instance) const;
    void Advance();

    Phase m_phase = Phase::Done;
    int32_t m_target = 0;
    bool m_includeDeactivated = false;
    VVObjectBase* m_current = nullptr;
    CInstance* m_roomCursor = nullptr;
    CInstanceNodeList::Node* m_node = nullptr;
    int32_t m_listIndex = 0;
};
