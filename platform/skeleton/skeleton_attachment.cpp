// Region corners and world vertices of attachments.
#include "platform/skeleton/skeleton_attachment.h"

#include <cmath>

namespace {

constexpr float kDegRad = 3.14159265358979323846f / 180.0f;

// Page coordinates of a point (s right, t down, 0..1) of the region's unrotated image.
void RegionPoint(const CSkelAtlasRegion& r, float s, float t, float* u, float* v) {
    // The image lies turned clockwise: its s axis runs down the page and its t axis runs
    // leftwards. The image's top left (0, 0) is at (u2, v) and its top right (1, 0) at (u2, v2).
    if (r.rotated) {
        *u = r.u2 - t * (r.u2 - r.u);
        *v = r.v + s * (r.v2 - r.v);
    } else {
        *u = r.u + s * (r.u2 - r.u);
        *v = r.v + t * (r.v2 - r.v);
    }
}

// The sign tells on which side of the line from a to b the point p lies; 0 means on the line.
float Cross(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

void SkelRegion_SetRegion(CSkelAttachment& region, const CSkelAtlasRegion& r) {
    // Only the pointer is kept, so the atlas must outlive the attachment's use of the page.
    region.page = r.page;
    region.regionOffsetX = r.offsetX;
    region.regionOffsetY = r.offsetY;
    region.regionWidth = float(r.width);
    region.regionHeight = float(r.height);
    region.regionOriginalWidth = float(r.originalWidth);
    region.regionOriginalHeight = float(r.originalHeight);
    // Corners: bottom-left, top-left, top-right, bottom-right.
    static const float kCorner[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    // The order has to match the corners in SkelRegion_UpdateOffsets, which pairs each with a
    // texture coordinate. t runs down, so the bottom corners have t = 1.
    for (int i = 0; i < 4; ++i)
        RegionPoint(r, kCorner[2 * i], kCorner[2 * i + 1], &region.regionUVs[2 * i],
                    &region.regionUVs[2 * i + 1]);
    // Comes last because it reads the region sizes and offsets set above.
    SkelRegion_UpdateOffsets(region);
}

void SkelRegion_UpdateOffsets(CSkelAttachment& a) {
    // An attachment without region geometry falls back to its own size, as if nothing had been
    // stripped.
    const float ow = a.regionOriginalWidth > 0 ? a.regionOriginalWidth : a.width;
    const float oh = a.regionOriginalHeight > 0 ? a.regionOriginalHeight : a.height;
    const float packedW = a.regionWidth > 0 ? a.regionWidth : a.width;
    const float packedH = a.regionHeight > 0 ? a.regionHeight : a.height;
    // Attachment units per original pixel, with the scale included; a zero size gives 0 instead of
    // a division by zero.
    const float rsx = ow != 0 ? a.width / ow * a.scaleX : 0.0f;
    const float rsy = oh != 0 ? a.height / oh * a.scaleY : 0.0f;
    // The full image is centred on the origin and the packed part is placed inside it. With width
    // 200, original width 100, offset 10, packed width 50 and scale 1, rsx is 2, x1 is -100 + 20 =
    // -80 and x2 is 20.
    const float x1 = -a.width / 2 * a.scaleX + a.regionOffsetX * rsx;
    const float y1 = -a.height / 2 * a.scaleY + a.regionOffsetY * rsy;
    const float x2 = x1 + packedW * rsx;
    const float y2 = y1 + packedH * rsy;
    const float cs = std::cos(a.rotation * kDegRad), sn = std::sin(a.rotation * kDegRad);
    const float corner[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    for (int i = 0; i < 4; ++i) {
        const float lx = corner[2 * i], ly = corner[2 * i + 1];
        // Rotates about the attachment's own origin and then moves it; adding x and y first would
        // swing the attachment around the bone.
        a.offset[2 * i] = lx * cs - ly * sn + a.x;
        a.offset[2 * i + 1] = lx * sn + ly * cs + a.y;
    }
}

void SkelMesh_SetRegion(CSkelAttachment& mesh, const std::vector<float>& regionUVs,
                        const CSkelAtlasRegion& r) {
    mesh.page = r.page;
    mesh.uvs.resize(regionUVs.size());
    // Maps from the region-relative values each time, so binding the mesh to another region does
    // not build on the previous mapping.
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2)
        RegionPoint(r, regionUVs[i], regionUVs[i + 1], &mesh.uvs[i], &mesh.uvs[i + 1]);
}

void SkelRegion_WorldVertices(const CSkelAttachment& region, const CSkelBone& bone, float* out) {
    for (int i = 0; i < 4; ++i)
        bone.LocalToWorld(region.offset[2 * i], region.offset[2 * i + 1], &out[2 * i],
                          &out[2 * i + 1]);
}

void SkelVertices_World(const CSkelAttachment& a, const CSkelSkeleton& skeleton,
                        const CSkelSlot& slot, float* out) {
    // With no bone list the vertices are plain x, y pairs in the space of the slot's bone.
    if (a.bones.empty()) {
        const CSkelBone& bone = skeleton.bones[size_t(slot.bone)];
        for (int32_t i = 0; i < a.vertexCount; ++i)
            bone.LocalToWorld(a.vertices[size_t(2 * i)], a.vertices[size_t(2 * i + 1)], &out[2 * i],
                              &out[2 * i + 1]);
        return;
    }
    // Weighted layout: `b` walks a bone count followed by that many bone indices, and `v` walks x,
    // y, weight triples, one for each index. Bones {2, 0, 3} describe one vertex shared by bones 0
    // and 3, with six floats. Both cursors run on across vertices, so a wrong count shifts
    // everything after it.
    size_t b = 0, v = 0;
    for (int32_t i = 0; i < a.vertexCount; ++i) {
        float wx = 0, wy = 0;
        const int32_t n = a.bones[b++];
        for (int32_t k = 0; k < n; ++k, ++b, v += 3) {
            const CSkelBone& bone = skeleton.bones[size_t(a.bones[b])];
            float x, y;
            bone.LocalToWorld(a.vertices[v], a.vertices[v + 1], &x, &y);
            // Each bone places its own copy of the vertex, and the weighted copies are summed. The
            // weights are not normalised, so they must add up to 1 for the vertex to stay in
            // place.
            wx += x * a.vertices[v + 2];
            wy += y * a.vertices[v + 2];
        }
        out[2 * i] = wx;
        out[2 * i + 1] = wy;
    }
}

// `w` must hold the world vertices that SkelVertices_World wrote for this same mesh, because the
// triangle indices refer to them.
bool Skel_PointInMesh(const float* w, const CSkelAttachment& mesh, float x, float y) {
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const float* p0 = &w[2 * mesh.triangles[t]];
        const float* p1 = &w[2 * mesh.triangles[t + 1]];
        const float* p2 = &w[2 * mesh.triangles[t + 2]];
        const float c0 = Cross(p0[0], p0[1], p1[0], p1[1], x, y);
        const float c1 = Cross(p1[0], p1[1], p2[0], p2[1], x, y);
        const float c2 = Cross(p2[0], p2[1], p0[0], p0[1], x, y);
        // Accepting all negative or all positive makes the winding irrelevant, which matters when
        // a bone mirrors the mesh. A point exactly on an edge does not count as inside that
        // triangle.
        if ((c0 < 0 && c1 < 0 && c2 < 0) || (c0 > 0 && c1 > 0 && c2 > 0)) return true;
    }
    return false;
}
