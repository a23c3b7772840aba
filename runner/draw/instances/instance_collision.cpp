// Collision tests of an instance against a point, a rectangle, an ellipse, a segment and another
// instance: the bounding box first, then the oriented box, the per-pixel mask or the skeleton.
#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/system/profiler_marker.h"
#include "runner/core/values/double_saturate.h"
#include "runner/draw/instances/instance_box.h"
#include "runner/draw/instances/instance_oriented_box.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

// The point, rectangle, ellipse, segment and instance tests return false for an instance marked as
// gone. SkeletonCollision does not look at these flags itself; CollisionInstance checks them on
// both instances before calling it.
constexpr uint32_t kGone = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED;

// Compatibility mode moves the exclusive right and bottom edges of the bounding box out by one
// pixel and sends rounded coordinates to the integer variants of the mask tests.
bool Compat() {
    return g_InstanceRoom.collisionCompatibility();
}

// nearbyint rounds halves to the even neighbour in the default rounding mode, so 2.5 gives 2 and
// 3.5 gives 4.
int32_t Round(float v) {
    return Double_SaturateInt32(std::nearbyint(v));
}
// The same rounding, kept as a float for the tests that take float coordinates.
float RoundF(float v) {
    return std::nearbyint(v);
}

// The mask sprite when it exists and has frames.
CSprite* UsableMask(const CInstance* instance) {
    // Callers treat null as no collision, so an instance without a usable mask is never hit, even
    // when its bounding box overlaps.
    CSprite* s = instance->GetMaskSprite();
    return s && s->frameCount > 0 ? s : nullptr;
}

// The frame the mask tests use: the image index truncated toward zero.
int32_t MaskFrame(const CInstance* i) {
    return Double_SaturateInt32(i->image_index);
}

// The order left, top, right, bottom is the one the mask tests receive.
void BoxOf(const CInstance* i, float box[4]) {
    box[0] = i->bbox_left;
    box[1] = i->bbox_top;
    box[2] = i->bbox_right;
    box[3] = i->bbox_bottom;
}

// Whether the point lies within the oriented box along both of its axes.
bool InsideOrientedBox(const OrientedBox& box, float px, float py) {
    // The point is passed as a shape with one vertex, so its projection is a single value. A point
    // exactly on an edge counts as inside, because Shapes_Separated needs a real gap.
    float axes[2][2];
    int32_t n = OrientedBox_AddNormals(box, axes, 0);
    const ConvexShape shape{box.x, box.y, 4};
    const ConvexShape point{&px, &py, 1};
    return !Shapes_Separated(shape, point, axes, n);
}

// The y of the segment (x1, y1)-(x2, y2) at x.
float YAt(float x1, float y1, float x2, float y2, float at) {
    // A vertical segment has no single y at x, so it yields y1 and the division by zero is
    // avoided. For (0, 0)-(10, 20) at 5 the result is 0 + 20 * 5 / 10 = 10.
    return x2 != x1 ? y1 + (y2 - y1) * (at - x1) / (x2 - x1) : y1;
}

} // namespace

// Goes from the cheapest test to the dearest: bounding box, flags, oriented box, then skeleton or
// mask. The later stages only run for a point that passed the earlier ones.
bool CInstance::CollisionPoint(float px, float py, bool precise) {
    // PrepareCollision comes before the first read of the bbox fields, here and in the other shape
    // tests; keep that order.
    PrepareCollision(true);
    float m = Compat() ? 1.0f : 0.0f;
    // Left and top are inclusive, right and bottom exclusive. With a box from 0 to 16, x = 16
    // misses normally but hits in compatibility mode, where the limit is 17. The negated form also
    // rejects a NaN coordinate.
    if (!(bbox_left <= px && px < bbox_right + m && bbox_top <= py && py < bbox_bottom + m))
        return false;
    if (HasFlag(kGone)) return false;
    CSprite* s = UsableMask(this);
    if (!s) return false;
    if (s->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE &&
        !InsideOrientedBox(Instance_GetOrientedBox(this, s), px, py))
        return false;
    // A caller that does not ask for precision, or an instance that is not precise, is settled by
    // the boxes alone.
    if (!precise || !IsPrecise()) return true;
    // Passing false leaves pendingFrames as it is, so a query does not use up the animation's
    // pending advance.
    if (CSkeletonInstance* k = GetCollisionSkeleton())
        return k->CollidePoint(CollisionSkeletonFrame(false), x, y, image_xscale, image_yscale,
                               image_angle, px, py);
    float box[4];
    BoxOf(this, box);
    // Compatibility mode rounds both the position and the point. Otherwise the position is
    // truncated and the point keeps its fraction: an x of 10.7 becomes 11 in the first case and 10
    // in the second.
    if (Compat())
        return s->PreciseCollidePoint_Int(MaskFrame(this), box, Round(x), Round(y), image_xscale,
                                          image_yscale, image_angle, Round(px), Round(py));
    return s->PreciseCollidePoint(MaskFrame(this), box, Double_SaturateInt32(x),
                                  Double_SaturateInt32(y), image_xscale, image_yscale, image_angle,
                                  px, py);
}

// The two corners may come in any order. The rectangle is first sorted into minimum and maximum,
// and every later step uses only the sorted values.
bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise) {
    PrepareCollision(true);
    float m = Compat() ? 1.0f : 0.0f;
    float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // A rectangle that starts at the box's right edge misses, while one that ends exactly at its
    // left edge passes this step and is left to the later tests.
    if (minX >= bbox_right + m || bbox_left > maxX || minY >= bbox_bottom + m || bbox_top > maxY)
        return false;
    if (HasFlag(kGone)) return false;
    CSprite* s = UsableMask(this);
    if (!s) return false;
    if (s->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE) {
        OrientedBox box = Instance_GetOrientedBox(this, s);
        const float rx[4] = {minX, maxX, maxX, minX};
        const float ry[4] = {minY, minY, maxY, maxY};
        // The rectangle's own normals are the x and y axes. The oriented box adds at most two
        // more, which is what the array has room for.
        float axes[4][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
        int32_t n = OrientedBox_AddNormals(box, axes, 2);
        if (Shapes_Separated(ConvexShape{box.x, box.y, 4}, ConvexShape{rx, ry, 4}, axes, n))
            return false;
    }
    if (precise && IsPrecise()) {
        float box[4];
        BoxOf(this, box);
        if (CSkeletonInstance* k = GetCollisionSkeleton()) {
            // For a skeleton only the rectangle is rounded in compatibility mode; the instance's
            // position stays fractional. The mask test below rounds both.
            if (Compat()) {
                minX = RoundF(minX), minY = RoundF(minY), maxX = RoundF(maxX), maxY = RoundF(maxY);
            }
            return k->CollideRect(CollisionSkeletonFrame(false), x, y, image_xscale, image_yscale,
                                  image_angle, minX, minY, maxX, maxY);
        }
        if (Compat()) {
            const float rect[4] = {RoundF(minX), RoundF(minY), RoundF(maxX), RoundF(maxY)};
            return s->PreciseCollideRect_Int(MaskFrame(this), box, Round(x), Round(y), image_xscale,
                                             image_yscale, image_angle, rect);
        }
        const float rect[4] = {minX, minY, maxX, maxY};
        return s->PreciseCollideRect(MaskFrame(this), box, x, y, image_xscale, image_yscale,
                                     image_angle, rect);
    }
    // Compatibility mode is content with overlapping boxes. Otherwise an overlap from 3.6 to 4.2
    // misses, since both floors give 4, while one from 3.2 to 4.2 hits with 3 and 4.
    if (Compat()) return true;
    // The overlap must cover a pixel centre in both axes.
    return std::floor(std::max(minX, bbox_left) + 0.5f) !=
               std::floor(std::min(maxX, bbox_right) + 0.5f) &&
           std::floor(std::max(minY, bbox_top) + 0.5f) !=
               std::floor(std::min(maxY, bbox_bottom) + 0.5f);
}

// Tests the ellipse inscribed in the rectangle of the two corners, which may come in any order.
// The bounding boxes are compared first, then the box corners, the oriented box and finally the
// skeleton or mask.
bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise) {
    PrepareCollision(true);
    float e = Compat() ? 1.0f : -0.00001f;
    float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (minX >= bbox_right + e || bbox_left > maxX || minY >= bbox_bottom + e || bbox_top > maxY)
        return false;
    if (HasFlag(kGone)) return false;
    // An ellipse whose rounded width or height is 0 would have a zero radius, and the divisions by
    // erx and ery below would fail. It is tested as a rectangle instead, with the unrounded
    // corners.
    if (Round(x1) == Round(x2) || Round(y1) == Round(y2))
        return CollisionRectangle(x1, y1, x2, y2, precise);

    // Centre and radii come from the rounded corners and are computed as doubles, so that adding
    // two large integers cannot overflow. Corners (0, 0) and (20, 10) give centre (10, 5) and
    // radii 10 and 5. A radius is negative when the corners are reversed, which the squares and
    // fabs below cancel out.
    int32_t gxA = Round(x1), gyA = Round(y1), gxB = Round(x2), gyB = Round(y2);
    double ecx = (static_cast<double>(gxA) + gxB) / 2.0;
    double ecy = (static_cast<double>(gyA) + gyB) / 2.0;
    double erx = (static_cast<double>(gxB) - gxA) / 2.0;
    double ery = (static_cast<double>(gyB) - gyA) / 2.0;
    float cx = (x1 + x2) / 2.0f;
    float cy = (y1 + y2) / 2.0f;
    bool outsideX = cx < bbox_left || cx > bbox_right;
    bool outsideY = cy < bbox_top || cy > bbox_bottom;
    // Only when the centre is outside the box on both axes is a corner the nearest point of the
    // box. Otherwise the nearest point lies straight along one axis from the centre, and the
    // overlap found above already decides.
    if (outsideX && outsideY) {
        const float corners[4][2] = {{bbox_left, bbox_top},
                                     {bbox_right, bbox_top},
                                     {bbox_right, bbox_bottom},
                                     {bbox_left, bbox_bottom}};
        bool inside = false;
        // Trying all four corners spares finding the nearest one. With centre (10, 5) and radii 10
        // and 5, the corner (18, 9) gives 0.8 and 0.8, whose squares add up to 1.28, so it is
        // outside.
        for (const auto& c : corners) {
            double dx = (c[0] - ecx) / erx;
            double dy = (c[1] - ecy) / ery;
            if (dx * dx + dy * dy <= 1.0) inside = true;
        }
        if (!inside) return false;
    }
    CSprite* s = UsableMask(this);
    if (!s) return false;
    if (s->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE) {
        // Squeezed along x so that the ellipse becomes a circle of radius |radius y|.
        auto k = static_cast<float>(std::fabs(ery / erx));
        OrientedBox box = Instance_GetOrientedBox(this, s);
        // The box and the circle's centre must be scaled by the same factor. A turned box becomes
        // a parallelogram, whose opposite sides are still parallel, so two edge normals still
        // describe it.
        for (float& bx : box.x)
            bx *= k;
        if (OrientedBox_SeparatedFromCircle(box, static_cast<float>(ecx) * k,
                                            static_cast<float>(ecy),
                                            static_cast<float>(std::fabs(ery))))
            return false;
    }
    if (!precise || !IsPrecise()) return true;
    // The skeleton receives the rounded corners in the order the caller gave them, while the mask
    // test below receives them sorted.
    if (CSkeletonInstance* k = GetCollisionSkeleton())
        return k->CollideEllipse(CollisionSkeletonFrame(false), RoundF(x), RoundF(y), image_xscale,
                                 image_yscale, image_angle, gxA, gyA, gxB, gyB);
    float box[4];
    BoxOf(this, box);
    const float rect[4] = {float(std::min(gxA, gxB)), float(std::min(gyA, gyB)),
                           float(std::max(gxA, gxB)), float(std::max(gyA, gyB))};
    // The ellipse has a single mask test for both modes, with the position rounded in either.
    return s->PreciseCollideEllipse(MaskFrame(this), box, Round(x), Round(y), image_xscale,
                                    image_yscale, image_angle, rect);
}

// Clips the segment to the box's horizontal range, rejects it if what remains is wholly above or
// below, and hands the clipped segment to the finer tests.
bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise) {
    PrepareCollision(true);
    bool compat = Compat();
    float m = compat ? 1.0f : 0.0f;
    float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (minX >= bbox_right + m || minY >= bbox_bottom + m) return false;
    if (bbox_left > maxX || bbox_top > maxY) return false;
    if (HasFlag(kGone)) return false;

    // Putting the left end first lets the code below clip end 1 against the left edge and end 2
    // against the right. Both coordinates are swapped together, so the line stays the same.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The new y1 has to be computed before x1 is overwritten, because YAt needs the old end.
    // Clipping (0, 0)-(10, 20) at a left edge of 5 gives (5, 10).
    if (bbox_left > x1) {
        y1 = YAt(x1, y1, x2, y2, bbox_left);
        x1 = bbox_left;
    }
    // The right edge is exclusive, so the segment is cut just inside it; in compatibility mode it
    // is cut one pixel beyond.
    float clipRight = compat ? bbox_right + 1.0f : bbox_right - 0.00001f;
    if (x2 > clipRight) {
        y2 = YAt(x1, y1, x2, y2, clipRight);
        x2 = clipRight;
    }
    // A straight segment stays between the heights of its ends, so two ends above the box, or two
    // below it, rule out a hit. This holds only after the clipping in x.
    if (y1 < bbox_top && y2 < bbox_top) return false;
    if (y1 >= bbox_bottom + m && y2 >= bbox_bottom + m) return false;

    CSprite* s = UsableMask(this);
    if (!s) return false;
    if (s->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE) {
        OrientedBox box = Instance_GetOrientedBox(this, s);
        float axes[3][2];
        int32_t n = OrientedBox_AddNormals(box, axes, 0);
        float dx = x2 - x1, dy = y2 - y1;
        float length = std::sqrt(dx * dx + dy * dy);
        // The segment's normal is the third axis. A segment of length 0 has no direction, so it
        // adds none and is tested as a point on the box's own axes.
        if (length > 0.0f) {
            axes[n][0] = -dy / length;
            axes[n][1] = dx / length;
            ++n;
        }
        const float sx[2] = {x1, x2};
        const float sy[2] = {y1, y2};
        if (Shapes_Separated(ConvexShape{box.x, box.y, 4}, ConvexShape{sx, sy, 2}, axes, n))
            return false;
    }
    if (!precise || !IsPrecise()) return true;
    if (CSkeletonInstance* k = GetCollisionSkeleton())
        return k->CollideLine(CollisionSkeletonFrame(false), x, y, image_xscale, image_yscale,
                              image_angle, x1, y1, x2, y2);
    float box[4];
    BoxOf(this, box);
    if (compat)
        return s->PreciseCollideLine_Int(MaskFrame(this), box, Round(x), Round(y), image_xscale,
                                         image_yscale, image_angle, Round(x1), Round(y1), Round(x2),
                                         Round(y2));
    return s->PreciseCollideLine(MaskFrame(this), box, x, y, image_xscale, image_yscale,
                                 image_angle, x1, y1, x2, y2);
}

// Symmetric entry point for two instances: settles flags and skeletons first, then boxes, oriented
// boxes and masks.
bool CInstance::CollisionInstance(CInstance* o, bool prepare) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_COLLISION_INSTANCE);
    if (o == this || HasFlag(kGone) || o->HasFlag(kGone)) return false;
    // The instance with the skeleton leads the test, so the roles are swapped when only the other
    // one has it. This comes before the prepare step because SkeletonCollision prepares both
    // instances itself.
    if (CollidesBySkeleton()) return SkeletonCollision(o, true);
    if (o->CollidesBySkeleton()) return o->SkeletonCollision(this, true);

    // With prepare false the boxes are used as they stand, so the caller must already have brought
    // them up to date.
    if (prepare) {
        if (IsBBoxDirty()) Instance_ComputeBox(this, true);
        if (o->IsBBoxDirty()) Instance_ComputeBox(o, true);
    }
    bool compat = Compat();
    float m = compat ? 1.0f : 0.0f;
    // Boxes that merely touch do not overlap: 0 to 16 and 16 to 32 miss, but hit in compatibility
    // mode, where 16 is below 17.
    if (o->bbox_left >= bbox_right + m || bbox_left >= o->bbox_right + m ||
        o->bbox_top >= bbox_bottom + m || bbox_top >= o->bbox_bottom + m)
        return false;
    CSprite* a = UsableMask(this);
    CSprite* b = UsableMask(o);
    if (!a || !b) return false;

    bool eitherPrecise = a->collisionKind == SPRITE_COLLISION_PRECISE ||
                         b->collisionKind == SPRITE_COLLISION_PRECISE;
    bool eitherRotatedKind = a->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE ||
                             b->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE;
    bool eitherTurned = image_angle != 0.0f || o->image_angle != 0.0f;
    // For precise masks the oriented boxes serve as an early rejection and are skipped when both
    // angles are 0, as both boxes are then upright. The rotated-rectangle kind needs them at any
    // angle.
    if (eitherRotatedKind || (eitherPrecise && eitherTurned)) {
        OrientedBox ba = Instance_GetOrientedBox(this, a);
        OrientedBox bb = Instance_GetOrientedBox(o, b);
        float axes[4][2];
        int32_t n = OrientedBox_AddNormals(ba, axes, 0);
        n = OrientedBox_AddNormals(bb, axes, n);
        if (Shapes_Separated(ConvexShape{ba.x, ba.y, 4}, ConvexShape{bb.x, bb.y, 4}, axes, n))
            return false;
    }
    // One precise mask is enough to compare the pair by mask; the call takes the sprite, frame and
    // box of both.
    if (eitherPrecise) {
        float boxA[4], boxB[4];
        BoxOf(this, boxA);
        BoxOf(o, boxB);
        if (compat)
            return a->PreciseCollideSprite_Int(MaskFrame(this), boxA, Round(x), Round(y),
                                               image_xscale, image_yscale, image_angle, b,
                                               MaskFrame(o), boxB, Round(o->x), Round(o->y),
                                               o->image_xscale, o->image_yscale, o->image_angle);
        return a->PreciseCollideSprite(MaskFrame(this), boxA, x, y, image_xscale, image_yscale,
                                       image_angle, b, MaskFrame(o), boxB, o->x, o->y,
                                       o->image_xscale, o->image_yscale, o->image_angle);
    }
    if (compat) return true;
    // The overlap must contain a pixel centre on both axes. The smaller constant on the low side
    // lets a centre exactly on the low edge count: 3.5 to 4.2 gives floors 3 and 4 and hits, where
    // 0.5 would give 4 and 4.
    return std::floor(std::max(bbox_left, o->bbox_left) + 0.49999f) !=
               std::floor(std::min(bbox_right, o->bbox_right) + 0.5f) &&
           std::floor(std::max(bbox_top, o->bbox_top) + 0.49999f) !=
               std::floor(std::min(bbox_bottom, o->bbox_bottom) + 0.5f);
}

// This instance is the one expected to collide by skeleton; b may have a skeleton or a mask.
// Without precise, overlapping boxes are enough.
bool CInstance::SkeletonCollision(CInstance* b, bool precise) {
    PrepareCollision(true);
    b->PrepareCollision(true);
    float e = Compat() ? 1.0f : -0.00001f;
    if (b->bbox_left >= bbox_right + e || bbox_left >= b->bbox_right + 1.0f ||
        b->bbox_top >= bbox_bottom + e || bbox_top >= b->bbox_bottom + 1.0f)
        return false;
    CSprite* bMask = UsableMask(b);
    if (!bMask) return false;
    if (!precise) return true;
    CSkeletonInstance* ka = GetCollisionSkeleton();
    // With no skeleton animation to compare, the overlap of the boxes decides.
    if (!ka) return true;
    // Passing true clears pendingFrames, so the frame is taken once and kept. The early returns
    // above leave the pending frames untouched.
    float frameA = CollisionSkeletonFrame(true);
    if (CSkeletonInstance* kb = b->GetCollisionSkeleton()) {
        float frameB = b->CollisionSkeletonFrame(true);
        return CSkeletonInstance::CollideSkeleton(ka, frameA, x, y, image_xscale, image_yscale,
                                                  image_angle, kb, frameB, b->x, b->y,
                                                  b->image_xscale, b->image_yscale, b->image_angle);
    }
    // A b that is neither skeletal nor precise is represented by its bounding box, which is
    // already known to overlap.
    if (!b->IsPrecise()) return true;
    float boxB[4];
    BoxOf(b, boxB);
    return ka->CollideSprite(frameA, x, y, image_xscale, image_yscale, image_angle, bMask, boxB,
                             b->image_index, b->x, b->y, b->image_xscale, b->image_yscale,
                             b->image_angle);
}
