// Sequence elements' instances: made when the element's room starts, destroyed with it.
#include "runner/sequence/sequence_element.h"

#include "runner/core/gc/gc.h"
#include "runner/core/system/console.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/events/event.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"

// Ties a sequence element on a layer to the sequence instance that plays it. Setup creates the
// instance, stores its id in the element and runs the create script last, when that id can already
// be looked up; Release undoes this in the opposite direction. The placing functions make only
// elements, with no instance yet, from the lists the rooms were loaded with.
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
    // The clean-up script runs while the instance still exists; destroying it first would leave
    // the script nothing to work on.
    Sequence_CallEventScript(instance, EVENT_CLEAN_UP, 0);
    SequenceManager_DestroyInstance(instance);
    e->sequenceInstanceId = -1;
}

void Sequence_PlaceRoomSequences(CRoom* room, const std::vector<int32_t>& list) {
    if (!room || list.empty()) return;
    CLayer* layer = Layer_Create(room, 0, "Sequence");
    // The highest loaded layer id is only ever raised here, so it covers the new layer too.
    if (layer->id > Layer_GetMaxLoadedId()) Layer_SetMaxLoadedId(layer->id);
    for (int32_t index : list) {
        if (!SequenceManager_GetSequence(index)) continue;
        CLayerSequenceElement* e = Layer_NewSequenceElement();
        e->sequence = index;
        e->sequenceInstanceId = -1;
        e->x = e->y = 0.0f;
        Layer_AddElement(room, layer, e, false);
    }
}

void Sequence_PlaceAllRoomSequences() {
    for (int32_t i = 0; i < Room_Number(); ++i) {
        CRoom* room = Room_Data(i);
        if (!room) continue;
        Sequence_PlaceRoomSequences(room, room->sequenceList);
        // Emptying the list keeps a second call from placing the same sequences again.
        room->sequenceList.clear();
    }
}
