// Audio tracks: one emitter per audio key channel for the life of the sequence instance; the
// key's sound plays on it while the head is inside the key, placed and steered by the track.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gfx/state/matrix.h"

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;

// First-time set-up: an emitter for every audio key channel with a sound (none without audio).
void SequenceAudio_CreateTrackEmitters(CSequenceInstance* instance,
                                       const std::vector<CSequenceBaseTrack*>& tracks);
// Starts, restarts, stops and steers the voices of an audio track at the head.
void SequenceAudio_EvaluateTrack(CSequence* sequence, CSequenceInstance* instance,
                                 TrackEvalNode* node, const Matrix& world,
                                 CSequenceBaseTrack* track, float head, float previousHead,
                                 float direction);
// The audio-effect parameter kinds of a parameter track under an audio track.
void SequenceAudio_EvaluateEffectParameters(CSequenceBaseTrack* owner, CSequenceBaseTrack* track,
                                            int32_t kind, float head, float length,
                                            TrackEvalNode* node);
// Stops every voice (a finished sequence).
void SequenceAudio_StopVoices(CSequenceInstance* instance);
// Pauses the playing voices, or resumes the paused ones.
void SequenceAudio_PauseVoices(CSequenceInstance* instance, bool pause);
// Stops the voices, frees the emitters and forgets them.
void SequenceInstance_FreeEmitters(CSequenceInstance* instance);
