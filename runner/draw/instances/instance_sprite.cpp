// An instance's sprite and the frame figures it reads from it: setting sprite_index, and
// image_index and image_number, which a skeleton sprite's animation decides.
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

// Frames of a sprite as the instance counts them: a skeleton sprite asks its animation.
int32_t SpriteFrames(CInstance* instance, CSprite* sprite) {
    if (sprite->IsSkeleton())
        return CSkeletonInstance::GetAnimationFrames(instance->skeleton, sprite, 0);
    return sprite->frameCount;
}

// The first sprite-frames track of the sequence the sprite plays through, when it has keys.
const CKeyFrameStore* SpriteFramesTrack(const CSprite* sprite) {
    if (!sprite->sequence || sprite->sequence->tracks.empty()) return nullptr;
    CSequenceBaseTrack* track = sprite->sequence->tracks.front();
    if (!track || track->type != SEQ_TRACK_SPRITE_FRAMES || SequenceTrack_GetKeyCount(track) <= 0)
        return nullptr;
    return SequenceTrack_GetKeyframeStore(track);
}

} // namespace

void CInstance::SetSpriteIndex(int32_t sprite) {
    if (sprite == sprite_index) return;
    frameCountSeen = -1.0f;
    sprite_index = sprite;
    delete skeleton;
    skeleton = nullptr;
    CSprite* s = Sprite_Get(sprite);
    int32_t n = 0;
    if (s) {
        n = s->frameCount;
        if (s->IsSkeleton()) GetSkeletonAnimation();
    }
    if (std::trunc(image_index) >= static_cast<float>(n)) {
        if (const CKeyFrameStore* track = s ? SpriteFramesTrack(s) : nullptr)
            sequenceHead = track->keys.front()->frame;
        image_index = 0.0f;
    }
    pendingFrames = 0.0f;
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

float CInstance::GetImageIndex() {
    CSprite* s = skeleton ? Sprite_Get(sprite_index) : nullptr;
    if (!s) return image_index;
    auto n = static_cast<float>(SpriteFrames(this, s));
    if (n > 0.0f) {
        if (frameCountSeen > 0.0f && frameCountSeen != n) {
            float ratio = n / frameCountSeen;
            image_index *= ratio;
            skeleton->lastFrame *= ratio;
        }
        frameCountSeen = n;
    }
    return image_index;
}

int32_t CInstance::GetImageNumber() {
    CSprite* s = Sprite_Get(sprite_index);
    return s ? SpriteFrames(this, s) : 0;
}
