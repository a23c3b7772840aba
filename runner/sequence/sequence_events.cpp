// Sequence event scripts, moments and message events.
#include "runner/sequence/sequence_events.h"

#include <string>
#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_pass_walk.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/event_data.h"
#include "runner/sequence/sequence_element.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr int32_t kBroadcastMessage = 76;

// A key whose event is waiting to run. The pointers are borrowed, not owned, so an entry is meant
// to be drained soon after it is queued. The instance is null for sprite events, whose posting
// reads just the key and the id.
struct PendingKey {
    CKeyframe* keyframe;
    int32_t elementId;
    CSequenceInstance* instance;
};

// Keys crossed by a head movement wait here until the matching post or run function drains them.
// Draining swaps the queue into a local list first, so a script that queues more keys neither
// disturbs the loop nor gets them handled in the same drain.
std::vector<PendingKey> g_messages;
std::vector<PendingKey> g_moments;
std::vector<PendingKey> g_spriteEvents;

// Calls the method value with the instance as self and other; anything else is ignored.
void CallMethodValue(const RValue* value, CSequenceInstance* instance) {
    if (!value || value->Kind() != VALUE_OBJECT || !value->pObj ||
        value->pObj->kind != OBJECT_KIND_SCRIPTREF)
        return;
    auto* method = static_cast<CScriptRef*>(value->pObj);
    // Dropping the bound self lets the instance passed to the call act as self. The change is made
    // to the method object itself and stays after the call.
    RValue_Free(&method->boundSelf);
    RValue_SetUndefined(&method->boundSelf);
    RValue result{};
    Method_CallIfCallable(instance, &result, value, 0, nullptr);
    RValue_Free(&result);
}

// The member is looked up on the sequence, so instances of one sequence share the same script. A
// missing member gives a null or non-method value, which CallMethodValue ignores.
void CallMember(CSequenceInstance* instance, const char* name) {
    if (!instance) return;
    CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex);
    if (!s) return;
    CallMethodValue(s->FindVarByName(name), instance);
}

// An unbound method of the function; undefined when it names nothing callable.
void MethodOf(int32_t functionIndex, RValue* result) {
    // The first argument is the self to bind, left undefined here because CallMethodValue supplies
    // the instance at call time. The result starts undefined so that callers can test its kind.
    RValue args[2]{};
    RValue_SetUndefined(&args[0]);
    args[1].val = functionIndex;
    args[1].flags = 0;
    RValue_SetUndefined(result);
    method(result, nullptr, nullptr, 2, args);
}

const char* StepName(int32_t subtype) {
    switch (subtype) {
    case 0:
        return "event_step";
    case 1:
        return "event_step_begin";
    case 2:
        return "event_step_end";
    default:
        return nullptr;
    }
}

// The keys of the store that a step from `from` to `to` crossed, appended to the list with the
// companion id and instance.
void QueueCrossed(CKeyFrameStore* store, const CSequence* S, float step, float direction,
                  float from, float to, bool wrapped, int32_t id, CSequenceInstance* I,
                  std::vector<PendingKey>& list) {
    if (!store || store->GetCount() == 0) return;
    // A negative step is playback against the direction, so both signs turn: step -0.5 with
    // direction 1 becomes step 0.5 with direction -1.
    if (step < 0) {
        step = -step;
        direction = -direction;
    }
    // The crossed keys come as up to two index ranges, and a negative first index marks a range as
    // unused. A step of 0 passes 0 in place of its reciprocal, which avoids dividing by zero.
    int32_t first[2], last[2];
    if (!store->FindKeys(S->loopmode, step != 0 ? 1.0f / step : 0.0f, S->length, from, to,
                         direction, first, last, true, wrapped))
        return;
    for (int32_t r = 0; r < 2; ++r) {
        if (first[r] < 0) continue;
        // Keys are queued in the order the range runs: first 3 and last 1 give 3, 2, 1. The end
        // test follows the push, so a range with equal ends still queues its one key.
        const int32_t by = last[r] < first[r] ? -1 : 1;
        for (int32_t i = first[r];; i += by) {
            list.push_back({store->keys[size_t(i)], id, I});
            if (i == last[r]) break;
        }
    }
}

// The sequence's frames per step at the given rate.
float StepOf(const CSequence* S, float fps) {
    // Type 0 is a speed per second and is divided by the frame rate: 30 at 60 fps gives 0.5 frames
    // per step. Other types already hold frames per step.
    return S->playbackSpeedType == 0 ? float(double(S->playbackSpeed) / double(fps))
                                     : S->playbackSpeed;
}

// The range runs from the previous head position to the current one, so the instance's head must
// have moved before this is called. A speed scale of 0 leaves the step unscaled.
void QueueKeys(CKeyFrameStore* store, CSequenceInstance* I, CSequence* S, int32_t elementId,
               float fps, std::vector<PendingKey>& list) {
    float step = StepOf(S, fps);
    if (I->speedScale != 0) step *= I->speedScale;
    QueueCrossed(store, S, step, I->headDirection, I->previousHeadPosition, I->headPosition,
                 I->wrappedThisStep, elementId, I, list);
}

void Post(std::vector<PendingKey>& list, const char* eventType) {
    for (const PendingKey& pending : list) {
        const CTrackKey* value = pending.keyframe ? pending.keyframe->First() : nullptr;
        if (!value) continue;
        // Each message of a key gets its own map and its own round of events, so a key with two
        // messages broadcasts twice. A message without text is sent as an empty string.
        for (const std::optional<std::string>& message : value->events) {
            const int32_t map = DsMap_Create(0);
            DsMap_AddString(map, "event_type", eventType);
            DsMap_AddReal(map, "element_id", pending.elementId);
            DsMap_AddString(map, "message", message ? message->c_str() : "");
            g_EventDataMap = map;
            // Sequence scripts hear the message before the object instances do, and both read the
            // same map through g_EventDataMap.
            Sequence_RunEventScripts(Run_CurrentRoom, EVENT_OTHER, kBroadcastMessage);
            const int64_t stamp = Run_EventStamp++;
            EventPass_ForEach(
                ObjectList_Get(EVENT_OTHER, kBroadcastMessage), stamp,
                [](CInstance* i) { PerformEventInstance(i, i, EVENT_OTHER, kBroadcastMessage); });
            // A handler may already have destroyed the map, hence the tolerant call. Resetting the
            // id to -1 keeps later code from reading a dead map.
            DsMap_DestroyIfExists(map);
            g_EventDataMap = -1;
        }
    }
}

} // namespace

bool Sequence_Prepare() {
    std::vector<int32_t> ids;
    Sequence_GetAllIds(&ids);
    for (int32_t id : ids) {
        CSequence* s = SequenceManager_GetSequence(id);
        for (const auto& [event, function] : s->functionMap) {
            // The event number indexes kSequenceEventMembers, so numbers outside 0 to 6 are
            // skipped.
            if (event < 0 || event > 6) continue;
            RValue value{};
            MethodOf(function, &value);
            if (value.Kind() == VALUE_OBJECT) s->AddRValue(kSequenceEventMembers[event], &value, 0);
            RValue_Free(&value);
        }
        // A moment's text names a function, which becomes the key's "event" member that
        // Sequence_RunMomentEvents calls. The text is dropped even when no function matches, and
        // such a moment then does nothing.
        for (CKeyframe* k : s->moments->keys) {
            CTrackKey* key = k->First();
            if (!key || !key->text) continue;
            int32_t index = -1;
            if (Function_Find(key->text->c_str(), &index) && index != -1) {
                RValue value{};
                MethodOf(index, &value);
                if (value.Kind() == VALUE_OBJECT) key->AddRValue("event", &value, 0);
                RValue_Free(&value);
            }
            key->text.reset();
        }
    }
    // Placement comes last, so that scripts fired by it would find the members attached above.
    Sequence_PlaceAllRoomSequences();
    return true;
}

void Sequence_RunEventScripts(CRoom* room, int32_t type, int32_t subtype) {
    const char* name = nullptr;
    if (type == EVENT_STEP) name = StepName(subtype);
    if (type == EVENT_OTHER && subtype == 75) name = "event_async_system";
    if (type == EVENT_OTHER && subtype == kBroadcastMessage) name = "event_broadcast_message";
    if (!name || !room) return;
    // The ids are copied because a script may add or remove elements while the loop runs. Looking
    // each id up again skips the elements that have gone.
    const std::vector<uint32_t> ids = room->sequenceElementIds;
    for (uint32_t id : ids) {
        CLayerElement* element = Layer_FindElement(room, int32_t(id));
        if (!element || element->kind != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance = SequenceManager_GetInstance(
            static_cast<CLayerSequenceElement*>(element)->sequenceInstanceId);
        if (!instance || instance->paused || instance->finished) continue;
        CallMember(instance, name);
    }
}

// Runs one instance's script directly. Unlike the room-wide pass, it does not skip paused or
// finished instances.
void Sequence_CallEventScript(CSequenceInstance* instance, int32_t type, int32_t subtype) {
    const char* name = nullptr;
    if (type == EVENT_CREATE) name = "event_create";
    if (type == EVENT_DESTROY) name = "event_destroy";
    if (type == EVENT_CLEAN_UP) name = "event_clean_up";
    if (type == EVENT_STEP) name = StepName(subtype);
    if (name) CallMember(instance, name);
}

void Sequence_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence,
                                 int32_t elementId, float fps) {
    QueueKeys(sequence->messageEvents, instance, sequence, elementId, fps, g_messages);
}

void Sequence_QueueMomentEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId,
                                float fps) {
    QueueKeys(sequence->moments, instance, sequence, elementId, fps, g_moments);
}

// Drops the waiting messages and moments without running them; queued sprite events stay.
void Sequence_ClearPendingEvents() {
    g_messages.clear();
    g_moments.clear();
}

void Sequence_PostSequenceEvents() {
    std::vector<PendingKey> list;
    list.swap(g_messages);
    Post(list, "sequence event");
}

void Sequence_RunMomentEvents() {
    std::vector<PendingKey> list;
    list.swap(g_moments);
    for (const PendingKey& pending : list) {
        CTrackKey* value = pending.keyframe ? pending.keyframe->First() : nullptr;
        // The instance may have gone with an element an earlier moment removed.
        if (!value || !SequenceManager_GetInstance(pending.instance->id)) continue;
        CallMethodValue(value->FindVarByName("event"), pending.instance);
    }
}

// Queues a sprite's own sequence messages. The caller supplies the head range because there is no
// instance to read it from, and the id ends up as "element_id" in the event map.
void Sequence_QueueEventKeys(CSequence* sequence, int32_t id, float fps, float speedFactor,
                             float direction, float from, float to) {
    if (!sequence) return;
    float step = StepOf(sequence, fps);
    if (speedFactor != 0) step *= speedFactor;
    QueueCrossed(sequence->messageEvents, sequence, step, direction, from, to, false, id, nullptr,
                 g_spriteEvents);
}

void Sequence_PostSpriteEvents() {
    std::vector<PendingKey> list;
    list.swap(g_spriteEvents);
    Post(list, "sprite event");
}
