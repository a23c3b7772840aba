// What instances ask of the sprite and skeleton layers above core: the bounding box from the
// collision shape, and copying and freeing skeleton animations. The drawing layer fills
// g_InstanceShape at start-up (Instance_InstallShape); until then an instance has no sprite, so
// its box is its position and it holds no skeleton.
#pragma once

class CInstance;
class CSkeletonInstance;

struct InstanceShapeHooks {
    // Recomputes the box from the collision skeleton or mask sprite, clears the stale flag and,
    // when updateTree is set, moves the instance in the collision tree.
    void (*computeBox)(CInstance* instance, bool updateTree);
    CSkeletonInstance* (*copySkeleton)(const CSkeletonInstance* skeleton);
    void (*freeSkeleton)(CSkeletonInstance* skeleton);
};

extern InstanceShapeHooks g_InstanceShape;

// The box of an instance without a shape: its position, not precise.
void Instance_SetPointBox(CInstance* instance);
