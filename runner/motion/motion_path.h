// CPath: a path asset, a polyline of points each with a speed factor in percent; and the path
// table.
#pragma once

#include <cstdint>
#include <vector>

struct PathPoint {
    float x;
    float y;
    float speed; // percent
};

// A point on a path with its speed factor.
struct PathPosition {
    float x;
    float y;
    float speed;
};

class CPath {
  public:
    std::vector<PathPoint> points;
    bool closed = false; // the last point joins the first

    // Total length of the polyline.
    float GetLength() const;
    // The point at fraction t (clamped to 0..1); an empty path gives (0, 0) and 100.
    PathPosition GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
};

// The path of the index, or null when the index is out of range or the path was deleted.
CPath* Path_Get(int32_t index);
// Appends a path to the table (which then owns it); returns its index.
int32_t Path_Add(CPath* path);
// Deletes the path of the index; its slot stays empty.
void Path_Delete(int32_t index);
// Deletes every path and empties the table.
void Path_FreeAll();
// The number of slots holding a path.
int32_t Path_CountLive();
