// The set of arrays and objects being written as text, shared by the text and JSON writers.
#pragma once

#include <cstdint>

// Inserts the address in order and returns its position.
int32_t VisitedSet_Add(const void* address);
bool VisitedSet_Contains(const void* address);
// Removes the address; prints "This should not happen\n" when it is missing.
void VisitedSet_Remove(const void* address);

// Marks a container as being written for the life of the scope.
class CVisitScope {
  public:
    explicit CVisitScope(const void* address) : m_address(address) { VisitedSet_Add(address); }
    ~CVisitScope() { VisitedSet_Remove(m_address); }
    CVisitScope(const CVisitScope&) = delete;
    CVisitScope& operator=(const CVisitScope&) = delete;

  private:
    const void* m_address;
};
