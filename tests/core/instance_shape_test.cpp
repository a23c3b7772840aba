// An instance in a program of the core alone: with no drawing layer to install the shape hooks it
// has no sprite, so its box is its position and a copy holds no skeleton.
#include "runner/core/instances/instance.h"
#include "tests/core/object_test_util.h"

#include <gtest/gtest.h>

TEST(InstanceShape, WithoutTheDrawingLayerTheBoxIsThePositionAndNoSkeletonIsCopied) {
    auto* source = new CInstance(12.5f, -3.0f, 100700, -1, false);
    source->bbox_left = source->bbox_top = -100.0f;
    source->bbox_right = source->bbox_bottom = 100.0f;
    source->SetFlag(INSTANCE_FLAG_BBOX_DIRTY | INSTANCE_FLAG_PRECISE, true);
    source->ComputeBoundingBox(true);
    EXPECT_EQ(source->bbox_left, 12.5f);
    EXPECT_EQ(source->bbox_right, 12.5f);
    EXPECT_EQ(source->bbox_top, -3.0f);
    EXPECT_EQ(source->bbox_bottom, -3.0f);
    EXPECT_FALSE(source->IsBBoxDirty());
    EXPECT_FALSE(source->IsPrecise());

    auto* copy = new CInstance(0.0f, 0.0f, 100701, -1, false);
    copy->CopyFrom(source, false);
    EXPECT_EQ(copy->skeleton, nullptr);
    EXPECT_EQ(copy->maskSkeleton, nullptr);
    EXPECT_EQ(copy->x, 12.5f);
    DestroyObject(copy);
    DestroyObject(source);
}
