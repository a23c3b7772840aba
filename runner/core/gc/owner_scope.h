// COwnerScope: the collector's owner stack holds an object for the length of a scope, also when
// a script error unwinds through it.
#pragma once

#include "runner/core/gc/gc_owner_stack.h"

class VVObjectBase;

class COwnerScope {
  public:
    explicit COwnerScope(VVObjectBase* object) { GCOwner_Push(object); }
    ~COwnerScope() { GCOwner_Pop(1); }
    COwnerScope(const COwnerScope&) = delete;
    COwnerScope& operator=(const COwnerScope&) = delete;
};
