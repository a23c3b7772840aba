/*
 * Points core's shape hooks at drawing-layer functions in one positional assignment, so the
 * entries must follow the field order.
 */
#include "runner/draw/instances/instance_shape_install.h"

#include "runner/core/instances/instance_shape.h"
#include "runner/draw/instances/instance_box.h"
#include "runner/sequence/skeleton_instance.h"

void Instance_InstallShape() {
    g_InstanceShape = {
        Instance_ComputeBox,
        CSkeletonInstance::CopyFrom,
        [](CSkeletonInstance* skeleton) { delete skeleton; },
    };
}
