// The per-step image animation of an instance and its wrap at either end of the sprite's
// frames.
#include "runner/run/objects/instance_animation.h"

#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Moves an instance's image_index by one step along one of three paths. Without a sprite it just
// adds image_speed; a sprite whose sequence starts with a sprite-frames track goes through the
// sequence head; other sprites add to the index directly and wrap it. In the sequence path the
// head is the position kept between steps, and image_index is worked out from it. Both sprite
// paths store the new position before they run the animation end event, so its handlers see the
// new frame.
constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kSpeedPerSecond = 0;

// The sprite-frames track that plays the sprite's frames: its sequence's first track.
CSequenceBaseTrack* FramesTrack(const CSprite* sprite) {
    // Null here sends the caller down the plain path, which needs no sequence.
    if (!sprite->sequence || sprite->sequence->tracks.empty()) return nullptr;
    CSequenceBaseTrack* track = sprite->sequence->tracks.front();
    return track && track->type == SEQ_TRACK_SPRITE_FRAMES ? track : nullptr;
}

// The id of the layer element that holds the instance, -1 when none.
int32_t ElementIdOf(const CInstance* instance) {
    if (!Run_CurrentRoom) return -1;
    CLayerInstanceElement** found =
        Run_CurrentRoom->layers->instanceElementMap.FindInt(instance->id);
    return found && *found ? (*found)->id : -1;
}

// The frames of a sprite played by its sequence: the head follows image_index when a script
// moved it, advances through the loop mode, and gives the frame shown.
void AdvanceThroughSequence(CInstance* instance, CSequenceBaseTrack* track, CSequence* q,
                            double gameSpeed) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    const int32_t count = store ? store->GetCount() : 0;
    const int32_t n = instance->GetImageNumber();
    if (count > 0 && n > 0 &&
        std::fabs(SequenceTrack_GetSpriteFrameAt(track, instance->sequenceHead) -
                  instance->image_index) > 0.00001f) {
        // fmod keeps the sign: index -1 of 4 frames gives -0.25, and adding 1 makes 0.75. With 4
        // keys h is then 3, so the head lands at the start of key 3, the last one.
        float f = std::fmod(instance->image_index / static_cast<float>(n), 1.0f);
        if (f < 0.0f) f += 1.0f;
        const float h = static_cast<float>(count) * f;
        int32_t k = static_cast<int32_t>(std::floor(h));
        float fraction = h - static_cast<float>(k);
        // Rounding can leave h just short of a whole number. An h of 2.999999 would mean the very
        // end of key 2, so it is taken as the start of key 3.
        if (fraction + 0.00001f >= 1.0f) {
            ++k;
            fraction = 0.0f;
        }
        // The step up above can make k equal to count, so it is held to the last key before the
        // array is read.
        k = k < 0 ? 0 : (k >= count ? count - 1 : k);
        const CKeyframe* key = store->keys[size_t(k)];
        instance->sequenceHead = key->frame + fraction * key->length;
    }
    float speed = q->playbackSpeed;
    // A speed of 30 per second at a game speed of 60 moves 0.5 per step; a game speed of zero
    // holds the head still instead of dividing by it.
    if (q->playbackSpeedType == kSpeedPerSecond)
        speed = gameSpeed != 0.0 ? static_cast<float>(speed / gameSpeed) : 0.0f;
    const float from = instance->sequenceHead;
    float head = from + instance->image_speed * instance->sequenceSpeed * speed;
    bool finished = false, ended = false;
    // sequenceSpeed goes in by address, so whatever the playback mode leaves in it also drives the
    // following steps.
    Sequence_ApplyPlaybackMode(q, &head, &instance->sequenceSpeed, &finished, &ended);
    instance->sequenceHead = head;
    instance->image_index = SequenceTrack_GetSpriteFrameAt(track, head);
    if (q->messageEvents && q->messageEvents->GetCount() > 0 && speed != 0.0f)
        Sequence_QueueEventKeys(q, ElementIdOf(instance), static_cast<float>(gameSpeed),
                                instance->image_speed, instance->sequenceSpeed, from, head);
    if (ended) PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
}

} // namespace

void Instance_AdvanceAnimation(CInstance* instance, double gameSpeed) {
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) {
        instance->image_index += instance->image_speed;
        return;
    }
    if (CSequenceBaseTrack* track = FramesTrack(sprite)) {
        AdvanceThroughSequence(instance, track, sprite->sequence, gameSpeed);
        return;
    }
    const float current = instance->GetImageIndex();
    if (sprite->playbackSpeedType == kSpeedPerSecond) {
        // At a game speed of zero the index is left as it was, yet the wrap below is still tested.
        if (gameSpeed != 0.0)
            instance->image_index =
                current +
                static_cast<float>(sprite->playbackSpeed / gameSpeed) * instance->image_speed;
    } else {
        instance->image_index = current + instance->image_speed * sprite->playbackSpeed;
    }
    // Once per step: an index more than a cycle out stays out until the next steps.
    const int32_t n = instance->GetImageNumber();
    if (n <= 0) return;
    const auto frames = static_cast<float>(n);
    // With 4 frames, 3.75 plus 0.5 gives 4.25, which becomes 0.25 while loopCount rises by 4.
    // loopCount counts frames, not cycles, so its sum with image_index runs on without a jump.
    if (instance->image_index >= frames) {
        instance->loopCount += n;
        instance->image_index -= frames;
        PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
    } else if (instance->image_index < 0.0f) {
        // The mirror case for backward play: -0.25 of 4 frames becomes 3.75 and loopCount falls by
        // 4.
        instance->loopCount -= n;
        instance->image_index += frames;
        PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
    }
}
