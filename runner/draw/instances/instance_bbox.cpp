// The bounding box of an instance, recomputed lazily from its collision skeleton or mask
// sprite with its position, scales and angle.
#include <algorithm>
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/instances/instance_shape.h"
#include "runner/core/system/profiler_marker.h"
#include "runner/draw/instances/instance_box.h"
#include "runner/draw/instances/instance_oriented_box.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

// The box comes from one of three sources: the collision skeleton if there is one, else the mask
// sprite, else a single point. PrepareCollision is the entry before a collision test: it
// recomputes a dirty box, and for a clean one it poses the skeleton and recomputes only if the
// pose asks for it. Instance_ComputeBox writes the result into the instance, clears the dirty flag
// and tells the room about the move. In compatibility mode sprite boxes are mostly rounded to
// whole pixels, with right and bottom made inclusive.
constexpr float kPi = 3.1415927f;

// Nearest whole number, ties to even.
float RoundEven(float v) {
    // Ties go to even under the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(v);
}

void RotatedBox(CInstance* instance, const CSprite* s, bool compat, float box[4]) {
    float e[4];
    Instance_LocalExtents(instance, s, e);
    if (s->HasNineSlice() && compat) {
        e[2] += 1.0f;
        e[3] += 1.0f;
    }
    float r = instance->image_angle * kPi / 180.0f;
    float c = std::cos(r);
    float sn = std::sin(r);
    float uL = e[0], vT = e[1], uR = e[2], vB = e[3];
    // A corner (u, v) turns into (c*u + sn*v, c*v - sn*u), y pointing down. Each term depends on
    // one edge pair only, so adding the separate minimums gives the extreme without building four
    // corners. With extents 0, 0, 10, 4 at (100, 100) and an angle of 90, the box is about left
    // 100, top 90, right 104, bottom 100.
    box[0] = instance->x + std::min(c * uL, c * uR) + std::min(sn * vT, sn * vB);
    box[2] = instance->x + std::max(c * uL, c * uR) + std::max(sn * vT, sn * vB);
    box[1] = instance->y + std::min(c * vT, c * vB) - std::max(sn * uL, sn * uR);
    box[3] = instance->y + std::max(c * vT, c * vB) - std::min(sn * uL, sn * uR);
    if (compat) {
        box[0] = RoundEven(box[0]);
        box[1] = RoundEven(box[1]);
        // Taking 1 off after rounding makes the far edges inclusive: a right edge of 104 becomes
        // 103.
        box[2] = RoundEven(box[2]) - 1.0f;
        box[3] = RoundEven(box[3]) - 1.0f;
    }
}

void UnrotatedBox(CInstance* instance, const CSprite* s, bool compat, float box[4]) {
    if (s->HasNineSlice()) {
        // The nine-slice box already includes the scale, so only the position is added. It returns
        // before the rounding and the inclusive edges below.
        s->GetScaledBBox(instance->image_xscale, instance->image_yscale, box);
        box[0] += instance->x;
        box[2] += instance->x;
        box[1] += instance->y;
        box[3] += instance->y;
        return;
    }
    float xs = instance->image_xscale;
    float ys = instance->image_yscale;
    box[0] = (s->bboxLeft - static_cast<float>(s->xOrigin)) * xs + instance->x;
    // The sprite's own right edge is inclusive, hence the + 1. A mask from 0 to 15 with origin 8,
    // scale 1 and x 100 gives 92 to 108, and 92 to 107 in compatibility mode.
    box[2] = xs * (s->bboxRight - s->bboxLeft + 1.0f) + box[0];
    box[1] = (s->bboxTop - static_cast<float>(s->yOrigin)) * ys + instance->y;
    box[3] = ys * (s->bboxBottom - s->bboxTop + 1.0f) + box[1];
    if (compat)
        for (int i = 0; i < 4; ++i)
            box[i] = RoundEven(box[i]);
    // A negative scale puts the edges the wrong way round: the same mask at scale -1 gives 108 and
    // 92. The swap must come before the 1 is taken off, or the wrong edge would be shortened.
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    if (compat) {
        box[2] -= 1.0f;
        box[3] -= 1.0f;
    }
}

bool Finite(const CInstance* i) {
    return std::isfinite(i->bbox_left) && std::isfinite(i->bbox_top) &&
           std::isfinite(i->bbox_right) && std::isfinite(i->bbox_bottom);
}

void ReportInvalidBounds(const CInstance* i) {
    double top = i->bbox_top, bottom = i->bbox_bottom, left = i->bbox_left, right = i->bbox_right;
    if (i->object)
        Error_Report(
            "Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f "
            "bottom %f left %f right %f\n",
            i->id, i->object_index, g_InstanceRoom.objectName(i->object_index), top, bottom, left,
            right);
    else
        Error_Report("Attempting to set Instance id %d with Object Index %d with invalid bound top "
                     "%f bottom %f "
                     "left %f right %f\n",
                     i->id, i->object_index, top, bottom, left, right);
}

} // namespace

void Instance_ComputeBox(CInstance* instance, bool updateTree) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_COMPUTE_BOUNDING_BOX);
    CInstance& i = *instance;
    // The old box is saved before it is overwritten, because boundsMoved is given it along with
    // the instance.
    const float old[4] = {i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom};
    CSprite* s = i.GetMaskSprite();
    CSkeletonInstance* k = i.GetCollisionSkeleton();
    bool compat = g_InstanceRoom.collisionCompatibility();
    bool enterTree = true;
    if (k) {
        bool maskSkeletonUsed = k == i.maskSkeleton;
        CInstance* previous = Skeleton_CurrentInstance;
        // The global names the instance while its own skeleton is evaluated, and is null for a
        // mask skeleton. The previous value is put back afterwards, so nested use keeps its own
        // setting.
        Skeleton_CurrentInstance = maskSkeletonUsed ? nullptr : instance;
        float frame = i.CollisionSkeletonFrame(true);
        float box[4];
        if (k->GetBoundingBox(box, frame, i.x, i.y, i.image_xscale, i.image_yscale,
                              i.image_angle)) {
            i.bbox_left = box[0];
            i.bbox_top = box[1];
            i.bbox_right = box[2];
            i.bbox_bottom = box[3];
            i.SetFlag(INSTANCE_FLAG_PRECISE, true);
        } else {
            Instance_SetPointBox(instance);
            // An instance without a usable shape gets a point box, and the room is not told of a
            // move for it.
            enterTree = false;
        }
        Skeleton_CurrentInstance = previous;
    } else if (!s) {
        Instance_SetPointBox(instance);
        enterTree = false;
    } else {
        float box[4];
        if (i.image_angle != 0.0f)
            RotatedBox(instance, s, compat, box);
        else
            UnrotatedBox(instance, s, compat, box);
        i.bbox_left = box[0];
        i.bbox_top = box[1];
        i.bbox_right = box[2];
        i.bbox_bottom = box[3];
        i.SetFlag(INSTANCE_FLAG_PRECISE, s->collisionKind == SPRITE_COLLISION_PRECISE);
    }
    // The flag is cleared before the finite test, so an invalid box is reported once and not
    // recomputed until something marks it dirty again. It also never reaches boundsMoved.
    i.SetFlag(INSTANCE_FLAG_BBOX_DIRTY, false);
    if (!Finite(instance)) {
        ReportInvalidBounds(instance);
        return;
    }
    if (updateTree && enterTree) g_InstanceRoom.boundsMoved(instance, old);
}

void CInstance::PrepareCollision(bool updateTree) {
    // The result is not used; the call is made before maskSkeleton is compared further down.
    GetMaskSkeleton();
    if (IsBBoxDirty()) {
        Instance_ComputeBox(this, updateTree);
        return;
    }
    CSkeletonInstance* k = CollidesBySkeleton() ? GetCollisionSkeleton() : nullptr;
    if (!k) return;
    float frame = CollisionSkeletonFrame(true);
    // The poser follows the same rule as Skeleton_CurrentInstance in Instance_ComputeBox: null for
    // the mask skeleton, this instance for its own.
    CInstance* poser = k == maskSkeleton ? nullptr : this;
    // A clean flag does not cover the skeleton's animation, so it is posed at the present frame on
    // each call, and a true result leads to a new box.
    if (k->Pose(frame, x, y, image_xscale, image_yscale, image_angle, poser, GetMaskSprite()))
        Instance_ComputeBox(this, updateTree);
}
