// Setters of an instance's image, mask and position, its alarms, and its frame figures. A
// setter that changes nothing returns at once; otherwise the box goes stale and the instance is
// queued for the collision tree.
#include <cmath>

#include "runner/core/errors/error.h"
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

void CInstance::SetMaskIndex(int32_t sprite) {
    if (sprite == mask_index) return;
    mask_index = sprite;
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageAngle(float angle) {
    if (std::isnan(angle)) Error_Report("Attempting to set image angle to NaN");
    if (angle == image_angle) return;
    image_angle = angle;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageXScale(float scale) {
    if (scale == image_xscale) return;
    image_xscale = scale;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::SetImageYScale(float scale) {
    if (scale == image_yscale) return;
    image_yscale = scale;
    UpdateIdentityTransform();
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

void CInstance::UpdateIdentityTransform() {
    SetFlag(INSTANCE_FLAG_IDENTITY, image_xscale == 1.0f && image_yscale == 1.0f &&
                                        image_angle == 0.0f && image_blend == 0xFFFFFF &&
                                        image_alpha == 1.0f);
}

void CInstance::SetPosition(float newX, float newY) {
    // A skeleton is re-posed even where it stands.
    if (newX == x && newY == y && !skeleton) return;
    x = newX;
    y = newY;
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    g_InstanceRoom.boundsChanged(this);
}

int32_t CInstance::GetAlarm(int32_t index) const {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return -1;
    return alarm[index];
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return;
    alarm[index] = value;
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
