// The `with` statement of compiled code: runs the body once for each instance a target names,
// with that instance as self and the caller's self as other.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

struct WithIterator {
    VVObjectBase* savedSelf;
    VVObjectBase* savedOther;
    VVObjectBase** instances; // a leading null, then all but the last instance; or null
    VVObjectBase** cursor;
};

// Starts the walk and makes self the first instance; the number of instances to visit (0 or
// less: the body does not run).
int32_t With_Begin(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
                   const RValue* target);
// Moves self to the next instance; false when the walk is over.
bool With_Next(WithIterator* it, VVObjectBase** self);
// Frees the walk and restores self and other.
void With_End(WithIterator* it, VVObjectBase** self, VVObjectBase** other);
// The instances of an object and its descendants, gathered into the iterator; their number.
int32_t With_CollectObjectInstances(WithIterator* it, VVObjectBase** self, VVObjectBase** other,
                                    int32_t objectIndex);

// A with-loop over one target, exception-safe:
//   for (CWithLoop with(&self, &other, &target); with.Next();) { ... }
class CWithLoop {
  public:
    CWithLoop(VVObjectBase** self, VVObjectBase** other, const RValue* target)
        : m_self(self), m_other(other), m_count(With_Begin(&m_it, self, other, target)) {}
    ~CWithLoop() { With_End(&m_it, m_self, m_other); }
    CWithLoop(const CWithLoop&) = delete;
    CWithLoop& operator=(const CWithLoop&) = delete;

    // True before each run of the body.
    bool Next() {
        if (!m_started) {
            m_started = true;
            return m_count > 0;
        }
        return With_Next(&m_it, m_self);
    }

  private:
    WithIterator m_it{};
    VVObjectBase** m_self;
    VVObjectBase** m_other;
    int32_t m_count;
    bool m_started = false;
};
