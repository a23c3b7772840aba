// Clipping by a clipping attachment: the polygon in world space, cut into convex pieces, and
// triangles clipped against it with their texture coordinates carried along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/skeleton/skeleton_pose.h"

class CSkelClipper {
  public:
    // The clipped triangles of the last ClipTriangles: world vertices, texture coordinates and
    // triangle indices into them.
    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;

    // Clipping begins with the attachment's polygon for the slot; nothing while clipping.
    void ClipStart(const CSkelSkeleton& skeleton, const CSkelSlot& slot,
                   const CSkelAttachment& clip);
    // Clipping ends after the clip's end slot (by slot index).
    void ClipEnd(int32_t slot);
    // Clipping ends.
    void ClipEnd();
    bool IsClipping() const { return m_clip != nullptr; }
    // The triangles (world vertex pairs, their texture coordinates) inside the polygon.
    void ClipTriangles(const float* world, const float* uv, const uint16_t* indices, size_t count);

  private:
    const CSkelAttachment* m_clip = nullptr;
    // Convex pieces of the polygon, counter-clockwise, as x, y pairs.
    std::vector<std::vector<float>> m_pieces;
};
