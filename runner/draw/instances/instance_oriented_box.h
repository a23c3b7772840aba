// The oriented box of an instance (its mask sprite's box turned and scaled with it) and the
// separating-axis tests that compare it with rectangles, segments, circles and other boxes.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// Corners in order (left, top), (right, top), (right, bottom), (left, bottom).
struct OrientedBox {
    float x[4];
    float y[4];
};

// Local extents {left, top, right, bottom} of the mask sprite with the instance's scales.
void Instance_LocalExtents(const CInstance* instance, const CSprite* sprite, float extents[4]);
OrientedBox Instance_GetOrientedBox(const CInstance* instance, const CSprite* sprite);

// A convex polygon as parallel coordinate arrays.
struct ConvexShape {
    const float* x;
    const float* y;
    int32_t count;
};

// The box's two edge normals (unit length), appended to axes; returns the new count.
int32_t OrientedBox_AddNormals(const OrientedBox& box, float axes[][2], int32_t count);
// True when the shapes' projections on some axis do not overlap.
bool Shapes_Separated(const ConvexShape& a, const ConvexShape& b, const float axes[][2],
                      int32_t axisCount);
// True when the circle lies apart from the box along one of the box's edge normals.
bool OrientedBox_SeparatedFromCircle(const OrientedBox& box, float cx, float cy, float radius);
