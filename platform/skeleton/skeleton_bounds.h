// The bounding-box attachments a posed skeleton shows, as world polygons with their enclosing
// box, and the point and segment tests on them.
#pragma once

#include <string>
#include <vector>

#include "platform/skeleton/skeleton_pose.h"

class CSkelBounds {
  public:
    std::vector<const CSkelAttachment*> boxes;
    std::vector<std::vector<float>> polygons; // x, y pairs in world space
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    // Collects the polygons of every slot showing a bounding box; with `aabb` the box too.
    void Update(const CSkelSkeleton& skeleton, bool aabb);
    // The enclosing box of the polygons as they are now.
    void UpdateBox();
    bool ContainsPoint(float x, float y) const;
    bool IntersectsSegment(float x1, float y1, float x2, float y2) const;
};

bool SkelPolygon_ContainsPoint(const std::vector<float>& polygon, float x, float y);
bool SkelPolygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2,
                                   float y2);
