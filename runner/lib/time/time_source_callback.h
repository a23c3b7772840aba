// TSCallback_GCProxy: the collected object that keeps a time source's method callback alive.
#pragma once

#include "runner/core/objects/object_base.h"

class TSCallback_GCProxy : public VVObjectBase {
  public:
    // Holds the method, registers with the collector and joins the global object container.
    explicit TSCallback_GCProxy(const RValue* methodValue);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;

    RValue method;
};
