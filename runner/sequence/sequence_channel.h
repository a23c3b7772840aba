// The values of parameter tracks (real, colour and audio-effect tracks): each channel is a row
// of (time, value) points built from the keys and their curves, rebuilt only after the keys,
// their values or their curves changed, and read with step or linear interpolation.
#pragma once

#include <cstdint>

class CSequenceBaseTrack;

// One channel at head t of a sequence of length L; false when the track is disabled, has no
// keys or the channel has no points.
bool SequenceTrack_EvaluateChannel(CSequenceBaseTrack* track, int32_t channel, float t, float L,
                                   float* out);
// The track's value operation, through its links: a real or audio-effect track's channel, or a
// colour track's four channels packed into one colour (as a float-held bit pattern is not
// useful, the colour comes back through `colour`).
bool SequenceTrack_EvaluateValue(CSequenceBaseTrack* track, int32_t channel, float t, float L,
                                 float* out);
bool SequenceTrack_EvaluateColour(CSequenceBaseTrack* track, float t, float L, uint32_t* colour);
// The integral of channel c from a to b; false when the channel has nothing to integrate.
bool SequenceTrack_IntegrateChannel(CSequenceBaseTrack* track, int32_t channel, float a, float b,
                                    float* out);
// One channel of an audio-effect track for a parameter with that default: the default before
// the first point (interpolated towards it when linear), channel 0 (bypass) never
// interpolated, an integer parameter rounded. False as for EvaluateChannel.
bool SequenceTrack_EvaluateEffectChannel(CSequenceBaseTrack* track, int32_t channel, float t,
                                         float L, double defaultValue, bool integer, double* out);
