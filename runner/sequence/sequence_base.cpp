// The sequence model's base object and its change stamps.
#include "runner/sequence/sequence_base.h"

int32_t SequenceChangeCounter = 1;

CSequenceBaseClass::CSequenceBaseClass() : VVObjectBase(0, VALUE_UNSET) {
    RegisterWithCollector();
    changeStamp = refreshStamp = SequenceChangeCounter++;
    kind = OBJECT_KIND_STRUCT;
}

bool CSequenceBaseClass::IsChangedSince(int32_t stamp) {
    if (refreshStamp < SequenceChangeCounter) {
        RefreshCache();
        refreshStamp = SequenceChangeCounter;
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged() {
    changeStamp = SequenceChangeCounter++;
}

void CSequenceBaseClass::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void CSequenceBaseClass::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}
