// Sequence instances and evaluation nodes: construction and marking.
#include "runner/sequence/sequence_instance.h"

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/sequence/sequence_audio.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"

// Sets up running sequences and their evaluation nodes for scripts and the collector. Each Mark
// pushes the references its object holds, so an instance that is reached keeps its sequence, its
// node tree and its track instances alive. Emitters are not collected objects and are freed in
// PreFree.
TrackEvalNode::TrackEvalNode() {
    kind = OBJECT_KIND_TRACK_EVAL_NODE;
    SequenceProperties_Attach(this);
}

bool TrackEvalNode::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (track) GC_MarkListPush(track, false);
    if (sequence) GC_MarkListPush(sequence, false);
    if (next) GC_MarkListPush(next, false);
    if (parent) GC_MarkListPush(parent, false);
    if (firstChild) GC_MarkListPush(firstChild, false);
    return true;
}

CSequenceInstance::CSequenceInstance() {
    kind = OBJECT_KIND_SEQUENCE_INSTANCE;
    SequenceProperties_Attach(this);
}

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    // The sequence is held by number, so it is looked up at each marking; an emptied slot gives
    // null and nothing is pushed.
    if (CSequence* sequence = SequenceManager_GetSequence(sequenceIndex))
        GC_MarkListPush(sequence, false);
    // The first node is enough: each node pushes its own next, parent and firstChild.
    if (firstEvalNode) GC_MarkListPush(firstEvalNode, false);
    for (const auto& entry : trackInstances)
        if (CInstance* instance = Instance_FindById(entry.second.instanceId))
            GC_MarkListPush(instance, false);
    return true;
}

// SequenceManager_Clear drops instances without freeing their emitters, so this covers that path
// too.
void CSequenceInstance::PreFree() {
    SequenceInstance_FreeEmitters(this);
    CSequenceBaseClass::PreFree();
}
