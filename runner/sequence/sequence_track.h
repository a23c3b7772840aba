// Sequences as the instance code reads them: a sequence's tracks and a track's keyframes.
#pragma once

#include <cstdint>
#include <vector>

// Track kind of a sprite-frames track.
constexpr int32_t SEQUENCE_TRACK_SPRITE_FRAMES = 13;

struct CSequenceKeyframe {
    float start;
    float length;
    bool stretch;
    int32_t channelValue;
};

class CSequenceBaseTrack {
  public:
    int32_t kind = 0;
    std::vector<CSequenceKeyframe> keys;
};

class CSequence {
  public:
    std::vector<CSequenceBaseTrack*> tracks; // owned
    CSequence() = default;
    ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;
};

// The number of the track's keys.
int32_t SequenceTrack_GetKeyCount(const CSequenceBaseTrack* track);
