// Track entries advance by the state's update; applying puts every track's entry, blended over
// the entry it mixes from, into the skeleton, and reports the event keys each track passed.
#include "platform/skeleton/skeleton_state.h"

#include <algorithm>
#include <cmath>

#include "platform/skeleton/skeleton_animation.h"

namespace {

// Plays animations on tracks, where each track owns its newest entry and that entry owns, through
// mixingFrom, the one it is fading from, so repeated changes build a chain. Update advances the
// clocks and drops the older part of a chain once the mix over it has ended. Apply then poses the
// skeleton from the oldest entry to the newest and from the lowest track up, so later ones blend
// over earlier ones. Each apply stores the times it reached, and the next one reports the current
// entry's event keys from there on.
void UpdateMixingFrom(CSkelTrackEntry& to, float delta) {
    CSkelTrackEntry* from = to.mixingFrom.get();
    if (!from) return;
    UpdateMixingFrom(*from, delta);
    from->trackTime += delta * from->timeScale;
    // The mix runs on the unscaled delta, so an entry slowed by its timeScale still fades in over
    // the set duration.
    to.mixTime += delta;
    // Each entry owns the next older one, so this frees the whole rest of the chain, and pointers
    // to those entries die with it.
    if (to.mixTime >= to.mixDuration) to.mixingFrom.reset();
}

// Applies the entries the entry mixes from, oldest first, each at full weight unless it is
// mixing out to nothing.
void ApplyMixingFrom(CSkelTrackEntry& to, CSkelSkeleton& skeleton) {
    CSkelTrackEntry* from = to.mixingFrom.get();
    if (!from) return;
    ApplyMixingFrom(*from, skeleton);
    // With 0.1 of a 0.4 mix elapsed, mix is 0.25. An entry of alpha 1 fading to nothing is applied
    // at 0.75; one fading to another animation stays at 1, and Apply lays the newer one over it at
    // 0.25.
    const float mix = to.mixDuration > 0 ? std::min(1.0f, to.mixTime / to.mixDuration) : 1.0f;
    const float alpha = to.animation ? from->alpha : from->alpha * (1.0f - mix);
    const float time = from->AnimationTime();
    if (from->animation)
        SkelAnimation_Apply(*from->animation, skeleton, time, alpha, !to.animation);
    // The times move on but no events are gathered, so an entry that is being mixed out reports no
    // event keys.
    from->animationLast = time;
    from->trackLast = from->trackTime;
}

} // namespace

void CSkelStateData::SetMix(const CSkelAnimation* from, const CSkelAnimation* to, float duration) {
    // The pair is ordered: a mix from one animation to another says nothing about the way back.
    // Setting the same pair again replaces its duration.
    mixes[{from, to}] = duration;
}

bool CSkelStateData::SetMixByNames(const std::string& from, const std::string& to, float duration) {
    const CSkelAnimation* a = data->FindAnimation(from);
    const CSkelAnimation* b = data->FindAnimation(to);
    if (!a || !b) return false;
    SetMix(a, b, duration);
    return true;
}

float CSkelStateData::GetMix(const CSkelAnimation* from, const CSkelAnimation* to) const {
    const auto it = mixes.find({from, to});
    return it == mixes.end() ? defaultMix : it->second;
}

// For a duration of 2, a looping entry at track time 5 gives 1, and at -0.5 the remainder is
// negative and is lifted to 1.5. Without looping, 5 is held at 2. The duration check keeps fmod
// from dividing by zero.
float CSkelTrackEntry::AnimationTime() const {
    const float d = Duration();
    if (loop && d > 0) {
        const float t = std::fmod(trackTime, d);
        return t < 0 ? t + d : t;
    }
    return std::min(trackTime, d);
}

CSkelTrackEntry* CSkelAnimationState::GetCurrent(int32_t track) const {
    if (track < 0 || size_t(track) >= tracks.size()) return nullptr;
    return tracks[size_t(track)].get();
}

CSkelTrackEntry* CSkelAnimationState::Set(int32_t track, const CSkelAnimation* animation, bool loop,
                                          float mix) {
    if (track < 0) return nullptr;
    if (size_t(track) >= tracks.size()) tracks.resize(size_t(track) + 1);
    auto entry = std::make_unique<CSkelTrackEntry>();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    std::unique_ptr<CSkelTrackEntry>& slot = tracks[size_t(track)];
    // Without a mix the old entry is destroyed by the assignment below, so pointers to it are dead
    // once this returns.
    if (slot && mix > 0) {
        entry->mixDuration = mix;
        entry->mixingFrom = std::move(slot);
    }
    slot = std::move(entry);
    return slot.get();
}

CSkelTrackEntry* CSkelAnimationState::SetAnimation(int32_t track, const CSkelAnimation* animation,
                                                   bool loop) {
    const CSkelTrackEntry* current = GetCurrent(track);
    // The current entry may be the empty one, with a null animation; the table is then asked with
    // a null key and gives the default mix unless such a pair was set.
    const float mix = current ? data->GetMix(current->animation, animation) : 0.0f;
    return Set(track, animation, loop, mix);
}

CSkelTrackEntry* CSkelAnimationState::SetEmptyAnimation(int32_t track, float mixDuration) {
    return Set(track, nullptr, false, mixDuration);
}

void CSkelAnimationState::ClearTrack(int32_t track) {
    if (track >= 0 && size_t(track) < tracks.size()) tracks[size_t(track)].reset();
}

void CSkelAnimationState::ClearTracks() {
    tracks.clear();
}

void CSkelAnimationState::Update(float delta) {
    for (auto& entry : tracks) {
        if (!entry) continue;
        entry->trackTime += delta * entry->timeScale;
        UpdateMixingFrom(*entry, delta);
        // An empty entry whose mix is over leaves the track empty.
        if (!entry->animation && !entry->mixingFrom) entry.reset();
    }
}

void CSkelAnimationState::Apply(CSkelSkeleton& skeleton) {
    // Stays true until an occupied track is met; when there is none, the bones keep the pose they
    // had.
    bool first = true;
    // By index: a listener may set animations, which can grow the track list.
    for (size_t i = 0; i < tracks.size(); ++i) {
        CSkelTrackEntry* entry = tracks[i].get();
        if (!entry) continue;
        // The lowest track is applied over the setup pose of the bones.
        if (first) skeleton.SetBonesToSetupPose();
        first = false;
        ApplyMixingFrom(*entry, skeleton);
        const float mix = entry->mixingFrom && entry->mixDuration > 0
                              ? std::min(1.0f, entry->mixTime / entry->mixDuration)
                              : 1.0f;
        const float time = entry->AnimationTime();
        std::vector<const CSkelEvent*> events;
        if (entry->animation) {
            SkelAnimation_Apply(*entry->animation, skeleton, time, entry->alpha * mix, true);
            const float d = entry->Duration();
            // With a duration of 2, going from track time 1.8 to 2.3 raises the loop count from 0
            // to 1. Events are then taken from 1.8 to the end and from the start to 0.3; starting
            // at -1 puts a key at time 0 inside the range. A negative trackLast marks an entry not
            // applied before.
            const bool wrapped =
                entry->loop && d > 0 && entry->trackLast >= 0 &&
                std::floor(entry->trackTime / d) > std::floor(entry->trackLast / d);
            if (wrapped) {
                SkelAnimation_Events(*entry->animation, entry->animationLast, d, &events);
                SkelAnimation_Events(*entry->animation, -1.0f, time, &events);
            } else {
                SkelAnimation_Events(*entry->animation, entry->animationLast, time, &events);
            }
        }
        // Stored before the listener runs, since a listener may replace the track and free this
        // entry.
        entry->animationLast = time;
        entry->trackLast = entry->trackTime;
        for (const CSkelEvent* e : events) {
            // A listener that replaced the entry ends its events.
            if (!listener || i >= tracks.size() || tracks[i].get() != entry) break;
            listener(*this, SKEL_EVENT_EVENT, *entry, e);
        }
    }
}
