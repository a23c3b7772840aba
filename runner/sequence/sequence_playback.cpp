// Sequence playback: the element update, loop modes, and the instances of instance tracks.
#include "runner/sequence/sequence_playback.h"

#include <cmath>

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/positive_mod.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_audio.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Moves the heads of a room's sequence elements and brings what they drive up to date. The frame
// update empties the event queues, updates each element, then delivers the messages and moments
// gathered on the way. An element update sets up its tracks once, steps the head, applies the loop
// mode, evaluates the track tree and queues crossed keys. Track instances are stored under the
// context path built by the scopes open at that moment, so the nesting of scopes decides which
// entry is found.
constexpr uint64_t kChangedHeadPosition = uint64_t(1) << 48;

Matrix RootMatrix(const CSequence* s, const CLayerSequenceElement* e) {
    const float lx = e->layer ? e->layer->x : 0.0f, ly = e->layer ? e->layer->y : 0.0f;
    Matrix m = Matrix_Identity();
    // With nothing to move, scale or turn, the identity is returned without any multiplication.
    if (s->xorigin == 0 && s->yorigin == 0 && e->x == 0 && e->y == 0 && e->angle == 0 &&
        e->xscale == 1 && e->yscale == 1 && lx == 0 && ly == 0)
        return m;
    // The order matters: the origin goes to zero first, so that scale and angle work around it,
    // and the position comes last. With origin 16, xscale 2, no angle and x 100, the point 20
    // becomes 4, then 8, then 108.
    m.m[3][0] = -s->xorigin;
    m.m[3][1] = -s->yorigin;
    Matrix scale = Matrix_Identity();
    scale.m[0][0] = e->xscale;
    scale.m[1][1] = e->yscale;
    Matrix_MultiplyCopy(m, m, scale);
    Matrix rotation;
    Matrix_BuildRotationZ(rotation, e->angle);
    Matrix_MultiplyCopy(m, m, rotation);
    Matrix move = Matrix_Identity();
    move.m[3][0] = lx + e->x;
    move.m[3][1] = ly + e->y;
    Matrix_MultiplyCopy(m, m, move);
    return m;
}

CInstance* CreateFor(CSequenceInstance* instance, int32_t object, int32_t layerId) {
    // A layer of -1 means the element has none, so the instance is created by depth instead.
    CInstance* made = layerId == -1
                          ? Command_CreateInstanceDepth(object, 0, 0, 0, instance, nullptr)
                          : Command_CreateInstanceLayer(object, 0, 0, layerId, instance, nullptr);
    if (made) GC_WriteBarrier(instance, made);
    return made;
}

// Handles one instance track in two ways. A key whose object equals the filter, or every key with
// an object when the filter is -3, has its entry replaced; the other keys get an instance if they
// lack one.
void HandleInstanceKeys(CSequenceInstance* instance, CSequenceBaseTrack* track, int32_t filter,
                        int32_t replacement, int32_t layerId) {
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    if (!store) return;
    for (CKeyframe* k : store->keys) {
        CSequenceContextScope keyScope(k);
        for (const auto& [channel, value] : k->channels) {
            // Since keys with index -1 are skipped, a filter of -1 matches nothing, and the first
            // setup uses it to create only.
            if (!value || value->index == -1) continue;
            CSequenceContextScope valueScope(value);
            const ContextPath path = Sequence_CurrentPath();
            auto found = instance->trackInstances.find(path);
            if (filter == -3 || filter == value->index) {
                if (found != instance->trackInstances.end()) {
                    // Only an instance the sequence made is destroyed; one handed in from outside
                    // just loses its entry.
                    if (found->second.owned)
                        if (CInstance* old = Instance_FindById(found->second.instanceId))
                            Command_DestroyInstance(old);
                    instance->trackInstances.erase(found);
                }
                TrackInstanceEntry entry{value, -1, -1, false};
                // A replacement of 100005 is taken as an existing instance and is not owned; 12 is
                // taken as an object, and the entry waits without an instance until a later pass
                // creates it.
                if (replacement > 9999) {
                    entry.instanceId = replacement;
                } else {
                    entry.objectIndex = replacement;
                    entry.owned = true;
                }
                instance->trackInstances[path] = entry;
                continue;
            }
            if (found != instance->trackInstances.end()) {
                TrackInstanceEntry& entry = found->second;
                // Makes the instance of a waiting entry. Storing its id ends the wait, so later
                // passes do not make another.
                if (entry.objectIndex != -1 && entry.instanceId < 0)
                    if (CInstance* made = CreateFor(instance, entry.objectIndex, layerId))
                        entry.instanceId = made->id;
                continue;
            }
            // A failed creation leaves no entry, so another pass would try again.
            if (CInstance* made = CreateFor(instance, value->index, layerId))
                instance->trackInstances[path] = TrackInstanceEntry{value, -1, made->id, true};
        }
    }
}

} // namespace

// Finished is reset here but wrapped is only ever set, so the caller must start it at false. A
// loop mode outside 0 to 2 leaves the head where it is, even beyond the ends.
void Sequence_ApplyPlaybackMode(const CSequence* s, float* head, float* direction, bool* finished,
                                bool* wrapped) {
    *finished = false;
    const float L = s->length;
    float& h = *head;
    switch (s->loopmode) {
    case 0:
        // The end counts only when the head moves towards it: a head at 0 playing forwards goes
        // on, while at 0 playing backwards it finishes at once. With length 60, a head at 61.5
        // going forwards stops at 60.
        if (h <= 0) {
            h = 0;
            if (*direction < 0) *finished = *wrapped = true;
        } else if (h >= L) {
            h = L;
            if (*direction > 0) *finished = *wrapped = true;
        }
        break;
    case 1:
        // The length itself is already outside: with length 60, a head at 60 goes to 0 and one at
        // 61.5 to 1.5.
        if (h < 0 || h >= L) {
            *wrapped = true;
            h = Float_PositiveMod(h, L);
        }
        break;
    case 2:
        if (h < 0 || h >= L) {
            // A head before the start is mirrored, so -3 becomes 3 and plays forwards.
            if (h < 0) h = -h;
            const float r = Float_PositiveMod(h, L);
            // Counts whole lengths passed; an odd count means the way back. With length 10, a head
            // at 12 has remainder 2 and count 1, giving 8 backwards; 23 has remainder 3 and count
            // 2, giving 3 forwards. A zero length must not be divided by.
            const auto n = L > 0 ? int64_t(h / L) : 0;
            if (n % 2 != 0) {
                h = L - r;
                *direction = -1;
            } else {
                h = r;
                *direction = 1;
            }
            *wrapped = true;
        }
        break;
    default:
        break;
    }
}

void Sequence_UpdateElement(CLayerSequenceElement* e, bool fromDrawPass) {
    CSequenceInstance* instance = SequenceManager_GetInstance(e->sequenceInstanceId);
    if (!instance) return;
    // A set changed mark forces an update through each of these conditions. Without it the draw
    // pass does nothing, and a paused instance gets through only until its tracks are set up.
    if (e->changed == 0 &&
        (fromDrawPass || (instance->paused && instance->tracksSetUp) || instance->finished))
        return;
    const double fps = g_FrameClock.GetFPS();
    instance->wrappedThisStep = false;
    if (!instance->tracksSetUp) {
        if (CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex)) {
            // The sequence must be in scope before its tracks are walked, since the stored paths
            // start from the open scopes.
            CSequenceContextScope scope(s);
            SequenceInstance_CreateTrackInstances(instance, s->tracks, -1, -1,
                                                  e->layer ? e->layer->id : -1);
            SequenceAudio_CreateTrackEmitters(instance, s->tracks);
        }
        // Set even when the sequence is missing, so the setup is tried once only.
        instance->tracksSetUp = true;
    }
    CSequence* s = SequenceManager_GetSequence(instance->sequenceIndex);
    if (!s) return;
    CSequenceContextScope scope(s);
    instance->previousHeadPosition = instance->headPosition;
    const bool playing = !fromDrawPass && !instance->paused && !instance->finished;
    if (playing) {
        float step = s->playbackSpeed;
        // Speed type 0 is in frames per second: 30 at 60 fps moves the head 0.5 a step. Other
        // types already give frames per step.
        if (s->playbackSpeedType == 0) step = float(double(s->playbackSpeed) / fps);
        instance->headPosition += instance->speedScale * instance->headDirection * step;
    }
    bool finishedNow = false, wrapped = false;
    // Applied even when the head did not step, so a position set from elsewhere is also brought
    // into range and the finished state is worked out anew.
    Sequence_ApplyPlaybackMode(s, &instance->headPosition, &instance->headDirection, &finishedNow,
                               &wrapped);
    instance->wrappedThisStep = wrapped;
    const Matrix root = RootMatrix(s, e);
    // Evaluation comes after the loop mode, so the tracks see the final head and direction.
    Sequence_EvaluateTracks(e, s, instance, &instance->firstEvalNode, instance, root, nullptr,
                            s->tracks, instance->headPosition, instance->previousHeadPosition,
                            instance->headDirection, false);
    // A draw pass, a paused instance or a finished one queues nothing, so redrawing cannot repeat
    // an event.
    if (playing) {
        Sequence_QueueMessageEvents(instance, s, e->id, float(fps));
        Sequence_QueueMomentEvents(instance, s, e->id, float(fps));
    }
    // Done after the evaluation, so the last position still reaches the track instances before
    // they are let go.
    if (finishedNow) {
        SequenceInstance_AttachTrackInstances(instance, false);
        SequenceAudio_StopVoices(instance);
    }
    instance->finished = finishedNow;
    e->changed = 0;
}

void Sequences_UpdateAll(CRoom* room) {
    // Delivery waits until all elements have been updated, so the queues must start empty here.
    Sequence_ClearPendingEvents();
    if (room) {
        // A script run by an update may add or remove elements: walk a copy.
        const std::vector<uint32_t> ids = room->sequenceElementIds;
        for (uint32_t id : ids) {
            CLayerElement* element = Layer_FindElement(room, int32_t(id));
            // An element removed by an earlier update in this walk is no longer found and is
            // skipped.
            if (element && element->kind == LAYER_ELEMENT_SEQUENCE)
                Sequence_UpdateElement(static_cast<CLayerSequenceElement*>(element), false);
        }
    }
    Sequence_PostSequenceEvents();
    Sequence_RunMomentEvents();
}

// Walks the track tree depth first, through subtracks and the sequences that keys name. The caller
// must have the owning sequence in scope.
void SequenceInstance_CreateTrackInstances(CSequenceInstance* instance,
                                           const std::vector<CSequenceBaseTrack*>& tracks,
                                           int32_t filter, int32_t replacement, int32_t layerId) {
    for (CSequenceBaseTrack* track : tracks) {
        CSequenceContextScope trackScope(track);
        if (track->type == SEQ_TRACK_INSTANCE)
            HandleInstanceKeys(instance, track, filter, replacement, layerId);
        if (track->type == SEQ_TRACK_SEQUENCE)
            if (CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track))
                for (CKeyframe* k : store->keys) {
                    CSequenceContextScope keyScope(k);
                    for (const auto& [channel, value] : k->channels) {
                        CSequence* nested =
                            value ? SequenceManager_GetSequence(value->index) : nullptr;
                        if (!nested) continue;
                        // Key, value and nested sequence all enter the path, so one sequence used
                        // by two keys gets separate instances for each.
                        CSequenceContextScope valueScope(value), sequenceScope(nested);
                        SequenceInstance_CreateTrackInstances(instance, nested->tracks, filter,
                                                              replacement, layerId);
                    }
                }
        SequenceInstance_CreateTrackInstances(instance, track->subTracks, filter, replacement,
                                              layerId);
    }
}

void SequenceInstance_AttachTrackInstances(CSequenceInstance* instance, bool attach) {
    for (const auto& entry : instance->trackInstances) {
        // Entries still waiting for their instance have no id yet.
        if (entry.second.instanceId < 0) continue;
        CInstance* inst = Instance_FindById(entry.second.instanceId);
        if (!inst) continue;
        inst->SetFlag(INSTANCE_FLAG_IN_SEQUENCE, attach);
        inst->sequenceInstance = attach ? instance : nullptr;
        // The reference now runs from the game instance to the sequence instance, so the barrier
        // names them in that order.
        if (attach) GC_WriteBarrier(inst, instance);
    }
}

void SequenceInstance_ReleaseTrackInstances(CSequenceInstance* instance) {
    for (auto& entry : instance->trackInstances) {
        if (entry.second.instanceId < 0) continue;
        if (CInstance* inst = Instance_FindById(entry.second.instanceId)) {
            // The link is cut for borrowed instances too; they live on, while owned ones are
            // destroyed.
            inst->SetFlag(INSTANCE_FLAGS_IN_SEQUENCE, false);
            inst->sequenceInstance = nullptr;
            if (entry.second.owned) Command_DestroyInstance(inst);
        }
        // The entry stays in the map, but without an id a second release passes over it.
        entry.second.instanceId = -1;
    }
}

void SequenceInstance_Pause(CSequenceInstance* instance) {
    if (instance->paused) return;
    instance->paused = true;
    SequenceAudio_PauseVoices(instance, true);
    // While paused, the track instances are no longer marked as driven by the sequence.
    SequenceInstance_AttachTrackInstances(instance, false);
}

// Resumes the voices; the track instances detached by the pause are not attached again here.
void SequenceInstance_Play(CSequenceInstance* instance) {
    if (!instance->paused) return;
    instance->paused = false;
    SequenceAudio_PauseVoices(instance, false);
}

void Sequence_Shutdown() {
    // Sequences leave their table before the curves that their keys may name by number.
    SequenceManager_Clear();
    AnimCurveManager_Clear();
}
