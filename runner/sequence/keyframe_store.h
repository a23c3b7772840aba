// Keyframe stores: a track's (or a sequence's events') keyframes in ascending order of frame,
// the search for the keyframes the head crossed in a step, and the key at a position.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/sequence/sequence_keys.h"

class CKeyFrameStore : public CSequenceBaseClass {
  public:
    int32_t keyType;
    std::vector<CKeyframe*> keys;

    explicit CKeyFrameStore(int32_t type);

    int32_t GetCount() const { return int32_t(keys.size()); }
    // A new keyframe at its place in frame order; false (the channels not taken) when one
    // already starts at that frame.
    bool AddKeyframe(float frame, float length, bool stretch, bool disabled, KeyChannels channels);
    // Replaces the whole list, in the given order (with the write barrier).
    void SetKeys(std::vector<CKeyframe*> newKeys);

    // The index range of the keyframes whose span overlaps the interval from a to b, in the
    // order the head met them.
    bool FindKeysInRange(float a, float b, int32_t* first, int32_t* last, float direction,
                         bool inclusive, float boundary) const;
    // The keyframes crossed by a step from a to b under the loop mode: up to two ranges, in
    // travel order; an empty slot holds -1.
    bool FindKeys(int32_t mode, float rate, float length, float a, float b, float direction,
                  int32_t first[2], int32_t last[2], bool inclusive, bool wrapped) const;
    // The key covering t (a stretched key lasts until the next one); the last key also covers
    // the sequence's end when it ends there. -1 when none.
    int32_t FindKeyAt(float t, float length) const;
    // The key's length; for a stretched key the distance to the next key (or the end) less 1.
    float GetKeyLength(int32_t index, float end) const;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void RefreshCache() override;
};
