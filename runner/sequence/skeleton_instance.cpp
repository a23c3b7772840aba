// Skeleton animations: creation, copies, frame counts and poses. Skeleton data carries no
// bounding polygons yet, so a posed skeleton has no bounds and collides with nothing.
#include "runner/sequence/skeleton_instance.h"

#include "runner/draw/sprites/sprite.h"

CInstance* Skeleton_CurrentInstance = nullptr;

CSkeletonInstance::CSkeletonInstance(CSkeletonData* skeletonData) : data(skeletonData) {}

CSkeletonInstance* CSkeletonInstance::CopyFrom(const CSkeletonInstance* source) {
    auto* copy = new CSkeletonInstance(source->data);
    copy->time = source->time;
    return copy;
}

int32_t CSkeletonInstance::GetAnimationFrames(CSkeletonInstance* animation, CSprite* sprite,
                                              int32_t) {
    if (animation && animation->data) return animation->data->defaultAnimationFrames;
    if (!sprite || !sprite->skeletonData) return 0;
    return sprite->skeletonData->defaultAnimationFrames;
}

bool CSkeletonInstance::Pose(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance*, CSprite*) {
    const float next[6] = {frame, x, y, xscale, yscale, angle};
    bool changed = !posed;
    for (int i = 0; i < 6; ++i) {
        if (pose[i] != next[i]) changed = true;
        pose[i] = next[i];
    }
    posed = true;
    time = frame;
    return changed;
}

bool CSkeletonInstance::GetBoundingBox(float[4], float frame, float x, float y, float xscale,
                                       float yscale, float angle) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollidePoint(float frame, float x, float y, float xscale, float yscale,
                                     float angle, float, float) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollideRect(float frame, float x, float y, float xscale, float yscale,
                                    float angle, float, float, float, float) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollideLine(float frame, float x, float y, float xscale, float yscale,
                                    float angle, float, float, float, float) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollideEllipse(float frame, float x, float y, float xscale, float yscale,
                                       float angle, int32_t, int32_t, int32_t, int32_t) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollideSkeleton(CSkeletonInstance* a, float frameA, float xA, float yA,
                                        float xscaleA, float yscaleA, float angleA,
                                        CSkeletonInstance* b, float frameB, float xB, float yB,
                                        float xscaleB, float yscaleB, float angleB) {
    a->Pose(frameA, xA, yA, xscaleA, yscaleA, angleA, nullptr, nullptr);
    b->Pose(frameB, xB, yB, xscaleB, yscaleB, angleB, nullptr, nullptr);
    return false;
}

bool CSkeletonInstance::CollideSprite(float frame, float x, float y, float xscale, float yscale,
                                      float angle, CSprite*, const float[4], float, float, float,
                                      float, float, float) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return false;
}
