// The time-source tree: handing time down from the roots and firing what expired. A root has no
// expiry of its own; sources with one are added by the time-source built-ins.
#include "runner/lib/time_source.h"

void CTimeSource::Tick(int64_t delta) {
    pendingDelta += delta;
}

void CTimeSource::PropagateDelta() {
    for (CTimeSource* child : children) {
        child->Tick(pendingDelta);
        child->PropagateDelta();
    }
    pendingDelta = 0;
}

void CTimeSource::ProcessExpired() {
    for (CTimeSource* child : children)
        child->ProcessExpired();
}

CTimeSource* TimeSource_GetRoot(int32_t root) {
    static CTimeSource roots[3];
    return root >= 0 && root < 3 ? &roots[root] : nullptr;
}
