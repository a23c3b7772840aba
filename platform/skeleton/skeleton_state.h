// The animation state: tracks, each playing one entry that may be mixing from the entry before
// it, advanced by time and applied to a skeleton; event keys passed reach a listener.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/skeleton/skeleton_pose.h"

// Mix durations between pairs of animations.
class CSkelStateData {
  public:
    const CSkelData* data;
    float defaultMix = 0.0f;
    std::map<std::pair<const CSkelAnimation*, const CSkelAnimation*>, float> mixes;

    explicit CSkelStateData(const CSkelData* skeletonData) : data(skeletonData) {}
    void SetMix(const CSkelAnimation* from, const CSkelAnimation* to, float duration);
    // False when either name is unknown.
    bool SetMixByNames(const std::string& from, const std::string& to, float duration);
    float GetMix(const CSkelAnimation* from, const CSkelAnimation* to) const;
};

struct CSkelTrackEntry {
    const CSkelAnimation* animation = nullptr; // null: the empty animation
    int32_t trackIndex = 0;
    bool loop = false;
    float trackTime = 0.0f;
    float trackLast = -1.0f;     // track time at the last apply
    float animationLast = -1.0f; // animation time at the last apply
    float timeScale = 1.0f;
    float alpha = 1.0f;
    float mixTime = 0.0f, mixDuration = 0.0f;
    std::unique_ptr<CSkelTrackEntry> mixingFrom;

    float Duration() const { return animation ? animation->duration : 0.0f; }
    // The time within the animation: wrapped when looping, else held at the end.
    float AnimationTime() const;
};

enum SkelEventType : int32_t {
    SKEL_EVENT_START = 0,
    SKEL_EVENT_INTERRUPT = 1,
    SKEL_EVENT_END = 2,
    SKEL_EVENT_COMPLETE = 3,
    SKEL_EVENT_DISPOSE = 4,
    SKEL_EVENT_EVENT = 5,
};

class CSkelAnimationState {
  public:
    using Listener = std::function<void(CSkelAnimationState&, SkelEventType, CSkelTrackEntry&,
                                        const CSkelEvent*)>;

    const CSkelStateData* data;
    std::vector<std::unique_ptr<CSkelTrackEntry>> tracks;
    Listener listener;
    void* rendererObject = nullptr;

    explicit CSkelAnimationState(const CSkelStateData* stateData) : data(stateData) {}

    CSkelTrackEntry* GetCurrent(int32_t track) const;
    // Plays the animation on the track, mixing from what it played by the mix table.
    CSkelTrackEntry* SetAnimation(int32_t track, const CSkelAnimation* animation, bool loop);
    // Mixes the track out to nothing over the duration.
    CSkelTrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    void ClearTrack(int32_t track);
    void ClearTracks();
    void Update(float delta);
    void Apply(CSkelSkeleton& skeleton);

  private:
    CSkelTrackEntry* Set(int32_t track, const CSkelAnimation* animation, bool loop, float mix);
};
