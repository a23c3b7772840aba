// Sequence playback: the per-step update of sequence elements, the end handling of each loop
// mode, and the instances that instance tracks create, attach and release.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
struct CLayerSequenceElement;

// One update of an element: set-up on first use, the head's advance (not from the draw pass,
// nor while paused or finished), the loop mode, the evaluation and the queued events.
void Sequence_UpdateElement(CLayerSequenceElement* element, bool fromDrawPass);
// The end handling of the loop mode: 0 clamps (finishing in the direction of play), 1 wraps,
// 2 bounces; finished is cleared first, wrapped only ever set.
void Sequence_ApplyPlaybackMode(const CSequence* sequence, float* head, float* direction,
                                bool* finished, bool* wrapped);

// The set-up of instance tracks from the track and its later siblings. Filter -1 creates the
// missing instances; -3 or an object index overrides the keys of that object with the
// replacement (an instance id above 9999, else an object index).
void SequenceInstance_CreateTrackInstances(CSequenceInstance* instance,
                                           const std::vector<CSequenceBaseTrack*>& tracks,
                                           int32_t filter, int32_t replacement, int32_t layerId);
void SequenceInstance_AttachTrackInstances(CSequenceInstance* instance, bool attach);
// Clears the instances' sequence flags and destroys those the sequence made.
void SequenceInstance_ReleaseTrackInstances(CSequenceInstance* instance);
void SequenceInstance_Pause(CSequenceInstance* instance);
void SequenceInstance_Play(CSequenceInstance* instance);

// Lets the collector have every sequence, instance and curve (the end of the game).
void Sequence_Shutdown();
