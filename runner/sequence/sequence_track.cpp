// Sequence tracks: ownership and key counts.
#include "runner/sequence/sequence_track.h"

CSequence::~CSequence() {
    for (CSequenceBaseTrack* track : tracks)
        delete track;
}

int32_t SequenceTrack_GetKeyCount(const CSequenceBaseTrack* track) {
    return track ? static_cast<int32_t>(track->keys.size()) : 0;
}
