// DS_GCProxy: marking the values of its container, attaching and detaching.
#include "runner/data/ds/ds_gc_proxy.h"

#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_container.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_stack.h"
#include "runner/data/ds/ds_value.h"

// Links a container to the garbage collector. The container's field points at the proxy and holder
// points back at that field, so either side can go first: DsProxy_Detach cuts the proxy loose when
// the container dies, and LetGoOfHolder clears the field when the proxy is freed.
DS_GCProxy::DS_GCProxy(int32_t kind, void* owner)
    : VVObjectBase(0, VALUE_UNSET), dsKind(kind), container(owner) {
    RegisterWithCollector();
    // The parameter hides the member of the same name, hence this->.
    this->kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool DS_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    switch (dsKind) {
    case DS_KIND_MAP:
        static_cast<CDS_Map*>(container)->MarkValues();
        break;
    case DS_KIND_LIST:
        static_cast<CDS_List*>(container)->MarkValues();
        break;
    case DS_KIND_STACK:
        static_cast<CDS_Stack*>(container)->MarkValues();
        break;
    case DS_KIND_QUEUE:
        static_cast<CDS_Queue*>(container)->MarkValues();
        break;
    case DS_KIND_GRID:
        static_cast<CDS_Grid*>(container)->MarkValues();
        break;
    case DS_KIND_PRIORITY:
        static_cast<CDS_Priority*>(container)->MarkValues();
        break;
    // A detached proxy has kind -1 and ends here, so its null container is not touched.
    default:
        break;
    }
    return true;
}

namespace {

void LetGoOfHolder(DS_GCProxy* proxy) {
    // The field is cleared only while it still names this proxy; a detached proxy has no holder
    // and skips this.
    if (proxy->holder && *proxy->holder == proxy) *proxy->holder = nullptr;
    proxy->holder = nullptr;
}

} // namespace

void DS_GCProxy::Free(bool compact) {
    // Must come before the delete, or the container would keep a dangling pointer.
    LetGoOfHolder(this);
    FreeVariables(compact, nullptr);
    delete this;
}

void DS_GCProxy::ThreadFree(bool compact, GCDecrementList* list) {
    LetGoOfHolder(this);
    FreeVariables(compact, list);
    delete this;
}

void DsProxy_Attach(DS_GCProxy** proxy, int32_t kind, void* container) {
    // An existing proxy stays, which makes repeated calls harmless.
    if (*proxy) return;
    *proxy = new DS_GCProxy(kind, container);
    (*proxy)->holder = proxy;
}

void DsProxy_AttachFor(DS_GCProxy** proxy, int32_t kind, void* container, const RValue* value) {
    if (DsValue_IsTracked(value)) DsProxy_Attach(proxy, kind, container);
}

void DsProxy_Detach(DS_GCProxy** proxy) {
    if (!*proxy) return;
    (*proxy)->dsKind = -1;
    (*proxy)->container = nullptr;
    (*proxy)->holder = nullptr;
    ObjectContainer_Remove(*proxy);
    *proxy = nullptr;
}

// Remembers whether it pushed, so the destructor pops exactly that even if the container gains a
// proxy meanwhile.
DsOwnerScope::DsOwnerScope(DS_GCProxy* proxy) : m_pushed(proxy != nullptr) {
    if (m_pushed) GCOwner_Push(proxy);
}

DsOwnerScope::~DsOwnerScope() {
    if (m_pushed) GCOwner_Pop(1);
}
