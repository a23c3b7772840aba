// The script classes of the sequence model: each object gets its class's shared prototype of
// computed properties.
#pragma once

class CKeyFrameStore;
class CKeyframe;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class CTrackKey;
class TrackEvalNode;

void SequenceProperties_Attach(CSequence* sequence);
void SequenceProperties_Attach(CSequenceBaseTrack* track);
void SequenceProperties_Attach(CKeyFrameStore* store);
void SequenceProperties_Attach(CKeyframe* keyframe);
void SequenceProperties_Attach(CTrackKey* key);
void SequenceProperties_Attach(CSequenceInstance* instance);
void SequenceProperties_Attach(TrackEvalNode* node);
