// Sequence elements' instances: made when the element's room starts, destroyed with it.
#include "runner/sequence/sequence_element.h"

#include "runner/core/gc/gc.h"
#include "runner/core/system/console.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/events/event.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"

bool SequenceElement_Setup(CRoom* room, CLayerSequenceElement* e) {
    CSequenceInstance* instance = SequenceManager_CreateInstance();
    if (!instance) {
        RunnerConsole->Output("Couldn't create new sequence instance for layer element\n");
        return false;
    }
    instance->sequenceIndex = e->sequence;
    instance->headPosition = e->headPosition;
    if (CSequence* sequence = SequenceManager_GetSequence(e->sequence)) {
        GC_WriteBarrier(instance, sequence);
        instance->speedScale = e->speedScale;
    }
    room->AddSequenceElement(uint32_t(e->id));
    e->sequenceInstanceId = instance->id;
    Sequence_CallEventScript(instance, EVENT_CREATE, 0);
    return true;
}

void SequenceElement_Release(CRoom* room, CLayerSequenceElement* e) {
    if (room) room->RemoveSequenceElement(uint32_t(e->id));
    CSequenceInstance* instance = SequenceManager_GetInstance(e->sequenceInstanceId);
    Sequence_CallEventScript(instance, EVENT_CLEAN_UP, 0);
    SequenceManager_DestroyInstance(instance);
    e->sequenceInstanceId = -1;
}
