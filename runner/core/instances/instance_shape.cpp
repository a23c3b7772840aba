// The shape hooks before the drawing layer fills them: no sprites, so a box is a point and no
// instance holds a skeleton.
#include "runner/core/instances/instance_shape.h"

#include "runner/core/instances/instance.h"

void Instance_SetPointBox(CInstance* instance) {
    instance->bbox_left = instance->bbox_right = instance->x;
    instance->bbox_top = instance->bbox_bottom = instance->y;
    instance->SetFlag(INSTANCE_FLAG_PRECISE, false);
}

InstanceShapeHooks g_InstanceShape = {
    [](CInstance* instance, bool) {
        Instance_SetPointBox(instance);
        instance->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, false);
    },
    [](const CSkeletonInstance*) -> CSkeletonInstance* { return nullptr; },
    [](CSkeletonInstance*) {},
};

void CInstance::ComputeBoundingBox(bool updateTree) {
    g_InstanceShape.computeBox(this, updateTree);
}
