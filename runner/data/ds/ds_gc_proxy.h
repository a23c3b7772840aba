// DS_GCProxy: the collected object that stands for one container, so that the collector
// reaches the arrays and structs held inside it.
#pragma once

#include "runner/core/objects/object_base.h"

class DS_GCProxy : public VVObjectBase {
  public:
    // DsKind of the container, -1 once detached.
    int32_t dsKind;
    void* container;
    // Where the container holds this proxy; cleared when the collector frees the proxy first
    // (the object container went with the game), so the container never reaches freed memory.
    DS_GCProxy** holder = nullptr;

    // Registers with the collector and keeps itself alive in the global object container.
    DS_GCProxy(int32_t kind, void* owner);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};

// Gives the container a proxy when it has none.
void DsProxy_Attach(DS_GCProxy** proxy, int32_t kind, void* container);
// As DsProxy_Attach, only when the value is collector-tracked.
void DsProxy_AttachFor(DS_GCProxy** proxy, int32_t kind, void* container, const RValue* value);
// Detaches the proxy (kind -1, out of the global object container) and forgets it; the
// collector frees it later.
void DsProxy_Detach(DS_GCProxy** proxy);

// The container's proxy on the collector's owner stack for the scope of a store. A container
// without a proxy holds no tracked value, so nothing is pushed for it: stores of numbers and
// strings never touch the owner stack (worker threads fill event maps).
class DsOwnerScope {
  public:
    explicit DsOwnerScope(DS_GCProxy* proxy);
    ~DsOwnerScope();
    DsOwnerScope(const DsOwnerScope&) = delete;
    DsOwnerScope& operator=(const DsOwnerScope&) = delete;

  private:
    bool m_pushed;
};
