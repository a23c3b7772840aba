// CPath: a path asset, control points each with a speed factor in percent, and the polyline
// (straight legs or a smoothed curve) with cumulative lengths derived from them; and the path
// table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWadChunk;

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

// A polyline point with its distance along the polyline from the first point.
struct PathPolylinePoint {
    float x;
    float y;
    float speed;
    float length;
};

enum PathKind : int32_t {
    PATH_KIND_STRAIGHT = 0,
    PATH_KIND_SMOOTH = 1,
};

class CPath {
  public:
    // Every change of the control points, kind, closed flag or precision rebuilds the polyline.
    // Point indices out of range are ignored.
    void InsertPoint(int32_t index, float x, float y, float speed);
    int32_t AddPoint(float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    // Removes every point; kind, closed flag and precision stay.
    void Clear();
    // The other path's points after this path's own.
    void Append(const CPath* other);
    // Kind, closed flag, precision and points of the other path.
    void Assign(const CPath& other);
    // 0 or 1; any other value stores 0.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..8.
    void SetPrecision(int32_t precision);
    // Replaces everything as a data-file entry gives it: the kind and precision unchecked.
    void Load(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points);

    void Shift(float dx, float dy);
    // These four work about the centre of the points' bounds.
    void Rescale(float sx, float sy);
    // Positive degrees turn counter-clockwise on a screen whose y grows downwards.
    void Rotate(float degrees);
    void Flip();
    void Mirror();
    void Reverse();

    int32_t GetPointCount() const { return int32_t(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    // Zeros for an index out of range.
    PathPoint GetPoint(int32_t index) const;
    // The midpoint of the points' bounds; (0, 0) without points.
    void GetCentre(float* cx, float* cy) const;
    const std::vector<PathPolylinePoint>& Polyline() const { return m_polyline; }

    // The point at fraction t of the length (clamped to 0..1); an empty path gives (0, 0) and
    // 100.
    PathPosition GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }

  private:
    void ComputeInternal();
    void ComputeCurve();
    void HandlePiece(int32_t depth, PathPoint a, PathPoint b, PathPoint c);
    void AddPolylinePoint(const PathPoint& p);
    // Each point made (p - centre) then passed to change and moved back.
    template <class F> void TransformAboutCentre(F change);

    std::vector<PathPoint> m_points;
    std::vector<PathPolylinePoint> m_polyline;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0.0f;
};

// The path table: slots by path number, each a path or empty, with a name per slot.

// The path of the number, or null when the number is out of range or its slot empty.
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// A new empty path in a new slot at the end, named "__newpath<number>"; its number.
int32_t Path_Add();
// A copy of the source in a new slot at the end; -1 when the source does not exist.
int32_t Path_Duplicate(int32_t source);
// The destination (made when its slot is empty) becomes a copy of the source; false when the
// source does not exist or the destination is out of range. Onto itself a runtime error.
bool Path_Assign(int32_t destination, int32_t source);
// Frees the path and its name; the slot stays, empty. False when there was no path.
bool Path_Delete(int32_t index);
// The number of slots, empty ones included.
int32_t Path_GetCount();
// The number of slots holding a path.
int32_t Path_Count();
// "<undefined>" for an empty slot or a number out of range.
const char* Path_GetName(int32_t index);
// The lowest number whose name is exactly the text, else -1.
int32_t Path_FindByName(const char* name);
// Appends every number holding a path, in ascending order.
void Path_ListIds(std::vector<int32_t>* out);
// Frees every path and name and empties the table.
void Path_FreeAll();
// Puts a path into a slot (growing the table to hold it), freeing what the slot held.
void Path_SetSlot(int32_t index, CPath* path, std::string name);
// The PATH chunk: one entry offset per path number (0 for none), each entry a name offset,
// kind, closed flag, precision and point list.
void Path_LoadChunk(const CWadChunk& chunk);
