// TSCallback_GCProxy: marking the held method.
#include "runner/lib/time/time_source_callback.h"

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"

// Keeps a method callback reachable while a time source holds it: the proxy sits in the global
// object container, and marking the proxy passes the mark on to the method.
TSCallback_GCProxy::TSCallback_GCProxy(const RValue* methodValue) : VVObjectBase(0, VALUE_UNSET) {
    method.pObj = methodValue->pObj;
    method.flags = 0;
    method.kind = VALUE_OBJECT;
    RegisterWithCollector();
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
    GC_WriteBarrier(this, method.pObj);
}

bool TSCallback_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount) {
    // When the base class answers false the method is not pushed either.
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (method.pObj) GC_MarkListPush(method.pObj, false);
    return true;
}

void TSCallback_GCProxy::Free(bool compact) {
    FreeVariables(compact, nullptr);
    delete this;
}

void TSCallback_GCProxy::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}
