// The skeleton animations of an instance (its sprite's and its mask's) and the choice of the
// shape it collides by.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

// The mask sprite when it is one of collision kind "skeleton" with skeleton data, else null.
CSprite* SkeletonMaskSprite(const CInstance* instance) {
    CSprite* mask = Sprite_Get(instance->mask_index);
    if (!mask || mask->collisionKind != SPRITE_COLLISION_SKELETON || !mask->skeletonData)
        return nullptr;
    return mask;
}

} // namespace

// Not a pure query: it deletes a skeleton left over from a sprite that is no longer skeletal.
bool CInstance::HasSkeleton() {
    CSprite* s = Sprite_Get(sprite_index);
    if (skeleton && !(s && s->IsSkeleton())) {
        delete skeleton;
        skeleton = nullptr;
    }
    return skeleton != nullptr;
}

// Creates the animation on first use, after HasSkeleton has dropped a stale one. The result is
// null for an ordinary sprite; the instance owns it.
CSkeletonInstance* CInstance::GetSkeletonAnimation() {
    HasSkeleton();
    CSprite* s = Sprite_Get(sprite_index);
    if (!skeleton && s && s->IsSkeleton()) skeleton = new CSkeletonInstance(s->skeletonData);
    return skeleton;
}

CSkeletonInstance* CInstance::GetMaskSkeleton() {
    CSprite* mask = SkeletonMaskSprite(this);
    bool changed = false;
    // An animation built from other skeleton data cannot serve the new mask, so it is deleted and
    // rebuilt.
    if (maskSkeleton && (!mask || maskSkeleton->data != mask->skeletonData)) {
        delete maskSkeleton;
        maskSkeleton = nullptr;
        changed = true;
    }
    if (mask && !maskSkeleton) {
        maskSkeleton = new CSkeletonInstance(mask->skeletonData);
        changed = true;
    }
    // The box depends on the mask's skeleton, so any change marks it stale and tells the room.
    if (changed) {
        SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        g_InstanceRoom.boundsChanged(this);
    }
    return maskSkeleton;
}

CSprite* CInstance::GetMaskSprite() const {
    return Sprite_Get(mask_index >= 0 ? mask_index : sprite_index);
}

bool CInstance::CollidesBySkeleton() const {
    const CSprite* s = GetMaskSprite();
    return s && s->collisionKind == SPRITE_COLLISION_SKELETON;
}

// Returns what already exists and creates nothing, so callers must handle null.
CSkeletonInstance* CInstance::GetCollisionSkeleton() {
    if (!CollidesBySkeleton()) return nullptr;
    return mask_index >= 0 ? maskSkeleton : skeleton;
}

// A separate mask stays at frame 0. Otherwise pending frames are added, so 3 with 0.5 pending
// gives 3.5, and consume clears them.
float CInstance::CollisionSkeletonFrame(bool consume) {
    if (mask_index >= 0) return 0.0f;
    float frame = image_index + pendingFrames;
    if (consume) pendingFrames = 0.0f;
    return frame;
}
