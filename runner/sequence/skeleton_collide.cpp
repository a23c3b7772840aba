// CSkeletonInstance: the posed skeleton's bounds, and the precise collision tests against
// points, lines, rectangles, ellipses, other skeletons and sprite masks.
#include <algorithm>
#include <cmath>

#include "platform/skeleton/skeleton_attachment.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_list.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_instance.h"

// Answers collision and bounds questions from the polygons in bounds, which hold room positions
// with the angle already applied. The Collide tests and GetBoundingBox call Pose with the values
// they are given, so a query leaves the skeleton in that pose for whatever reads it next.
// GetMinMax, GetNumBounds and GetBounds keep the last pose and just rebuild the polygons through
// UpdateWorld, while FindSlotsAtPoint reads what the last update left. A record without a skeleton
// gives false, 0 or an empty list, and output arguments are not written on false.
bool CSkeletonInstance::GetBoundingBox(float box[4], float frame, float x, float y, float xscale,
                                       float yscale, float angle) {
    CSprite* sprite =
        Skeleton_CurrentInstance ? Sprite_Get(Skeleton_CurrentInstance->sprite_index) : nullptr;
    // No instance is passed, so no Animation Update event runs; the current instance's sprite is
    // there to give the playback rate that turns frame into time.
    Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    if (!skeleton || bounds->polygons.empty()) return false;
    box[0] = bounds->minX;
    box[1] = bounds->minY;
    box[2] = bounds->maxX;
    box[3] = bounds->maxY;
    return true;
}

bool CSkeletonInstance::GetMinMax(float box[4]) {
    if (!skeleton) return false;
    UpdateWorld();
    if (bounds->polygons.empty()) return false;
    box[0] = bounds->minX;
    box[1] = bounds->minY;
    box[2] = bounds->maxX;
    box[3] = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetNumBounds() {
    if (!skeleton) return 0;
    UpdateWorld();
    return int32_t(bounds->polygons.size());
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, std::vector<float>* vertices) {
    if (!skeleton) return false;
    UpdateWorld();
    if (index < 0 || size_t(index) >= bounds->polygons.size()) return false;
    *name = bounds->boxes[size_t(index)]->name;
    *vertices = bounds->polygons[size_t(index)];
    return true;
}

bool CSkeletonInstance::CollidePoint(float frame, float x, float y, float xscale, float yscale,
                                     float angle, float px, float py) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Pose returns whether a new pose was applied, which is false for an unchanged one too, so the
    // test goes by skeleton instead.
    return skeleton && bounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::CollideLine(float frame, float x, float y, float xscale, float yscale,
                                    float angle, float x1, float y1, float x2, float y2) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return skeleton && bounds->IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRect(float frame, float x, float y, float xscale, float yscale,
                                    float angle, float x1, float y1, float x2, float y2) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (!skeleton) return false;
    // The rectangle becomes its diagonal and its four sides, and the first segment to meet a
    // polygon settles it.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (bounds->IntersectsSegment(s[0], s[1], s[2], s[3])) return true;
    return false;
}

bool CSkeletonInstance::CollideEllipse(float frame, float x, float y, float xscale, float yscale,
                                       float angle, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (!skeleton || bounds->polygons.empty()) return false;
    const float minX = bounds->minX, minY = bounds->minY;
    const int32_t bl = int32_t(bounds->minX), bt = int32_t(bounds->minY);
    const int32_t br = int32_t(bounds->maxX), bb = int32_t(bounds->maxY);
    // Pixels are scanned just where the two boxes overlap; with no overlap l exceeds r or t
    // exceeds b, the loops do not run and the answer is false.
    const int32_t l = std::max(bl, left), t = std::max(bt, top);
    const int32_t r = std::min(br, right), b = std::min(bb, bottom);
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    const bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    const double phi = -double(angle) * 3.14159265358979323846 / 180.0;
    const double w = bounds->maxX - minX, h = bounds->maxY - minY;
    for (int32_t j = t; j <= b; ++j)
        for (int32_t i = l; i <= r; ++i) {
            // Distances are in radii, so a sum of squares above 1 lies outside: with left 0 and
            // right 10, i = 8 gives (8 - 5) / 5 = 0.6. A radius of 0 drops that axis instead of
            // dividing by it.
            const double ex = rx != 0 ? (i - cx) / rx : 0, ey = ry != 0 ? (j - cy) / ry : 0;
            if (ex * ex + ey * ey > 1) continue;
            double u, v;
            if (plain) {
                // Pose has left skeleton->x equal to x, so the term in trunc comes to minX - 0.5
                // and u counts pixels from the left of the box.
                u = i - std::trunc(x - (skeleton->x - minX) - 0.5);
                v = j - std::trunc(y - (skeleton->y - minY) - 0.5);
            } else {
                u = std::floor(((j - y) * std::sin(phi) + (i - x) * std::cos(phi)) / xscale +
                               skeleton->x - minX);
                v = std::floor(((j - y) * std::cos(phi) - (i - x) * std::sin(phi)) / yscale +
                               skeleton->y - minY);
            }
            if (u < 0 || v < 0 || u > w || v > h) continue;
            if (bounds->ContainsPoint(float(i), float(j))) return true;
        }
    return false;
}

bool CSkeletonInstance::CollideSkeleton(CSkeletonInstance* a, float frameA, float xA, float yA,
                                        float xscaleA, float yscaleA, float angleA,
                                        CSkeletonInstance* b, float frameB, float xB, float yB,
                                        float xscaleB, float yscaleB, float angleB) {
    a->Pose(frameA, xA, yA, xscaleA, yscaleA, angleA, nullptr, nullptr);
    b->Pose(frameB, xB, yB, xscaleB, yscaleB, angleB, nullptr, nullptr);
    if (!a->skeleton || !b->skeleton) return false;
    for (const auto& p : b->bounds->polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // The last vertex joins back to the first: with n = 4, i = 3 gives k = 0. An empty
            // polygon does not enter the loop, so there is no modulo by 0.
            const size_t k = (i + 1) % n;
            if (a->bounds->IntersectsSegment(p[2 * i], p[2 * i + 1], p[2 * k], p[2 * k + 1]))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideSprite(float frame, float x, float y, float xscale, float yscale,
                                      float angle, CSprite* sprite, const float spriteBox[4],
                                      float imageIndex, float sx, float sy, float sxscale,
                                      float syscale, float sangle) {
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (!skeleton || !sprite || sprite->frameCount < 1 || bounds->polygons.empty()) return false;
    const int32_t l = int32_t(std::max(bounds->minX, spriteBox[0]));
    const int32_t t = int32_t(std::max(bounds->minY, spriteBox[1]));
    const int32_t r = int32_t(std::min(bounds->maxX, spriteBox[2]));
    const int32_t b = int32_t(std::min(bounds->maxY, spriteBox[3]));
    // Wraps the index into the sprite's frames: with 4 frames, 5.7 becomes 5 and then 1, while -1
    // stays -1 after fmod and becomes 3 by the line below.
    int32_t f = int32_t(std::fmod(std::floor(double(imageIndex)), double(sprite->frameCount)));
    if (f < 0) f += sprite->frameCount;
    const SpriteMask mask = sprite->GetFrameMask(f);
    const double phi = -double(sangle) * 0.017453292;
    const double s = std::sin(phi), c = std::cos(phi);
    for (int32_t j = t; j <= b; ++j)
        for (int32_t i = l; i <= r; ++i) {
            // Takes the room pixel into the sprite's own pixels: measured from its position,
            // turned back, unscaled, then moved by the origin so that it can index the mask.
            const int32_t u = int32_t(((j - sy) * s + (i - sx) * c) / sxscale + sprite->xOrigin);
            const int32_t v = int32_t(((j - sy) * c - (i - sx) * s) / syscale + sprite->yOrigin);
            if (sprite->TestMaskPoint(u, v, mask) && bounds->ContainsPoint(float(i), float(j)))
                return true;
        }
    return false;
}

namespace {

// Inside a convex quad of either winding.
bool InQuad(const float* q, float x, float y) {
    // The sign of the cross product tells which side of an edge the point is on; inside, the sides
    // agree. For the square 0,0 10,0 10,10 0,10 the point 5,5 gives 50 four times, while 15,5
    // gives 50 and then -50 and is out.
    int32_t sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float c = (q[2 * j] - q[2 * i]) * (y - q[2 * i + 1]) -
                        (q[2 * j + 1] - q[2 * i + 1]) * (x - q[2 * i]);
        const int32_t s = c > 0 ? 1 : c < 0 ? -1 : 0;
        // On the line of an edge the product is 0 and takes no side, so points on the border count
        // as inside.
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

} // namespace

void CSkeletonInstance::FindSlotsAtPoint(float px, float py, CDS_List* list) {
    list->Clear();
    if (!skeleton) return;
    // Regions and meshes are posed unturned: the point is turned back to meet them.
    const double t = double(lastAngle) * 3.14159265358979323846 / 180.0;
    const double dx = px - skeleton->x, dy = py - skeleton->y;
    // UpdateWorld turns by minus the angle, so this turns by plus: at 90 degrees an offset of 0,-1
    // goes back to 1,0.
    const float ux = float(skeleton->x + std::cos(t) * dx - std::sin(t) * dy);
    const float uy = float(skeleton->y + std::sin(t) * dx + std::cos(t) * dy);
    std::vector<std::string> names;
    std::vector<float> world;
    size_t box = 0;
    for (const int32_t index : skeleton->drawOrder) {
        const CSkelSlot& slot = skeleton->slots[size_t(index)];
        const CSkelAttachment* a = slot.attachment;
        if (!a) continue;
        bool hit = false;
        if (a->kind == SKEL_ATTACHMENT_REGION) {
            float quad[8];
            SkelRegion_WorldVertices(*a, skeleton->bones[size_t(slot.bone)], quad);
            hit = InQuad(quad, ux, uy);
        } else if (a->kind == SKEL_ATTACHMENT_MESH) {
            world.resize(size_t(2 * a->vertexCount));
            SkelVertices_World(*a, *skeleton, slot, world.data());
            hit = Skel_PointInMesh(world.data(), *a, ux, uy);
        } else if (a->kind == SKEL_ATTACHMENT_BOUNDING_BOX && box < bounds->polygons.size()) {
            // These polygons were already turned by UpdateWorld, so they meet the point as given,
            // not the turned-back one.
            hit = SkelPolygon_ContainsPoint(bounds->polygons[box++], px, py);
        }
        if (hit) names.push_back(slot.data->name);
    }
    // Names were gathered in draw order, so walking them backwards puts the slot drawn last, which
    // is on top, first in the list.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        RValue v{};
        v.kind = VALUE_UNDEFINED;
        RValue_SetString(&v, it->c_str());
        list->Add(&v);
        RValue_Free(&v);
    }
}
